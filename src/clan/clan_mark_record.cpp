/*
 * Turns a clan's texts into a fixed-size record and moves it to and from disk as raw bytes.
 * FillClanMarkRecord builds it in memory, WriteClanMarkRecord stores it under the path that
 * ServerGroupName and its markText yield, and ReadClanMarkRecord finds it by the same two and
 * leaves the checking to ParseClanMarkRecord. The struct's memory is the file format, so a changed
 * layout no longer fits files already written.
 */
#include "clan/clan_mark_record.h"

#include "clan/clan_text_helpers.h"
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_client.h"
#include "screens/start_screen_glue.h"
#include "win32.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

template <size_t N> bool Terminated(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

} // namespace

int ClanTextNumber(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    if (*p == '-' || *p == '+') ++p;
    // Without digits the text counts 0; the number itself is read as the replies' numbers are.
    if (*p < '0' || *p > '9') return 0;
    // The whole text is handed on, not p, so a sign still counts: in " -12ab" p has stopped at the
    // 1, past the minus.
    return WebDBClient::ReadNumber("", text);
}

void FillClanMarkRecord(ClanMarkRecord* record, const char* markText, const char* name, const char* note) {
    if (!record) return;
    // Zeroing first leaves prefix and rest empty when the split fails, and keeps stray memory out
    // of the bytes that go to disk.
    std::memset(record, 0, sizeof *record);
    CopyClanText(record->markText, markText);
    record->markNumber = ClanTextNumber(record->markText);
    CopyClanText(record->name, name);
    CopyClanText(record->note, note);
    char prefix[CLAN_MARK_PREFIX_SIZE], rest[CLAN_MARK_REST_SIZE];
    if (SplitClanMarkNumber(record->markText, prefix, rest)) {
        std::memcpy(record->prefix, prefix, sizeof prefix);
        std::memcpy(record->rest, rest, sizeof rest);
    }
}

bool WriteClanMarkRecord(const ClanMarkRecord& record) {
    char folder[CLAN_DATA_PATH_SIZE], path[CLAN_DATA_PATH_SIZE];
    if (!ClanDataPath(folder, sizeof folder, ServerGroupName, CLAN_DATA_FOLDER, nullptr) ||
        !ClanDataPath(path, sizeof path, ServerGroupName, CLAN_DATA_RECORD, record.markText))
        return false;
    // Parents come first, as CreateDirectoryA makes only the last folder of a path. It also fails
    // for an existing folder, so only opening the file decides.
    CreateDirectoryA("savedata", nullptr);
    CreateDirectoryA(CLAN_DATA_ROOT, nullptr);
    CreateDirectoryA(folder, nullptr);
    // A reader never sees half a record: the whole file is put in place in one step.
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = win_fopen(temporary.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(&record, sizeof record, 1, file) == 1;
    // fclose writes out what is still buffered, so a full disk may show only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || win_rename(temporary.c_str(), path) != 0) {
        win_remove(temporary.c_str());
        return false;
    }
    return true;
}

bool ParseClanMarkRecord(const void* data, size_t size, ClanMarkRecord* record) {
    if (!data || !record || size != sizeof(ClanMarkRecord)) return false;
    // The checks run on a local copy, so a rejected record leaves the caller's untouched.
    ClanMarkRecord read;
    std::memcpy(&read, data, sizeof read);
    if (!Terminated(read.markText) || !Terminated(read.name) || !Terminated(read.note) ||
        !Terminated(read.prefix) || !Terminated(read.rest))
        return false;
    *record = read;
    return true;
}

int ReadClanMarkRecord(const char* markText, ClanMarkRecord* record) {
    char path[CLAN_DATA_PATH_SIZE];
    if (!ClanDataPath(path, sizeof path, ServerGroupName, CLAN_DATA_RECORD, markText)) return -1;
    FILE* file = win_fopen(path, "rb");
    if (!file) return -1;
    // The record is the file's first bytes; whatever follows them is not looked at. A shorter
    // file holds no whole record and counts as damaged.
    char bytes[sizeof(ClanMarkRecord)];
    const size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    return ParseClanMarkRecord(bytes, size, record) ? 1 : 0;
}
