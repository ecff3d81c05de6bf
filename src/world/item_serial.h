// The identity of an item instance: its code, a serial and a checksum of its attribute block made
// with that serial. Client and servers stamp, verify and compare items by these rules.
#pragma once

#include <cstdint>

struct sITEMINFO;

constexpr int ITEM_STAMP_VERSION = 13;

// Raised by every stamp and every skipped stamp, so two stamps in one millisecond differ.
extern int32_t ItemSerialCounter;

// Stamps a newly made item (code 0, gold or a potion): serial = tick count + counter, the
// checksum made with it and the stamp version; other items keep their block. The counter is
// raised either way. 1.
int StampItemSerial(sITEMINFO* info);
int SkipItemSerial();

// The running sum of the checksum: AddChecksumBytes carries it from one stretch to the next.
struct sCHECKSUM_STATE {
    uint32_t sum;
    uint32_t position; // starts at the serial, one more per byte
};
void AddChecksumBytes(sCHECKSUM_STATE* state, const void* bytes, int length);
// The checksum of the block as if its serial were the given one.
int32_t GetItemChecksum(const sITEMINFO* info, int32_t serial);
bool VerifyItemChecksum(const sITEMINFO* info);
// The number of compared stretches in which the two blocks differ.
int CompareItemFields(const sITEMINFO* a, const sITEMINFO* b);
bool IsSameItem(const sITEMINFO* a, const sITEMINFO* b);
