// Feeds arbitrary settings files to the reader: the table stays within its hundred pairs and
// every name and value is terminated inside its field.
#include "screens/settings_file.h"
#include "support/scratch_folder.h"
#include "win32.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_support::EnterScratchFolder("settings_file"), true);
    (void)ready;
    if (FILE* f = win_fopen(REG_FILE_NAME, "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ForgetRegFile();
    const int count = GetRegFilePairCount();
    if (count < 0 || count > REG_FILE_PAIRS_MAX) std::abort();
    for (const char* name : {"Account", "a", ""}) {
        if (RegFilePair* pair = FindRegFileValue(name)) {
            if (!std::memchr(pair->name, 0, sizeof pair->name) ||
                !std::memchr(pair->value, 0, sizeof pair->value))
                std::abort();
        }
    }
    // A write after the load keeps the file readable as the same table.
    SetRegFileValue("Account", "wren");
    ForgetRegFile();
    if (!FindRegFileValue("Account") && GetRegFilePairCount() < REG_FILE_PAIRS_MAX) std::abort();
    return 0;
}
