// The warp-gate map: the destinations a gate offers (more, some for a fee, with a warp item in the
// bag; the castle gate for the clan that holds the castle), their descriptions in a help box, the
// ring animation on the marker under the mouse and the choice the confirm box completes.
#pragma once

#include <cstdint>

constexpr int WARP_GATE_DESTINATIONS = 9;
constexpr int WARP_GATE_RINGS = 10;
constexpr int WARP_GATE_CASTLE_FIELD = 33;

struct sWARP_GATE_RING {
    int32_t used, age, lifetime, image, x, y, alpha, width, height;
};

struct sWARP_GATE_STATE {
    int32_t cornerX = 472, cornerY = 120;
    int32_t count = 0;       // destinations offered: 2, or 4..9 with a warp item
    int32_t castleCount = 0; // 1 when the castle gate is offered
    int32_t hovered = -1;    // destination under the mouse
    int32_t castleHovered = -1;
    int32_t chosen = -1;      // destination the confirm box asks about
    int32_t chosenCastle = 0; // 1 when it asks about the castle gate
    int32_t freeTravel = 0;
    int32_t closeX = 0, closeY = 0, closeHovered = 0;
    int32_t ringsRunning = 0, ringSteps = 0;
    sWARP_GATE_RING rings[WARP_GATE_RINGS] = {};
};
extern sWARP_GATE_STATE WarpGateState;

// The field a destination leads to, and the name the confirm box shows ("" outside the table).
int WarpGateDestinationField(int destination);
const char* WarpGateName(int destination);
// The gold a paid travel costs with this many destinations offered (0 when travel is free).
int WarpGateFee(int count);
