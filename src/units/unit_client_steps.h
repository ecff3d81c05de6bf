// The parts of a unit's step that only the client runs: the step of its own character and of the
// other players' units it shows, and what a projectile's impact shows and sounds like. The client
// sets them (units/unit_step.cpp); a program without them (the server, whose units are its own
// monsters and non-player characters) steps only its own controllers, and an impact shows nothing.
#pragma once

struct smUNIT;

struct sUNIT_CLIENT_STEPS {
    void (*markTimedItems)();          // keeps the own inventory's expired flags current
    void (*stepOwn)(smUNIT* unit);     // UNIT_CONTROL_LOCAL
    void (*stepNetwork)(smUNIT* unit); // UNIT_CONTROL_NETWORK
    // A projectile of unit reached its target: the hit's effect, light and sound at (x, y, z).
    void (*projectileImpact)(const smUNIT* unit, int x, int y, int z);
    // A player's projectile shows the glow of the weapon in hand at (x, y, z) for this step.
    void (*projectileGlow)(const smUNIT* unit, int x, int y, int z);
    // The dust a landing raises at (x, y, z), of the size and effect code.
    void (*landingDust)(int x, int y, int z, int width, int height, int code);
    // 1 with the door's z while the castle door of the siege stands, as the siege window knows it.
    int (*castleDoorStanding)(int* doorZ);
};
extern sUNIT_CLIENT_STEPS UnitClientSteps;
