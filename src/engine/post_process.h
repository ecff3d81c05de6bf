// The object layer's device-object holder, as the device layer's fan-out includes it.
#pragma once

#include "engine/dx/post_process.h"
