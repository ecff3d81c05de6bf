/*
 * Binds an item's attribute block to a serial through a position-weighted sum, and compares two
 * blocks over the same byte ranges. Stamping writes the serial first and then the checksum made
 * with it; verifying repeats the sum with the stored serial. The ranges are raw offsets into
 * sITEMINFO, so moving a field there changes what is summed and compared.
 */
#include "world/item_serial.h"

#include "gamedata/item_definitions.h"
#include "win32.h"

#include <cstring>

int32_t ItemSerialCounter = 0;

namespace {

constexpr uint32_t ITEM_CATEGORY_POTION = 0x04;

bool IsPotionCode(uint32_t code) {
    return (code >> 24) == ITEM_CATEGORY_POTION;
}

// The stretches of the block that enter the checksum, in their order.
struct Stretch {
    int offset, length;
};
// The order matters as much as the ranges: each byte's weight depends on how many came before it,
// so reordering entries changes the checksums of existing items.
constexpr Stretch ChecksumStretches[] = {
    {24, 4},  {28, 32},  {60, 4},   {64, 4},  {76, 16},   {100, 4}, {120, 4}, {124, 4},
    {128, 4}, {104, 16}, {132, 76}, {244, 4}, {248, 220}, {224, 4}, {228, 4}, {232, 8},
    {220, 4}, {240, 4},  {496, 4},  {500, 8}, {508, 8},   {520, 6}, {526, 1}, {527, 1},
};

// The stretches compared between two blocks, each one unit; the 27 words 204 down to 100 are
// added by CompareItemFields.
constexpr Stretch CompareStretches[] = {
    {527, 1}, {526, 1}, {520, 6}, {508, 8}, {500, 8}, {496, 4}, {248, 220},
    {244, 4}, {240, 4}, {232, 8}, {228, 4}, {224, 4}, {220, 4},
};
// With CompareStretches and the word loop this covers the same bytes as ChecksumStretches; a range
// added to one side belongs on the other too.
constexpr Stretch CompareTail[] = {{76, 16}, {64, 4}, {60, 4}, {28, 32}, {24, 4}};

} // namespace

void AddChecksumBytes(sCHECKSUM_STATE* state, const void* bytes, int length) {
    const int8_t* p = static_cast<const int8_t*>(bytes);
    for (int i = 0; i < length; ++i) {
        // Each byte, signed, times an odd weight drawn from its running position.
        const uint32_t weight = state->position * 2654435761u + 1u;
        // Bytes count as signed, so 0xFF adds minus one weight, and the sum wraps at 32 bits. At
        // position 0 the weight is 1, at position 1 it is 2654435762.
        state->sum += static_cast<uint32_t>(static_cast<int32_t>(p[i])) * weight;
        state->position++;
    }
}

int32_t GetItemChecksum(const sITEMINFO* info, int32_t serial) {
    const uint8_t* block = reinterpret_cast<const uint8_t*>(info);
    // Starting the position at the serial gives equal blocks with different serials different
    // weights.
    sCHECKSUM_STATE state = {0, static_cast<uint32_t>(serial)};
    for (const Stretch& s : ChecksumStretches)
        AddChecksumBytes(&state, block + s.offset, s.length);
    return static_cast<int32_t>(state.sum);
}

bool VerifyItemChecksum(const sITEMINFO* info) {
    return GetItemChecksum(info, info->serial) == info->checksum;
}

// The attributes must be final before this call, since the checksum is taken from the block as it
// stands.
int StampItemSerial(sITEMINFO* info) {
    const uint32_t code = info->code;
    if (code == 0 || code == ITEM_CODE_GOLD || IsPotionCode(code)) {
        // At tick 5000 with the counter at 7 the serial is 5007.
        info->serial = static_cast<int32_t>(GetTickCount() + static_cast<DWORD>(ItemSerialCounter));
        info->checksum = GetItemChecksum(info, info->serial);
        info->buildStamp = ITEM_STAMP_VERSION;
    }
    ItemSerialCounter++;
    return 1;
}

namespace {

// The item rolls of the data readers stamp what they make here.
[[maybe_unused]] const bool ItemSerialStamperSet = [] {
    ItemSerialStamper = StampItemSerial;
    return true;
}();

} // namespace

int SkipItemSerial() {
    ItemSerialCounter++;
    return 1;
}

// The result runs from 0 to 45: 13 stretches, 27 words and 5 tail stretches, each counted at most
// once.
int CompareItemFields(const sITEMINFO* a, const sITEMINFO* b) {
    const uint8_t* pa = reinterpret_cast<const uint8_t*>(a);
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(b);
    int differing = 0;
    for (const Stretch& s : CompareStretches)
        differing += std::memcmp(pa + s.offset, pb + s.offset, s.length) != 0;
    for (int offset = 204; offset >= 100; offset -= 4)
        differing += std::memcmp(pa + offset, pb + offset, 4) != 0;
    for (const Stretch& s : CompareTail)
        differing += std::memcmp(pa + s.offset, pb + s.offset, s.length) != 0;
    return differing;
}

// The three stored fields are tested first, so the block comparison runs just for items that
// already agree on them.
bool IsSameItem(const sITEMINFO* a, const sITEMINFO* b) {
    return a->code == b->code && a->serial == b->serial && a->checksum == b->checksum &&
           CompareItemFields(a, b) == 0;
}
