// The castle tax: the rate the castle's owners set, added to fees paid to non-player characters.
#pragma once

#include <cstdint>

class CastleTax {
  public:
    // The tax rate the castle's owners set.
    static int32_t percent;
    // The castle tax percent added to fees paid to non-player characters.
    static int GetPercent();
    // The rate the character record and the save acknowledgement carry.
    static int SetPercent(int percent);
};
