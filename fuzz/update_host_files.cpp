// The readers of the files the update web host sends, on arbitrary replies cut as the fetch cuts
// them: every row stays terminated and inside its field (an address is cut to its field as written,
// whatever its shape: the connection refuses what is no host). A row's port is kept as the file writes it
// (the connection refuses what is no port), so any number may stand there.
#include "app/startup_downloads.h"
#include "base/server_addresses.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// The readers log refused values: keep those log files out of the caller's folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/fuzz_update_host_XXXXXX";
    if (mkdtemp(dir) && chdir(dir) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
    text = text.c_str(); // a fetched text ends at its first zero byte

    ParseServerList(text.c_str());
    if (ServerCount < 0 || ServerCount > SERVER_LIST_MAX) std::abort();
    for (int i = 0; i < SERVER_LIST_MAX; ++i) {
        const SERVER_LIST_ROW& row = ServerListRow[i];
        if (!std::memchr(row.name, 0, sizeof row.name) || !std::memchr(row.address, 0, sizeof row.address))
            std::abort();
    }
    std::string shortText = text.substr(0, 9);
    int dataPort = DecodeDataPort(shortText.c_str());
    int mainPort = ReadPortText(shortText.c_str());
    if (dataPort < 0 || dataPort > 65535 || mainPort < 0 || mainPort > 65535) std::abort();
    ReadLeadingNumber(text.c_str());
    ReadReloadOption(text.c_str());
    return 0;
}
