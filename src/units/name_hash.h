// The case-insensitive name key of the model, texture, sound and data caches.
#pragma once

#include <cstdint>

uint32_t GetNameHash(const char* name);
