// The host names behind named shared memory.
#pragma once

#include <string>

namespace plat {

// The host object name of a mapping name: "/" + scope + "-" + the name with "/" and "\" as "_".
// The scope is this user's ("game-<uid>") unless a test set its own.
std::string SharedMemoryHostName(const char* name);
// Tests keep their mappings apart from other processes of the same user ("" restores the user's).
void SetSharedMemoryScope(const char* scope);
std::string SharedMemoryScope();

} // namespace plat
