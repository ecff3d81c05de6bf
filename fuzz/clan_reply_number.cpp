// Feeds arbitrary clan web replies to the number reader, with the keys the pages read and a key
// taken from the input itself.
#include "clan/web/clan_web_client.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* reply = text.c_str(); // stops at the first NUL, as a received reply does
    static const char* const Keys[] = {"Code=", "account=", "CNFlag=", "CMCnt=", ""};
    for (const char* key : Keys)
        WebDBClient::ReadNumber(key, reply);
    const std::string key = text.substr(0, size % 7);
    WebDBClient::ReadNumber(key.c_str(), reply);
    return 0;
}
