// What a motion of a unit model is for: the state codes that model information lines give its
// motions, and that the units, the shell and the engine compare a unit's current motion with.
#pragma once

constexpr int MOTION_STATE_STAND = 64;
constexpr int MOTION_STATE_WALK = 80;
constexpr int MOTION_STATE_RUN = 96;
constexpr int MOTION_STATE_FALL = 128;
constexpr int MOTION_STATE_ATTACK = 256;
constexpr int MOTION_STATE_HIT = 272;
constexpr int MOTION_STATE_DIE = 288;
constexpr int MOTION_STATE_SOMETIMES = 304;
constexpr int MOTION_STATE_EAT = 320;
constexpr int MOTION_STATE_SKILL = 336;
constexpr int MOTION_STATE_SMALL_LANDING = 368;
constexpr int MOTION_STATE_BIG_LANDING = 384;
constexpr int MOTION_STATE_RESTART = 512;
constexpr int MOTION_STATE_WARP = 528;
constexpr int MOTION_STATE_CHEER = 544;
