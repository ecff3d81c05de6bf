// The server's settings reader on arbitrary file contents: every value taken must lie in its range
// and every text must fit its field, whatever the file holds.
#include "gamedata/server_settings.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_settings_file.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each input replaces server.ini in a scratch folder, and LoadServerSettings reads it into the
// globals ServerSettings and ServerHost, which outlive the call. The checks then abort on a broken
// bound, and a secret lookup runs last.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_support::EnterScratchFolder("server_settings"), true);
    (void)ready;
    // Mode "wb" empties the file first, so no tail of a longer earlier input survives, and it
    // keeps line-end bytes unchanged.
    FILE* f = std::fopen("server.ini", "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes, which must happen before the reader opens the file.
    std::fclose(f);
    LoadServerSettings("server.ini");
    const sSERVER_SETTINGS& s = ServerSettings;
    if (s.playerCapacity < PLAYER_BLOCK_SIZE || s.playerCapacity > MAX_PLAYER_CAPACITY ||
        s.playerCapacity % PLAYER_BLOCK_SIZE != 0)
        std::abort();
    if (s.playTimeMode < 0 || s.playTimeMode > 3 || s.specialField < -1 ||
        s.specialField >= SERVER_AREA_COUNT)
        std::abort();
    if (ServerHost.port < 0 || ServerHost.port > 65535) std::abort();
    // memchr stops at the field's end, where strlen would run on past an unterminated text.
    if (!std::memchr(s.linkedServerAddress, 0, sizeof s.linkedServerAddress) ||
        !std::memchr(ServerHost.listenAddress, 0, sizeof ServerHost.listenAddress) ||
        !std::memchr(ServerHost.serverName, 0, sizeof ServerHost.serverName))
        std::abort();
    char secret[SERVER_SECRET_SIZE];
    GetServerSecret("linkKey", secret, sizeof secret);
    SecureClear(secret, sizeof secret);
    return 0;
}
