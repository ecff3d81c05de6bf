/*
 * Builds attack messages with only their constant parts set; callers fill in the rest.
 */
#include "protocol/attack_messages.h"

sATTACK MakeAttack() {
    sATTACK m = MakeMessage<sATTACK>(MSG_ATTACK);
    m.fixedWord = ATTACK_FIXED_WORD;
    return m;
}

sAREA_ATTACK MakeAreaAttack() {
    sAREA_ATTACK m = MakeMessage<sAREA_ATTACK>(MSG_AREA_ATTACK);
    // No targets: 96 + 0 + 16 = 112 bytes, though the struct holds 280.
    m.head.size = AreaAttackSize(0);
    m.fixedWord = AREA_ATTACK_FIXED_WORD;
    return m;
}
