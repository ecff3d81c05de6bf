// What the placeholders of the server's later parts were asked.
#pragma once

#include <cstdint>

// PLACEHOLDER: what the placeholders of the server's later parts were asked, until those parts are
// built.
struct ServerPlaceholderCalls {
    int monsterCurses; // ApplyMonsterCurse
    int lastCurseKind;
};
extern ServerPlaceholderCalls ServerPlaceholderLog;
