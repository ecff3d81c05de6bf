// One logic step of the older interface as the frame loop runs it, for the named windows alone:
// the mouse mapped to the interface, the presses and releases that came since the last step handed
// out by the interface master's own button passes (its input lock, the message boxes first, no
// other window under an open box), then the named windows' updates in the master's order.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace testing_support {

class InterfaceStep {
  public:
    // Names as the master's tables give them ("HelpBoxWindow", "MessageBoxWindow", ...).
    InterfaceStep(std::initializer_list<const char*> windows);
    void operator()() const;

  private:
    bool Named(const char* name) const;
    std::vector<std::string> windows_;
};

} // namespace testing_support
