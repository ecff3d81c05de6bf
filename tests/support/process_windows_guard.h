// The client's side of the item-processing windows, kept for a test that also runs the server: the
// inventory emptied and open, a player of its own, the five windows closed and empty, the pending
// request, the received-item ring, the message boxes and the Data link (none), all put back after.
// Its header names no client header, so that a server test can declare one beside the server's.
#pragma once

#include <memory>

namespace testing_support {

class ProcessWindowsGuard {
  public:
    ProcessWindowsGuard();
    ~ProcessWindowsGuard();
    ProcessWindowsGuard(const ProcessWindowsGuard&) = delete;
    ProcessWindowsGuard& operator=(const ProcessWindowsGuard&) = delete;

  private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

} // namespace testing_support
