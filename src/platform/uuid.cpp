// Time-based UUIDs whose node is the machine's adapter address, read from sysfs.
#include "rpc.h"

#include "identity_sources.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Fills a UUID from the system clock, a per-process counter and a six-byte node.
// UuidCreateSequential copies both source paths under g_sourceLock and reads the files after
// releasing it, so slow file access never holds up SetIdentitySources. The node comes from the
// first usable network adapter, or else from a hash of the machine id, and the returned status
// tells which. The lock guards just the two path strings; the counter is atomic and needs none.
std::mutex g_sourceLock;
std::string g_netClassDir = "/sys/class/net";
std::string g_machineIdFile = "/etc/machine-id";
std::atomic<uint16_t> g_sequence{0};

// A file that is missing or cannot be read gives an empty string, which ParseMac and MachineNode
// both turn down.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The trailing %c catches extra text: "00:1b:21:0a:0b:0c" converts six fields and passes, while a
// seventh pair makes the count 7 and fails. On failure out is left untouched.
bool ParseMac(const std::string& text, BYTE out[6]) {
    unsigned v[6];
    char tail;
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<BYTE>(v[i]);
    return true;
}

bool AdapterAddress(const std::string& dir, BYTE node[6]) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, so sorting keeps the choice on the same adapter from call to
    // call.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st;
        if (stat((dir + "/" + name + "/device").c_str(), &st) != 0) continue; // virtual interface
        BYTE mac[6];
        if (!ParseMac(FirstLine(dir + "/" + name + "/address"), mac)) continue;
        bool zero = std::all_of(mac, mac + 6, [](BYTE b) { return b == 0; });
        if (zero || (mac[0] & 0x02) || (mac[0] & 0x01)) continue; // none, local or multicast
        std::memcpy(node, mac, 6);
        return true;
    }
    return false;
}

bool MachineNode(const std::string& file, BYTE node[6]) {
    std::string id = FirstLine(file);
    if (id.empty()) return false;
    // FNV-1a over a salted text, so the node cannot be matched with other uses of the id.
    uint64_t h = 1469598103934665603ull;
    for (char c : std::string("adapter-node:") + id)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    for (int i = 0; i < 6; ++i)
        node[i] = static_cast<BYTE>(h >> (8 * i));
    // For example, a first byte of 0x35 becomes 0x36.
    node[0] = static_cast<BYTE>((node[0] | 0x02) & ~0x01); // locally administered, unicast
    return true;
}

} // namespace

namespace plat {
std::string IdentityMachineIdFile() {
    std::lock_guard<std::mutex> guard(g_sourceLock);
    return g_machineIdFile;
}

void SetIdentitySources(const char* netClassDir, const char* machineIdFile) {
    std::lock_guard<std::mutex> guard(g_sourceLock);
    // A null argument restores the default path.
    g_netClassDir = netClassDir ? netClassDir : "/sys/class/net";
    g_machineIdFile = machineIdFile ? machineIdFile : "/etc/machine-id";
}
} // namespace plat

RPC_STATUS UuidCreateSequential(UUID* uuid) {
    if (!uuid) return RPC_S_UUID_NO_ADDRESS;
    std::string netDir, idFile;
    {
        std::lock_guard<std::mutex> guard(g_sourceLock);
        netDir = g_netClassDir;
        idFile = g_machineIdFile;
    }
    BYTE node[6] = {};
    RPC_STATUS status = RPC_S_OK;
    // Even when both sources fail the UUID is filled in, with a node of zeros, and the status
    // reports it.
    if (!AdapterAddress(netDir, node))
        status = MachineNode(idFile, node) ? RPC_S_UUID_LOCAL_ONLY : RPC_S_UUID_NO_ADDRESS;

    // 100 ns intervals since 1582-10-15, as version 1 UUIDs count time.
    auto now = std::chrono::system_clock::now().time_since_epoch();
    uint64_t t =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100) +
        0x01B21DD213814000ull;
    // Separates calls that read the same clock value. Only its low 14 bits reach the UUID, so it
    // repeats after 16384 calls.
    uint16_t sequence = g_sequence.fetch_add(1);
    // The low 32 bits of the time come first, then the middle 16, then the top 12 under version
    // digit 1: 0x01EE123456789ABC gives 56789ABC, 1234 and 11EE.
    uuid->Data1 = static_cast<DWORD>(t);
    uuid->Data2 = static_cast<WORD>(t >> 32);
    uuid->Data3 = static_cast<WORD>(((t >> 48) & 0x0FFF) | 0x1000);
    uuid->Data4[0] = static_cast<BYTE>(((sequence >> 8) & 0x3F) | 0x80);
    uuid->Data4[1] = static_cast<BYTE>(sequence);
    std::memcpy(uuid->Data4 + 2, node, 6);
    return status;
}
