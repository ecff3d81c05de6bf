/*
 * Keeps each account's list of character names in a small fixed-size file and ties it to the
 * characters' record files. Listing, creating, deleting and importing share one pattern: build a
 * path from the id, read the whole account file, change its name slots in memory and write the
 * whole file back. Listing also repairs the file, because it opens the record behind each name and
 * frees slots whose record is gone or belongs elsewhere. Names noted as new exist only in memory,
 * and they keep a slot and block a name until a record file exists. The server functions at the
 * end find another server's data folder in RecordSettings, which the import reads from.
 */
#include "server/record/account_files.h"

#include "base/logger.h"
#include "server/log/server_logs.h"
#include "server/record/record_load.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "world/char_record.h"

#include "win32.h"
#include "win32_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

char CharacterListAccount[32];

namespace {

// Put before a name that Windows reserves for a device (such as "con"), since such a name cannot
// be used as an ordinary file name even with an extension. The name list entries are compared with
// the same prefix in place.
constexpr char NAME_LIST_RESERVED_PREFIX[] = "\xEF\xBC\x83";
constexpr int SUFFIX_MAX = 4;
// With these two limits a deleted character of level 5 leaves no copy, one of level 15 replaces an
// older copy of the same name, and one of level 25 leaves an existing copy as it is.
constexpr int DELETE_COPY_LEVEL = 10;
constexpr int DELETE_KEEP_LEVEL = 20;
constexpr int START_POINT_X = 446976, START_POINT_Z = -5057536;
// Matches the 32-byte rows of sACCOUNT_FILE. The "%.31s" in CopyName spells out the same size less
// the terminator, so the two must change together.
constexpr int NAME_SIZE = 32;
// A listed name is shorter than this; with a server list imported names carry their suffix too.
constexpr size_t LISTED_NAME_LIMIT = 18, LISTED_NAME_LIMIT_SERVERS = 24;

sCHAR_RECORD* ListRecord(void* bytes) {
    return static_cast<sCHAR_RECORD*>(bytes);
}

// A text of a fixed field, always terminated.
void CopyName(char* to, const char* from) {
    // The precision also bounds the read: a source field of 32 bytes without a terminator is not
    // read past its 31st character. The target must have room for NAME_SIZE bytes.
    std::snprintf(to, NAME_SIZE, "%.31s", from);
}
bool SameName(const char* a, const char* b) {
    return strncasecmp(a, b, NAME_SIZE) == 0;
}
size_t ListedNameLimit() {
    // A chosen name has at most 17 characters, just under 18. With a suffix of "@" and four
    // characters it reaches 22, which only the limit of 24 lets through.
    return RecordSettings.serverListCount > 0 ? LISTED_NAME_LIMIT_SERVERS : LISTED_NAME_LIMIT;
}

void NewAccountFile(sACCOUNT_FILE* file, const char* accountId) {
    std::memset(file, 0, sizeof *file);
    // Copies 15 bytes, the 14 characters and their terminator. rsReadAccountFile compares the same
    // 15, so a file made here passes its check.
    std::memcpy(file->tailId, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID);
    CopyName(file->accountId, accountId);
}

int WriteAccountFile(const char* accountId, const sACCOUNT_FILE* file) {
    char path[RECORD_PATH_SIZE];
    if (!GetUserInfoPath(accountId, path)) return 0;
    return rsWriteDataFile(path, file, ACCOUNT_FILE_SIZE);
}

int ReadAccountOf(const char* accountId, sACCOUNT_FILE* file) {
    char path[RECORD_PATH_SIZE];
    if (!GetUserInfoPath(accountId, path)) return 0;
    return rsReadAccountFile(path, file);
}

bool IsFile(const char* path) {
    FILE* f = win_fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

int ShownField(int field, int classCode) {
    // A start field set in the settings replaces the stored one for each character shown. The
    // class remapping is applied afterwards, to whichever of the two was taken.
    if (RecordSettings.startField) field = RecordSettings.startField;
    return RemapRecordField(field, classCode);
}

void FillEntry(sCHAR_LIST_ENTRY* entry, const sCHAR_RECORD* record) {
    std::memset(entry, 0, sizeof *entry);
    const smUNITINFO& info = record->info;
    CopyName(entry->name, info.szName);
    std::memcpy(entry->modelFile, info.modelFile, sizeof entry->modelFile);
    // The copied bytes may fill the field without a terminator, so the last byte is forced to zero
    // here and for the head model below.
    entry->modelFile[sizeof entry->modelFile - 1] = '\0';
    std::memcpy(entry->headModelFile, info.headModelFile, sizeof entry->headModelFile);
    entry->headModelFile[sizeof entry->headModelFile - 1] = '\0';
    entry->classCode = info.classCode;
    entry->level = info.level;
    entry->subtype = info.unitSubtype;
    entry->field = ShownField(record->game.field, info.classCode);
    // A character with a positive arena value is listed at the fixed start point instead of its
    // saved position. Only the list entry changes; the record keeps its own coordinates.
    if (info.arenaValue > 0) {
        entry->x = START_POINT_X;
        entry->z = START_POINT_Z;
    } else {
        entry->x = record->game.x;
        entry->z = record->game.z;
    }
    entry->extraWarehouseEnd = record->game.extraWarehouseEnd;
    entry->extraWarehousePage = record->game.extraWarehousePage;
}

// The record file's bytes into the deleted folder (over an old copy unless keepOld). false when
// no copy was written that the folder was meant to get.
bool CopyToDeleted(const char* name, const void* record, int size, bool keepOld) {
    char deleted[RECORD_PATH_SIZE];
    if (!GetDeletedRecordPath(name, deleted)) return false;
    // With keepOld an existing copy counts as success, so the caller goes on to remove the record
    // although nothing was written now.
    if (keepOld && IsFile(deleted)) return true;
    if (rsWriteDataFile(deleted, record, size)) return true;
    Logger::Instance()->Log(LOG_ERROR, "data server: %s could not be written", deleted);
    return false;
}

// Reads the record file of the name into buffer: its size, 0 when missing or refused.
int ReadRecordOf(const char* name, void* buffer, char* path) {
    // The path is handed back through the caller's buffer, so that the caller can test, log or
    // remove the very file that was read. The lock covers only the read.
    if (!GetUserDataPath(name, path)) return 0;
    rsLockRecordFiles();
    const int size = rsReadRecordFile(path, buffer);
    rsUnlockRecordFiles();
    return size;
}

// The account file inside another server's data folder.
int ServerAccountPath(const char* folder, const char* accountId, char* out) {
    if (!IsAllowedAccountId(accountId)) return 0;
    const bool reserved = IsReservedDeviceName(accountId) != 0;
    const int n = std::snprintf(out, SERVER_RECORD_PATH_SIZE, "%s\\DataServer\\%s\\%d\\%s%s%s", folder,
                                "userinfo", GetUserNameBucket(accountId),
                                reserved ? NAME_LIST_RESERVED_PREFIX : "", accountId, ".dat");
    return n > 0 && n < SERVER_RECORD_PATH_SIZE;
}

const sRECORD_SERVER* FindServer(const char* serverName) {
    if (!serverName) return nullptr;
    int count = RecordSettings.serverListCount;
    // The configured count is capped at the array's size, so a larger setting cannot lead the loop
    // past its end. Entries with an empty name are skipped and match nothing. The pointer returned
    // points into RecordSettings and is not the caller's to free.
    if (count > RECORD_SERVER_LIST_SIZE) count = RECORD_SERVER_LIST_SIZE;
    for (int i = 0; i < count; ++i) {
        const sRECORD_SERVER& s = RecordSettings.serverList[i];
        if (s.name[0] && strncasecmp(s.name, serverName, sizeof s.name) == 0) return &s;
    }
    return nullptr;
}

} // namespace

int rsReadAccountFile(const char* path, sACCOUNT_FILE* file) {
    FILE* f = path ? win_fopen(path, "rb") : nullptr;
    if (!f) return 0;
    // One byte more than a valid file holds: a longer file then reads as 241 bytes and fails the
    // size check, where a 240-byte buffer would accept its beginning.
    uint8_t bytes[ACCOUNT_FILE_SIZE + 1];
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (n != ACCOUNT_FILE_SIZE || std::memcmp(bytes, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID) != 0) {
        Logger::Instance()->Log(LOG_ERROR, "data server: %s is no account file (%d bytes)", path,
                                static_cast<int>(n));
        return 0;
    }
    std::memcpy(file, bytes, ACCOUNT_FILE_SIZE);
    // The names come from disk and may lack terminators. Ending each one here lets the other
    // functions treat the slots as ordinary strings.
    file->accountId[sizeof file->accountId - 1] = '\0';
    for (char* name : file->names)
        name[NAME_SIZE - 1] = '\0';
    return 1;
}

int rsSendCharacterList(void* buffer, const char* accountId, smCONNECTION* connection) {
    if (!buffer || !accountId) return 0;
    CopyName(CharacterListAccount, accountId);
    sACCOUNT_FILE file;
    // An account without a readable file, or whose file names another account, starts over with an
    // empty file. The list is then sent with no characters.
    if (!ReadAccountOf(accountId, &file) || strncasecmp(file.accountId, accountId, NAME_SIZE) != 0) {
        NewAccountFile(&file, accountId);
        if (!WriteAccountFile(accountId, &file)) return 0;
    }
    sCHAR_LIST list = MakeCharList(nullptr);
    CopyName(list.account, accountId);
    sCHAR_RECORD* record = ListRecord(buffer);
    int count = 0, highest = 0;
    bool cleared = false;
    for (char* slot : file.names) {
        if (!slot[0]) continue;
        char path[RECORD_PATH_SIZE];
        if (!IsAllowedCharName(slot)) {
            Logger::Instance()->Log(LOG_ERROR, "data server: the account %s lists a name no record can have",
                                    accountId);
            continue;
        }
        // One buffer serves every slot, so the size left by the previous character is cleared
        // before the next read.
        record->size = 0;
        const int size = ReadRecordOf(slot, buffer, path);
        if (size <= 0) {
            // Only a missing file frees the slot; one that is there but cannot be read is left
            // alone, unlisted, since nothing in it can be judged to belong elsewhere.
            if (!IsFile(path) && !rsIsNewCharacter(slot)) {
                slot[0] = '\0';
                cleared = true;
            }
            continue;
        }
        // The record must carry the slot's name inside it, not just in its file name. Entries are
        // packed as they are found: with names in slots 0 and 3 only, they become entries 0 and 1.
        if (SameName(record->info.szName, slot) && std::strlen(slot) < ListedNameLimit()) {
            if (count < ACCOUNT_SLOTS) {
                FillEntry(&list.entries[count++], record);
                if (record->info.level > highest) highest = record->info.level;
            }
            continue;
        }
        // The file under this name holds another character, or the name is longer than a listed
        // name may be: it goes to the deleted folder.
        // Mend: the record file was removed whether or not its copy reached the deleted folder; a
        // full disk lost the character for good. Without the copy it stays, unlisted, until a
        // later list can move it.
        if (!CopyToDeleted(slot, buffer, size, false)) continue;
        Logger::Instance()->Log(LOG_ERROR,
                                "data server: the record %s of the account %s does not belong to its slot; "
                                "moved to the deleted folder",
                                path, accountId);
        LogCharacterDeleted(accountId, path);
        rsRemoveRecordFile(path);
        slot[0] = '\0';
        cleared = true;
    }
    // The extra warehouse is shared by the whole account: the first listed character with a
    // nonzero end gives its end and page to all entries. With ends 0, 500 and 900, all three are
    // sent with 500 and the page that goes with it.
    for (int i = 0; i < count; ++i)
        if (list.entries[i].extraWarehouseEnd != 0) {
            for (int j = 0; j < count; ++j) {
                list.entries[j].extraWarehouseEnd = list.entries[i].extraWarehouseEnd;
                list.entries[j].extraWarehousePage = list.entries[i].extraWarehousePage;
            }
            break;
        }
    list.count = count;
    rsSendToConnection(connection, &list, sizeof list);
    // The file is rewritten only when a slot was freed, so an ordinary listing of an existing
    // account leaves it untouched.
    if (cleared) WriteAccountFile(accountId, &file);
    return highest;
}

namespace {
// Held in memory only, so it starts empty with each run. Nothing here locks it, so calls that
// change it must not overlap with other uses.
std::set<std::string> NewCharacters; // names in lower case

std::string LowerName(const char* name) {
    std::string key(name ? name : "");
    // Only the letters A to Z are folded; other bytes stay as they are. Adding, finding and
    // forgetting all go through this function, so "Hero" and "HERO" share one key.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}
} // namespace

void rsNoteNewCharacter(const char* name) {
    if (name && name[0]) NewCharacters.insert(LowerName(name));
}

int rsIsNewCharacter(const char* name) {
    return name && NewCharacters.count(LowerName(name)) ? 1 : 0;
}

void rsForgetNewCharacter(const char* name) {
    if (name) NewCharacters.erase(LowerName(name));
}

void rsForgetNewCharacters() {
    NewCharacters.clear();
}

int rsCreateCharacter(const void* newRecord, const char* accountId, const char* name, int listOnly) {
    if (!accountId || !name || !IsAllowedCharName(name)) return 0;
    // A name for the list only is not checked against taken names here, so a caller that needs
    // that check must make it first.
    if (!listOnly && rsIsNameTaken(name)) return 0;
    sACCOUNT_FILE file;
    if (!ReadAccountOf(accountId, &file)) return 0;
    for (char* slot : file.names) {
        if (slot[0]) continue;
        CopyName(slot, name);
        // The slot is saved before the record file is written. If no record file comes of it,
        // rsSendCharacterList finds the file missing and frees the slot again, unless the name is
        // noted as new.
        if (!WriteAccountFile(accountId, &file)) return 0;
        if (listOnly) return 1;
        char path[RECORD_PATH_SIZE];
        if (!newRecord || !GetUserDataPath(name, path)) return 0;
        // Reads NEW_RECORD_SIZE bytes from newRecord, so the caller's buffer must hold at least
        // that many.
        return rsWriteDataFile(path, newRecord, NEW_RECORD_SIZE);
    }
    return 0;
}

int rsDeleteCharacter(void* buffer, const char* accountId, const char* name) {
    if (!buffer || !accountId || !name) return 0;
    char path[RECORD_PATH_SIZE];
    ListRecord(buffer)->size = 0;
    // The record is read before anything changes, because its level decides about the copy and its
    // bytes are what the copy is written from.
    const int size = ReadRecordOf(name, buffer, path);
    sACCOUNT_FILE file;
    if (!ReadAccountOf(accountId, &file)) return 0;
    char* found = nullptr;
    for (char* slot : file.names)
        if (slot[0] && SameName(slot, name)) {
            found = slot;
            break;
        }
    if (!found) return 1;
    found[0] = '\0';
    // The name leaves the account before the record file is touched. If this write fails, the
    // record stays where it is and the account on disk still lists it.
    if (!WriteAccountFile(accountId, &file)) return 1;
    // Without this a character that never got a record file would keep its name taken for the rest
    // of the run.
    rsForgetNewCharacter(name);
    if (size > 0) {
        const int level = ListRecord(buffer)->info.level;
        // A character of some standing keeps its first deleted copy; a young one's is replaced.
        // Mend: the record file went even when its copy could not be written (a full disk): the
        // character the deleted folder keeps was lost. It stays in place instead.
        if (level >= DELETE_COPY_LEVEL && !CopyToDeleted(name, buffer, size, level >= DELETE_KEEP_LEVEL))
            return 1;
    }
    if (path[0]) rsRemoveRecordFile(path);
    return 1;
}

int rsIsAccountCharacter(const char* accountId, const char* name) {
    if (!accountId || !name || !name[0]) return 0;
    sACCOUNT_FILE file;
    // The id inside the file must match as well, so a file that belongs to another account vouches
    // for no character.
    if (!ReadAccountOf(accountId, &file) || !SameName(file.accountId, accountId)) return 0;
    for (const char* slot : file.names)
        if (slot[0] && SameName(slot, name)) return 1;
    return 0;
}

int rsIsNameTaken(const char* name) {
    if (!name || std::strlen(name) > CREATED_NAME_MAX || !IsAllowedCharName(name)) return 1;
    // rsIsNameInNameList returns 0 for a name that is listed, hence the negation. The new names
    // are asked too, since they have no record file for the last check to find.
    if (!rsIsNameInNameList(NAME_LIST_FOLDER, name) || rsIsNewCharacter(name)) return 1;
    char path[RECORD_PATH_SIZE];
    return GetUserDataPath(name, path) && IsFile(path) ? 1 : 0;
}

int rsIsNameInNameList(const char* folder, const char* name) {
    if (!folder || !name) return 0;
    char path[SERVER_RECORD_PATH_SIZE], fileName[NAME_LIST_ENTRY_SIZE + 8];
    int n = std::snprintf(path, sizeof path, "%s\\%d.txt", folder, GetUserNameBucket(name));
    if (n < 0 || n >= static_cast<int>(sizeof path)) return 0;
    const bool reserved = IsReservedDeviceName(name) != 0;
    n = std::snprintf(fileName, sizeof fileName, "%s%s.dat", reserved ? NAME_LIST_RESERVED_PREFIX : "", name);
    if (n < 0 || n >= static_cast<int>(sizeof fileName)) return 0;
    FILE* f = win_fopen(path, "rb");
    // No list file for the bucket means nothing is reserved there, so the name is free. This is
    // the opposite of a file that exists but is empty.
    if (!f) return 1;
    std::vector<char> bytes;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    // An empty list takes every name of its bucket.
    if (bytes.empty()) return 0;
    // Entries stand at fixed steps of 48 bytes. In a file of 100 bytes they start at 0, 48 and 96,
    // the last with only 4 bytes. The zeroed array, one byte longer than an entry, terminates
    // short and full entries alike. The comparison is exact, including case and the ".dat" ending.
    for (size_t at = 0; at < bytes.size(); at += NAME_LIST_ENTRY_SIZE) {
        char entry[NAME_LIST_ENTRY_SIZE + 1] = {};
        const size_t take =
            bytes.size() - at < NAME_LIST_ENTRY_SIZE ? bytes.size() - at : NAME_LIST_ENTRY_SIZE;
        std::memcpy(entry, bytes.data() + at, take);
        if (std::strcmp(entry, fileName) == 0) return 0;
    }
    return 1;
}

int rsImportAccount(const char* accountId, const char* serverName) {
    char folder[128], base[NAME_SIZE], path[SERVER_RECORD_PATH_SIZE];
    if (!accountId || !IsAllowedAccountId(accountId) || !GetServerFolder(serverName, folder)) return 0;
    // The local id may carry the suffix that the other server does not know: "bob@A1" is looked up
    // there as "bob", while the new local file is made for "bob@A1".
    CutServerSuffix(accountId, base);
    sACCOUNT_FILE other;
    if (!ServerAccountPath(folder, base, path) || !rsReadAccountFile(path, &other)) return 0;
    sACCOUNT_FILE file;
    NewAccountFile(&file, accountId);
    std::vector<uint8_t> buffer(CHAR_RECORD_SIZE);
    sCHAR_RECORD* record = ListRecord(buffer.data());
    for (int i = 0; i < ACCOUNT_SLOTS; ++i) {
        const char* name = other.names[i];
        if (!name[0]) continue;
        char renamed[NAME_SIZE * 2];
        std::snprintf(renamed, sizeof renamed, "%s@%s", name, serverName);
        char localPath[RECORD_PATH_SIZE];
        // Mend: the name comes from another server's account file; one that is no character name
        // would make a path outside the data folder (or none), so it is not imported.
        if (!IsAllowedCharName(renamed) || !GetUserDataPath(renamed, localPath)) {
            Logger::Instance()->Log(LOG_ERROR, "data server: the character %s of %s cannot be imported as %s",
                                    name, accountId, renamed);
            continue;
        }
        // The name keeps its slot number from the other account. It is entered before the record
        // is read, so it stays in the list even when the record is missing or refused.
        CopyName(file.names[i], renamed);
        // A record shorter than the written length is padded with zeros, never with the bytes of
        // the character read before it.
        std::fill(buffer.begin(), buffer.end(), uint8_t{0});
        if (!GetServerUserDataPathByName(name, path, serverName)) continue;
        const int size = rsReadRecordFile(path, buffer.data());
        if (size <= 0) continue;
        // CopyName writes nothing past the terminator, so the field is zeroed first; otherwise the
        // rest of a longer old name would stay in the record. The account name below gets the same
        // treatment.
        std::memset(record->info.szName, 0, sizeof record->info.szName);
        CopyName(record->info.szName, renamed);
        std::memset(record->game.accountName, 0, sizeof record->game.accountName);
        CopyName(record->game.accountName, accountId);
        const int length = size > RECORD_FILE_MIN_SIZE ? size : RECORD_FILE_MIN_SIZE;
        if (!rsWriteDataFile(localPath, buffer.data(), length))
            Logger::Instance()->Log(LOG_ERROR, "data server: %s could not be written", localPath);
    }
    // Written last, after the records it lists, and it replaces any local file the account already
    // had.
    return WriteAccountFile(accountId, &file);
}

int GetServerSuffix(const char* id, char* out) {
    if (out) out[0] = '\0';
    if (!id || !out || RecordSettings.serverListCount <= 0) return 0;
    const char* at = std::strrchr(id, '@');
    if (!at || !at[1]) return 0;
    // The buffer needs SUFFIX_MAX + 1 bytes. "bob@north" gives "nort", while "bob@" has no suffix
    // and returns 0 with out empty.
    std::snprintf(out, SUFFIX_MAX + 1, "%s", at + 1);
    return 1;
}

int CutServerSuffix(const char* id, char* out) {
    if (!id || !out) return 0;
    CopyName(out, id);
    // Only the last "@" counts, so "a@b@c" becomes "a@b". The id was already cut to 31 characters,
    // so an "@" beyond them is not seen.
    char* at = std::strrchr(out, '@');
    if (!at) return 0;
    *at = '\0';
    return 1;
}

int GetServerFolder(const char* serverName, char* out) {
    if (!out) return 0;
    out[0] = '\0';
    const sRECORD_SERVER* server = FindServer(serverName);
    // A listed server without a data folder is treated like one that is not listed.
    if (!server || !server->dataFolder[0]) return 0;
    std::snprintf(out, sizeof server->dataFolder, "%.127s", server->dataFolder);
    return 1;
}

int GetServerUserInfoPath(const char* accountId, char* out, const char* serverName) {
    if (!out) return 0;
    char folder[128];
    if (!GetServerFolder(serverName, folder) || !ServerAccountPath(folder, accountId, out)) {
        // A path that did not fit may have left its beginning in out; it is emptied so that no
        // caller opens a cut path.
        out[0] = '\0';
        return 0;
    }
    return 1;
}

int GetServerUserDataPathByName(const char* charName, char* out, const char* serverName) {
    if (!out) return 0;
    out[0] = '\0';
    char folder[128];
    if (!IsAllowedCharName(charName) || !GetServerFolder(serverName, folder)) return 0;
    const int n = std::snprintf(out, SERVER_RECORD_PATH_SIZE, "%s\\DataServer\\%s\\%d\\%s.dat", folder,
                                "userdata", GetUserNameBucket(charName), charName);
    if (n < 0 || n >= SERVER_RECORD_PATH_SIZE) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}
