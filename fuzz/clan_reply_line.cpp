// Feeds arbitrary clan web replies to the line reader, into destinations smaller and larger than
// the lines it meets; the bytes past the destination's end must stay untouched.
#include "clan/clan_text_helpers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"CNote=", "CName="}) {
        for (size_t capacity : {1, 3, 16, 128}) {
            char out[160];
            std::memset(out, 'Z', sizeof out);
            if (ReadClanReplyLine(key, reply.c_str(), out, capacity) == 1 && std::strlen(out) >= capacity)
                std::abort();
            for (size_t i = capacity; i < sizeof out; ++i)
                if (out[i] != 'Z') std::abort();
        }
    }
    return 0;
}
