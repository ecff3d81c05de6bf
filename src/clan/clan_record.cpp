// The player's clan record filled from the clan web service's replies, its ".rep" record for the
// disk cache, the member notice and the refresh.
#include "clan/clan_record.h"

#include "base/string_utils.h"
#include "clan/char_clan_checks.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_entity.h"
#include "clan/clan_mark_cache.h"
#include "clan/clan_mark_record.h"
#include "clan/clan_module.h"
#include "clan/clan_text_helpers.h"
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_service.h"
#include "d3d9.h"
#include "engine/texture_list.h"
#include "net/server_links.h"
#include "messages/skill_requests.h"
#include "screens/start_screen_glue.h"

#include <cstring>

namespace {

// The service counts ten days for a new clan; on the last one the hours and minutes are shown.
constexpr int CLAN_DAY_SECONDS = 86400;
constexpr int CLAN_TRIAL_DAYS = 10;
constexpr int CLAN_TRIAL_SECONDS = CLAN_TRIAL_DAYS * CLAN_DAY_SECONDS;
// Works out to 864000 - 86400 + 1 = 777601, so at exactly nine days lastDay is still 0, and it
// turns 1 a second later.
constexpr int CLAN_LAST_DAY_FROM = CLAN_TRIAL_SECONDS - CLAN_DAY_SECONDS + 1;
// The member list's markers: a name starts five characters after "CMem" ("CMem="), and the next
// one six characters after the carriage return that ends a name ("\nCMem=").
constexpr char MEMBER_KEY[] = "CMem";
constexpr int FIRST_NAME_SKIP = 5;
constexpr int NEXT_NAME_SKIP = 6;
// Names beyond the first 2047 bytes of a reply are not read; the buffer in ParseClanMemberList has
// one byte more for the terminator.
constexpr int MEMBER_REPLY_COPY = 2047;

// NFlag is zeroed first, so a reply without the key leaves 0 instead of the previous clan's flag.
// NFlagCopy is written only when a value was read.
void ReadNFlag(const char* reply) {
    cldata.NFlag = 0;
    char value[16];
    if (ReadClanReplyValue("CNFlag=", reply, value) == 1) cldata.NFlag = NFlagCopy = ClanTextNumber(value);
}

// The field is written only when the key was found, so a default set by the caller survives, such
// as the 0 in ParseClanMoney.
void ReadNumberKey(const char* key, const char* reply, int32_t& field) {
    char value[16];
    if (ReadClanReplyValue(key, reply, value) == 1) field = ClanTextNumber(value);
}

// Works from the text in cldata.sec, so CSec must have been read before. With 800000 seconds, nine
// whole days have passed and daysLeft is 1; 64000 seconds remain, which give 17 hours and 46
// minutes.
void ComputeDaysLeft() {
    const int s = ClanTextNumber(cldata.sec);
    // Whole days, rounded down also for a negative count.
    const int days = s >= 0 ? s / CLAN_DAY_SECONDS : -((-(s + 1)) / CLAN_DAY_SECONDS) - 1;
    cldata.daysLeft = CLAN_TRIAL_DAYS - days;
    // Before the last day hoursLeft and minutesLeft keep their old values, so they mean something
    // only while lastDay is 1.
    if (s < CLAN_LAST_DAY_FROM) {
        cldata.lastDay = 0;
        return;
    }
    cldata.lastDay = 1;
    const int left = CLAN_TRIAL_SECONDS - s;
    cldata.hoursLeft = left / 3600;
    cldata.minutesLeft = left % 3600 / 60;
}

// Empties the name, the mark number in both its forms and the displayed chat list. Other fields,
// such as the note and the chief, keep their last values, so readers have to go by myPos.
void ClearClanMembership() {
    cldata.name[0] = 0;
    cldata.markNumText[0] = 0;
    std::memset(chatDisplayList, 0, sizeof chatDisplayList);
    cldata.markNum = 0;
}

// Takes the pointer by reference so that the owner's copy becomes null too and cannot be released
// a second time.
void ReleaseImage(IDirect3DTexture9*& image) {
    if (image) image->Release();
    image = nullptr;
}

} // namespace

int ParseClanData(CLANEntity* window, const char* reply) {
    if (!reply) return 0;
    ReadClanReplyValue("CName=", reply, cldata.name);
    if (ReadClanReplyLine("CNote=", reply, cldata.note) == 1) CutClanNote(cldata.note);
    ReadClanReplyValue("CZang=", reply, cldata.clanZang);
    ReadClanReplyValue("CStats=", reply, cldata.stats);
    ReadClanReplyValue("CSec=", reply, cldata.sec);
    ReadNumberKey("CMCnt=", reply, cldata.nCurrentClanWon_Num);
    ReadClanReplyValue("CRegiD=", reply, cldata.regiDate);
    ReadClanReplyValue("CLimitD=", reply, cldata.limitDate);
    ReadClanReplyValue("CDelActive=", reply, cldata.delActive);
    // Cleared first, unlike the fields above: a clan without a sub-chief would otherwise keep the
    // name from an earlier reply.
    cldata.subChip[0] = 0;
    ReadClanReplyValue("CSubChip=", reply, cldata.subChip);
    char mark[sizeof cldata.markNumText] = {};
    if (ReadClanReplyValue("CIMG=", reply, mark) == 1) {
        // Compared before the new text is copied over the old one, and as numbers, so "012" and
        // "12" count as the same mark.
        if (window && ClanTextNumber(mark) != ClanTextNumber(cldata.markNumText)) window->markChanged = 1;
        std::memcpy(cldata.markNumText, mark, sizeof mark);
        cldata.markNum = ClanTextNumber(mark);
    }
    ReadClanReplyValue("CPFlag=", reply, cldata.PFlag);
    if (ReadClanReplyValue("CKFlag=", reply, cldata.KFlag) == 1)
        cldata.KFlagValue = ClanTextNumber(cldata.KFlag);
    ReadClanReplyValue("COldChipName=", reply, cldata.oldChipName);
    ReadClanReplyValue("COldSubChipName=", reply, cldata.oldSubChipName);
    ReadNFlag(reply);
    // Has to follow the CSec read above, since it counts from the stored text.
    ComputeDaysLeft();
    return 1;
}

// The code decides the position and the reply only fills in the fields. An unknown code returns 0
// and leaves the record untouched; codes 0, 3 and 4 mean no clan and clear the membership. Unlike
// ParseClanData, this neither sets markChanged nor recounts the days left.
int ParseClanMembership(const char* reply, int code) {
    switch (code) {
    case 0:
    case 3:
    case 4:
        cldata.myPos = CLAN_POS_NONE;
        ClearClanMembership();
        return 1;
    case 1:
        cldata.myPos = CLAN_POS_MEMBER;
        break;
    case 2:
        cldata.myPos = CLAN_POS_CHIEF;
        CopyClanText(cldata.chipFlag, "0");
        break;
    case 5:
        cldata.myPos = CLAN_POS_SUB_CHIEF;
        CopyClanText(cldata.chipFlag, "1");
        break;
    default:
        return 0;
    }
    // The position taken from the code stands even when there is no reply text to read.
    if (!reply) return 1;
    ReadClanReplyValue("CName=", reply, cldata.name);
    if (ReadClanReplyValue("CNote=", reply, cldata.note) == 1) CutClanNote(cldata.note);
    cldata.subChip[0] = 0;
    ReadClanReplyValue("CSubChip=", reply, cldata.subChip);
    ReadNumberKey("CMCnt=", reply, cldata.nCurrentClanWon_Num);
    ReadClanReplyValue("CZang=", reply, cldata.clanZang);
    ReadClanReplyValue("CStats=", reply, cldata.stats);
    ReadClanReplyValue("CSec=", reply, cldata.sec);
    ReadClanReplyValue("CRegiD=", reply, cldata.regiDate);
    ReadClanReplyValue("CLimitD=", reply, cldata.limitDate);
    ReadClanReplyValue("CDelActive=", reply, cldata.delActive);
    if (ReadClanReplyValue("CIMG=", reply, cldata.markNumText) == 1)
        cldata.markNum = ClanTextNumber(cldata.markNumText);
    ReadClanReplyValue("CPFlag=", reply, cldata.PFlag);
    ReadNFlag(reply);
    return 1;
}

int ParseClanNameFlags(CLANEntity*, const char* reply) {
    // Emptied before the reply is checked, so after a missing reply no old clan name remains.
    cldata.name[0] = 0;
    if (!reply) return 0;
    ReadClanReplyValue("CName=", reply, cldata.name);
    ReadClanReplyValue("CPFlag=", reply, cldata.PFlag);
    ReadNFlag(reply);
    return 1;
}

// Starts from 0, so a missing reply or key overwrites an earlier creationCost with 0.
int ParseClanMoney(const char* reply) {
    int32_t money = 0;
    if (reply) ReadNumberKey("CMoney=", reply, money);
    creationCost = money;
    return money;
}

int ParseClanMemberList(const char* reply) {
    char copy[MEMBER_REPLY_COPY + 1];
    const size_t length = reply ? strnlen(reply, MEMBER_REPLY_COPY) : 0;
    if (length) std::memcpy(copy, reply, length);
    copy[length] = 0;
    // The old list goes before the marker is searched, so a reply without members leaves an empty
    // list, and the measuring below then sets the widths to 0.
    std::memset(cldata.clanWon, 0, sizeof cldata.clanWon);
    cldata.listCount = memberListCount = 0;
    const char* at = std::strstr(copy, MEMBER_KEY);
    if (!at) {
        MeasureClanMemberNames();
        return 0;
    }
    const char* const end = copy + length;
    // Stops at the end of the copy, so a reply cut off in the middle of a marker cannot carry the
    // pointer past the terminator.
    const auto skip = [end](const char* p, int count) { return end - p > count ? p + count : end; };
    const char* p = skip(at, FIRST_NAME_SKIP);
    int count = 0;
    const char* name = p;
    // In "CMem=Ann\r\nCMem=Bob\r\n" the first name starts at offset 5. At the carriage return
    // after Ann the walk jumps seven characters, over "\r\nCMem=", to the B of Bob; after Bob the
    // jump is cut to the end and the loop stops with a count of 2.
    while (p < end) {
        if (*p != '\r') {
            ++p;
            continue;
        }
        // A full table drops further names, but the walk still runs to the end of the copy.
        if (count < CLAN_MEMBER_MAX) {
            CopyClanText(cldata.clanWon[count], name, static_cast<size_t>(p - name));
            ++count;
        }
        p = skip(p, 1 + NEXT_NAME_SKIP);
        name = p;
    }
    // The last name that no carriage return ends is kept but not counted.
    if (name < end && count < CLAN_MEMBER_MAX)
        CopyClanText(cldata.clanWon[count], name, static_cast<size_t>(end - name));
    // Takes the player's own name out by closing the gap. With it in row 1 of three, rows 2 to 99
    // move to 1 to 98, row 99 is cleared so that no copy of the last row stays behind, and the
    // count becomes 2. The break limits this to the first match.
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(cldata.clanWon[i], cldata.ChaName) != 0) continue;
        std::memmove(cldata.clanWon[i], cldata.clanWon[i + 1],
                     sizeof cldata.clanWon[0] * (CLAN_MEMBER_MAX - 1 - i));
        std::memset(cldata.clanWon[CLAN_MEMBER_MAX - 1], 0, sizeof cldata.clanWon[0]);
        --count;
        break;
    }
    cldata.listCount = memberListCount = count;
    MeasureClanMemberNames();
    return 1;
}

// Estimates the width from byte values instead of asking a font: "Bob" gives 4 + 5 + 4 = 13. It
// has to run again when the list is replaced, as ParseClanMemberList does on both of its ways out.
int MeasureClanMemberNames() {
    for (int i = 0; i < CLAN_MEASURED_NAMES; ++i) {
        int width = 0;
        for (const char* p = cldata.clanWon[i]; *p && p < cldata.clanWon[i] + CLAN_MEMBER_NAME_SIZE; ++p) {
            // Without the cast, bytes above 127 could be negative where char is signed and would
            // count 4 instead of 8.
            const unsigned char c = static_cast<unsigned char>(*p);
            width += c <= 100 ? 4 : c <= 127 ? 5 : 8;
        }
        cldata.clanWonWidth[i] = width;
    }
    return 1;
}

int SaveClanMarkRecord() {
    ClanMarkRecord record;
    FillClanMarkRecord(&record, cldata.markNumText, cldata.name, cldata.note);
    return WriteClanMarkRecord(record) ? 1 : 0;
}

int LoadOwnClanMarkRecord(int flag) {
    ClanMarkRecord record;
    const int read = ReadClanMarkRecord(cldata.markNumText, &record);
    if (read < 0) return -1;
    if (read == 0 || ClanTextNumber(record.markText) != ClanTextNumber(cldata.markNumText)) return 0;
    // Without the flag this is a mere check, and neither the cache nor charCheckDone changes.
    if (!flag) return 1;
    // An empty name marks a cache record as free, so the first such record is taken.
    sCLAN_DATA* free = nullptr;
    for (sCLAN_DATA& cached : charClanCache)
        if (!cached.name[0]) {
            free = &cached;
            break;
        }
    if (!free) {
        // No room for another character's clan: the check is over all the same.
        ++charCheckDone;
        return 1;
    }
    char path[CLAN_DATA_PATH_SIZE], path16[CLAN_DATA_PATH_SIZE];
    // Both paths are built before the record is filled, so a failure here leaves it free.
    if (!ClanDataPath(path, sizeof path, ServerGroupName, CLAN_DATA_MARK, cldata.markNumText) ||
        !ClanDataPath(path16, sizeof path16, ServerGroupName, CLAN_DATA_MARK_16, cldata.markNumText))
        return 0;
    *free = cldata;
    // The copy above also took cldata's own image pointers. Both are replaced before the failure
    // branch can release them, or it would release textures that cldata still holds.
    free->markImage = LoadImageTexture(path);
    free->markImage16 = LoadImageTexture(path16);
    if (!free->markImage || !free->markImage16) {
        // Mend: the record stays free. Kept filled without its images, the web read that follows
        // copied the clan into the next record beside it, and the screen, finding the character's
        // first record, showed no mark for a clan whose mark it had.
        ReleaseImage(free->markImage);
        ReleaseImage(free->markImage16);
        *free = sCLAN_DATA{};
        return 0;
    }
    // Counted only once both images are loaded; after a return of 0 the character's check is still
    // open.
    ++charCheckDone;
    return 1;
}

int SendClanMemberNotice() {
    if (cldata.listCount <= 0) return 0;
    static_assert(sizeof memberNoticeBuffer == sizeof cldata.clanWon);
    static_assert(CLAN_MEMBER_NAME_SIZE == NAME_LIST_ROW, "the notice sends the list's rows as they are");
    std::memcpy(memberNoticeBuffer, cldata.clanWon, sizeof memberNoticeBuffer);
    // The whole table is copied, but just the counted rows are announced, and no more than the
    // table holds.
    const int count = cldata.listCount < CLAN_MEMBER_MAX ? cldata.listCount : CLAN_MEMBER_MAX;
    SendNameList(lpConnData, MSG_CLAN_REFRESH, 0, 0, memberNoticeBuffer, count);
    return 1;
}

// Puts joinChaName, which OnClanJoinAccepted stored, into the first empty row and raises the three
// member counts together. The last row is not used: when the rows before it are taken, the result
// is 0 and nothing is counted.
int AddClanMember() {
    for (int i = 0; i < CLAN_MEMBER_MAX - 1; ++i) {
        if (cldata.clanWon[i][0]) continue;
        CopyClanText(cldata.clanWon[i], cldata.joinChaName);
        ++cldata.nCurrentClanWon_Num;
        ++memberListCount;
        ++cldata.listCount;
        return 1;
    }
    return 0;
}

int CUpdateCldata::Refresh() {
    // SuspendIfIdle may have suspended the worker, so it is resumed before the request is queued.
    ClanAuthWorker.Resume();
    return ClanAuthWorker.QueueCheckClanMemberAll(cldata.szID, cldata.gserver, cldata.ChaName);
}

int CUpdateCldata::SuspendIfIdle() {
    if (menuOpen == 0 && ClanMarks.requestCount == 0) ClanAuthWorker.Suspend();
    return 1;
}

int OnClanDataRefreshed() {
    // Counterpart of the resume in Refresh: the worker is suspended again unless a dialog or mark
    // requests still need it.
    CUpdateCldata::SuspendIfIdle();
    // A mark number of 0, which ClearClanMembership leaves for a player without a clan, is
    // reported as no name.
    ReportClanToVoiceChat(cldata.markNum ? cldata.name : nullptr, cldata.markNum);
    return 1;
}
