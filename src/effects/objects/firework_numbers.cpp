// The digits of a firework number.
#include "effects/objects/effect_services.h"

void SplitBase20Number(int value, int digits[4]) {
    if (value < 0) value = 0;
    for (int i = 3; i >= 0; --i) {
        digits[i] = value % 20;
        value /= 20;
    }
}
