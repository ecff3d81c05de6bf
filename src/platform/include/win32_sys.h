// System information, processes, the shell, global memory, the clipboard, code pages and the
// C runtime's random numbers of the Windows stand-in.
#pragma once

#include "win32_types.h"

// --- The classic 15-bit random sequence the game rules assume ---
// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF. One sequence per process.
#define WIN_RAND_MAX 0x7FFF
int win_rand();
void win_srand(unsigned int seed);
namespace plat {
// The sequence's state: win_srand(RandState()) later goes on from this point (tests put it back).
unsigned int RandState();
} // namespace plat

// --- System information ---
struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;
void GetSystemInfo(LPSYSTEM_INFO info);
// The processors this process may run on (bit n: processor n, the first 64) and the system's.
// Only the calling process is known: another handle gives FALSE.
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask);

#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1
#define VER_NT_DOMAIN_CONTROLLER 2
#define VER_NT_SERVER 3
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);
// This system reports itself as version 10.0, a workstation, NT platform (the documented value
// the login request carries). The record's size field chooses the plain or extended form.
BOOL GetVersionExA(LPOSVERSIONINFOA info);

struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
};
static_assert(sizeof(MEMORYSTATUSEX) == 64);
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

// The user's language from the locale environment (LANG, LC_ALL, LC_MESSAGES) as a Windows id.
LANGID GetUserDefaultLangID();

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
BOOL GetVolumeInformationA(LPCSTR root, LPSTR name, DWORD nameSize, LPDWORD serial, LPDWORD maxComponent,
                           LPDWORD flags, LPSTR fsName, DWORD fsNameSize);
// Zeroes memory in a way the compiler may not drop (for secrets about to go out of scope).
PVOID SecureZeroMemory(PVOID destination, SIZE_T length);
// The processor identification instruction (the compiler intrinsic of Windows): EAX, EBX, ECX
// and EDX of the leaf into cpuInfo[0..3]; all four zero on processors other than x86.
void __cpuid(int cpuInfo[4], int function);

// --- Process and elevation ---
#define TOKEN_QUERY 0x0008
enum TOKEN_INFORMATION_CLASS { TokenElevation = 20 };
struct TOKEN_ELEVATION {
    DWORD TokenIsElevated;
};
HANDLE GetCurrentProcess(); // pseudo-handle
DWORD GetCurrentProcessId();
// The token is the process's effective user: elevated means running as root.
BOOL OpenProcessToken(HANDLE process, DWORD access, LPHANDLE token);
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS cls, LPVOID info, DWORD size,
                         LPDWORD returned);
[[noreturn]] void ExitProcess(UINT code);
BOOL TerminateProcess(HANDLE process, UINT code);

// Process snapshots: each process's executable file name (the part after the last separator).
#define TH32CS_SNAPPROCESS 0x2
struct PROCESSENTRY32 {
    DWORD dwSize; // set by the caller to sizeof(PROCESSENTRY32)
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[MAX_PATH];
};
typedef PROCESSENTRY32* LPPROCESSENTRY32;
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);

// --- Modules: no foreign libraries are loaded ---
HMODULE LoadLibraryA(LPCSTR name);                   // NULL
HMODULE GetModuleHandleA(LPCSTR name);               // the process itself for NULL, else NULL
FARPROC GetProcAddress(HMODULE module, LPCSTR name); // NULL
BOOL FreeLibrary(HMODULE module);

// --- Shell ---
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MAXIMIZE 3
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
// Opens only http and https URLs (through the desktop's URL opener when present) and starts only
// programs inside the game folder, with an argument vector, never through a shell string.
// Returns a value above 32 on success, as Windows does.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show);
namespace plat {
// How long ShellExecuteA waits for a URL opener to end (3000 ms): one still running then handed
// the address to a browser. Tests whose stand-in openers end at once, on a loaded machine, wait
// longer; 0 puts the usual wait back.
void SetOpenerAnswerMs(int ms);
} // namespace plat

// --- Global memory and the clipboard ---
#define GMEM_FIXED 0x0
#define GMEM_MOVEABLE 0x2
#define GMEM_ZEROINIT 0x40
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define CF_TEXT 1
#define CF_UNICODETEXT 13
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
// The clipboard holds UTF-8 text (CF_TEXT). It lives in memory until the window layer puts it on
// the desktop's clipboard.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE GetClipboardData(UINT format);
HANDLE SetClipboardData(UINT format, HANDLE mem); // ownership of the block passes to the clipboard
BOOL IsClipboardFormatAvailable(UINT format);
namespace plat {
// The window layer puts the clipboard on the desktop's: get returns the desktop's UTF-8 text in
// memory from malloc (the layer frees it) or NULL when empty; set receives the text to place
// there ("" when emptied). Both are called under the clipboard's lock. NULLs restore the
// in-memory clipboard.
using ClipboardGetFn = char* (*)();
using ClipboardSetFn = void (*)(const char* utf8);
void SetClipboardBackend(ClipboardGetFn get, ClipboardSetFn set);
} // namespace plat

// --- Code pages: the ANSI code page is UTF-8 ---
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x8
#define WC_ERR_INVALID_CHARS 0x80
UINT GetACP();
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, LPBOOL usedDefault);
// TRUE for a UTF-8 lead byte of a multi-byte sequence (0xC2..0xF4).
BOOL IsDBCSLeadByte(BYTE c);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE c);
namespace plat {
// The byte length of the UTF-8 sequence starting with this byte (1 for ASCII and stray bytes).
int Utf8SequenceLength(BYTE lead);
} // namespace plat

// --- Case-insensitive compares of the Windows runtime (ASCII folding, byte-wise) ---
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
char* _strlwr(char* s);
char* _strupr(char* s);
#define stricmp _stricmp
#define strnicmp _strnicmp
#define lstrcmpiA _stricmp
