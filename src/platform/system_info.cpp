// What the game learns about the machine: processors, version, memory, language, names.
#include "identity_sources.h"
#include "win32_file.h"
#include "win32_sys.h"

#include <cstdlib>
#include <cstring>
#include <string.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_AMD64 9

// One field of /proc/meminfo in bytes, or -1.
long long MemInfo(const char* field) {
    std::ifstream in("/proc/meminfo");
    std::string name;
    long long kb;
    std::string unit;
    // The name is read up to the blank and so keeps its colon, which is why callers pass
    // "MemAvailable:". If the file cannot be opened the loop never runs and -1 is returned.
    while (in >> name >> kb) {
        // Drops the rest of the line, whether it holds a unit or nothing, so that the next read
        // starts at a field name.
        std::getline(in, unit);
        if (name == field) return kb * 1024;
    }
    return -1;
}

} // namespace

void GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    std::memset(info, 0, sizeof *info);
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure; a count of at least 1 keeps the mask below from being empty.
    if (cpus < 1) cpus = 1;
#if defined(__x86_64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwProcessorType = 8664;
#elif defined(__aarch64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#else
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info->dwProcessorType = 586;
#endif
    long page = sysconf(_SC_PAGESIZE);
    info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(
        static_cast<uintptr_t>(sizeof(void*) == 8 ? 0x7FFFFFFEFFFFull : 0x7FFEFFFFu));
    info->dwNumberOfProcessors = static_cast<DWORD>(cpus);
    // Shifting by the full width of the type is undefined, so that case is set to all ones
    // directly. With 4 processors the result is (1 << 4) - 1 = 0xF.
    info->dwActiveProcessorMask =
        cpus >= static_cast<long>(sizeof(DWORD_PTR) * 8) ? ~DWORD_PTR{0} : (DWORD_PTR{1} << cpus) - 1;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size = info->dwOSVersionInfoSize;
    // The size tells which of the two structs the caller passed, and it bounds all the writes
    // below.
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Clears everything after the size field, so the caller's size stays and the fields not set
    // below read as zero.
    std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
    // A fixed answer of 10.0 build 19045, whatever the host runs.
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // This field exists only in the longer struct; writing it into the shorter one would run past
    // its end.
    if (size == sizeof(OSVERSIONINFOEXA))
        reinterpret_cast<OSVERSIONINFOEXA*>(info)->wProductType = VER_NT_WORKSTATION;
    return TRUE;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct sysinfo si;
    if (sysinfo(&si) != 0) return FALSE;
    // sysinfo counts memory in units of mem_unit bytes; 0 is taken as single bytes, or every total
    // would become 0.
    uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    uint64_t total = si.totalram * unit;
    long long available = MemInfo("MemAvailable:");
    // Without the MemAvailable field, free plus buffer memory stands in. It leaves out the page
    // cache and so tends to be lower.
    uint64_t avail = available >= 0 ? static_cast<uint64_t>(available) : (si.freeram + si.bufferram) * unit;
    // The two figures come from separate sources read at different moments. The unsigned total -
    // avail below would wrap if avail were the larger.
    if (avail > total) avail = total;
    status->ullTotalPhys = total;
    status->ullAvailPhys = avail;
    // With 16 GB in total and 4 GB available this gives 12 * 100 / 16 = 75 percent.
    status->dwMemoryLoad = total ? static_cast<DWORD>((total - avail) * 100 / total) : 0;
    status->ullTotalPageFile = total + si.totalswap * unit;
    status->ullAvailPageFile = avail + si.freeswap * unit;
    status->ullTotalVirtual = sizeof(void*) == 8 ? 0x7FFFFFFE0000ull : 0x7FFE0000ull;
    status->ullAvailVirtual = status->ullTotalVirtual;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

LANGID GetUserDefaultLangID() {
    // The locale variables in the order the C library gives them precedence.
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (v && *v) {
            locale = v;
            break;
        }
    }
    if (!locale) return 0x0409;
    std::string lang(locale), region;
    // The encoding and modifier go first, then the region is split off: "pt_BR.UTF-8" becomes
    // "pt_BR", then language "pt" and region "BR".
    size_t cut = lang.find_first_of(".@");
    if (cut != std::string::npos) lang.resize(cut);
    size_t us = lang.find_first_of("_-");
    if (us != std::string::npos) {
        region = lang.substr(us + 1);
        lang.resize(us);
    }
    struct Entry {
        const char* lang;
        const char* region; // nullptr: any region
        LANGID id;
    } static const table[] = {
        {"ko", nullptr, 0x0412}, {"zh", "TW", 0x0404},    {"zh", "HK", 0x0C04},    {"zh", "MO", 0x1404},
        {"zh", nullptr, 0x0804}, {"ja", nullptr, 0x0411}, {"th", nullptr, 0x041E}, {"vi", nullptr, 0x042A},
        {"en", "GB", 0x0809},    {"en", nullptr, 0x0409}, {"de", nullptr, 0x0407}, {"fr", nullptr, 0x040C},
        {"es", nullptr, 0x0C0A}, {"it", nullptr, 0x0410}, {"pt", "BR", 0x0416},    {"pt", nullptr, 0x0816},
        {"ru", nullptr, 0x0419}, {"pl", nullptr, 0x0415}, {"tr", nullptr, 0x041F}, {"id", nullptr, 0x0421},
    };
    // The first match wins, so rows with a region must stand before the row for any region:
    // "zh_HK" gives 0x0C04, while "zh_CN" falls to 0x0804. A locale such as "C" matches nothing
    // and gets the default.
    for (const Entry& e : table)
        if (lang == e.lang && (!e.region || region == e.region)) return e.id;
    return 0x0409;
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
    if (!buffer || !size || *size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char host[256] = {};
    // The buffer is zero-filled and one byte is held back, so the name is terminated even if
    // gethostname cuts it.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) std::strcpy(host, "localhost");
    host[std::strcspn(host, ".")] = '\0'; // the short name, like a Windows computer name
    size_t n = std::strlen(host);
    // One byte is kept for the terminator, and the returned size leaves it out: "desktop" with a
    // size of 5 gives "desk" and 4.
    if (n >= *size) n = *size - 1; // cut to the caller's buffer
    std::memcpy(buffer, host, n);
    buffer[n] = '\0';
    *size = static_cast<DWORD>(n);
    return TRUE;
}

BOOL GetVolumeInformationA(LPCSTR, LPSTR name, DWORD nameSize, LPDWORD serial, LPDWORD maxComponent,
                           LPDWORD flags, LPSTR fsName, DWORD fsNameSize) {
    // The path parameter is unnamed and unused, so every volume gets the same answers. Each output
    // is optional and skipped when null.
    if (name && nameSize) name[0] = '\0';
    if (serial) {
        // A per-install value that reveals nothing: the machine id hashed with this program's own
        // salt, so it cannot be matched with what other programs derive from it. 0 when unreadable.
        std::ifstream in(plat::IdentityMachineIdFile());
        std::string id;
        std::getline(in, id);
        uint32_t h = 0;
        if (!id.empty()) {
            h = 2166136261u;
            // The cast keeps bytes above 0x7F from being sign-extended into the hash, and the
            // product wraps at 32 bits. Changing the prefix would change the serial on every
            // machine.
            for (char c : std::string("volume-serial:") + id)
                h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        *serial = h;
    }
    if (maxComponent) *maxComponent = 255;
    if (flags) *flags = 0x2 | 0x4; // case-preserved names, Unicode names on disk
    if (fsName && fsNameSize) {
        std::strncpy(fsName, "NTFS", fsNameSize - 1);
        // strncpy leaves a short buffer unterminated; with a size of 3 the caller gets "NT".
        fsName[fsNameSize - 1] = '\0';
    }
    return TRUE;
}

void __cpuid(int cpuInfo[4], int function) {
    unsigned a = 0, b = 0, c = 0, d = 0;
#if defined(__x86_64__) || defined(__i386__)
    // ECX is set to 0 because some leaves use it to pick a subleaf and would otherwise depend on
    // leftover register contents. On other processors all four results stay 0.
    __asm__ volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(function), "c"(0));
#else
    (void)function;
#endif
    cpuInfo[0] = static_cast<int>(a);
    cpuInfo[1] = static_cast<int>(b);
    cpuInfo[2] = static_cast<int>(c);
    cpuInfo[3] = static_cast<int>(d);
}

PVOID SecureZeroMemory(PVOID destination, SIZE_T length) {
    // explicit_bzero is used because a plain memset of memory that is not read again may be
    // optimised away.
    if (destination && length) explicit_bzero(destination, length);
    return destination;
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
    // Only the handle value that GetCurrentProcess returns is accepted.
    if (process != GetCurrentProcess() || !processMask || !systemMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    constexpr int kBits = static_cast<int>(sizeof(DWORD_PTR) * 8);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online < 1) online = 1;
    *systemMask = online >= kBits ? ~DWORD_PTR{0} : (DWORD_PTR{1} << online) - 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread. On failure the system mask is reported and the call still
    // succeeds.
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        *processMask = *systemMask;
        return TRUE;
    }
    // Processors numbered beyond the width of the mask cannot be shown; if that leaves no bit set,
    // the system mask is used so the result is not empty.
    DWORD_PTR mask = 0;
    for (int i = 0; i < kBits; ++i)
        if (CPU_ISSET(i, &set)) mask |= DWORD_PTR{1} << i;
    *processMask = mask ? mask : *systemMask;
    return TRUE;
}
