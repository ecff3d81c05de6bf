// Feeds arbitrary bytes to the clan notice board's ranking reply: words split at blanks, at most the ten
// rows' forty values kept, the rows' marks looked up. The reply is handed with its length and no terminator,
// as the web worker's buffer may hold it.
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
    fuzz_support::EnterScratchFolder("notice_board_ranking");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> reply(data, data + size);
    const std::vector<std::string> values =
        ClanNoticeBoard::ParseRanking(reply.data(), static_cast<int>(reply.size()));
    // Every value is kept, each from bytes of its own.
    if (values.size() > reply.size() + 1) std::abort();
    ClanMarks.Reset();
    return 0;
}
