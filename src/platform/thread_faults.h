// A refused thread creation on demand, for tests of what a program does when the system gives it
// no thread. The refusal is the calling thread's own, so threads other tests run are not touched.
#pragma once

namespace plat {

// The next `count` CreateThread calls of the calling thread fail as the system's refusal would
// (no handle, ERROR_NOT_ENOUGH_MEMORY); 0 ends the refusals.
void FailThreadCreations(int count);

} // namespace plat
