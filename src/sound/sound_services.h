// The sound calls of the other subsystems: effect slots, music and the game sound table.
#pragma once

#include "sound/bgm_stream.h"
#include "sound/game_sound.h"
#include "sound/sound_buffers.h"
