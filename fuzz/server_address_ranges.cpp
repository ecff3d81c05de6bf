// Feeds arbitrary settings texts to the server's address-range reader and looks every range up.
#include "server/core/admission.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static AddressRangeList list;
    ParseAddressRanges(text.c_str(), &list);
    for (int i = 0; i < list.count; ++i) {
        IsAddressInRanges(&list, list.ranges[i].low);
        IsAddressInRanges(&list, list.ranges[i].high);
    }
    uint32_t host = 0;
    ParseHostAddress(text.c_str(), &host);
    return 0;
}
