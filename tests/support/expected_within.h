#pragma once
// How long a test waits for what it expects to come: a wait ends as soon as it comes, so the bound
// costs nothing while the code is right. It is long because the runner shares two cores among a
// dozen sanitized suites at once, where a message that takes a millisecond alone can take seconds.
// A wait for what must not come names its own short time.

namespace testing_support {

inline constexpr int kExpectedWithinMs = 30000;

} // namespace testing_support
