// Feeds arbitrary clan web replies to the clan record's five reply parsers: every text they fill
// must stay terminated within its field, and the member list within its hundred names.
#include "clan/clan_entity.h"
#include "clan/clan_record.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <size_t N> void CheckTerminated(const char (&field)[N]) {
    if (!std::memchr(field, 0, N)) std::abort();
}

void CheckRecord() {
    CheckTerminated(cldata.name);
    CheckTerminated(cldata.note);
    CheckTerminated(cldata.sec);
    CheckTerminated(cldata.markNumText);
    CheckTerminated(cldata.PFlag);
    CheckTerminated(cldata.KFlag);
    CheckTerminated(cldata.subChip);
    for (const auto& name : cldata.clanWon)
        CheckTerminated(name);
    if (cldata.listCount < 0 || cldata.listCount > CLAN_MEMBER_MAX) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    static CLANEntity window;
    cldata = sCLAN_DATA{};
    std::strcpy(cldata.ChaName, "Brindle");
    ParseClanData(&window, reply.c_str());
    CheckRecord();
    for (int code : {0, 1, 2, 5, 9})
        ParseClanMembership(reply.c_str(), code);
    CheckRecord();
    ParseClanNameFlags(&window, reply.c_str());
    ParseClanMoney(reply.c_str());
    ParseClanMemberList(reply.c_str());
    CheckRecord();
    return 0;
}
