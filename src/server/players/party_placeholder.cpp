#include "server/players/unit_streams.h"

// PLACEHOLDER: waits for the parties; no party positions are sent.
int SendPartyPositions(rsPLAYINFO*) {
    return 0;
}
