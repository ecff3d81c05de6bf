#include "world/world_services.h"

#include "engine/stage.h"
#include "units/unit_services.h"

#include "app/winmain.h"

#include <cstring>

// PLACEHOLDER: waits for the arena score board; nothing is drawn.
int DrawEventScoreBoard() {
    return 0;
}

// PLACEHOLDER: waits for the event arena; no round runs.
int RunEventArena() {
    return 1;
}
