// The clan web client's small helpers.
#include "clan/web/web_text_helpers.h"

#include "clan/web/clan_data_paths.h"
#include "gamedata/zip_container.h"
#include "win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Converts bytes and text into the forms the clan web requests carry, moves whole files between
// disk and memory, and formats debug lines and error boxes. Text for a query passes from the
// caller's code page through UTF-16 to UTF-8 and then to percent triplets. The two hex alphabets
// are not interchangeable: the nibble-swapped pair form uses upper case and its reader accepts
// nothing else, while percent triplets use lower case. The functions keep no state between calls,
// so no call order is needed.
constexpr char UPPER_HEX[] = "0123456789ABCDEF";
constexpr char LOWER_HEX[] = "0123456789abcdef";
// Counts UTF-16 units including the terminator, so at most 1,023 units of text get through a
// conversion.
constexpr int WIDE_LIMIT = 1024;
constexpr int LINE_SIZE = 4096;
constexpr char DEBUG_FILE[] = "game_debug.txt";

// Lower-case digits give -1 like any other foreign character, which makes HexDecode reject the
// whole text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct WinsockError {
    int code;
    const char* title;
};

const WinsockError WINSOCK_ERRORS[] = {
    {10004, "블럭킹 윈속이 WSACancelBlockingCall 함수에서  취소되었습니다"},
    {10009, "잘못된 소켓 핸들입니다."},
    {10013, "소켓에 접근할 권한이 없습니다."},
    {10014, "잘못된 주소를 넘겼습니다."},
    {10022, "잘못된 인자를 넘겼습니다."},
    {10024, "열린 소켓이 너무 많습니다."},
    {10035, "소켓 함수가 비블럭킹 모드로 동작중이다"},
    {10036, "블럭킹 함수가 진행중입니다."},
    {10037, "이미 진행중인 작업입니다."},
    {10038, "소켓이 아닌 핸들에 소켓 함수를 썼습니다."},
    {10039, "목적지 주소가 필요합니다."},
    {10040, "메시지가 너무 깁니다."},
    {10041, "소켓에 맞지 않는 프로토콜입니다."},
    {10042, "잘못된 프로토콜 옵션입니다."},
    {10043, "지원하지 않는 프로토콜입니다."},
    {10044, "지원하지 않는 소켓 형식입니다."},
    {10045, "지원하지 않는 작업입니다."},
    {10046, "지원하지 않는 프로토콜 계열입니다."},
    {10047, "지원하지 않는 주소 계열입니다."},
    {10048, "주소가 이미 사용중입니다."},
    {10049, "사용할 수 없는 주소입니다."},
    {10050, "네트워크가 다운되었습니다."},
    {10051, "네트워크에 도달할 수 없습니다."},
    {10052, "네트워크 연결이 리셋되었습니다."},
    {10053, "연결이 소프트웨어에 의해 중단되었습니다."},
    {10054, "원격 연결지에서 'hard'나 'abortive' 종료를 수행해서 리셋되었습니다."},
    {10055, "버퍼 공간이 부족합니다."},
    {10056, "소켓이 이미 연결되어 있습니다."},
    {10057, "소켓이 연결되어 있지 않습니다."},
    {10058, "소켓이 닫힌 뒤에는 보낼 수 없습니다."},
    {10059, "참조가 너무 많습니다."},
    {10060, "접속 시도가 시간초과 되었습니다."},
    {10061, "접속시도가 강제로 종료되었습니다"},
    {10062, "WSAELOOP ERROR"},
    {10063, "WSAENAMETOOLONG ERROR"},
    {10064, "호스트가 다운되었습니다."},
    {10065, "호스트에 도달할 수 없습니다."},
    {10091, "네트워크 서브시스템이 준비되지 않았습니다."},
    {10092, "지원하지 않는 윈속 버전입니다."},
    {10093, "윈속이 초기화되지 않았습니다."},
    {11001, "호스트를 찾아낼 수 없습니다."},
    {11002, "호스트를 찾지 못했습니다. 다시 시도하십시오."},
    {11003, "복구할 수 없는 이름 찾기 오류입니다."},
    {11004, "요청한 이름의 주소가 없습니다."},
};

} // namespace

// The low nibble comes first, so 0x4F becomes "F4", not "4F". The caller must provide 2 * size + 1
// characters; a size of zero or less writes just the NUL.
void HexEncode(const uint8_t* data, int size, char* out) {
    for (int i = 0; i < size; ++i) {
        out[2 * i] = UPPER_HEX[data[i] & 15];
        out[2 * i + 1] = UPPER_HEX[data[i] >> 4];
    }
    out[2 * (size > 0 ? size : 0)] = 0;
}

// Undoes HexEncode: "F4" gives low 15 and high 4, and 15 + 16 * 4 is 0x4F. Text beyond 2 * n
// characters is ignored.
uint8_t* HexDecode(const char* text, int n) {
    if (!text || n < 0 || std::strlen(text) < 2 * static_cast<size_t>(n)) return nullptr;
    // One byte is allocated even for n = 0, so an empty result is still a non-null array that the
    // caller must free.
    uint8_t* out = new uint8_t[n > 0 ? n : 1];
    for (int i = 0; i < n; ++i) {
        const int low = HexValue(text[2 * i]), high = HexValue(text[2 * i + 1]);
        if (low < 0 || high < 0) {
            delete[] out;
            return nullptr;
        }
        out[i] = static_cast<uint8_t>(low + 16 * high);
    }
    return out;
}

// The buffer is emptied before text is checked, so a null text also leaves a terminated empty
// string.
bool ToUtf8(const char* text, char* buffer, int bufferSize, UINT codePage) {
    if (!buffer || bufferSize < 1) return false;
    buffer[0] = 0;
    if (!text) return false;
    WCHAR wide[WIDE_LIMIT];
    // Length -1 makes the call convert the terminator too, so the wide text needs no separate
    // termination.
    if (!MultiByteToWideChar(codePage, 0, text, -1, wide, WIDE_LIMIT)) return false;
    if (!WideCharToMultiByte(CP_UTF8, 0, wide, -1, buffer, bufferSize, nullptr, nullptr)) {
        // A conversion that runs out of room may leave partial output, so it is emptied again.
        buffer[0] = 0;
        return false;
    }
    return true;
}

// Letters and digits are encoded too: "A" becomes "%41". A null text counts as empty and succeeds.
bool PercentEncode(const char* text, char* out, int outSize) {
    if (!out || outSize < 1) return false;
    int n = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        // Keeps room for a whole triplet plus the NUL: outSize 7 holds two triplets, outSize 6
        // just one.
        if (n + 3 >= outSize) {
            out[n] = 0;
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        out[n++] = '%';
        out[n++] = LOWER_HEX[c >> 4];
        out[n++] = LOWER_HEX[c & 15];
    }
    out[n] = 0;
    return true;
}

// The intermediate UTF-8 must fit 1,023 bytes, so 400 Hangul syllables at three bytes each fail
// although their wide form fits. A failed conversion empties out, but running out of room in out
// leaves the triplets that fit.
bool UrlEncodeUtf8(const char* text, char* out, int outSize, UINT codePage) {
    char utf8[WIDE_LIMIT];
    if (!ToUtf8(text, utf8, sizeof utf8, codePage)) {
        if (out && outSize > 0) out[0] = 0;
        return false;
    }
    return PercentEncode(utf8, out, outSize);
}

// The data gets no terminating NUL, so callers must go by *size.
char* ReadWholeFile(const char* fileName, char* buffer, DWORD capacity, DWORD* size) {
    if (size) *size = 0;
    if (!fileName) return nullptr;
    // Mend: reading created a missing file, and an empty file left in the clan-data folder
    // later read as a broken mark or record; a missing file is not made by reading it.
    FILE* file = win_fopen(fileName, "rb");
    if (!file) return nullptr;
    char* out = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        // Rejects an ftell failure (-1) along with an empty file. The upper bound keeps the length
        // within int, which UploadClanImage relies on when it casts the size.
        const bool fits =
            length > 0 && length <= 0x7FFFFFFF && (!buffer || static_cast<DWORD>(length) <= capacity);
        if (fits && std::fseek(file, 0, SEEK_SET) == 0) {
            out = buffer ? buffer : new char[static_cast<size_t>(length)];
            if (std::fread(out, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length)) {
                if (size) *size = static_cast<DWORD>(length);
            } else {
                // Frees just an array allocated here; a caller's buffer stays the caller's, though
                // a short read may have overwritten part of it.
                if (!buffer) delete[] out;
                out = nullptr;
            }
        }
    }
    std::fclose(file);
    return out;
}

// Null data is accepted with size 0, which creates an empty file. Opening with "wb" truncates an
// existing file first, so a failed write does not preserve the old contents.
bool WriteClanDataFile(const char* name, const void* data, DWORD size) {
    if (!name || !IsPlainContainerName(name) || (!data && size)) return false;
    char path[CLAN_DATA_PATH_SIZE];
    const int length = std::snprintf(path, sizeof path, "%s\\%s", CLAN_DATA_ROOT, name);
    if (length <= 0 || length >= static_cast<int>(sizeof path)) return false;
    FILE* file = win_fopen(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose comes first so that the file is closed even after a short write; its result matters
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// Opens and closes the file on each call, so a finished line does not wait in a stream buffer. If
// the file cannot be opened, the line is dropped.
void WriteGameDebugLine(const char* format, ...) {
    FILE* file = win_fopen(DEBUG_FILE, "ab");
    if (!file) return;
    char line[LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, file);
    std::fputs("\r\n", file);
    std::fclose(file);
}

int ShowErrorMessageBox(const char* format, ...) {
    char text[LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return MessageBoxA(nullptr, text, "Error Message", MB_ICONEXCLAMATION);
}

// Returns out, so the text lives as long as the caller's buffer. A code missing from the table
// gets a general message containing its number.
const char* WinsockErrorTitle(int code, char* out, int outSize) {
    if (!out || outSize < 1) return "";
    const char* title = nullptr;
    for (const WinsockError& e : WINSOCK_ERRORS)
        if (e.code == code) title = e.title;
    if (title)
        std::snprintf(out, static_cast<size_t>(outSize), "%s", title);
    else
        std::snprintf(out, static_cast<size_t>(outSize), "알수없는 에러입니다\n에러번호 : %d", code);
    return out;
}

int ShowWinsockErrorBox(HWND owner, int code) {
    char title[256];
    return MessageBoxA(owner, "WinSock Error", WinsockErrorTitle(code, title, sizeof title),
                       MB_ICONSTOP | MB_OK);
}
