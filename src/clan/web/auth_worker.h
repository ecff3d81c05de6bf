// The web request worker: the clan windows queue requests, one worker thread runs them one at a
// time against the clan web service, and the main thread completes the finished ones in the clan
// module's step, publishing the outcome in webResult and webReply.
#pragma once

#include "clan/clan_mark_cache.h"

#include <cstdint>
#include <memory>

constexpr int AUTH_SLOT_COUNT = 10;
constexpr int AUTH_COMMAND_COUNT = 24;

// What the main thread asks of the worker.
constexpr int AUTH_RUN = 1;
constexpr int AUTH_SUSPEND = 2;
constexpr int AUTH_EXIT = 3;

// Slot states, each the number of the list the slot is on.
constexpr int AUTH_SLOT_FREE = 0;
constexpr int AUTH_SLOT_QUEUED = 1;
constexpr int AUTH_SLOT_RUNNING = 2;
constexpr int AUTH_SLOT_DONE = 3;

constexpr int AUTH_TEXT_SIZE = 64;
constexpr int AUTH_LONG_TEXT_SIZE = 256;
constexpr int AUTH_REPLY_SIZE = 2048;
constexpr int AUTH_BIG_REPLY_SIZE = 65536;
// The banish list of the leader menu (at most five "clwon<n>=<name>" pairs).
constexpr int AUTH_FRAGMENT_SIZE = 512;

// One request slot. Texts are always terminated within their fields.
struct ClanWebRequest {
    int state;
    int command; // 1 to 24
    int result;  // 1009 when queued, then what the request function stores
    int index;   // position in the slot array
    char sodUserId[AUTH_TEXT_SIZE];
    char sodChaName[AUTH_TEXT_SIZE];
    char longText[AUTH_LONG_TEXT_SIZE]; // the clan explanation (2) or the warehouse rights (7)
    char clanName[AUTH_TEXT_SIZE];
    char reply[AUTH_REPLY_SIZE];
    char server[AUTH_TEXT_SIZE];
    char userId2[AUTH_TEXT_SIZE]; // the new member's (3) or the leaving member's (9) user id
    char
        chaName2[AUTH_TEXT_SIZE]; // the new (3) or leaving (9) member, the appointed or released one (20, 21)
    char userId[AUTH_TEXT_SIZE];
    char chaName[AUTH_TEXT_SIZE]; // the acting character; the name to check (24)
    char gubun[2];                // one letter (13, 19)
    char markNumber[AUTH_TEXT_SIZE];
    ClanInfoEntry* markEntry; // the cache entry command 14 fills
    int level;
    int chaLevel;
    int chaType;
    char chipFlag[4]; // up to 2 characters
    int clanType;
    char soundName[AUTH_TEXT_SIZE];
    char bigReply[AUTH_BIG_REPLY_SIZE];
    char flagValue[4]; // up to 3 characters
    ClanWebRequest* next;
    ClanWebRequest* previous;
    int pageIndex;
    // Mend: the banish list (6) was cut to the 63 characters of chaName2, which sent a cut name
    // (another member's, or none) in place of the last one marked; the whole list is kept here.
    char fragment[AUTH_FRAGMENT_SIZE];
    // Mend: a request whose window gave up completed later and overwrote webResult (and webReply)
    // while the next window waited on its own request, which then acted on the other's result.
    // Requests are numbered at queueing: only the completion of the awaited one publishes.
    uint32_t requestId;
    bool publish;  // set for the completion: this is the request the module waits on
    int markState; // the cache entry's state that command 14 found (CLAN_MARK_READY or _FAILED)
    // Command 14's own result, which its completion applies to markEntry when the entry still has
    // the generation it had when the request was queued.
    ClanInfoEntry markResult;
    uint32_t markGeneration;
    // Command 16: the membership code; the reply holds the membership page's answer and bigReply
    // the clan data, which the completion parses on the main thread.
    int memberCode;
};

// Row 0 runs a request on the worker thread, row 1 completes it on the main thread.
using AuthCommand = int (*)(ClanWebRequest& request);
extern const AuthCommand AuthCommandTable[2][AUTH_COMMAND_COUNT + 1];

struct AuthCore;

class AuthWorker {
  public:
    AuthWorker();
    ~AuthWorker(); // stops the worker
    AuthWorker(const AuthWorker&) = delete;
    AuthWorker& operator=(const AuthWorker&) = delete;

    // Allocates the slots and starts the worker thread (stopping one that runs first): 1, or 0
    // when the slots or the thread cannot be had.
    int AUTH_init(int slotCount);
    // Stops the worker: the transfer it runs is aborted and the thread joined; one still running
    // after two seconds is left to end by itself. Always 1.
    int AUTH_close();
    void Resume();
    // The worker suspends itself after the request it runs.
    void Suspend();
    // The slot now holding a copy of the request, -1 when none is free.
    int AUTH_enqueue(const ClanWebRequest& request);
    // Runs row 0 or 1 of the slot's command: its result, 0 for an index or command out of range.
    int AUTH_dispatch(int row, int index);
    // Completes every finished request on the calling (main) thread. Always 1.
    int AUTH_complete();
    // 1 when the worker is asked to be suspended.
    int IsClanWebSuspended() const;

    // Queue functions: 1 queued, 0 when no slot was free. Only QueueSod2Info resumes the worker.
    int QueueIsClanMember(const char* userId, const char* server, const char* chaName);
    int make_Clan(const char* userId, const char* server, const char* chaName, const char* clanName,
                  const char* explanation, int clanType, int level);
    int QueueJoinClanMember(const char* userId, const char* server, const char* chaName, const char* clanName,
                            const char* memberName, const char* memberUserId, int level, int chaType,
                            int chaLevel, const char* chipFlag);
    int QueueReadClanData(const char* userId, const char* server, const char* chaName);
    int BreakUP_Clan(const char* userId, const char* server, const char* chaName, const char* clanName);
    int QueueBanishiment(const char* userId, const char* server, const char* chaName, const char* clanName,
                         const char* fragment);
    int Warhouse_right(const char* clanName, const char* rights);
    int QueueUpdateFlag(const char* clanName);
    int QueueSecession(const char* memberUserId, const char* server, const char* memberName,
                       const char* clanName);
    int QueueReadClanImage(const char* clanName, const char* markNumber);
    int QueueIsCheckClanJang(const char* userId, const char* server);
    int QueueIsCheckClanName(const char* clanName, const char* server);
    int QueueIsPFlag(const char* userId, const char* clanName, const char* chaName, const char* server,
                     const char* flagValue, const char* gubun);
    int QueueReadClanInfo(const char* markNumber, ClanInfoEntry* markEntry);
    int QueueEmptyRequest(const char* clanName, const char* markNumber);
    int QueueCheckClanMemberAll(const char* userId, const char* server, const char* chaName);
    int QueueReadNotice(const char* userId, const char* chaName, const char* server);
    int QueueLeaveClan(const char* clanName, const char* chaName, const char* server);
    int QueueCheckKFlag(const char* userId, const char* clanName, const char* chaName, const char* server,
                        const char* flagValue, const char* gubun);
    int QueueAppointSubChip(const char* userId, const char* chaName, const char* clanName, const char* server,
                            const char* subChief);
    int QueueReleaseSubChip(const char* userId, const char* chaName, const char* clanName, const char* server,
                            const char* subChief);
    int QueueGetWavFile(const char* soundName);
    int QueueSod2Info(const char* userId, const char* chaName, const char* server, int pageIndex);
    int QueueCheckClanMemberName(const char* server, const char* chaName);

    int requestedState() const;
    int slotCount() const;
    // The slot at index (null without slots). The worker thread owns a running slot.
    ClanWebRequest* Slot(int index) const;
    // The request whose completion may publish in webResult (0: none).
    uint32_t awaitedRequest() const { return awaitedRequest_; }
    // Waits (at most ms of real time) until `count` requests are waiting on the done list.
    bool WaitForDone(int ms, int count = 1) const;

    int started = 0; // 1 once StartClanWebService started the service with a host

  private:
    int Queue(ClanWebRequest& request, const char* failureText);

    std::shared_ptr<AuthCore> core_;
    uint32_t lastRequestId_ = 0;
    uint32_t awaitedRequest_ = 0;
    bool awaitedPending_ = false; // the awaited request has not completed yet
};
