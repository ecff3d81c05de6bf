// The clan-mark download: the 32 x 32 image of a mark number from the image host, stored in the
// clan-data cache with its 16-pixel copy. What the host sends is outside input: only a plain
// 24-bit 32 x 32 bitmap whose pixels lie inside the bytes received is written, and it replaces an
// older file whole.
#include "screens/start_screen_glue.h"
#include "clan/clan_mark_cache.h"
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_client.h"
#include "win32.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int MARK_SIDE = 32;
constexpr int MARK_PIXEL_BYTES = MARK_SIDE * MARK_SIDE * 3; // rows of 96 bytes need no padding
constexpr int BMP_FILE_HEADER = 14;
constexpr int BMP_INFO_HEADER = 40;

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Creates the cache folders of the server when missing (existing ones are fine).
void MakeMarkFolders(const char* folder) {
    CreateDirectoryA("savedata", nullptr);
    CreateDirectoryA(CLAN_DATA_ROOT, nullptr);
    CreateDirectoryA(folder, nullptr);
}

// Writes the bytes to a temporary file beside path and puts it in place in one step.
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
    if (!data || size < BMP_FILE_HEADER + BMP_INFO_HEADER) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    if (p[0] != 'B' || p[1] != 'M') return false;
    const uint32_t pixelOffset = Le32(p + 10);
    const uint32_t infoSize = Le32(p + 14);
    const int32_t width = static_cast<int32_t>(Le32(p + 18));
    const int32_t height = static_cast<int32_t>(Le32(p + 22));
    if (infoSize < BMP_INFO_HEADER || width != MARK_SIDE || height != MARK_SIDE) return false;
    if (Le16(p + 26) != 1 || Le16(p + 28) != 24 || Le32(p + 30) != 0) return false;
    const uint64_t pixelsEnd = static_cast<uint64_t>(pixelOffset) + MARK_PIXEL_BYTES;
    return pixelOffset >= BMP_FILE_HEADER + static_cast<uint64_t>(infoSize) &&
           pixelsEnd <= static_cast<uint64_t>(size);
}

int WebDBClient::StoreMark(const char* name, const char* markNumber) {
    // The number names the file: one that names none is not fetched.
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
