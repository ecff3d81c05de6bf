// Arbitrary names and file bytes for the item record files: a name is either refused or names a
// file inside the item folder, and only a whole record is taken.
#include "gamedata/item_info.h"
#include "server/rules/item_makers.h"
#include "server/rules/item_processing.h"
#include "support/scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_support::EnterScratchFolder("item_record_file"),
                               std::filesystem::create_directories(ITEM_RECORD_FOLDER), true);
    (void)ready;
    if (size < 1) return 0;
    // First byte: the name's length; then the name, then the file's bytes.
    const size_t nameLength = data[0] % 40 < size - 1 ? data[0] % 40 : size - 1;
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    if (name.find('\0') != std::string::npos) return 0;
    const int allowed = IsAllowedItemFileName(name.c_str());
    if (allowed && (name.find("..") != std::string::npos || name.find('/') != std::string::npos ||
                    name.find('\\') != std::string::npos))
        __builtin_trap();
    if (!allowed) {
        sITEMINFO item = {};
        if (ReadItemRecordFile(&item, name.c_str()) != 0) __builtin_trap();
        return 0;
    }
    const std::string path = std::string(ITEM_RECORD_FOLDER) + "/" + name + ".itm";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const size_t body = size - 1 - nameLength;
    std::fwrite(data + 1 + nameLength, 1, body, f);
    std::fclose(f);
    sITEMINFO item = {};
    const int read = ReadItemRecordFile(&item, name.c_str());
    if (read != (body >= sizeof item ? 1 : 0)) __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
