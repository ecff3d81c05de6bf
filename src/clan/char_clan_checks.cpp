#include "clan/char_clan_checks.h"

#include "base/string_utils.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_module.h"
#include "clan/clan_text_helpers.h"
#include "clan/web/clan_web_service.h"
#include "d3d9.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "win32.h"

#include <cstring>

namespace {

// The ability and gold the web service is told for a character that is not in play.
constexpr int CHECK_VALUE = 500000;
// How long a pass of IsCharacterInClan's wait lasts when the worker has nothing finished.
constexpr DWORD CHECK_WAIT_SLICE_MS = 10;

// The worker runs nothing that could publish into webResult: suspended, or not there at all.
bool WebWorkerIdle() {
    return ClanAuthWorker.slotCount() == 0 || ClanAuthWorker.IsClanWebSuspended();
}

// Waits a slice for the worker, unless a request has already finished.
void WaitForWorker() {
    if (!ClanAuthWorker.WaitForDone(0)) Sleep(CHECK_WAIT_SLICE_MS);
}

class CheckDeadline {
  public:
    CheckDeadline() : start_(GetTickCount()) {}
    bool Open() const { return GetTickCount() - start_ < static_cast<DWORD>(CHAR_CLAN_CHECK_LIMIT_MS); }

  private:
    DWORD start_;
};

} // namespace

int ClearCharacterClanChecks() {
    if (!clanServiceEnabled) return 0;
    charCheckDone = 0;
    std::memset(charClanCache, 0, sizeof charClanCache);
    std::memset(charCheckQueue, 0, sizeof charCheckQueue);
    charCheckCount = 0;
    return 1;
}

int ReleaseClanModuleImages() {
    if (!clanServiceEnabled) return 0;
    for (sCLAN_DATA& record : charClanCache)
        for (IDirect3DTexture9** image : {&record.markImage, &record.markImage16}) {
            // A record copied from cldata shares its images: each is released once.
            if (*image == cldata.markImage) cldata.markImage = nullptr;
            if (*image == cldata.markImage16) cldata.markImage16 = nullptr;
            if (*image) (*image)->Release();
            *image = nullptr;
        }
    for (IDirect3DTexture9** image : {&cldata.markImage, &cldata.markImage16})
        if (*image) (*image)->Release();
    cacheCopyPending = 0;
    std::memset(charCheckQueue, 0, sizeof charCheckQueue);
    std::memset(charClanCache, 0, sizeof charClanCache);
    cldata = sCLAN_DATA{};
    charCheckDone = 0;
    return 1;
}

IDirect3DTexture9* CachedClanMark16(const char* chaName) {
    if (!chaName || !chaName[0]) return nullptr;
    for (const sCLAN_DATA& record : charClanCache)
        if (record.name[0] && std::strcmp(record.ChaName, chaName) == 0) return record.markImage16;
    return nullptr;
}

int QueueCharacterClanCheck(const char* userId, const char* chaName) {
    if (!clanServiceEnabled) return 0;
    for (int i = 0; i < CHAR_CHECK_QUEUE_SIZE; ++i) {
        CharClanCheck& entry = charCheckQueue[i];
        if (entry.userId[0]) continue;
        CopyClanText(entry.userId, userId);
        CopyClanText(entry.chaName, chaName);
        charCheckCount = i + 1;
        return i == CHAR_CHECK_QUEUE_SIZE - 1 ? -1 : 1;
    }
    return 0;
}

int CharSelectClanMain() {
    if (!clanServiceEnabled) return 0;
    RunClanMenus(CLAN_RUN_WINDOWS);
    if (charCheckDone >= charCheckCount) return 1;
    if (menuOpen == 1) return 0;
    cacheCopyPending = 1;
    const CharClanCheck& next = charCheckQueue[charCheckDone];
    StartCharacterClanCheck(next.userId, next.chaName, ServerGroupName);
    return 0;
}

int StartCharacterClanCheck(const char* userId, const char* chaName, const char* server) {
    if (!clanServiceEnabled) return 0;
    RunClanMenus(CLAN_RUN_WINDOWS);
    SetClanIds(userId, chaName, server);
    cacheCopyPending = 1;
    C_menuN = CLAN_STATE_MEMBERSHIP;
    C_menuN2 = 0;
    menuOpen = 1;
    menuSubKind = 0;
    return 1;
}

// The screen asks before it deletes a character, so the answer is awaited here. A check of the
// screen's own that runs is let finish first (its answer is the screen's), then this one runs;
// the whole wait is bounded, and an answer not had in time is "undetermined", which deletes
// nothing.
int IsCharacterInClan(const CharListRow* entry) {
    if (!clanServiceEnabled) return 1;
    const CheckDeadline deadline;
    while (menuOpen == 1 && deadline.Open()) {
        RunClanMenus(CLAN_RUN_WINDOWS);
        if (menuOpen == 1) WaitForWorker();
    }
    if (menuOpen == 1) return CLAN_POS_UNKNOWN;
    while (!WebWorkerIdle() && deadline.Open()) {
        ClanAuthWorker.AUTH_complete();
        if (!WebWorkerIdle()) WaitForWorker();
    }
    SetClanIds(LoginAccount, entry ? entry->name : "", ServerGroupName);
    cldata.money = cldata.ability = CHECK_VALUE;
    StartClanMembershipCheck();
    cldata.myPos = 0;
    while (cldata.myPos == 0 && deadline.Open()) {
        ClanAuthWorker.AUTH_complete();
        ClanMembershipWindow.Main();
        if (cldata.myPos == 0) WaitForWorker();
    }
    if (cldata.myPos == 0) cldata.myPos = CLAN_POS_UNKNOWN;
    while (!WebWorkerIdle() && deadline.Open()) {
        ClanAuthWorker.AUTH_complete();
        if (!WebWorkerIdle()) WaitForWorker();
    }
    return cldata.myPos;
}
