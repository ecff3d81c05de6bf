// Feeds arbitrary clan web replies to the word reader, into destinations smaller and larger than
// the words it meets; the bytes past the destination's end must stay untouched.
#include "clan/web/clan_web_client.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const char* const Keys[] = {"CIMG=", "CName=", "Code=", ""};
    for (const char* key : Keys) {
        for (int capacity : {1, 2, 8, 32, 64}) {
            char out[80];
            std::memset(out, 'Z', sizeof out);
            ReplyParser::GetString(key, text.c_str(), out, capacity);
            for (size_t i = static_cast<size_t>(capacity); i < sizeof out; ++i)
                if (out[i] != 'Z') std::abort();
        }
    }
    return 0;
}
