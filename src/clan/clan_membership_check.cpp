// The membership check: the clan web service says whether the character belongs to a clan and
// in which place; a member's clan data and mark are then read by the main clan menu.
#include "clan/char_clan_checks.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_mark_record.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_text_helpers.h"
#include "clan/voice/voice_chat_bridge.h"
#include "clan/web/clan_web_service.h"

namespace {

constexpr int CLAN_STATE_CLAN_DATA = 1021;

// The check is over: the main clan menu closes the dialog; a character-select check is counted.
void EndMembershipCheck() {
    C_menuN = CLAN_STATE_CLOSE;
    C_menuN2 = 0;
    if (cacheCopyPending) {
        ++charCheckDone;
        cacheCopyPending = 0;
    }
}

void MemberPath() {
    if (cacheCopyPending && LoadOwnClanMarkRecord(1) == 1) {
        // The disk cache had the clan's record under the same number: no web read. The copy is
        // done, so the next check (on entering the game, say) is not taken for a character-select
        // one that would copy again and skip the member list.
        C_menuN2 = 0;
        C_menuN = CLAN_STATE_CLOSE;
        cacheCopyPending = 0;
        return;
    }
    SaveClanMarkRecord();
    C_menuN = CLAN_STATE_CLAN_DATA;
    C_menuN2 = 0;
    ReportClanToVoiceChat(cldata.name, ClanTextNumber(cldata.markNumText));
}

} // namespace

void ReportClanToVoiceChat(const char* clanName, int markNumber) {
    if (voiceClanReport)
        SetVoiceChatClanInfo(cldata.szID, cldata.ChaName, clanName, markNumber, cldata.myPos);
}

int CLANEntity_IsClanMember::Clear() {
    return 1;
}

int CLANEntity_IsClanMember::SetMenuLayout(int) {
    return 1;
}

int CLANEntity_IsClanMember::Activate(int flag) {
    ready = flag;
    return 1;
}

int CLANEntity_IsClanMember::Main() {
    if (!ready || C_menuN != CLAN_STATE_MEMBERSHIP) return 1;
    if (C_menuN2 == 0) {
        webResult = -1;
        ClanAuthWorker.Resume();
        ClanAuthWorker.QueueIsClanMember(cldata.szID, cldata.gserver, cldata.ChaName);
        C_menuN2 = 1;
        return 1;
    }
    if (C_menuN2 != 1 || webResult == -1) return 1;
    ClanAuthWorker.Suspend();
    switch (webResult) {
    case 0:
    case 4:
        cldata.myPos = CLAN_POS_NONE;
        EndMembershipCheck();
        ReportClanToVoiceChat(nullptr, 0);
        break;
    case 3:
        ParseClanNameFlags(this, webReply);
        cldata.myPos = CLAN_POS_NONE;
        EndMembershipCheck();
        ReportClanToVoiceChat(nullptr, 0);
        break;
    case 1:
        cldata.myPos = CLAN_POS_MEMBER;
        ParseClanData(this, webReply);
        MemberPath();
        break;
    case 2:
        cldata.myPos = CLAN_POS_CHIEF;
        ParseClanData(this, webReply);
        CopyClanText(cldata.chipFlag, "0");
        MemberPath();
        break;
    case 5:
        cldata.myPos = CLAN_POS_SUB_CHIEF;
        ParseClanData(this, webReply);
        CopyClanText(cldata.chipFlag, "1");
        MemberPath();
        break;
    default:
        // 100, 1004 and anything else: the place stays undetermined; no box is shown.
        cldata.myPos = CLAN_POS_UNKNOWN;
        EndMembershipCheck();
        break;
    }
    return 1;
}
