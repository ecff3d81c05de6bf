// The worker's 24 commands: each a request function that runs the command's pages on the worker
// thread, and a completion that hands the outcome to the clan module on the main thread.
#include "screens/start_screen_glue.h"
#include "clan/clan_mark_cache.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_services.h"
#include "clan/clan_windows.h"
#include "clan/web/auth_worker.h"
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_service.h"
#include "d3d9.h"
#include "engine/texture_list.h"

#include <cstring>

namespace {

// --- Request functions (worker thread) ---

int RequestIsClanMember(ClanWebRequest& r) {
    // The return value is 1 whatever the page answers. The outcome travels in r.result, which the
    // completion later checks against the command's row of PassLists.
    r.result = ClanWebClient.isClanMember(r.userId, r.server, r.chaName, r.reply, sizeof r.reply);
    return 1;
}
int RequestMakeClan(ClanWebRequest& r) {
    // longText holds the clan's explanation for this command. Command 7 uses the same field for
    // the warehouse rights.
    r.result = ClanWebClient.makeClan(r.userId, r.server, r.chaName, r.clanName, r.longText, r.clanType,
                                      r.level, r.reply, sizeof r.reply);
    return 1;
}
int RequestJoinClanMember(ClanWebRequest& r) {
    // chaName2 and userId2 are the member who joins, as filled by QueueJoinClanMember. No reply
    // buffer is passed, and row 3 of PassLists accordingly has no copy code.
    r.result = ClanWebClient.joinClanMember(r.userId, r.server, r.chaName, r.clanName, r.chaName2, r.userId2,
                                            r.level, r.chaType, r.chaLevel, r.chipFlag);
    return 1;
}
int RequestReadClanData(ClanWebRequest& r) {
    // The clan data goes into reply here. RequestCheckClanMemberAll runs the same page into
    // bigReply, because there reply already holds the membership.
    r.result = ClanWebClient.read_ClanData(r.userId, r.server, r.chaName, r.reply, sizeof r.reply);
    return 1;
}
int RequestRemoveClan(ClanWebRequest& r) {
    r.result = ClanWebClient.RemoveClan(r.userId, r.server, r.chaName, r.clanName);
    return 1;
}
int RequestBanishiment(ClanWebRequest& r) {
    // The member to remove is named by fragment, not by chaName, which is queued next to the
    // account.
    r.result = ClanWebClient.Banishiment(r.userId, r.server, r.chaName, r.clanName, r.fragment);
    return 1;
}
int RequestWarhouseRight(ClanWebRequest& r) {
    r.result = ClanWebClient.WarhouseRight(r.clanName, r.longText);
    return 1;
}
int RequestUpdateFlag(ClanWebRequest& r) {
    r.result = ClanWebClient.updateFlag(r.clanName);
    return 1;
}
int RequestSecession(ClanWebRequest& r) {
    // The member who leaves is in the second pair of fields, userId2 and chaName2. QueueSecession
    // fills only that pair, so userId and chaName are empty here.
    r.result = ClanWebClient.Secession(r.userId2, r.server, r.chaName2, r.clanName);
    return 1;
}
int RequestReadClanImage(ClanWebRequest& r) {
    r.result = ClanWebClient.read_ClanImage(r.markNumber);
    return 1;
}
int RequestIsCheckClanJang(ClanWebRequest& r) {
    r.result = ClanWebClient.isCheckClanJang(r.userId, r.server);
    return 1;
}
int RequestIsCheckClanName(ClanWebRequest& r) {
    r.result = ClanWebClient.isCheckClanName(r.clanName, r.server);
    return 1;
}
int RequestIsPFlag(ClanWebRequest& r) {
    r.result = ClanWebClient.isPFlag(r.userId, r.clanName, r.chaName, r.server, r.flagValue, r.gubun);
    return 1;
}
// The clan's record for a mark number, then its image. The record goes into the request's own
// result and the entry's new state into the request; the completion applies both on the main
// thread, where the cache is read.
int AUTH_proc_ReadClanInfo(ClanWebRequest& r) {
    // Only code 1 brings a record that is worth parsing. With any other code markResult stays as
    // it was queued, the image is not fetched and the entry is marked as failed.
    const int code = ClanWebClient.ReadClanInfo(r.markNumber, r.reply, sizeof r.reply);
    if (code != 1) {
        r.markState = CLAN_MARK_FAILED;
        r.result = code;
        return 1;
    }
    // The record must be stored first: the image step below is given the same markResult.
    StoreClanInfo(r.markNumber, r.reply, &r.markResult);
    r.result = ClanWebClient.read_ClanImage2(r.markNumber, &r.markResult);
    // Ready needs both steps. A record read with 1 followed by an image code of 100 still gives
    // CLAN_MARK_FAILED.
    r.markState = r.result == 1 ? CLAN_MARK_READY : CLAN_MARK_FAILED;
    return 1;
}
int RequestEmpty(ClanWebRequest& r) {
    // Command 15 runs no page. Its 1 lies in the range 1 to 2 of its PassLists row, so a waiting
    // module receives 1.
    r.result = 1;
    return 1;
}
// Membership, then for a member, chief or sub-chief the clan's data and its mark. The replies
// stay in the request (the membership in reply, the clan data in bigReply): the completion
// parses them into the clan record on the main thread, where the record is read. The mark number
// is taken from the membership reply, so the download needs nothing the main thread may be
// writing.
int RequestCheckClanMemberAll(ClanWebRequest& r) {
    int code = ClanWebClient.isClanMember(r.userId, r.server, r.chaName, r.reply, sizeof r.reply);
    // Kept apart from result, because code is overwritten by the later pages while the completion
    // still needs the membership code to parse the reply.
    r.memberCode = code;
    const bool inClan = code == 1 || code == 2 || code == 5;
    // Emptied first, so that a number can only come from this membership reply.
    r.markNumber[0] = 0;
    if (inClan) {
        ReplyParser::GetString("CIMG=", r.reply, r.markNumber, sizeof r.markNumber);
        code = ClanWebClient.read_ClanData(r.userId, r.server, r.chaName, r.bigReply, sizeof r.bigReply);
        // The image is fetched only after the data page gave 1. Otherwise bigReply is emptied,
        // which tells the completion that there is no member list to parse.
        if (code == 1)
            code = ClanWebClient.read_ClanImage(r.markNumber);
        else
            r.bigReply[0] = 0;
    }
    // This is the code of the last page that ran. Membership 2, data 1 and image 1 give memberCode
    // 2 and result 1; membership 0 stops at once and gives 0 for both.
    r.result = code;
    return 1;
}
int RequestReadNotice(ClanWebRequest& r) {
    r.result = ClanWebClient.ReadNotice(r.userId, r.chaName, r.server, r.reply, sizeof r.reply);
    return 1;
}
int RequestLeaveClan(ClanWebRequest& r) {
    r.result = ClanWebClient.LeaveClan(r.clanName, r.chaName, r.server);
    return 1;
}
int RequestCheckKFlag(ClanWebRequest& r) {
    r.result = ClanWebClient.CheckKFlag(r.userId, r.clanName, r.chaName, r.server, r.flagValue, r.gubun);
    return 1;
}
int RequestAppointSubChip(ClanWebRequest& r) {
    // Only the server and the sub-chief's name are sent. That name is in chaName2, where
    // SubChiefRequest puts it.
    r.result = ClanWebClient.AppointSubChip(r.server, r.chaName2);
    return 1;
}
int RequestReleaseSubChip(ClanWebRequest& r) {
    r.result = ClanWebClient.ReleaseSubChip(r.server, r.chaName2);
    return 1;
}
int RequestGetWavFile(ClanWebRequest& r) {
    r.result = ClanWebClient.GetWavFile(r.soundName);
    return 1;
}
int RequestSod2Info(ClanWebRequest& r) {
    // This command has its own account and character fields and answers into the larger bigReply.
    // The completion uses the same pageIndex to say which page the text belongs to.
    r.result = ClanWebClient.Sod2Info(r.sodUserId, r.sodChaName, r.server, r.pageIndex, r.bigReply,
                                      sizeof r.bigReply);
    return 1;
}
int RequestCheckClanMemberName(ClanWebRequest& r) {
    r.result = ClanWebClient.CheckClanMemberName(r.server, r.chaName);
    return 1;
}

// --- Completions (main thread) ---

// The codes a command hands on; any other reaches the window as 1009. `copy` codes also hand on
// the reply text.
struct PassRange {
    // Both ends belong to the range. The default low of 1 lies above the high of 0, and
    // CompletePassList skips such a range.
    int low = 1, high = 0; // an unused range holds nothing
    bool copy = false;
};
// Five is the length of the longest rows, those of commands 2 and 4. Shorter rows are filled up
// with default ranges.
struct PassList {
    PassRange ranges[5];
};
constexpr PassRange ERROR_1004 = {1004, 1004, false};
// The index is the command number, so the order of the rows matters and row 0 stays empty. Rows 14
// and 23 are empty because their completions do not call CompletePassList. In row 4, code 101 is
// handed on with the reply text, but code 100 without it.
const PassList PassLists[AUTH_COMMAND_COUNT + 1] = {
    {},
    {{{0, 5, true}, {100, 100, false}, ERROR_1004}},                                  // 1
    {{{0, 0, false}, {1, 1, true}, {2, 3, false}, {100, 103, false}, ERROR_1004}},    // 2
    {{{0, 4, false}, {100, 103, false}, ERROR_1004}},                                 // 3
    {{{0, 0, false}, {1, 1, true}, {100, 100, false}, {101, 102, true}, ERROR_1004}}, // 4
    {{{0, 2, false}, {100, 104, false}, ERROR_1004}},                                 // 5
    {{{0, 3, false}, {100, 101, false}, ERROR_1004}},                                 // 6
    {{{1, 1, false}, {100, 102, false}}},                                             // 7
    {{{1, 1, false}, {100, 102, false}}},                                             // 8
    {{{0, 3, false}, {100, 101, false}, ERROR_1004}},                                 // 9
    {{{1, 2, false}, {100, 102, false}, ERROR_1004}},                                 // 10
    {{{0, 1, false}, {100, 103, false}, ERROR_1004}},                                 // 11
    {{{0, 1, false}, {100, 103, false}, ERROR_1004}},                                 // 12
    {{{0, 1, false}, {100, 100, false}, ERROR_1004}},                                 // 13
    {},                                                                               // 14
    {{{1, 2, false}, {100, 102, false}, ERROR_1004}},                                 // 15
    {{{0, 1, false}, {100, 102, false}, ERROR_1004}},                                 // 16
    {{{0, 0, false}, {1, 1, true}, {100, 100, false}, ERROR_1004}},                   // 17
    {{{1, 6, false}, {100, 100, false}, ERROR_1004}},                                 // 18
    {{{0, 1, false}, {100, 100, false}, ERROR_1004}},                                 // 19
    {{{0, 3, false}, {100, 100, false}, ERROR_1004}},                                 // 20
    {{{0, 2, false}, {100, 100, false}, ERROR_1004}},                                 // 21
    {{{0, 2, false}, {100, 100, false}, ERROR_1004}},                                 // 22
    {},                                                                               // 23
    {{{0, 1, false}}},                                                                // 24
};

// Publishes the request's result (and, for a copy code, its reply) when the module waits on it.
int CompletePassList(ClanWebRequest& r) {
    // A request that is not published leaves webResult and webReply as they are.
    if (!r.publish) return 1;
    // This value stays when no range matches. Row 7 has no 1004, for instance, so that code from
    // command 7 is replaced by this one.
    int value = WEB_INCOMPLETE;
    bool copy = false;
    // The command is used as an index without a check, so it must be one of the table's numbers.
    for (const PassRange& range : PassLists[r.command].ranges) {
        if (range.low > range.high) continue;
        if (r.result >= range.low && r.result <= range.high) {
            value = r.result;
            copy = range.copy;
            break;
        }
    }
    // With a code that is not a copy code, webReply keeps its earlier text, so a reader must look
    // at webResult first.
    webResult = value;
    if (copy) {
        // The size is that of webReply, so r.reply must be at least as large. The last byte is
        // then set to 0 in case the text fills the whole buffer.
        std::memcpy(webReply, r.reply, sizeof webReply);
        webReply[sizeof webReply - 1] = 0;
    }
    return 1;
}

// The outcome goes to the cache entry and not to webResult. The generation passed is the one the
// entry had when the request was queued, which may differ from its present one.
int CompleteReadClanInfo(ClanWebRequest& r) {
    ApplyClanMarkResult(r.markEntry, r.markGeneration, r.markResult, r.markState);
    return 1;
}

// Clearing the pointer makes a second call harmless and leaves null, not a released texture, when
// no new image is loaded.
void ReleaseTexture(IDirect3DTexture9*& texture) {
    if (texture) texture->Release();
    texture = nullptr;
}

// The refreshed record's mark images are loaded again from the files the download wrote.
int CompleteCheckClanMemberAll(ClanWebRequest& r) {
    // Codes 0 to 5 are membership answers. Others, such as 100 or 1004, leave the clan record as
    // it was. The membership is parsed before the member list, which is there only when the data
    // page gave 1.
    if (r.memberCode >= 0 && r.memberCode <= 5) {
        ParseClanMembership(r.reply, r.memberCode);
        if (r.bigReply[0]) ParseClanMemberList(r.bigReply);
    }
    // Result 1 means that the membership, data and image pages all went through: a membership code
    // of 1 alone is overwritten by the code of the data page. After any other result the old
    // textures stay.
    if (r.result == 1) {
        ReleaseTexture(cldata.markImage);
        ReleaseTexture(cldata.markImage16);
        char path[CLAN_DATA_PATH_SIZE];
        // The path uses the request's own mark number, the one the download was made with. If no
        // path can be built, the image stays null after the release above.
        if (ClanDataPath(path, sizeof path, ServerGroupName, CLAN_DATA_MARK, r.markNumber))
            cldata.markImage = LoadImageTexture(path);
        if (ClanDataPath(path, sizeof path, ServerGroupName, CLAN_DATA_MARK_16, r.markNumber))
            cldata.markImage16 = LoadImageTexture(path);
    }
    // The outcome is published only after the record and its images are renewed, so code that sees
    // the new webResult also finds the new data.
    CompletePassList(r);
    // Called after failed and unpublished requests too, so it must not be taken as a sign of
    // success.
    OnClanDataRefreshed();
    return 1;
}

// The board receives the page number and the text but not r.result, so it has to judge the answer
// by the text alone.
int CompleteSod2Info(ClanWebRequest& r) {
    ClanNoticeBoard::OnReply(r.pageIndex, r.bigReply, static_cast<int>(sizeof r.bigReply));
    return 1;
}

} // namespace

// The first row holds the request functions, the second the completions, both indexed by command
// number with an empty place 0. The numbers must agree with PassLists and with those given to
// NewRequest in the queue functions. Only commands 14, 16 and 23 have completions of their own.
const AuthCommand AuthCommandTable[2][AUTH_COMMAND_COUNT + 1] = {
    {nullptr,
     RequestIsClanMember,
     RequestMakeClan,
     RequestJoinClanMember,
     RequestReadClanData,
     RequestRemoveClan,
     RequestBanishiment,
     RequestWarhouseRight,
     RequestUpdateFlag,
     RequestSecession,
     RequestReadClanImage,
     RequestIsCheckClanJang,
     RequestIsCheckClanName,
     RequestIsPFlag,
     AUTH_proc_ReadClanInfo,
     RequestEmpty,
     RequestCheckClanMemberAll,
     RequestReadNotice,
     RequestLeaveClan,
     RequestCheckKFlag,
     RequestAppointSubChip,
     RequestReleaseSubChip,
     RequestGetWavFile,
     RequestSod2Info,
     RequestCheckClanMemberName},
    {nullptr,          CompletePassList,           CompletePassList, CompletePassList, CompletePassList,
     CompletePassList, CompletePassList,           CompletePassList, CompletePassList, CompletePassList,
     CompletePassList, CompletePassList,           CompletePassList, CompletePassList, CompleteReadClanInfo,
     CompletePassList, CompleteCheckClanMemberAll, CompletePassList, CompletePassList, CompletePassList,
     CompletePassList, CompletePassList,           CompletePassList, CompleteSod2Info, CompletePassList},
};
