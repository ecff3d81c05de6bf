// The main clan menu, the base clan window itself: it asks the clan web service for the player's
// place in a clan, reads the clan and makes sure its mark is on disk, then hands the dialog to the
// window of that place; it also ends the membership check and closes every dialog.
#include "base/shell_state.h"
#include "clan/char_clan_checks.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_entity.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "clan/clan_web_step.h"
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_service.h"
#include "d3d9.h"
#include "engine/texture_list.h"
#include "gamedata/unit_info.h"
#include "screens/start_screen_glue.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

namespace {

// The states the menu serves, and the windows it hands over to.
constexpr int STATE_MEMBERSHIP = 0;
// This is the creation window's own STATE_START, also 10; setting it in C_menuN is the whole
// handover.
constexpr int STATE_MAKE = 10;
constexpr int STATE_CHIP = 8;
constexpr int STATE_USER = 50;
constexpr int STATE_USER_MARK = 51;
constexpr int STATE_MARK_DOWNLOAD = 201;
constexpr int STATE_SERVER_INSPECT = 1009;
constexpr int STATE_CLAN_DATA = 1021;
constexpr int STATE_CHECK_MARK = 1022;
constexpr int STATE_CHIP_NO_CLAN = 1023;
constexpr int STATE_USER_NO_CLAN = 1026;
constexpr int STATE_NO_LEVEL = 1029;
// A player makes a clan from this level on.
constexpr int CLAN_MAKE_LEVEL = 40;

// Both buffers are filled only when this returns true: if the first path fails, the second is not
// built at all. Callers must not use either path after a false.
bool MarkPaths(char (&path)[CLAN_DATA_PATH_SIZE], char (&path16)[CLAN_DATA_PATH_SIZE]) {
    return ClanDataPath(path, sizeof path, ServerGroupName, CLAN_DATA_MARK, cldata.markNumText) &&
           ClanDataPath(path16, sizeof path16, ServerGroupName, CLAN_DATA_MARK_16, cldata.markNumText);
}

// A file that cannot be opened for reading counts as missing.
bool FileExists(const char* path) {
    FILE* file = win_fopen(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// Takes the pointer by reference and clears it, so the same texture is not released twice through
// it. Null is accepted.
void ReleaseImage(IDirect3DTexture9*& image) {
    if (image) image->Release();
    image = nullptr;
}

// Sets step, state and rectangles in one go. A step of 0 lets the next state's ClanWebStep begin a
// new request.
void GoTo(CLANEntity& menu, int state, int step) {
    C_menuN2 = step;
    C_menuN = state;
    menu.SetMenuLayout(state);
}

// The end of a membership check's clan reading: the dialog closes, a character-select check is
// counted.
void EndCheck() {
    // Success and failure of the check both end here, so charCheckDone rises either way. Clearing
    // cacheCopyPending keeps one check from being counted twice.
    C_menuN = CLAN_STATE_CLOSE;
    C_menuN2 = -1;
    if (cacheCopyPending) {
        ++charCheckDone;
        cacheCopyPending = 0;
    }
}

// Ends the check without a message box: the error text goes into menu.message with its number, for
// example "... (70)".
void SilentEnd(CLANEntity& menu, int number) {
    std::snprintf(menu.message, sizeof menu.message, "%s (%d)", ClanTexts[CLAN_TEXT_ERROR_MSG].text, number);
    EndCheck();
}

// Asks for the player's place in a clan and turns the answer into cldata.myPos and the next state.
// Later steps rely on myPos: MarkDownload picks the window from it.
void Membership(CLANEntity& menu) {
    const bool done = ClanWebStep([] {
        // The money is noted along with the request, because the creation window later compares
        // cldata.money with the cost. Without PlayerInfo it is 0.
        cldata.money = PlayerInfo ? PlayerInfo->money : 0;
        ClanAuthWorker.QueueIsClanMember(cldata.szID, cldata.gserver, cldata.ChaName);
    });
    if (!done) return;
    const int code = webResult;
    switch (code) {
    // No clan: what is left of an earlier clan's lists is emptied, and the reply carries the cost
    // of founding one.
    case 0: {
        creationCost = 0;
        std::memset(chatDisplayList, 0, sizeof chatDisplayList);
        std::memset(cldata.clanWon, 0, sizeof cldata.clanWon);
        memberListCount = 0;
        creationCost = ParseClanMoney(webReply);
        // Level 40 goes on to the creation window, level 39 gets the notice. A missing PlayerInfo
        // is treated like a level that is too low.
        if (PlayerInfo && PlayerInfo->level >= CLAN_MAKE_LEVEL) {
            C_menuN = STATE_MAKE;
        } else {
            // Only this branch needs a layout from the menu; the creation window lays out its own
            // states when it takes over.
            C_menuN = STATE_NO_LEVEL;
            menu.SetMenuLayout(STATE_NO_LEVEL);
        }
        C_menuN2 = 1;
        cldata.myPos = CLAN_POS_NONE;
        return;
    }
    case 1:
    case 2:
    case 5: {
        // chipFlag becomes "0" for a chief and "1" for a sub-chief; a plain member's is left
        // alone. The join window sends it along when it registers a member.
        if (code == 1) {
            cldata.myPos = CLAN_POS_MEMBER;
        } else if (code == 2) {
            cldata.myPos = CLAN_POS_CHIEF;
            C_menuN2 = 0;
            CopyClanText(cldata.chipFlag, "0");
        } else {
            cldata.myPos = CLAN_POS_SUB_CHIEF;
            CopyClanText(cldata.chipFlag, "1");
        }
        // The reply is parsed first, since the mark record and the paths below are made from
        // cldata.
        ParseClanData(&menu, webReply);
        SaveClanMarkRecord();
        char path[CLAN_DATA_PATH_SIZE], path16[CLAN_DATA_PATH_SIZE];
        // A number that names no file has no mark on disk: the download is asked for (and fails).
        const bool onDisk = MarkPaths(path, path16) && FileExists(path) && FileExists(path16);
        // Both sizes of the mark must be on disk; if either is missing, or the mark has changed,
        // it is downloaded. markChanged is cleared so that the next membership answer does not ask
        // for the same mark again.
        if (menu.markChanged || !onDisk) {
            GoTo(menu, STATE_MARK_DOWNLOAD, 0);
            menu.markChanged = 0;
            return;
        }
        // A texture already held is kept: loading over it would lose the only pointer through
        // which it can be released.
        if (!cldata.markImage) cldata.markImage = LoadImageTexture(path);
        if (!cldata.markImage16) cldata.markImage16 = LoadImageTexture(path16);
        CopyClanText(cldata.markFile, path);
        // Result 2 is the chief, who goes to another window than members and sub-chiefs.
        if (code == 2) {
            C_menuN = STATE_CHIP;
            C_menuN2 = 0;
        } else {
            C_menuN = STATE_USER;
        }
        return;
    }
    // The reply is read by another parser here, and both results leave the player without a clan
    // position.
    case 3:
    case 4:
        ParseClanNameFlags(&menu, webReply);
        C_menuN = code == 3 ? STATE_CHIP_NO_CLAN : STATE_USER_NO_CLAN;
        C_menuN2 = -1;
        cldata.myPos = CLAN_POS_NONE;
        return;
    case 1004:
        C_menuN = CLAN_STATE_REPORT;
        ShowClanErrorBox(&menu, 57);
        cldata.myPos = CLAN_POS_UNKNOWN;
        return;
    default:
        ShowClanErrorBox(&menu, 58);
        cldata.myPos = CLAN_POS_UNKNOWN;
        C_menuN2 = 0;
        return;
    }
}

// Fetches the mark files, then reloads the textures from disk and goes on to the window that fits
// the position Membership stored.
void MarkDownload(CLANEntity& menu) {
    if (!ClanWebStep([] { ClanAuthWorker.QueueReadClanImage(cldata.name, cldata.markNumText); })) return;
    switch (webResult) {
    case 1:
        ReloadClanMarkImages(cldata.markImage, cldata.markImage16);
        if (cldata.myPos == CLAN_POS_MEMBER || cldata.myPos == CLAN_POS_SUB_CHIEF) {
            C_menuN = STATE_USER_MARK;
            C_menuN2 = 0;
        } else if (cldata.myPos == CLAN_POS_CHIEF) {
            C_menuN = STATE_CHIP;
            C_menuN2 = 0;
        }
        return;
    case 2:
        ShowClanErrorBox(&menu, 48);
        return;
    case 1004:
        ShowClanErrorBox(&menu, 49);
        return;
    default:
        GoTo(menu, CLAN_STATE_CLOSE, -1);
        return;
    }
}

// First half of the check: reads the member list, then passes to CheckMark. Failures end through
// SilentEnd, so no box appears, and the numbers 70 to 75 tell which answer of which half was the
// cause.
void ClanData(CLANEntity& menu) {
    if (!ClanWebStep([] { ClanAuthWorker.QueueReadClanData(cldata.szID, cldata.gserver, cldata.clanZang); }))
        return;
    switch (webResult) {
    case 1:
        ParseClanMemberList(webReply);
        C_menuN2 = 0;
        C_menuN = STATE_CHECK_MARK;
        // CheckMark downloads the mark in any case, so the change flag has done its work.
        menu.markChanged = 0;
        return;
    case 100:
        SilentEnd(menu, 70);
        return;
    case 1004:
        SilentEnd(menu, 71);
        return;
    default:
        SilentEnd(menu, 72);
        return;
    }
}

void CheckMark(CLANEntity& menu) {
    if (!ClanWebStep([] { ClanAuthWorker.QueueReadClanImage(cldata.name, cldata.markNumText); })) return;
    switch (webResult) {
    case 1:
        ReloadClanMarkImages(cldata.markImage, cldata.markImage16);
        if (cacheCopyPending) {
            // The first record with an empty name is free and takes the copy. If none is free
            // nothing is stored, yet EndCheck still counts the check.
            for (sCLAN_DATA& cached : charClanCache) {
                if (cached.name[0]) continue;
                // The plain copy also copies the texture pointers. They must be nulled before
                // ReloadClanMarkImages, which releases what it is given and would release the
                // player record's textures.
                cached = cldata;
                // The record holds images of its own, not the player record's.
                cached.markImage = cached.markImage16 = nullptr;
                // The paths are built from cldata, whose mark number the cached record has just
                // received, so both records show the same mark.
                ReloadClanMarkImages(cached.markImage, cached.markImage16);
                break;
            }
        }
        EndCheck();
        return;
    case 2:
        SilentEnd(menu, 73);
        return;
    case 1004:
        SilentEnd(menu, 74);
        return;
    default:
        SilentEnd(menu, 75);
        return;
    }
}

} // namespace

// The old textures are released before the paths are built. If no path can be made, both pointers
// stay null rather than showing a former mark.
void ReloadClanMarkImages(IDirect3DTexture9*& image, IDirect3DTexture9*& image16) {
    ReleaseImage(image);
    ReleaseImage(image16);
    char path[CLAN_DATA_PATH_SIZE], path16[CLAN_DATA_PATH_SIZE];
    if (!MarkPaths(path, path16)) return;
    image = LoadImageTexture(path);
    image16 = LoadImageTexture(path16);
}

// Serves the states that belong to no single clan window, one per call; other states fall through
// to default and are left to the window they belong to.
int CLANEntity::Main() {
    switch (C_menuN) {
    case CLAN_STATE_MAIN_MENU:
        C_menuN2 = 0;
        C_menuN = STATE_MEMBERSHIP;
        SetMenuLayout(STATE_MEMBERSHIP);
        break;
    case STATE_MEMBERSHIP:
        // The request waits until the dialog is open.
        if (menuOpen == 1) Membership(*this);
        break;
    case STATE_MARK_DOWNLOAD:
        MarkDownload(*this);
        break;
    case CLAN_STATE_NO_SERVICE:
        C_menuN = STATE_SERVER_INSPECT;
        SetMenuLayout(STATE_SERVER_INSPECT);
        break;
    case STATE_SERVER_INSPECT:
    case STATE_NO_LEVEL:
        // These boxes have one button, with index 0.
        if (TakeButtonClick() == 0) {
            C_menuN = CLAN_STATE_CLOSE;
            C_menuN2 = -1;
        }
        break;
    case STATE_CLAN_DATA:
        ClanData(*this);
        break;
    case STATE_CHECK_MARK:
        CheckMark(*this);
        break;
    case CLAN_STATE_CLOSE:
        CloseClanDialog();
        break;
    default:
        break;
    }
    return 1;
}
