// Files, directories and paths of the Windows stand-in. Every game file access goes through here:
// Windows paths ("\" separators, any letter case, trailing blanks or dots on a component) are
// resolved against the disk, relative names against the current directory (the game folder).
#pragma once

#include "win32_types.h"
#include <cstdio>
#include <string>

// --- Path resolution (layer services, not Windows calls) ---
namespace plat {
// The host path for a Windows path: separators turned, each existing component matched
// case-insensitively (cached), trailing blanks and dots of a component dropped. Components that
// do not exist yet keep the caller's spelling, so created files and folders are named as asked.
std::string HostPath(const char* winPath);
// Forget cached directory listings (tests that change the disk behind the layer's back).
void ForgetPathCache();

// Results of ReadPrivateFile besides the byte count.
constexpr int PRIVATE_FILE_MISSING = -1;    // cannot be opened (absent, or a link at the last step)
constexpr int PRIVATE_FILE_REFUSED = -2;    // not a regular file of this user closed to all others
constexpr int PRIVATE_FILE_UNREADABLE = -3; // opened and accepted, but the read failed
// Reads a small secret file (a host path, taken as given): at most size - 1 bytes, terminated,
// and only when it is a regular file owned by this user with no group or other permissions.
// The number of bytes read, or one of the results above (out empty).
int ReadPrivateFile(const char* path, char* out, int size);
// CreateFileA for a file that others must not read (a trace of the user's own requests): a file
// it creates may be read and written by this user only; an existing file keeps the permissions
// its owner gave it. Access, dispositions, the handle and the last errors are CreateFileA's.
HANDLE CreatePrivateFile(const char* path, DWORD access, DWORD disposition);

// A file that whole lines are appended to (the logs), kept open between lines. Each line goes out
// as one write at the end of the file, so lines of several writers (threads holding the caller's
// lock, or other processes) never mix, and nothing waits in a buffer for a crash to lose. The name
// is resolved again whenever it no longer names the open file: the current directory changed, or
// the file was removed or replaced. Not safe for two threads at once: the caller serialises.
class AppendFile {
  public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Appends length bytes of text and "\r\n" (a line end as text files have it); false when the
    // file cannot be opened or the write failed.
    bool AppendLine(const char* winPath, const char* text, size_t length);
    void Close();

  private:
    int fd_ = -1;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
    std::string winPath_;
    std::string host_;
};
} // namespace plat

// --- C runtime stand-ins with Windows semantics ---
// Modes "r", "w", "a", "r+", "w+", "a+", each with "b" (binary) or "t"/nothing (text). Text mode
// writes "\n" as "\r\n" and reads "\r\n" as "\n", as the Windows runtime does.
// Text streams read and write straight through to the file (no stdio buffer), so ftell gives the
// true file offset and every write is on disk when the call returns.
FILE* win_fopen(const char* path, const char* mode);
int win_remove(const char* path);
// Replaces an existing target in one step (the write-to-a-temporary-then-rename rule relies on it).
int win_rename(const char* from, const char* to);

namespace plat {
// Makes the folder entry changes under the folder holding winPath durable (a rename into it
// survives a power cut). False when the folder cannot be opened or synced.
bool FlushFolderOf(const char* winPath);
} // namespace plat

// --- Files ---
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1
#define FILE_SHARE_WRITE 0x2
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x1
#define FILE_ATTRIBUTE_HIDDEN 0x2
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_ARCHIVE 0x20
#define FILE_ATTRIBUTE_NORMAL 0x80
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                   DWORD flags, HANDLE templ);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED ov);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED ov);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME access, LPFILETIME write);
BOOL FlushFileBuffers(HANDLE file);
// Closes any handle of the layer: files, find handles, threads, events, mappings.
BOOL CloseHandle(HANDLE handle);

// --- Named shared memory: a mapping of the paging file (INVALID_HANDLE_VALUE) under a name that
// is this user's own (mode 0600); a name that exists is opened (last error ERROR_ALREADY_EXISTS),
// and the process that made it removes the name when its handle closes. ---
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCSTR name);
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID view);
#define CreateFileMapping CreateFileMappingA

BOOL DeleteFileA(LPCSTR path);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES sa);
BOOL RemoveDirectoryA(LPCSTR path);
DWORD GetFileAttributesA(LPCSTR path);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// --- Directory scans: entries in a stable, case-insensitive sorted order ---
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

// Patterns use '*' and '?' and match case-insensitively; "*.*" matches every name, and a scan of
// a folder lists "." and ".." first, as Windows does.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

// --- Process paths ---
// The executable's path with "\" separators, so callers find the name after the last backslash.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);

namespace plat {
// Where OutputDebugStringA's text goes: a program with a debug log of its own hands it a line
// writer (text without its line end); null puts the standard error stream back.
using DebugSink = void (*)(const char* text);
void SetDebugSink(DebugSink sink);
} // namespace plat

// Debug output goes to the sink the program set, else to the standard error stream.
void OutputDebugStringA(LPCSTR text);
