// Arbitrary restore list files run against a small data folder and its backup copy. Every word is
// kept to its bound, a long line's tail is dropped, and no log line outgrows its two words.
#include "server/record/account_files.h"
#include "server/record/data_maintenance.h"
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
#include <vector>

namespace {

constexpr char SOURCE_ROOT[] = "backup";
constexpr char LIST_FILE[] = "restore.txt";
// The account id and the character name, and the longest result with its framing.
constexpr size_t LOG_LINE_MAX = 2 * (RESTORE_WORD_SIZE - 1) + 64;

void WriteFile(const char* path, const void* data, size_t size) {
    MakeFoldersOf(path);
    FILE* f = win_fopen(path, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// The backup's record of Hero and the account that lists it.
void MakeFolder() {
    std::vector<uint8_t> bytes(CHAR_RECORD_ITEMS_OFFSET, 0);
    auto* record = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    record->size = CHAR_RECORD_ITEMS_OFFSET;
    record->code = MSG_RECORD_DATA;
    std::snprintf(record->info.szName, sizeof record->info.szName, "Hero");
    record->info.level = 50;
    char path[RECORD_PATH_SIZE];
    if (!GetUserDataPath("Hero", path)) std::abort();
    WriteFile((std::string(SOURCE_ROOT) + "\\" + path).c_str(), bytes.data(), bytes.size());
    sACCOUNT_FILE account{};
    std::memcpy(account.tailId, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID);
    std::snprintf(account.accountId, sizeof account.accountId, "acct1");
    std::snprintf(account.names[0], sizeof account.names[0], "Hero");
    if (!GetUserInfoPath("acct1", path)) std::abort();
    WriteFile(path, &account, sizeof account);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::EnterScratchFolder("restore_list");
        MakeFolder();
        return true;
    }();
    (void)ready;
    WriteFile(LIST_FILE, data, size);
    if (rsRestoreBackupUsers(LIST_FILE, SOURCE_ROOT) != 1) __builtin_trap();
    FILE* f = win_fopen(BACKUP_DATA_LOG, "rb");
    if (!f) __builtin_trap();
    size_t lineLength = 0;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') {
            lineLength = 0;
        } else if (++lineLength > LOG_LINE_MAX) {
            __builtin_trap();
        }
    }
    std::fclose(f);
    return 0;
}
