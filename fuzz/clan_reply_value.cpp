// Feeds arbitrary clan web replies to the value reader, into destinations smaller and larger than
// the words it meets; the bytes past the destination's end must stay untouched.
#include "clan/clan_text_helpers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    static const char* const Keys[] = {"CName=", "CIMG=", "CNote=", "Code="};
    for (const char* key : Keys) {
        for (size_t capacity : {1, 2, 8, 20, 64}) {
            char out[80];
            std::memset(out, 'Z', sizeof out);
            ReadClanReplyValue(key, reply.c_str(), out, capacity);
            for (size_t i = capacity; i < sizeof out; ++i)
                if (out[i] != 'Z') std::abort();
        }
    }
    return 0;
}
