// Machine identity for the identity message: the external address, the host and the version.
#include "app/machine_identity.h"
#include "app/shell_services.h"

#include "app/startup_downloads.h"
#include "win32.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// A dotted IPv4 address, nothing else (surrounding blanks and line ends allowed).
bool ReadIpv4(const char* text, char* out) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    char clean[16];
    int n = 0;
    int parts = 0, digits = 0, value = 0;
    for (const char* p = text;; ++p) {
        char c = *p;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Counts digits as well as value, so 001 passes but 0001 does not.
            if (++digits > 3) return false;
            value = value * 10 + (c - '0');
            if (value > 255) return false;
        } else if (c == '.' || c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Refuses an empty part, as in 1..2.3.
            if (digits == 0) return false;
            ++parts;
            digits = value = 0;
            if (c != '.') {
                // The address ends here: only blanks may follow, and exactly four parts must have
                // been read.
                while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
                    ++p;
                if (*p || parts != 4) return false;
                break;
            }
            // A dot after the fourth part is refused.
            if (parts >= 4) return false;
        } else {
            return false;
        }
        if (n >= 15) return false;
        clean[n++] = c;
    }
    clean[n] = '\0';
    // Written only on success; out needs up to 16 bytes.
    std::memcpy(out, clean, static_cast<size_t>(n) + 1);
    return true;
}

} // namespace

// Asks the configured echo host over HTTP and accepts a reply only if it is a bare IPv4 address.
// On 0 the caller's buffer is untouched; on 1 it has received up to 16 bytes.
int GetExternalIpAddress(char* address) {
    ReadUpdateHostSettings();
    if (!UpdateHostSettings.ipEchoHost[0]) return 0;
    char reply[150] = {};
    if (!HttpGetSimple(UpdateHostSettings.ipEchoHost, "/", reply, sizeof reply,
                       UpdateHostSettings.ipEchoPort))
        return 0;
    char ip[16];
    if (!reply[0] || !ReadIpv4(reply, ip)) return 0;
    std::memcpy(address, ip, std::strlen(ip) + 1);
    return 1;
}

void GetHostAndVersionText(char* text, int size) {
    char host[21] = {};
    DWORD length = sizeof host;
    // On failure the host part is left empty and the version is still written.
    if (!GetComputerNameA(host, &length)) host[0] = '\0';
    OSVERSIONINFOA version = {};
    // GetVersionExA requires the structure size to be set before the call.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    // A build number with its top bit set is reported as 0; otherwise the low 16 bits are kept.
    int build = (version.dwBuildNumber & 0x80000000u) ? 0 : static_cast<int>(version.dwBuildNumber & 0xFFFF);
    std::snprintf(text, static_cast<size_t>(size), " %s (%d.%d (%d))", host,
                  static_cast<int>(version.dwMajorVersion), static_cast<int>(version.dwMinorVersion), build);
}
