#include "protocol/name_list.h"

#include "base/string_utils.h"
#include "win32_types.h"

#include <cstring>

int UnpackNameList(const void* message, int size, sNAME_LIST_ENTRY* output, int* count, int* end) {
    return UnpackNameListUpTo(message, size, output, NAME_LIST_MAX, count, end);
}

int UnpackNameListUpTo(const void* message, int size, sNAME_LIST_ENTRY* output, int most, int* count,
                       int* end) {
    if (count) *count = 0;
    if (end) *end = NAME_LIST_ENTRIES_OFFSET;
    if (!message || !output || size < NAME_LIST_ENTRIES_OFFSET) return 0;
    const BYTE* m = static_cast<const BYTE*>(message);
    int32_t n;
    std::memcpy(&n, m + NAME_LIST_COUNT_OFFSET, 4);
    if (n < 0 || n > most) return 0;
    int pos = NAME_LIST_ENTRIES_OFFSET;
    for (int i = 0; i < n; ++i) {
        // Each entry is an id and at least the name's terminating zero; a name whose zero lies
        // beyond 32 bytes takes its first 31 and the next entry starts 32 bytes on.
        if (size - pos < 5) return 0;
        sNAME_LIST_ENTRY& e = output[i];
        std::memcpy(&e.id, m + pos, 4);
        pos += 4;
        const char* name = reinterpret_cast<const char*>(m + pos);
        const size_t room = static_cast<size_t>(size - pos);
        const size_t length = StrNLength(name, room < 32 ? room : 32);
        if (length == room) return 0; // the name runs to the end of the message unterminated
        const size_t kept = length < 31 ? length : 31;
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name, kept);
        pos += length < 32 ? static_cast<int>(length) + 1 : 32;
        if (count) *count = i + 1;
    }
    if (end) *end = pos;
    return 1;
}
