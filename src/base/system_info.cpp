/*
 * Takes a snapshot of the Windows version, processors and user language at construction and
 * answers later questions from it. Memory, the token and the R2 metric are instead asked of the
 * system at each call. GetWindowsVersion and GetLanguageCode pass the stored values through static
 * tables that hold no state, and OpenURLFormat builds its text before OpenURL checks and launches
 * it.
 */
#include "base/system_info.h"

#include "win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CSystem::CSystem() {
    memset(&versionInfo, 0, sizeof(versionInfo));
    // The size must be set before the call, since Windows tells the plain structure from the
    // extended one by it. If the call fails, the zeroed version ends as code 0.
    versionInfo.dwOSVersionInfoSize = sizeof(versionInfo);
    GetVersionExA(&versionInfo);
    memset(&versionInfoEx, 0, sizeof(versionInfoEx));
    versionInfoEx.dwOSVersionInfoSize = sizeof(versionInfoEx);
    GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&versionInfoEx));
    memset(&systemInfo, 0, sizeof(systemInfo));
    GetSystemInfo(&systemInfo);
    languageId = GetUserDefaultLangID();
}

CSystem::~CSystem() = default;

// Server and workstation codes follow no single order: 6.0 gives 6 for a server and 5 for a
// workstation, but 6.1 gives 7 and 8. An unlisted pair gives 0.
int CSystem::VersionCode(unsigned major, unsigned minor, int server, int serverR2) {
    if (major == 5) {
        if (minor == 0) return 1;
        if (minor == 1) return 2;
        if (minor == 2) return serverR2 ? 4 : 3;
    } else if (major == 6) {
        if (minor == 0) return server ? 6 : 5;
        if (minor == 1) return server ? 7 : 8;
        if (minor == 2) return server ? 9 : 10;
        if (minor == 3) return server ? 11 : 12;
    } else if (major == 10 && minor == 0) {
        return server ? 13 : 14;
    }
    return 0;
}

int CSystem::GetWindowsVersion() {
    int server = versionInfoEx.wProductType != VER_NT_WORKSTATION;
    int serverR2 = 0;
    if (versionInfo.dwMajorVersion == 5 && versionInfo.dwMinorVersion == 2)
        serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    return VersionCode(versionInfo.dwMajorVersion, versionInfo.dwMinorVersion, server, serverR2);
}

int CSystem::IsMultiProcessor() {
    return systemInfo.dwNumberOfProcessors > 1 ? 1 : 0;
}

int CSystem::GetProcessorCount() {
    return static_cast<int>(systemInfo.dwNumberOfProcessors);
}

int CSystem::GetIdleSleepTime() {
    if (systemInfo.dwNumberOfProcessors > 2) return 50;
    if (systemInfo.dwNumberOfProcessors == 2) return 100;
    return 250;
}

unsigned int CSystem::GetTotalMemory() {
    MEMORYSTATUSEX status;
    memset(&status, 0, sizeof(status));
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) return 0;
    // The division rounds down: 8 GiB, 8,589,934,592 bytes, gives 8388.
    return static_cast<unsigned int>(status.ullTotalPhys / 1024000u);
}

int CSystem::LanguageCode(LANGID id) {
    switch (id) {
    case 0x0412:
        return 1;
    case 0x0004:
    case 0x0C04:
    case 0x1004:
    case 0x1404:
    case 0x7C04:
        return 2;
    case 0x0411:
        return 3;
    case 0x041E:
        return 4;
    case 0x042A:
        return 5;
    default:
        return 0;
    }
}

int CSystem::GetLanguageCode() {
    return LanguageCode(languageId);
}

int CSystem::IsVistaOrLater() {
    return versionInfoEx.dwPlatformId == VER_PLATFORM_WIN32_NT && versionInfoEx.dwMajorVersion > 5 ? 1 : 0;
}

int CSystem::IsElevated() {
    // Whatever cannot be learned (a system from before elevation, a token that does not open, a
    // failed query) counts as elevated: there is then no lower level the process could be at.
    if (!IsVistaOrLater()) return 1;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 1;
    TOKEN_ELEVATION elevation = {};
    DWORD returned = 0;
    BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &returned);
    // Closed before the result is tested, so a failed query does not leak the token.
    CloseHandle(token);
    if (!ok) return 1;
    return elevation.TokenIsElevated ? 1 : 0;
}

int CSystem::OpenURL(const char* url) {
    if (!url || strncmp(url, "http", 4) != 0) return 0;
    HINSTANCE result = ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteA returns a status number in handle form, and values up to 32 are errors.
    return reinterpret_cast<intptr_t>(result) > 32 ? 1 : 0;
}

int CSystem::OpenURLFormat(const char* format, ...) {
    char url[260] = {};
    va_list args;
    va_start(args, format);
    // Output is cut to 259 bytes. A null format leaves the text empty, which OpenURL answers with
    // 0.
    if (format) vsnprintf(url, sizeof(url), format, args);
    va_end(args);
    return OpenURL(url);
}
