/*
 * Decides whether a throw uses an item up, and builds the throw's notice, its refusal, the shared
 * item message and the teleport answer. The decision compares the item's count word with its
 * family's mark, and gold has a test of its own.
 */
#include "protocol/item_throw_messages.h"

namespace {

constexpr uint32_t FAMILY_MASK = 0xFFFF0000;
constexpr uint32_t GOLD_CODE = 0x05010100;
constexpr int USED_MARK = 100;
constexpr int BOOSTER_USED_MARK = 200;
constexpr int PREMIUM_USED_MARK = 300;

} // namespace

// The mask drops the low 16 bits, so 0x080A0300 falls in family 0x080A0000 and gives 200.
int ItemUsedMark(uint32_t code) {
    switch (code & FAMILY_MASK) {
    case 0x03060000: // force orbs
    case 0x08020000: // summons
    case 0x08080000: // event items
    case 0x080D0000: // special items
        return USED_MARK;
    case 0x080A0000: // boosters
        return BOOSTER_USED_MARK;
    case 0x080B0000: // premium items
    case 0x080C0000: // premium sets
        return PREMIUM_USED_MARK;
    default:
        return 0;
    }
}

bool IsUsedByThrow(const sITEMINFO& item) {
    const int mark = ItemUsedMark(item.code);
    // The test for a nonzero mark comes first, or a count of 0 would match in a family without
    // one.
    if (mark && (item.count == mark || (mark == BOOSTER_USED_MARK && item.count == USED_MARK))) return true;
    // Gold's family has no mark, so the exact code and the special kind decide.
    return item.code == GOLD_CODE && item.specialKind == DROPPED_GOLD_KIND;
}

sITEM_THROW_NOTICE MakeItemThrowNotice(const sITEMINFO& item, int32_t gold, int32_t countCheck,
                                       int32_t goldCheck) {
    sITEM_THROW_NOTICE m = MakeMessage<sITEM_THROW_NOTICE>(MSG_ITEM_THROW_NOTICE);
    m.serial = item.serial;
    m.code = item.code;
    m.checksum = item.checksum;
    m.countCheck = countCheck;
    m.goldCheck = goldCheck;
    m.gold = gold;
    m.amount = item.reserved204;
    return m;
}

// Gold, amount and both check words stay as the notice brought them; only the identity is cleared.
sITEM_THROW_NOTICE MakeItemThrowRefusal(const sITEM_THROW_NOTICE& notice) {
    sITEM_THROW_NOTICE m = notice;
    m.head.size = ITEM_THROW_NOTICE_SIZE;
    m.serial = 0;
    m.code = 0;
    m.checksum = 0;
    return m;
}

// The caller picks the code, since several messages share this layout.
sITEM_MESSAGE MakeItemMessage(uint32_t code, const sITEMINFO& info, int32_t a, int32_t b, int32_t c) {
    sITEM_MESSAGE m = MakeMessage<sITEM_MESSAGE>(code);
    m.info = info;
    m.values[0] = a;
    m.values[1] = b;
    m.values[2] = c;
    return m;
}

sTELEPORT_ITEM_ANSWER MakeTeleportItemAnswer(const sITEMINFO& item, int32_t field, int32_t x, int32_t y,
                                             int32_t z) {
    sTELEPORT_ITEM_ANSWER m = MakeMessage<sTELEPORT_ITEM_ANSWER>(MSG_ITEM_DROP_MAIN);
    // The message holds y before x, while the parameters run x, y, z.
    m.y = y;
    m.x = x;
    m.z = z;
    m.field = field;
    m.serial = item.serial;
    m.code = item.code;
    m.checksum = item.checksum;
    return m;
}
