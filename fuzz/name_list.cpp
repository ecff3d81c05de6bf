// The packed {id, name} lists a server sends: every name read stays ended inside its record and
// the end of the last entry stays inside the message.
#include "messages/unit_finders.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sNAME_LIST_ENTRY entries[NAME_LIST_MAX];
    int count = -1, end = -1;
    const int ok = UnpackNameList(data, static_cast<int>(size), entries, &count, &end);
    if (count < 0 || count > NAME_LIST_MAX) std::abort();
    if (ok && (end < NAME_LIST_ENTRIES_OFFSET || static_cast<size_t>(end) > size)) std::abort();
    for (int i = 0; i < count; ++i)
        if (strnlen(entries[i].name, sizeof entries[i].name) >= sizeof entries[i].name) std::abort();
    return 0;
}
