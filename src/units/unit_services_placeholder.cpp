#include "units/unit_services.h"

#include "units/drop_item.h"

// PLACEHOLDER: waits for the characters subsystem; no character exists.
smUNIT* PlayerUnit = nullptr;

// PLACEHOLDER: the table waits for the characters subsystem; every slot stays free.
smUNIT OtherUnits[OTHER_UNIT_MAX];

// PLACEHOLDER: waits for the unit bars; nothing is drawn.
int smUNIT::DrawHpBar(int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit bars; nothing is drawn.
int smUNIT::DrawHpBarColored(int, int) {
    return 0;
}

// PLACEHOLDER: waits for the motion-mask image and strips.
int InitMotionMask() {
    return 1;
}

// PLACEHOLDER: belongs with the unit model cache of the characters subsystem; the formula is
// complete. With c_k the k-th byte (k from 1, "a".."z" taken as "A".."Z"), L the length,
// S = sum k x c_k and Q = sum (k - 1)^2 x c_k in 32-bit arithmetic.
uint32_t GetNameHash(const char* text) {
    uint32_t s = 0, q = 0, len = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; p++) {
        uint32_t c = *p;
        if (c >= 'a' && c <= 'z') c -= 32;
        len++;
        s += len * c;
        q += (len - 1) * (len - 1) * c;
    }
    return s | (((q << 8) | len) << 16);
}

// PLACEHOLDER: waits for the unit motions and the model definitions; no motion starts.
int smUNIT::SetMotion(int) {
    return 0;
}

// PLACEHOLDER: waits for the player's input handlers; nothing is picked.
int PickTargetUnderMouse() {
    return 0;
}
// PLACEHOLDER: waits for the player's input handlers; nothing is selected.
int SelectHoveredTarget() {
    return 0;
}

// PLACEHOLDER: the ground-item table waits for the characters subsystem; every slot stays free.
DropItem DropItems[DROP_ITEM_MAX];

// PLACEHOLDER: waits for the unit model cache; nothing to prepare.
int InitModelCaches() {
    return 1;
}
// PLACEHOLDER: waits for the side-view keyboard control; walking.
int KeyboardControlRun = 0;
