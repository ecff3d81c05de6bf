// The worker's slots, lists and thread. One lock guards the four slot lists and the slots' states;
// the worker's requested state goes with a condition variable under a second lock, so a Resume
// that comes while the worker goes to sleep is never lost.
#include "clan/web/auth_worker.h"

#include "base/logger.h"
#include "clan/web/clan_web_client.h"
#include "clan/web/clan_web_service.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr auto AUTH_PASS = std::chrono::milliseconds(10);
constexpr auto AUTH_STOP_WAIT = std::chrono::seconds(2);

// A first-in, first-out list of slots, linked through the slots.
struct SlotList {
    ClanWebRequest* first = nullptr;
    ClanWebRequest* last = nullptr;

    void Append(ClanWebRequest* slot) {
        slot->next = nullptr;
        slot->previous = last;
        if (last)
            last->next = slot;
        else
            first = slot;
        last = slot;
    }
    void Unlink(ClanWebRequest* slot) {
        if (slot->previous)
            slot->previous->next = slot->next;
        else
            first = slot->next;
        if (slot->next)
            slot->next->previous = slot->previous;
        else
            last = slot->previous;
        slot->next = slot->previous = nullptr;
    }
    ClanWebRequest* PopFront() {
        ClanWebRequest* slot = first;
        if (slot) Unlink(slot);
        return slot;
    }
};

} // namespace

// Everything one worker thread uses. A thread left running after a stop keeps its own, so a new
// worker never shares slots or lists with it.
struct AuthCore {
    int slotCount = 0;
    ClanWebRequest* slots = nullptr;
    std::recursive_mutex listLock;
    SlotList lists[4];

    std::mutex stateLock;
    std::condition_variable wake;
    std::atomic<int> requestedState{0};
    bool stop = false;     // AUTH_close: end after the request that runs
    bool finished = false; // the thread has left its loop
    int doneWaiting = 0;   // requests on the done list
    std::thread thread;

    ~AuthCore() { delete[] slots; }

    // Moves a slot to the tail of a list and sets its state; under listLock.
    void MoveTo(ClanWebRequest* slot, int list) {
        lists[slot->state].Unlink(slot);
        slot->state = list;
        lists[list].Append(slot);
    }
    int Dispatch(int row, int index) {
        if (index < 0 || index >= slotCount) return 0;
        const int command = slots[index].command;
        if (row < 0 || row > 1 || command < 1 || command > AUTH_COMMAND_COUNT) return 0;
        const AuthCommand entry = AuthCommandTable[row][command];
        return entry ? entry(slots[index]) : 0;
    }
    // One pass in the run state: the first queued request, if any. True when one ran.
    bool RunOne() {
        ClanWebRequest* slot;
        {
            std::lock_guard<std::recursive_mutex> guard(listLock);
            slot = lists[AUTH_SLOT_QUEUED].first;
            if (!slot) return false;
            MoveTo(slot, AUTH_SLOT_RUNNING);
        }
        // Nothing else touches a running slot: its request runs outside the lock.
        Dispatch(0, slot->index);
        {
            std::lock_guard<std::recursive_mutex> guard(listLock);
            MoveTo(slot, AUTH_SLOT_DONE);
        }
        {
            std::lock_guard<std::mutex> guard(stateLock);
            ++doneWaiting;
        }
        wake.notify_all();
        return true;
    }
};

namespace {

void RunWorker(std::shared_ptr<AuthCore> core) {
    std::unique_lock<std::mutex> lock(core->stateLock);
    while (!core->stop) {
        // Every pass begins with its 10 ms rest, one request at most per pass; only a stop cuts
        // the rest short.
        core->wake.wait_for(lock, AUTH_PASS, [&] { return core->stop; });
        if (core->stop) break;
        const int state = core->requestedState.load();
        if (state == AUTH_EXIT) {
            core->requestedState = 0;
            break;
        }
        if (state == AUTH_SUSPEND) {
            core->wake.wait(lock, [&] { return core->stop || core->requestedState.load() != AUTH_SUSPEND; });
            continue;
        }
        if (state != AUTH_RUN) continue;
        lock.unlock();
        core->RunOne();
        lock.lock();
    }
    core->finished = true;
    lock.unlock();
    core->wake.notify_all();
}

} // namespace

AuthWorker::AuthWorker() = default;

AuthWorker::~AuthWorker() {
    AUTH_close();
}

int AuthWorker::AUTH_init(int count) {
    AUTH_close();
    const unsigned long long total =
        static_cast<unsigned long long>(count > 0 ? count : 0) * sizeof(ClanWebRequest);
    auto core = std::make_shared<AuthCore>();
    // No slots is a table too (a worker that can queue nothing); a negative count is not.
    if (count >= 0 && total <= 0xFFFFFFFFull) core->slots = new (std::nothrow) ClanWebRequest[count]();
    if (!core->slots) {
        WebClientTrace("new memory");
        WebClientTrace("can not allocatte memory %d\n", count);
        return 0;
    }
    core->slotCount = count;
    for (int i = 0; i < count; ++i) {
        ClanWebRequest& slot = core->slots[i];
        slot.state = AUTH_SLOT_FREE;
        slot.index = i;
        slot.result = WEB_INCOMPLETE;
        core->lists[AUTH_SLOT_FREE].Append(&slot);
    }
    ClanWebClient.AllowTransfers();
    try {
        core->thread = std::thread(RunWorker, core);
    } catch (const std::system_error&) {
        return 0;
    }
    core_ = core;
    return 1;
}

int AuthWorker::AUTH_close() {
    std::shared_ptr<AuthCore> core = std::move(core_);
    // The awaited request, if any, went with the slots.
    awaitedPending_ = false;
    if (!core) return 1;
    {
        std::lock_guard<std::mutex> guard(core->stateLock);
        core->stop = true;
    }
    core->wake.notify_all();
    // The page the worker waits on ends now, and the pages after it fail at once.
    ClanWebClient.AbortTransfers();
    bool ended;
    {
        std::unique_lock<std::mutex> lock(core->stateLock);
        ended = core->wake.wait_for(lock, AUTH_STOP_WAIT, [&] { return core->finished; });
    }
    if (ended) {
        core->thread.join();
    } else {
        core->thread.detach();
        Logger::Instance()->Log(LOG_ERROR,
                                "The clan web worker did not stop within 2 s; it is left to end by itself");
    }
    return 1;
}

void AuthWorker::Resume() {
    AuthCore* core = core_.get();
    if (!core || core->requestedState.load() == AUTH_RUN) return;
    {
        std::lock_guard<std::mutex> guard(core->stateLock);
        core->requestedState = AUTH_RUN;
    }
    core->wake.notify_all();
}

void AuthWorker::Suspend() {
    AuthCore* core = core_.get();
    if (!core) return;
    {
        std::lock_guard<std::mutex> guard(core->stateLock);
        core->requestedState = AUTH_SUSPEND;
    }
    core->wake.notify_all();
}

int AuthWorker::IsClanWebSuspended() const {
    return core_ && core_->requestedState.load() == AUTH_SUSPEND ? 1 : 0;
}

int AuthWorker::requestedState() const {
    return core_ ? core_->requestedState.load() : 0;
}

int AuthWorker::slotCount() const {
    return core_ ? core_->slotCount : 0;
}

ClanWebRequest* AuthWorker::Slot(int index) const {
    if (!core_ || index < 0 || index >= core_->slotCount) return nullptr;
    return &core_->slots[index];
}

int AuthWorker::AUTH_enqueue(const ClanWebRequest& request) {
    AuthCore* core = core_.get();
    if (!core) return -1;
    int index;
    {
        std::lock_guard<std::recursive_mutex> guard(core->listLock);
        ClanWebRequest* slot = core->lists[AUTH_SLOT_FREE].first;
        if (!slot) return -1;
        // Every input field, but not the links or the index.
        // Mend: the slot's reply kept the text of its previous request, another window's page, and
        // a copy code whose page stores no reply (4's 101 and 102) handed that text on as this
        // request's answer; the replies are cleared with each new request.
        ClanWebRequest* const next = slot->next;
        ClanWebRequest* const previous = slot->previous;
        index = slot->index;
        std::memcpy(slot->sodUserId, request.sodUserId, sizeof slot->sodUserId);
        std::memcpy(slot->sodChaName, request.sodChaName, sizeof slot->sodChaName);
        std::memcpy(slot->longText, request.longText, sizeof slot->longText);
        std::memcpy(slot->clanName, request.clanName, sizeof slot->clanName);
        std::memcpy(slot->server, request.server, sizeof slot->server);
        std::memcpy(slot->userId2, request.userId2, sizeof slot->userId2);
        std::memcpy(slot->chaName2, request.chaName2, sizeof slot->chaName2);
        std::memcpy(slot->userId, request.userId, sizeof slot->userId);
        std::memcpy(slot->chaName, request.chaName, sizeof slot->chaName);
        std::memcpy(slot->gubun, request.gubun, sizeof slot->gubun);
        std::memcpy(slot->markNumber, request.markNumber, sizeof slot->markNumber);
        std::memcpy(slot->chipFlag, request.chipFlag, sizeof slot->chipFlag);
        std::memcpy(slot->soundName, request.soundName, sizeof slot->soundName);
        std::memcpy(slot->flagValue, request.flagValue, sizeof slot->flagValue);
        std::memcpy(slot->fragment, request.fragment, sizeof slot->fragment);
        slot->command = request.command;
        slot->markEntry = request.markEntry;
        slot->level = request.level;
        slot->chaLevel = request.chaLevel;
        slot->chaType = request.chaType;
        slot->clanType = request.clanType;
        slot->pageIndex = request.pageIndex;
        slot->requestId = request.requestId;
        slot->publish = false;
        slot->markState = 0;
        slot->markResult = ClanInfoEntry{};
        slot->markGeneration = request.markGeneration;
        slot->memberCode = 0;
        std::memset(slot->reply, 0, sizeof slot->reply);
        slot->bigReply[0] = 0;
        slot->next = next;
        slot->previous = previous;
        slot->result = WEB_INCOMPLETE;
        core->MoveTo(slot, AUTH_SLOT_QUEUED);
    }
    return index;
}

int AuthWorker::AUTH_dispatch(int row, int index) {
    return core_ ? core_->Dispatch(row, index) : 0;
}

int AuthWorker::AUTH_complete() {
    AuthCore* core = core_.get();
    if (!core) return 1;
    std::lock_guard<std::recursive_mutex> guard(core->listLock);
    for (int i = 0; i < core->slotCount; ++i) {
        ClanWebRequest* slot = core->lists[AUTH_SLOT_DONE].PopFront();
        if (!slot) break;
        slot->publish = slot->requestId != 0 && slot->requestId == awaitedRequest_;
        if (slot->publish) awaitedPending_ = false;
        {
            std::lock_guard<std::mutex> state(core->stateLock);
            --core->doneWaiting;
        }
        core->Dispatch(1, slot->index);
        slot->state = AUTH_SLOT_FREE;
        core->lists[AUTH_SLOT_FREE].Append(slot);
    }
    return 1;
}

bool AuthWorker::WaitForDone(int ms, int count) const {
    AuthCore* core = core_.get();
    if (!core) return false;
    std::unique_lock<std::mutex> lock(core->stateLock);
    return core->wake.wait_for(lock, std::chrono::milliseconds(ms),
                               [core, count] { return core->doneWaiting >= count; });
}

int AuthWorker::Queue(ClanWebRequest& request, const char* failureText) {
    request.requestId = ++lastRequestId_;
    if (request.requestId == 0) request.requestId = ++lastRequestId_;
    if (AUTH_enqueue(request) < 0) {
        WebClientTrace("%s", failureText);
        return 0;
    }
    // The clan-mark cache's requests (14) and the notice board's (23) publish nothing: the
    // module goes on waiting for the window's request. So does the clan-data refresh (16) that a
    // member's notice queues while a window waits: its result is not that window's.
    const bool background =
        request.command == 14 || request.command == 23 || (request.command == 16 && awaitedPending_);
    if (!background) {
        awaitedRequest_ = request.requestId;
        awaitedPending_ = true;
    }
    return 1;
}
