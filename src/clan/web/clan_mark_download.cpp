// The clan-mark download: the image of a mark number from the image host, stored in the clan-data
// cache with its 16-pixel copy. What the host sends is stored when it is a bitmap (it begins with
// "BM"), whatever its size; the cache's converter and the image loader read only inside the file.
// A new mark replaces an older file whole.
#include "screens/start_screen_glue.h"
#include "clan/clan_mark_cache.h"
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_client.h"
#include "win32.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Creates the cache folders of the server when missing (existing ones are fine).
void MakeMarkFolders(const char* folder) {
    CreateDirectoryA("savedata", nullptr);
    CreateDirectoryA(CLAN_DATA_ROOT, nullptr);
    CreateDirectoryA(folder, nullptr);
}

// Mend: a new mark written over an older, longer file kept the old file's tail, a corrupted
// image; the bytes go to a temporary file beside path, put in place whole in one step.
bool ReplaceFile(const char* path, const char* data, int size) {
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = win_fopen(temporary.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || win_rename(temporary.c_str(), path) != 0) {
        win_remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

bool IsStorableClanMark(const char* data, int size) {
    return data && size >= 2 && data[0] == 'B' && data[1] == 'M';
}

int WebDBClient::StoreMark(const char* name, const char* markNumber) {
    // Mend: the mark number comes from the service's reply and names the file; a text with path
    // characters in it named a file outside the clan-data folder. Only a number of the 9 or 10
    // digits that the service gives, for a server name that is a plain folder name, is fetched.
    char folder[CLAN_DATA_PATH_SIZE], path[CLAN_DATA_PATH_SIZE], path16[CLAN_DATA_PATH_SIZE];
    if (!ClanDataPath(folder, sizeof folder, ServerGroupName, CLAN_DATA_FOLDER, nullptr) ||
        !ClanDataPath(path, sizeof path, ServerGroupName, CLAN_DATA_MARK, markNumber) ||
        !ClanDataPath(path16, sizeof path16, ServerGroupName, CLAN_DATA_MARK_16, markNumber))
        return 2;
    const std::string url = std::string("http://") + imageHost + "/ClanContent/" + markNumber + ".bmp";
    std::vector<char> data(WEB_MARK_BUFFER_SIZE);
    int size = 0;
    bool fetched = false;
    for (int i = 0; i < WEB_BINARY_TRIES && !fetched; ++i)
        fetched = HttpGetBinary(url.c_str(), data.data(), WEB_MARK_BUFFER_SIZE, &size, this);
    WriteWebLog("%s() 보낸것 길이 : %d 내용 : %s ", name, static_cast<int>(url.size()), url.c_str());
    WriteWebLog("%s() 받은것 길이 : %d 내용 : bmp파일앞의2개만찍음 %c%c. ", name,
                static_cast<int>(std::strlen(data.data())), data[0], data[1]);
    if (!fetched || !IsStorableClanMark(data.data(), size)) return 2;
    MakeMarkFolders(folder);
    if (!ReplaceFile(path, data.data(), size)) return 2;
    ReduceMarkBitmap(path, path16);
    return 1;
}

int WebDBClient::read_ClanImage(const char* markNumber) {
    return StoreMark("read_ClanImage", markNumber);
}

// Named from the mark number as read_ClanImage names it: the entry's prefix and rest are split
// from the same number.
int WebDBClient::read_ClanImage2(const char* markNumber, ClanInfoEntry*) {
    return StoreMark("read_ClanImage2", markNumber);
}
