// The server's hooks with their fixed answers (no outside service is attached) and the core's
// small helpers.
#include "server/core/server_hooks.h"

#include "gamedata/clan_code.h"
#include "gamedata/item_info.h"
#include "server/core/player_info.h"
#include "server/log/server_logs.h"

// Answers the hooks at once with constants and no side effects, except that ReadPremiumCode also
// empties its output text. The helpers after them do real work: the clan check writes its verdict
// into the player, and TakeQueuedRecordJob consumes RecordJobs by advancing its read count. The
// report thread's handle is kept here so that repeated start calls share one thread.
RecordJobQueue RecordJobs;

namespace {
HANDLE PlayerReportThread = nullptr;
constexpr int ITEM_SPECIAL_KIND_MARKED = 2;
} // namespace

int OnServerStart() {
    return 1;
}
int OnServerShutdown() {
    return 1;
}
int OnTimerTick4096() {
    return 1;
}
int OnShutdownCountdown() {
    return 1;
}
int ReportCharacterOnLeave(int, const char*, const char*, const char*, const char*, int, int, int64_t, int,
                           int) {
    return 1;
}
int ReportAccountOnLeave(int, const char*, const char*, const char*, const char*, int, const char*, int) {
    return 1;
}
int ReportPremiumOnLeave(const char*, const char*, const char*, const char*, int64_t, int, const char*, int) {
    return 1;
}
int ReportAccountFlagOnLeave(rsPLAYINFO*, int) {
    return 1;
}
int ReportPlayTimeSeconds(rsPLAYINFO*, int) {
    return 1;
}
int RequestClanConfirm(rsPLAYINFO*) {
    return 1;
}
int CheckTreasuryRequest(rsPLAYINFO*, int, int) {
    return 1;
}
int CheckFundRequest(rsPLAYINFO*, int, int) {
    return 1;
}
int ReportPayment(rsPLAYINFO*, int) {
    return 1;
}
int ApplyBillingValue(int) {
    return 1;
}
// A null out is accepted; otherwise it needs room for at least the terminator.
int ReadPremiumCode(const char*, char* out) {
    if (out) out[0] = '\0';
    return 1;
}
int ReportPlayerListKind0(const char*, const int32_t*) {
    return 1;
}
int ReportPlayerListKind1(const char*, const int32_t*) {
    return 1;
}
int WriteItemLogRecord(int, int, const void*) {
    return 1;
}
int WritePricedItemLog(int, int, const void*) {
    return 1;
}
// Unlike the int hooks around it, this one answers 0.
int CheckBattleField(int) {
    return 0;
}
int RequestRecordSave(rsPLAYINFO*, const char*, const char*, const char*, const void*) {
    return 1;
}
DWORD WINAPI RecordWriterThread(LPVOID) {
    return 0;
}
int OnMoneyReceived(rsPLAYINFO*, int, int) {
    return 1;
}
int OnMoneyPaid(rsPLAYINFO*, int, int) {
    return 1;
}

int ConfirmClanCode(rsPLAYINFO* player, int32_t code) {
    // Code -1 passes without touching nClanCheck, so an earlier verdict stays.
    if (code == -1) return 1;
    // The player's code is kept normalised: it is compared as it stands.
    const int32_t normalized = NormalizeClanCode(code);
    if (normalized == player->nClanCode) {
        player->nClanCode = normalized;
        player->nClanCheck = CLAN_CHECK_CONFIRMED;
        return 1;
    }
    player->nClanCheck = CLAN_CHECK_REFUSED;
    return 0;
}

void* TakeQueuedRecordJob() {
    // The signed difference makes equal counts, or a reader ahead of the writer, count as empty.
    if (static_cast<int32_t>(RecordJobs.writeCount - RecordJobs.readCount) < 1) return nullptr;
    // The counts run on and only the index is masked, which needs a power-of-two queue size.
    void* job = RecordJobs.entries[RecordJobs.readCount & (RECORD_JOB_QUEUE_SIZE - 1)];
    ++RecordJobs.readCount;
    return job;
}

int StartPlayerReportThread() {
    // After a failed creation the handle is still null, so the next call tries again; the result
    // is 1 either way.
    if (!PlayerReportThread)
        PlayerReportThread = CreateThread(nullptr, 0, rsPlayerReportThread, nullptr, 0, nullptr);
    return 1;
}

uint32_t SwapAddressBytes(uint32_t value) {
    // 0x11223344 becomes 0x44332211; a second swap restores the value.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

int MarkItemSpecialKind(sITEMINFO* item, int) {
    if (item) item->specialKind = ITEM_SPECIAL_KIND_MARKED;
    return 1;
}

// Returns a literal, which callers must neither change nor free.
const char* UnknownText() {
    return "Unknow";
}
