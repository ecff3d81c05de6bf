// Play-state values of the play loop that the unit step and the messages also change.
#pragma once

// Steps during which the player may not attack: the respawn protection after a revive or a warp.
extern int AttackLockSteps;
