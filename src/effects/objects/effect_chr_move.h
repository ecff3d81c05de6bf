// A particle script kept on a character for some seconds, marking its state: it follows the
// character and stops when the character dies, leaves or the time is up.
#pragma once

#include "effects/objects/effect_object.h"

#include <cstdint>

struct smUNIT;

class HoNewEffectChrMove : public HoEffectObject {
  public:
    int Main() override;
    void Stop() override;
    // 0 for a null character or while live; 1 (without a script for a code that has none).
    int Start(smUNIT* character, int code, int seconds);

    smUNIT* character = nullptr;
    // The character's server id at the start: the unit table's slot may be given to another unit
    // while the effect runs, and a changed id means the character is gone.
    uint32_t characterId = 0;
    int32_t script = -1;
    int32_t duration = 0; // steps
    int32_t stepCounter = 0;
    int32_t player = 0;
};
