// Arbitrary account files read for a character list, create and delete, and arbitrary name-list
// files asked for a name. Nothing is read outside the files' bytes, and the list sent is whole.
#include "server/record/account_files.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "support/scratch_folder.h"
#include "world/char_record.h"

#include "win32_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Receives what rsSendCharacterList sends through RecordSendHook. A length other than
// CHAR_LIST_SIZE, or a count outside 0 to ACCOUNT_SLOTS, traps, so the fuzzer reports a malformed
// list as a crash.
int Sink(smCONNECTION*, const void* message, int length) {
    if (length != CHAR_LIST_SIZE) __builtin_trap();
    const int32_t count = static_cast<const sCHAR_LIST*>(message)->count;
    if (count < 0 || count > ACCOUNT_SLOTS) __builtin_trap();
    return 1;
}

void WriteFile(const char* path, const uint8_t* data, size_t size) {
    // Opening with "wb" creates the file but not its folders, so they must exist first.
    MakeFoldersOf(path);
    FILE* f = win_fopen(path, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once, on the first input: the scratch folder is entered before any file is written, and
    // the buffer is reused by later inputs.
    static uint8_t* buffer = [] {
        fuzz_support::EnterScratchFolder("account_files");
        RecordSendHook = Sink;
        return static_cast<uint8_t*>(std::calloc(1, CHAR_RECORD_SIZE));
    }();
    if (size < 1) return 0;
    // The first byte's parity picks the target: 0x02 gives an account file, 0x03 a name list. The
    // remaining bytes, possibly none, become the file.
    const uint8_t mode = data[0] % 2;
    ++data;
    --size;
    if (mode == 0) {
        char path[RECORD_PATH_SIZE];
        if (!GetUserInfoPath("acct1", path)) std::abort();
        WriteFile(path, data, size);
        rsSendCharacterList(buffer, "acct1", reinterpret_cast<smCONNECTION*>(buffer));
        rsIsAccountCharacter("acct1", "Hero");
        rsCreateCharacter(nullptr, "acct1", "Hero", 1);
        // Creating a character may rewrite the file, so the raw bytes are restored for the delete
        // to parse.
        WriteFile(path, data, size);
        rsDeleteCharacter(buffer, "acct1", "Hero");
    } else {
        const std::string path = std::string("list\\") + std::to_string(GetUserNameBucket("Hero")) + ".txt";
        WriteFile(path.c_str(), data, size);
        rsIsNameInNameList("list", "Hero");
    }
    return 0;
}
