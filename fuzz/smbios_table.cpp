// The SMBIOS parser on arbitrary tables, given exactly the bytes that arrived: it reads nothing
// outside them, and every text it keeps is terminated and no longer than the table.
#include "net/smbios.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto table = std::make_unique<BYTE[]>(size ? size : 1);
    if (size) std::memcpy(table.get(), data, size);
    SMBIOS reader;
    const int count = reader.ParseTable(table.get(), static_cast<DWORD>(size));
    if (count < 0 || static_cast<size_t>(count) * 4 > size) std::abort();
    for (const char* text :
         {reader.biosVendor, reader.biosVersion, reader.biosReleaseDate, reader.systemManufacturer,
          reader.systemProduct, reader.systemVersion, reader.systemSerial, reader.systemSku,
          reader.systemFamily, reader.boardManufacturer, reader.boardProduct, reader.boardVersion,
          reader.boardSerial, reader.boardAssetTag})
        if (text && std::strlen(text) >= (size ? size : 1)) std::abort();
    if (reader.systemUuidText && std::strlen(reader.systemUuidText) != 36) std::abort();
    return 0;
}
