#include "clan/web/clan_data_paths.h"

#include <cstdio>
#include <cstring>

bool IsClanServerFolder(const char* server) {
    if (!server || !server[0]) return false;
    if (std::strcmp(server, ".") == 0 || std::strcmp(server, "..") == 0) return false;
    for (const char* p = server; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

bool SplitClanMarkNumber(const char* markNumber, char (&prefix)[CLAN_MARK_PREFIX_SIZE],
                         char (&rest)[CLAN_MARK_REST_SIZE]) {
    prefix[0] = rest[0] = 0;
    if (!markNumber) return false;
    const size_t length = strnlen(markNumber, CLAN_MARK_NUMBER_LIMIT + 1);
    if (length == 0 || length > CLAN_MARK_NUMBER_LIMIT) return false;
    // Mend: the number comes from the network and becomes part of a path; only digits name a
    // file, so no number can climb out of the server's folder.
    for (size_t i = 0; i < length; ++i)
        if (markNumber[i] < '0' || markNumber[i] > '9') return false;
    // Nine digits: the first, then from the fourth; any other length: the first two, then from
    // the fifth. The digits between name no file.
    const size_t prefixLength = length == 9 ? 1 : (length < 2 ? length : 2);
    const size_t restStart = length == 9 ? 3 : 4;
    std::memcpy(prefix, markNumber, prefixLength);
    prefix[prefixLength] = 0;
    // Mend: a number shorter than five digits has no fifth; its rest is empty rather than the
    // bytes past its end.
    const size_t restLength = length > restStart ? length - restStart : 0;
    std::memcpy(rest, markNumber + restStart, restLength);
    rest[restLength] = 0;
    return true;
}

bool ClanDataPath(char* out, int outSize, const char* server, ClanDataFile kind, const char* markNumber) {
    if (!out || outSize <= 0) return false;
    out[0] = 0;
    if (!IsClanServerFolder(server)) return false;
    int n;
    if (kind == CLAN_DATA_FOLDER) {
        n = std::snprintf(out, static_cast<size_t>(outSize), "%s\\%s", CLAN_DATA_ROOT, server);
    } else {
        char prefix[CLAN_MARK_PREFIX_SIZE], rest[CLAN_MARK_REST_SIZE];
        if (!SplitClanMarkNumber(markNumber, prefix, rest)) return false;
        const char* tail = kind == CLAN_DATA_RECORD ? ".rep" : kind == CLAN_DATA_MARK ? ".cl" : "_16.cl";
        n = std::snprintf(out, static_cast<size_t>(outSize), "%s\\%s\\%s_%s%s", CLAN_DATA_ROOT, server,
                          prefix, rest, tail);
    }
    if (n < 0 || n >= outSize) {
        out[0] = 0;
        return false;
    }
    return true;
}
