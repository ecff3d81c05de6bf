// A name list of the server: the count at byte 24 (at most 63), entries from byte 28, each an id
// and a zero-ended name. Unpacked into records of a 32-byte name (at most 31 characters, always
// terminated) and the id.
#pragma once

#include <cstdint>

constexpr int NAME_LIST_MAX = 63;
constexpr int NAME_LIST_COUNT_OFFSET = 24;
constexpr int NAME_LIST_ENTRIES_OFFSET = 28;
struct sNAME_LIST_ENTRY {
    char name[32];
    int32_t id;
};
static_assert(sizeof(sNAME_LIST_ENTRY) == 36);
// size: the bytes of the message. Gives 1 with the entries in output (NAME_LIST_MAX records),
// their count in *count and the position after the last entry in *end; 0 (and *end at the first
// entry, *count 0) for a negative count, more than 63 entries, or an entry that runs past the
// message.
int UnpackNameList(const void* message, int size, sNAME_LIST_ENTRY* output, int* count, int* end);
// The same for a list whose message holds up to most entries (output holds most records).
int UnpackNameListUpTo(const void* message, int size, sNAME_LIST_ENTRY* output, int most, int* count,
                       int* end);
