// The clan marks' files and uploads.
#include "server/clan_web/clan_marks.h"

#include "base/file_replace.h"
#include "server/record/record_paths.h"

#include "win32_file.h"

#include <cstdio>
#include <cstring>

namespace {

// The bitmap's 14-byte file header and 40-byte info header.
constexpr int HEADER_SIZE = 54;
// 32 * 32 * 3 = 3,072 bytes. A row is 96 bytes, already a multiple of four, so the rows need no
// padding.
constexpr int PIXEL_BYTES = CLAN_MARK_SIDE * CLAN_MARK_SIDE * 3;
constexpr size_t MARK_FILE_LIMIT = static_cast<size_t>(CLAN_MARK_CHUNKS_MAX) * CLAN_MARK_CHUNK_BYTES;

// Low byte first: 3,126 (0x0C36) is stored as 36 0C 00 00. The string must already reach to at +
// 3.
void PutLe32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t Le32(const std::string& data, size_t at) {
    uint32_t v = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended over the bytes already
    // gathered.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(data[at + i]);
    return v;
}

// Lower-case digits are refused like any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string ClanMarkPath(int64_t mark) {
    return std::string(CLAN_MARK_FOLDER) + "\\" + std::to_string(mark) + ".bmp";
}

// The header fields not set below stay zero, among them the compression at offset 30, which
// IsServableClanMark wants to be 0.
std::string MakePlainClanMark(int64_t mark) {
    std::string image(HEADER_SIZE + PIXEL_BYTES, '\0');
    image[0] = 'B';
    image[1] = 'M';
    PutLe32(image, 2, HEADER_SIZE + PIXEL_BYTES);
    PutLe32(image, 10, HEADER_SIZE);
    PutLe32(image, 14, 40);
    PutLe32(image, 18, CLAN_MARK_SIDE);
    PutLe32(image, 22, CLAN_MARK_SIDE);
    image[26] = 1;  // planes
    image[28] = 24; // bits per pixel
    PutLe32(image, 34, PIXEL_BYTES);
    // A colour of the number's bits, kept out of the dark so that it shows on the portrait.
    uint32_t colour = 2166136261u;
    for (const char c : std::to_string(mark))
        colour = (colour ^ static_cast<unsigned char>(c)) * 16777619u;
    // Each pixel gets the three low bytes of the colour. Setting bit 0x40 keeps each channel at 64
    // or more.
    for (int i = 0; i < CLAN_MARK_SIDE * CLAN_MARK_SIDE; ++i)
        for (int b = 0; b < 3; ++b)
            image[HEADER_SIZE + 3 * i + b] = static_cast<char>((colour >> (8 * b)) | 0x40);
    return image;
}

bool IsServableClanMark(const std::string& data) {
    // Comes first, since the fixed header offsets read below must lie inside the data.
    if (data.size() < static_cast<size_t>(HEADER_SIZE) || data.size() > MARK_FILE_LIMIT) return false;
    if (data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t offset = Le32(data, 10);
    const uint32_t width = Le32(data, 18), height = Le32(data, 22);
    const unsigned bits = static_cast<unsigned char>(data[28]) | static_cast<unsigned char>(data[29]) << 8;
    const uint32_t compression = Le32(data, 30);
    // The offset is held against the size before the subtraction, which would otherwise wrap round
    // to a huge number. The smallest mark that passes is 54 + 3,072 = 3,126 bytes. A negative
    // height, the bitmap form stored top row first, reads as a large unsigned number and is
    // refused.
    return Le32(data, 14) >= 40 && width == CLAN_MARK_SIDE && height == CLAN_MARK_SIDE && bits == 24 &&
           compression == 0 && offset >= static_cast<uint32_t>(HEADER_SIZE) && offset <= data.size() &&
           data.size() - offset >= static_cast<size_t>(PIXEL_BYTES);
}

bool WriteClanMark(int64_t mark, const std::string& data) {
    if (!IsServableClanMark(data)) return false;
    const std::string path = ClanMarkPath(mark);
    return MakeFoldersOf(path.c_str()) && WriteFileReplacing(path.c_str(), data.data(), data.size());
}

bool ReadClanMark(int64_t mark, std::string* out) {
    FILE* f = win_fopen(ClanMarkPath(mark).c_str(), "rb");
    if (!f) return false;
    std::string data;
    char piece[4096];
    size_t n = 0;
    // Stops soon after the limit is passed; the data is then too long for IsServableClanMark and
    // is refused.
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0 && data.size() <= MARK_FILE_LIMIT)
        data.append(piece, n);
    std::fclose(f);
    if (!IsServableClanMark(data)) return false;
    *out = std::move(data);
    return true;
}

ClanMarkUploads::Result ClanMarkUploads::Take(const std::string& clan, int count, int index,
                                              const std::string& hex, std::string* file) {
    // The refusals all come before uploads_ is touched, so a refused chunk by itself leaves the
    // gathered ones in place.
    if (count < 1 || count > CLAN_MARK_CHUNKS_MAX || index < 1 || index > count) return REFUSED;
    const size_t full = 2 * static_cast<size_t>(CLAN_MARK_CHUNK_BYTES);
    // A file of 3,126 bytes comes as 4,096 digits and then 2,156, for the remaining 1,078 bytes.
    if (hex.empty() || hex.size() % 2 || hex.size() > full || (index < count && hex.size() != full))
        return REFUSED;
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The digits "24" give 2 + 16 * 4 = 66, the letter "B".
        const int low = HexValue(hex[2 * i]), high = HexValue(hex[2 * i + 1]);
        if (low < 0 || high < 0) return REFUSED;
        bytes[i] = static_cast<char>(low + 16 * high);
    }
    Upload& upload = uploads_[clan];
    // A new entry has count 0 and so starts here as well. Chunk 1 restarts the upload even when
    // the count is the same, dropping chunks that came before it; any other chunk sent twice
    // replaces its earlier copy.
    if (upload.count != count || index == 1) {
        upload.count = count;
        upload.chunks.assign(static_cast<size_t>(count), std::string());
    }
    upload.chunks[static_cast<size_t>(index - 1)] = std::move(bytes);
    // An empty chunk can only be one that has not come, because empty hex was refused above.
    for (const std::string& chunk : upload.chunks)
        if (chunk.empty()) return TAKEN;
    file->clear();
    for (const std::string& chunk : upload.chunks)
        *file += chunk;
    // Ends the life of what upload refers to, so the chunks are joined before it.
    uploads_.erase(clan);
    return COMPLETE;
}
