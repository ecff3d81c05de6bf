// The queue functions of the web request worker: each fills a cleared request with its command's
// texts and numbers and queues it. The callers resume the worker before and suspend it after.
#include "clan/web/auth_worker.h"

#include <cstring>
#include <memory>

namespace {

// The texts say that the request was not entered in the queue. They are shared by several
// commands, so the function named in a text need not be the one that was called.
constexpr char QUEUE_FAILED_CLAN[] = "make_Clan() 에러   : 큐에 등록안됨";
constexpr char QUEUE_FAILED_BREAK_UP[] = "BreakUP_Clan() 에러   : 큐에 등록안됨";
constexpr char QUEUE_FAILED_WAREHOUSE[] = "Warhouse_right() 에러   : 큐에 등록안됨";

// Copies at most `limit` characters (and never past the field) and terminates.
template <size_t N> void Put(char (&field)[N], const char* text, size_t limit = N - 1) {
    // A limit larger than the field is cut down, which leaves room for the terminator.
    if (limit > N - 1) limit = N - 1;
    // A null text counts as empty. With a limit of 3, "12345" gives n = 3 and is stored as "123".
    const size_t n = text ? strnlen(text, limit) : 0;
    // The empty string stands in for null because memcpy needs a valid pointer even for zero
    // bytes.
    std::memcpy(field, text ? text : "", n);
    // n is at most N - 1, so at least one zero is written and the field is always terminated.
    std::memset(field + n, 0, N - n);
}

// A cleared request of the command: a request is large (it holds a 64 KiB reply), so it is made on
// the heap.
std::unique_ptr<ClanWebRequest> NewRequest(int command) {
    // make_unique value-initialises the request, so fields that a queue function does not fill
    // stay empty or zero.
    auto request = std::make_unique<ClanWebRequest>();
    // The number selects the command's functions in AuthCommandTable and its row in PassLists.
    request->command = command;
    return request;
}

// The flag requests (13, 19): the same fields.
std::unique_ptr<ClanWebRequest> FlagRequest(int command, const char* userId, const char* clanName,
                                            const char* chaName, const char* server, const char* flagValue,
                                            const char* gubun) {
    auto r = NewRequest(command);
    Put(r->userId, userId);
    Put(r->clanName, clanName);
    Put(r->chaName, chaName);
    Put(r->server, server);
    // At most three characters of the flag value are kept, and only the first character of gubun.
    Put(r->flagValue, flagValue, 3);
    Put(r->gubun, gubun, 1);
    return r;
}

// The sub-chief requests (20, 21): the same fields.
std::unique_ptr<ClanWebRequest> SubChiefRequest(int command, const char* userId, const char* chaName,
                                                const char* clanName, const char* server,
                                                const char* subChief) {
    auto r = NewRequest(command);
    Put(r->userId, userId);
    Put(r->chaName, chaName);
    Put(r->clanName, clanName);
    Put(r->server, server);
    // The sub-chief goes into chaName2, the field both request functions send. chaName holds the
    // other character passed in.
    Put(r->chaName2, subChief);
    return r;
}

} // namespace

int AuthWorker::QueueIsClanMember(const char* userId, const char* server, const char* chaName) {
    auto r = NewRequest(1);
    Put(r->userId, userId);
    Put(r->server, server);
    Put(r->chaName, chaName);
    // The request is destroyed when this function returns, so Queue must have taken over its
    // contents by then. The same holds for the other queue functions.
    return Queue(*r, QUEUE_FAILED_CLAN);
}

int AuthWorker::make_Clan(const char* userId, const char* server, const char* chaName, const char* clanName,
                          const char* explanation, int clanType, int level) {
    auto r = NewRequest(2);
    Put(r->userId, userId);
    Put(r->server, server);
    Put(r->chaName, chaName);
    Put(r->clanName, clanName);
    // An explanation longer than longText is cut off without notice, as Put does with every text.
    Put(r->longText, explanation);
    r->clanType = clanType;
    r->level = level;
    return Queue(*r, QUEUE_FAILED_CLAN);
}

int AuthWorker::QueueJoinClanMember(const char* userId, const char* server, const char* chaName,
                                    const char* clanName, const char* memberName, const char* memberUserId,
                                    int level, int chaType, int chaLevel, const char* chipFlag) {
    auto r = NewRequest(3);
    Put(r->userId, userId);
    Put(r->server, server);
    Put(r->chaName, chaName);
    Put(r->clanName, clanName);
    // The joining member goes into the second name and account fields, so that he is not mixed up
    // with userId and chaName above.
    Put(r->chaName2, memberName);
    Put(r->userId2, memberUserId);
    r->level = level;
    r->chaType = chaType;
    r->chaLevel = chaLevel;
    // At most two characters are kept.
    Put(r->chipFlag, chipFlag, 2);
    return Queue(*r, QUEUE_FAILED_CLAN);
}

// The clan data comes back in the request's reply, which is handed on for the codes 1, 101 and
// 102.
int AuthWorker::QueueReadClanData(const char* userId, const char* server, const char* chaName) {
    auto r = NewRequest(4);
    Put(r->userId, userId);
    Put(r->server, server);
    Put(r->chaName, chaName);
    return Queue(*r, QUEUE_FAILED_CLAN);
}

int AuthWorker::BreakUP_Clan(const char* userId, const char* server, const char* chaName,
                             const char* clanName) {
    auto r = NewRequest(5);
    Put(r->userId, userId);
    Put(r->server, server);
    Put(r->chaName, chaName);
    Put(r->clanName, clanName);
    return Queue(*r, QUEUE_FAILED_BREAK_UP);
}

int AuthWorker::QueueBanishiment(const char* userId, const char* server, const char* chaName,
                                 const char* clanName, const char* fragment) {
    auto r = NewRequest(6);
    Put(r->userId, userId);
    Put(r->server, server);
    Put(r->chaName, chaName);
    Put(r->clanName, clanName);
    // The same text goes into two fields, each cut to its own size. RequestBanishiment sends the
    // copy in fragment.
    Put(r->chaName2, fragment);
    Put(r->fragment, fragment);
    return Queue(*r, QUEUE_FAILED_BREAK_UP);
}

int AuthWorker::Warhouse_right(const char* clanName, const char* rights) {
    auto r = NewRequest(7);
    Put(r->clanName, clanName);
    // The rights travel in longText, the field command 2 uses for the explanation.
    Put(r->longText, rights);
    return Queue(*r, QUEUE_FAILED_WAREHOUSE);
}

int AuthWorker::QueueUpdateFlag(const char* clanName) {
    auto r = NewRequest(8);
    Put(r->clanName, clanName);
    return Queue(*r, QUEUE_FAILED_WAREHOUSE);
}

int AuthWorker::QueueSecession(const char* memberUserId, const char* server, const char* memberName,
                               const char* clanName) {
    auto r = NewRequest(9);
    // The leaving member belongs in userId2 and chaName2, because RequestSecession reads those and
    // not userId and chaName.
    Put(r->userId2, memberUserId);
    Put(r->server, server);
    Put(r->chaName2, memberName);
    Put(r->clanName, clanName);
    return Queue(*r, QUEUE_FAILED_BREAK_UP);
}

int AuthWorker::QueueReadClanImage(const char* clanName, const char* markNumber) {
    auto r = NewRequest(10);
    Put(r->clanName, clanName);
    Put(r->markNumber, markNumber);
    return Queue(*r, QUEUE_FAILED_WAREHOUSE);
}

// No character name is taken: the check goes by account and server alone.
int AuthWorker::QueueIsCheckClanJang(const char* userId, const char* server) {
    auto r = NewRequest(11);
    Put(r->userId, userId);
    Put(r->server, server);
    return Queue(*r, QUEUE_FAILED_CLAN);
}

int AuthWorker::QueueIsCheckClanName(const char* clanName, const char* server) {
    auto r = NewRequest(12);
    Put(r->clanName, clanName);
    Put(r->server, server);
    return Queue(*r, QUEUE_FAILED_CLAN);
}

int AuthWorker::QueueIsPFlag(const char* userId, const char* clanName, const char* chaName,
                             const char* server, const char* flagValue, const char* gubun) {
    // The temporary request lives until the end of the whole expression, so it stays valid
    // throughout the call of Queue.
    return Queue(*FlagRequest(13, userId, clanName, chaName, server, flagValue, gubun), QUEUE_FAILED_CLAN);
}

int AuthWorker::QueueReadClanInfo(const char* markNumber, ClanInfoEntry* markEntry) {
    auto r = NewRequest(14);
    Put(r->markNumber, markNumber);
    r->markEntry = markEntry;
    // The generation is noted now because the completion runs later, when the entry's own may have
    // moved on. Without an entry it keeps its cleared value.
    if (markEntry) r->markGeneration = markEntry->generation;
    return Queue(*r, QUEUE_FAILED_CLAN);
}

// The worker runs no page for command 15; the request simply completes with result 1.
int AuthWorker::QueueEmptyRequest(const char* clanName, const char* markNumber) {
    auto r = NewRequest(15);
    Put(r->clanName, clanName);
    Put(r->markNumber, markNumber);
    return Queue(*r, QUEUE_FAILED_WAREHOUSE);
}

// No mark number is needed, since RequestCheckClanMemberAll takes it from the membership reply.
// One request thus covers membership, clan data and mark image.
int AuthWorker::QueueCheckClanMemberAll(const char* userId, const char* server, const char* chaName) {
    auto r = NewRequest(16);
    Put(r->userId, userId);
    Put(r->server, server);
    Put(r->chaName, chaName);
    return Queue(*r, QUEUE_FAILED_CLAN);
}

// The character comes before the server here, while QueueIsClanMember and QueueReadClanData take
// the server first. All are plain text pointers, so the compiler does not notice swapped
// arguments.
int AuthWorker::QueueReadNotice(const char* userId, const char* chaName, const char* server) {
    auto r = NewRequest(17);
    Put(r->userId, userId);
    Put(r->chaName, chaName);
    Put(r->server, server);
    return Queue(*r, QUEUE_FAILED_CLAN);
}

// The order is clan, character, server, and no account is sent. The answers 1 to 6 are handed on
// to a waiting module.
int AuthWorker::QueueLeaveClan(const char* clanName, const char* chaName, const char* server) {
    auto r = NewRequest(18);
    Put(r->clanName, clanName);
    Put(r->chaName, chaName);
    Put(r->server, server);
    return Queue(*r, QUEUE_FAILED_CLAN);
}

// The fields and their limits are those of QueueIsPFlag; only the command number differs, and with
// it the page that is run.
int AuthWorker::QueueCheckKFlag(const char* userId, const char* clanName, const char* chaName,
                                const char* server, const char* flagValue, const char* gubun) {
    return Queue(*FlagRequest(19, userId, clanName, chaName, server, flagValue, gubun), QUEUE_FAILED_CLAN);
}

// subChief is the character to be appointed. The argument order, with the clan before the server,
// must match that of SubChiefRequest.
int AuthWorker::QueueAppointSubChip(const char* userId, const char* chaName, const char* clanName,
                                    const char* server, const char* subChief) {
    return Queue(*SubChiefRequest(20, userId, chaName, clanName, server, subChief), QUEUE_FAILED_CLAN);
}

// Differs from QueueAppointSubChip only in the command number, 21 in place of 20.
int AuthWorker::QueueReleaseSubChip(const char* userId, const char* chaName, const char* clanName,
                                    const char* server, const char* subChief) {
    return Queue(*SubChiefRequest(21, userId, chaName, clanName, server, subChief), QUEUE_FAILED_CLAN);
}

// The sound is asked for by its name alone, without account or server.
int AuthWorker::QueueGetWavFile(const char* soundName) {
    auto r = NewRequest(22);
    Put(r->soundName, soundName);
    return Queue(*r, QUEUE_FAILED_CLAN);
}

int AuthWorker::QueueSod2Info(const char* userId, const char* chaName, const char* server, int pageIndex) {
    // This function resumes the worker itself before it queues, while the others in this file
    // leave that to their callers.
    Resume();
    auto r = NewRequest(23);
    // The account and character go into the sod fields, because RequestSod2Info does not read
    // userId and chaName.
    Put(r->sodUserId, userId);
    Put(r->sodChaName, chaName);
    Put(r->server, server);
    // The page number travels with the request and comes back to the notice board along with the
    // reply.
    r->pageIndex = pageIndex;
    return Queue(*r, QUEUE_FAILED_CLAN);
}

// The server comes first here, then the character to look up. No reply text is fetched: the answer
// is the code alone, and only 0 and 1 are handed on.
int AuthWorker::QueueCheckClanMemberName(const char* server, const char* chaName) {
    auto r = NewRequest(24);
    Put(r->server, server);
    Put(r->chaName, chaName);
    return Queue(*r, QUEUE_FAILED_CLAN);
}
