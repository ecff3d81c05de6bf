// Keeps what character selection hands over to the game start (the chosen character's name, model
// files, class, start place and new values) for the life of the object, cleared as a fresh process
// has it, and puts it back after: a game start in another test must not find this test's character.
#pragma once

#include "screens/start_screens.h"
#include "support/guards.h"

namespace testing_support {

struct HandOverGuard {
    ScopedBytes<decltype(szCharName)> name{szCharName};
    ScopedBytes<decltype(HandOverBodyFile)> body{HandOverBodyFile};
    ScopedBytes<decltype(HandOverHeadFile)> head{HandOverHeadFile};
    ScopedBytes<decltype(HandOverNewValues)> values{HandOverNewValues};
    ScopedValue<int> job{HandOverJob, 0}, field{HandOverStartField, -1}, x{HandOverStartX, 0},
        z{HandOverStartZ, 0};
    HandOverGuard() {
        szCharName[0] = HandOverBodyFile[0] = HandOverHeadFile[0] = 0;
        for (int& v : HandOverNewValues)
            v = 0;
    }
};

} // namespace testing_support
