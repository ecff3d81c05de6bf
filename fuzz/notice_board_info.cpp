// Feeds arbitrary bytes to the clan notice board's information reply: fields split at bars, the known ones
// taken into the board (names cut to their fields, numbers held to 32 bits, the note cut into lines). The
// reply is handed with its length and no terminator, as the web worker's buffer may hold it.
#include "clan/castle/notice_board.h"
#include "clan/clan_mark_cache.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The mark lookups read the mark cache's folder.
    fuzz_support::EnterScratchFolder("notice_board_info");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> reply(data, data + size);
    const std::vector<std::string> fields =
        ClanNoticeBoard::ParseInfo(reply.data(), static_cast<int>(reply.size()));
    if (std::strlen(ClanNoticeBoard::clanName) >= sizeof ClanNoticeBoard::clanName) std::abort();
    if (std::strlen(ClanNoticeBoard::chiefName) >= sizeof ClanNoticeBoard::chiefName) std::abort();
    if (ClanNoticeBoard::noteLines.size() > 3) std::abort();
    for (const std::string& field : fields)
        if (field.size() > static_cast<size_t>(NOTICE_FIELD_MAX)) std::abort();
    ClanMarks.Reset();
    return 0;
}
