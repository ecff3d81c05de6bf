// The chief's and member's menus against the local clan web service: the clan "Harbor Watch" with
// six members besides its chief (two of them with names that must be encoded), texts that show
// what they were filled with, and the clicks and steps the tests drive the windows with.
#pragma once

#include "clan_menu_fixture.h"

#include "base/input_state.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_texts.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace clan_test {

constexpr char ODD_AMP[] = "Ab&c";
constexpr char ODD_UTF8[] = "Đức=1";
constexpr char WEB_ERROR_TEXT[] = "Error";

// A KFlag and the notices it brings (chief's states), each acknowledged with its value.
struct KFlagCase {
    int kflag;
    const char* subChip;
    std::vector<int> notices;
    std::vector<std::string> seen;
};
inline const std::vector<KFlagCase>& KFlagCases() {
    static const std::vector<KFlagCase> cases = {
        {21, "Dell", {1042, 1055, 1054}, {"2", "32", "8"}},
        {21, "", {1042, 1054, 1055}, {"2", "8", "32"}},
        {20, "Dell", {1055, 1054}, {"32", "8"}},
        {20, "", {1054, 1055}, {"8", "32"}},
        {1, "", {1042}, {"2"}},
        {5, "", {1042, 1054}, {"2", "8"}},
        {17, "", {1042, 1055}, {"2", "32"}},
        {4, "Dell", {1054}, {"8"}},
        {7, "", {1054}, {"8"}},
        {16, "", {1055}, {"32"}},
        {19, "", {1055}, {"32"}},
        {23, "Dell", {1055, 1054}, {"32", "8"}},
        {28, "", {1055}, {"32"}},
        {52, "", {1054}, {"8"}},
        {55, "", {1054}, {"8"}},
        {0, "", {}, {}},
        {2, "", {}, {}},
    };
    return cases;
}

class ClanChiefFixture : public ClanMenuFixture {
  protected:
    ClanChiefFixture() {
        ClanChipWindow.ready = ClanUserWindow.ready = ClanReportWindow.ready = 1;
        clan.name = CLAN;
        clan.note = "We keep the harbour lights";
        clan.chief = CHIEF;
        clan.members = {MEMBER, "Dell", ODD_AMP, ODD_UTF8, "Esk", "Fenn"};
        clan.markNumber = MARK;
        for (const std::string& name : clan.members)
            if (name != MEMBER) service.AddCharacter("other", name);
        service.ReplaceClan(clan);
        std::snprintf(cldata.name, sizeof cldata.name, "%s", CLAN);
        std::snprintf(cldata.clanZang, sizeof cldata.clanZang, "%s", CHIEF);
        std::snprintf(cldata.stats, sizeof cldata.stats, "1");
        std::snprintf(cldata.PFlag, sizeof cldata.PFlag, "2");
        cldata.myPos = CLAN_POS_CHIEF;
        cldata.KFlagValue = 0;
        boxX = CLAN_BOX_X;
        boxY = CLAN_BOX_Y;
        SetText(CLAN_TEXT_ERROR_MSG, WEB_ERROR_TEXT);
        SetText(CLAN_TEXT_MSG6, "%d days left");
        SetText(CLAN_TEXT_MSG7, "%d hours %d minutes left");
        SetText(CLAN_TEXT_MAKE_FINISH_CLAN, "%s is complete");
        SetText(CLAN_TEXT_MAKE_FINISH_CLAN_WON, "%s is complete, member");
        SetText(CLAN_TEXT_LEAVE_CLAN_MESSAGE, "%s gave %s the clan");
        SetText(CLAN_TEXT_SUB_CHIP_APPOINT_END, "%s is sub-chief");
        SetText(CLAN_TEXT_SUB_CHIP_RELESE_END, "%s is no sub-chief");
        SetText(CLAN_TEXT_RE_CONF_RELEASE_MSG, "Really break up?");
        SetText(CLAN_TEXT_NO_RECORD_RELEASE_MSG, "Break up the unregistered clan?");
        SetText(CLAN_TEXT_FINISH_SECESSION_MSG, "%s: %s left");
        SetText(CLAN_TEXT_LOADING, "Loading");
    }

    static void SetText(int key, const char* text) {
        std::snprintf(ClanTexts[key].text, sizeof ClanTexts[key].text, "%s", text);
        LayoutClanText(ClanTexts[key]);
    }

    // The dialog in a state of the window, laid out.
    void Open(CLANEntity& window, int state, int step) {
        menuOpen = 1;
        C_menuN = state;
        C_menuN2 = step;
        window.SetMenuLayout(state);
    }
    // A left click in the middle of a rectangle.
    void Press(int rect) {
        const ClanRect r = hitRects[rect];
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    bool StepToAny(std::initializer_list<int> states) {
        const std::vector<int> wanted(states);
        return StepUntil([&] { return std::find(wanted.begin(), wanted.end(), C_menuN) != wanted.end(); });
    }
    // The chief's members read and his menu open.
    void OpenChiefMenu() {
        ClanChipWindow.skipNotices = 1;
        Open(ClanChipWindow, 8, 0);
        ASSERT_TRUE(StepToAny({20}));
    }
    static int RowOf(const char* name) {
        for (int i = 0; i < memberListCount; ++i)
            if (std::string(cldata.clanWon[i]) == name) return i;
        return -1;
    }
    // The KFlag page's values since the call index: "value/kind".
    std::vector<std::string> SeenReports(size_t from) const {
        std::vector<std::string> out;
        const auto calls = service.CallsOf("ServerMain/isKflag.asp");
        for (size_t i = from; i < calls.size(); ++i)
            out.push_back(calls[i].value("KFlag") + "/" + calls[i].value("Gubun"));
        return out;
    }
    static std::string ErrorText(int number) {
        return std::string(WEB_ERROR_TEXT) + " (" + std::to_string(number) + ")";
    }

    testing_support::ClanWebClan clan;
};

} // namespace clan_test
