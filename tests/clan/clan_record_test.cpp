// The clan record's reply parsers, the days left, the member list, and the ".rep" record at its
// byte layout.
#include "clan_module_fixture.h"

#include "clan/clan_mark_record.h"
#include "clan/voice/voice_chat_bridge.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

namespace {

using namespace clan_test;

// The folder and file names checked in this class depend on state the tests share: the server
// group picks the folder, the globals in cldata give the number and texts, and game_ is the
// directory whose files are read back. Tests that save a record must fill cldata first, since the
// save takes no arguments.
class ClanRecordTest : public ClanModuleFixture {
  protected:
    // "Harbor" becomes the folder below savedata/clanDATA, so the paths spelled out in the file
    // tests hold only while this value stays the same.
    ClanRecordTest() { std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", "Harbor"); }
    testing_support::ScopedGameDir game_;
};

// One key=value pair a line, each ended by "\r\n". The values are picked to differ from one
// another, so a value put in the wrong field shows up. CSec is 777601, one second past nine whole
// days (9 * 86400 = 777600), and CNote holds spaces, which tells a whole-line read from a one-word
// read.
constexpr char FULL_REPLY[] =
    "Code=1\r\nCName=HarborWatch\r\nCNote=We keep the harbour lights\r\nCZang=Brindle\r\n"
    "CStats=1\r\nCSec=777601\r\nCMCnt=3\r\nCRegiD=2024-03-01\r\nCLimitD=2024-03-11\r\n"
    "CDelActive=0\r\nCSubChip=Maren\r\nCIMG=1024000777\r\nCPFlag=2\r\nCKFlag=15\r\n"
    "COldChipName=Old\r\nCOldSubChipName=OldSub\r\nCNFlag=7\r\n";

TEST_F(ClanRecordTest, FullClanDataFillsEveryField) {
    CLANEntity window;
    ASSERT_EQ(ParseClanData(&window, FULL_REPLY), 1);
    struct Case {
        const char* field;
        // Holding both sides as std::string makes the comparison one of text; two char pointers
        // would be compared by address.
        std::string got, want;
    };
    const Case cases[] = {
        {"name", cldata.name, "HarborWatch"},
        {"note", cldata.note, "We keep the harbour lights"},
        {"clanZang", cldata.clanZang, "Brindle"},
        {"stats", cldata.stats, "1"},
        {"sec", cldata.sec, "777601"},
        {"regiDate", cldata.regiDate, "2024-03-01"},
        {"limitDate", cldata.limitDate, "2024-03-11"},
        {"delActive", cldata.delActive, "0"},
        {"subChip", cldata.subChip, "Maren"},
        {"markNumText", cldata.markNumText, "1024000777"},
        {"PFlag", cldata.PFlag, "2"},
        {"KFlag", cldata.KFlag, "15"},
        {"oldChipName", cldata.oldChipName, "Old"},
        {"oldSubChipName", cldata.oldSubChipName, "OldSub"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.field;
    // Some values are kept as integers: CMCnt gives the 3 here, while CIMG and CKFlag are stored
    // both as text, checked above, and as a number.
    EXPECT_EQ(cldata.nCurrentClanWon_Num, 3);
    EXPECT_EQ(cldata.markNum, 1024000777);
    EXPECT_EQ(cldata.KFlagValue, 15);
    EXPECT_EQ(cldata.NFlag, 7);
    EXPECT_EQ(NFlagCopy, 7);
    EXPECT_EQ(window.markChanged, 1) << "the number changed from none";

    // Put back to 0 by hand, so a 0 after the second parse proves that the parser did not raise it
    // for an unchanged number.
    window.markChanged = 0;
    // The second reply carries just two keys, which separates the fields that are reset on a parse
    // from those that keep their last value. An old name therefore outlives a reply without
    // CName=, but an old NFlag does not.
    ParseClanData(&window, "CIMG=1024000777\r\nCSubChip=\r\n");
    EXPECT_EQ(window.markChanged, 0) << "the same number";
    EXPECT_STREQ(cldata.subChip, "") << "cleared before it is read";
    EXPECT_EQ(cldata.NFlag, 0) << "no CNFlag= sets 0";
    EXPECT_STREQ(cldata.name, "HarborWatch") << "a missing key leaves its field";
}

// CSec counts seconds already gone out of ten days, so the days left are 10 minus the whole days
// passed: 777601 / 86400 is 9, which leaves 1. The last day begins one second after the ninth day
// ends; then 864000 - 777601 = 86399 seconds remain, which is 23 hours and 59 minutes.
TEST_F(ClanRecordTest, TheSecondsGiveTheDaysLeft) {
    struct Case {
        const char* sec;
        int daysLeft, lastDay, hoursLeft, minutesLeft;
    };
    const Case cases[] = {
        {"0", 10, 0, -1, -1},
        {"777600", 1, 0, -1, -1},
        {"777601", 1, 1, 23, 59},
        {"864000", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // Hours and minutes are written only on the last day. The -1 put in beforehand survives in
        // the first two rows and so tells "not written" from a real 0, which the 864000 row gives.
        cldata.hoursLeft = cldata.minutesLeft = -1;
        const std::string reply = std::string("CSec=") + c.sec + "\r\n";
        // A null window is accepted for a reply that has no CIMG= key.
        ParseClanData(nullptr, reply.c_str());
        EXPECT_EQ(cldata.daysLeft, c.daysLeft) << c.sec;
        EXPECT_EQ(cldata.lastDay, c.lastDay) << c.sec;
        EXPECT_EQ(cldata.hoursLeft, c.hoursLeft) << c.sec;
        EXPECT_EQ(cldata.minutesLeft, c.minutesLeft) << c.sec;
    }
}

// Codes 1, 2 and 5 make the player a member, chief or sub-chief and fill the record from the
// reply. Codes 0, 3 and 4 mean no clan and empty it even though the reply is full. Code 7 stands
// for an unlisted code, which leaves place and name alone.
TEST_F(ClanRecordTest, MembershipCodesSetThePlace) {
    struct Case {
        int code, myPos;
        const char* name;
        const char* chipFlag;
    };
    // In the last row 55 and "Held" are the values put in before the call, so that row passes only
    // if the parser does not touch them.
    const Case cases[] = {
        {0, CLAN_POS_NONE, "", ""},
        {3, CLAN_POS_NONE, "", ""},
        {4, CLAN_POS_NONE, "", ""},
        {1, CLAN_POS_MEMBER, "HarborWatch", ""},
        {2, CLAN_POS_CHIEF, "HarborWatch", "0"},
        {5, CLAN_POS_SUB_CHIEF, "HarborWatch", "1"},
        {7, 55, "Held", ""},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty record, then gets values that no reply contains. Without
        // the reset a row could pass on what the row before it had left; without the marks,
        // "cleared" and "never set" would look alike.
        cldata = sCLAN_DATA{};
        cldata.myPos = 55;
        std::strcpy(cldata.name, "Held");
        std::strcpy(cldata.markNumText, "123456789");
        cldata.markNum = 123456789;
        // This list lives outside cldata, so the reset above does not cover it and it needs its
        // own value each round.
        std::strcpy(chatDisplayList[0], "Corvin");
        ParseClanMembership(FULL_REPLY, c.code);
        EXPECT_EQ(cldata.myPos, c.myPos) << c.code;
        EXPECT_STREQ(chatDisplayList[0], c.myPos == CLAN_POS_NONE ? "" : "Corvin")
            << c.code << ": only leaving the clan empties the member-list window's names";
        EXPECT_STREQ(cldata.name, c.name) << c.code;
        EXPECT_STREQ(cldata.chipFlag, c.chipFlag) << c.code;
        const bool member = c.code == 1 || c.code == 2 || c.code == 5;
        // The mark number follows membership: 1024000777 from the reply for codes 1, 2 and 5, and
        // 0 for codes 0, 3 and 4, in both cases replacing the 123456789 set above. Code 7 is left
        // out of this check.
        if (c.code <= 5) {
            EXPECT_EQ(cldata.markNum, member ? 1024000777 : 0) << c.code;
        }
    }
    // A one-word note, the days not counted here.
    cldata = sCLAN_DATA{};
    // ParseClanData keeps the whole note of this same reply, while this parser stops at the first
    // space. It would also turn CSec=777601 into one day left, so the 0 below shows that the
    // seconds are not worked out on this path.
    ParseClanMembership(FULL_REPLY, 1);
    EXPECT_STREQ(cldata.note, "We");
    EXPECT_EQ(cldata.daysLeft, 0);
}

TEST_F(ClanRecordTest, NameFlagsAndMoneyReadOnlyTheirKeys) {
    std::strcpy(cldata.name, "Old");
    std::strcpy(cldata.clanZang, "Keep");
    // The reply has no CName=, so the old name can become empty only by being cleared before the
    // search. CZang= is present but is not among the keys read here, and the old value stays.
    ParseClanNameFlags(nullptr, "CPFlag=4\r\nCNFlag=9\r\nCZang=Other\r\n");
    EXPECT_STREQ(cldata.name, "") << "cleared first";
    EXPECT_STREQ(cldata.PFlag, "4");
    EXPECT_EQ(cldata.NFlag, 9);
    EXPECT_STREQ(cldata.clanZang, "Keep");
    // The amount is both returned and stored in creationCost. A reply without CMoney= gives 0,
    // which a caller can't tell from a real amount of 0.
    EXPECT_EQ(ParseClanMoney("Code=0\r\nCMoney=500000\r\n"), 500000);
    EXPECT_EQ(creationCost, 500000);
    EXPECT_EQ(ParseClanMoney("Code=0\r\n"), 0);
}

// Names go into clanWon in reply order, except that the first entry equal to ChaName is skipped; a
// second one is kept, which is why "Brindle" still appears after "Corvin". The count rises when a
// carriage return ends the name, so "Maren" at the end of the reply is stored but not counted,
// while "Corvin\r" is counted.
TEST_F(ClanRecordTest, MemberListTakesTheNamesAndLeavesTheOwnOnce) {
    struct Case {
        const char* what;
        std::string reply;
        std::vector<std::string> names;
        int counted;
    };
    const std::string longName(40, 'x');
    // A name keeps at most 29 bytes. In the last row 28 letters and a two-byte character make 30,
    // so the whole character is dropped and 28 bytes stay.
    const Case cases[] = {
        {"no marker", "Code=1\r\n", {}, 0},
        {"own name twice", "CMem=Brindle\r\nCMem=Corvin\r\nCMem=Brindle\r\n", {"Corvin", "Brindle"}, 2},
        {"last name not ended", "CMem=Corvin\r\nCMem=Maren", {"Corvin", "Maren"}, 1},
        {"marker at the end", "CMem", {}, 0},
        {"carriage return at the end", "CMem=Corvin\r", {"Corvin"}, 1},
        {"long name cut", "CMem=" + longName + "\r\n", {std::string(29, 'x')}, 1},
        {"cut on a character", "CMem=" + std::string(28, 'a') + "\xC3\xA9\r\n", {std::string(28, 'a')}, 1},
    };
    for (const Case& c : cases) {
        std::strcpy(cldata.ChaName, "Brindle");
        ParseClanMemberList(c.reply.c_str());
        EXPECT_EQ(cldata.listCount, c.counted) << c.what;
        EXPECT_EQ(memberListCount, c.counted) << c.what;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_STREQ(cldata.clanWon[i], c.names[i].c_str()) << c.what << " " << i;
        // The entry after the last expected name must be empty. This also catches leftovers: the
        // "marker at the end" row follows one that stored two names, and its first entry has to be
        // blank again.
        EXPECT_STREQ(cldata.clanWon[c.names.size()], "") << c.what;
    }
    ParseClanMemberList("CMem=ab\x80\r\n");
    // Widths are added up byte by byte: 'a' and 'b' take 4 pixels each and 0x80 takes 8, so the
    // name is 16 wide. A character of several bytes counts once for each of its bytes.
    EXPECT_EQ(cldata.clanWonWidth[0], 4 + 4 + 8);
    ParseClanMemberList("CMem=e\r\n");
    EXPECT_EQ(cldata.clanWonWidth[0], 5) << "'e' is 101";
    // The width of each byte at the edges of its class.
    struct Width {
        char byte;
        int pixels;
    };
    // The classes are 4 pixels below 101, 5 from 101 to 127 and 8 from 128 up. The high bytes are
    // negative where char is signed, so a signed comparison would put them in the narrowest class.
    const Width widths[] = {{'0', 4}, {'d', 4}, {'e', 5}, {'\x7F', 5}, {'\x80', 8}, {'\xFF', 8}};
    for (const Width& w : widths) {
        const std::string reply = std::string("CMem=") + w.byte + "\r\n";
        ParseClanMemberList(reply.c_str());
        // The cast through unsigned char prints 0xFF as 255 in a failure message; a direct cast to
        // int could print -1.
        EXPECT_EQ(cldata.clanWonWidth[0], w.pixels) << static_cast<int>(static_cast<unsigned char>(w.byte));
    }
}

TEST_F(ClanRecordTest, TheMemberListHoldsAHundredNames) {
    std::string reply;
    for (int i = 0; i < 120; ++i)
        reply += "CMem=m" + std::to_string(i) + "\r\n";
    ParseClanMemberList(reply.c_str());
    EXPECT_EQ(cldata.listCount, CLAN_MEMBER_MAX) << "the names past the hundredth are dropped";
    EXPECT_STREQ(cldata.clanWon[0], "m0");
    // Empties both the counts and the names, so that AddClanMember finds its free place at index
    // 0.
    cldata.listCount = memberListCount = 0;
    std::memset(cldata.clanWon, 0, sizeof cldata.clanWon);
    std::strcpy(cldata.joinChaName, "Newcomer");
    EXPECT_EQ(AddClanMember(), 1);
    EXPECT_STREQ(cldata.clanWon[0], "Newcomer");
    EXPECT_EQ(cldata.listCount, 1);
    // Every place is filled while listCount still says 1. The refusal below therefore shows that a
    // free place is looked for by its empty name and not by the count, and that a refused name
    // leaves the count as it was.
    for (int i = 0; i < CLAN_MEMBER_MAX; ++i)
        std::strcpy(cldata.clanWon[i], "full");
    EXPECT_EQ(AddClanMember(), 0);
    EXPECT_EQ(cldata.listCount, 1);
}

// The record is 244 bytes: number text at 0, its int32 copy at 40, name at 44, note at 84, file
// prefix at 174 and file number at 178. Files are read back at these offsets, so moving a field
// makes saved records unreadable. The name 10_000777 comes from 1024000777 by taking the first two
// digits and the last six, leaving out the "24" between them.
TEST_F(ClanRecordTest, TheMarkRecordRoundTripsAtItsByteLayout) {
    std::strcpy(cldata.markNumText, "1024000777");
    cldata.markNum = 1024000777;
    std::strcpy(cldata.name, "HarborWatch");
    std::strcpy(cldata.note, "We keep the harbour lights");
    ASSERT_EQ(SaveClanMarkRecord(), 1);
    const std::string bytes = game_.dir().read("savedata/clanDATA/Harbor/10_000777.rep");
    ASSERT_EQ(bytes.size(), 244u);
    EXPECT_STREQ(bytes.c_str(), "1024000777");
    int32_t number;
    // Copied out with memcpy because a char buffer may not be read through an int32_t pointer.
    std::memcpy(&number, bytes.data() + 40, 4);
    EXPECT_EQ(number, 1024000777);
    EXPECT_STREQ(bytes.c_str() + 44, "HarborWatch");
    EXPECT_STREQ(bytes.c_str() + 84, "We keep the harbour lights");
    EXPECT_STREQ(bytes.c_str() + 174, "10");
    EXPECT_STREQ(bytes.c_str() + 178, "000777");
    EXPECT_EQ(LoadOwnClanMarkRecord(0), 1);
    // The text and the integer are changed together, as they describe one number. The path becomes
    // 10_000778.rep, which was never saved, and -1 reports that, whereas 0 is the answer for a
    // file that was found but refused.
    cldata.markNum = 1024000778;
    std::strcpy(cldata.markNumText, "1024000778");
    EXPECT_EQ(LoadOwnClanMarkRecord(0), -1) << "no file of that number";

    // A nine-digit number: one digit of prefix, the digits from the fourth on.
    std::strcpy(cldata.markNumText, "512000777");
    cldata.markNum = 512000777;
    ASSERT_EQ(SaveClanMarkRecord(), 1);
    EXPECT_TRUE(game_.dir().exists("savedata/clanDATA/Harbor/5_000777.rep"));
}

// On the selection screen a record found on disk goes into the first free cache record with its
// two images; without them the cache is left as it was for the web read that follows, and with
// all five records taken the check is over all the same.
TEST_F(ClanRecordTest, TheSelectionCacheTakesADiskRecordOnlyWithItsImages) {
    std::strcpy(cldata.markNumText, "1024000777");
    cldata.markNum = 1024000777;
    std::strcpy(cldata.name, "HarborWatch");
    std::strcpy(cldata.ChaName, "Brindle");
    ASSERT_EQ(SaveClanMarkRecord(), 1);
    // No ".cl" images beside the record.
    charCheckDone = 0;
    // The record itself is good and the same call with 0 would accept it; with 1 the images are
    // needed too. Their absence gives 0, and charCheckDone stays 0 so that the check is not taken
    // as finished.
    EXPECT_EQ(LoadOwnClanMarkRecord(1), 0);
    EXPECT_STREQ(charClanCache[0].name, "") << "a record without its images takes no place";
    EXPECT_EQ(charCheckDone, 0);

    // A cache record counts as taken once it has a name. Nothing on disk changes between the two
    // calls, so the different result comes from the full cache alone.
    for (sCLAN_DATA& record : charClanCache)
        std::strcpy(record.name, "Taken");
    EXPECT_EQ(LoadOwnClanMarkRecord(1), 1);
    EXPECT_EQ(charCheckDone, 1);
}

// Results here are 1 for a record that is accepted and 0 for a file that exists but is refused.
// The good file is made by a real save, and each damaged one differs from it in one respect.
TEST_F(ClanRecordTest, ADamagedRecordIsRefused) {
    std::strcpy(cldata.markNumText, "1024000777");
    cldata.markNum = 1024000777;
    ASSERT_EQ(SaveClanMarkRecord(), 1);
    const std::string good = game_.dir().read("savedata/clanDATA/Harbor/10_000777.rep");
    std::string unterminated = good;
    // Bytes 44 to 83 are the whole name field; with all 40 set there is no terminator left, and a
    // string read would run on into the note at 84.
    std::memset(&unterminated[44], 'n', 40);
    std::string otherNumber = good;
    // Index 9 is the last digit of the number text, so the file now says 1024000778 while its name
    // and cldata still say 1024000777.
    otherNumber[9] = '8';
    // Only the number of the record's text is compared, not its int32 copy.
    std::string otherInt = good;
    // Offset 40 is the first byte of the int32 copy; the text before it is left intact.
    otherInt[40] = 1;
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    };
    const Case cases[] = {
        // Refused as a mend: a shorter file holds no whole record, an unterminated text would be
        // read past its field.
        {"243 bytes", good.substr(0, 243), 0},
        {"name unterminated", unterminated, 0},
        {"245 bytes: the record is the first 244", good + "x", 1},
        {"another number", otherNumber, 0},
        {"another int32 copy", otherInt, 1},
        {"whole", good, 1},
    };
    for (const Case& c : cases) {
        game_.dir().write("savedata/clanDATA/Harbor/10_000777.rep", c.bytes);
        EXPECT_EQ(LoadOwnClanMarkRecord(0), c.result) << c.what;
    }
}

TEST_F(ClanRecordTest, NumbersThatNameNoFileTouchNoDisk) {
    // The number text becomes part of a file path, so it must be digits only. Length alone would
    // not do: "1234/6789" and "-12345678" are both nine characters long, as the valid 512000777
    // is.
    for (const char* number : {"", "..\\..\\x", "1234/6789", "-12345678"}) {
        std::strcpy(cldata.markNumText, number);
        EXPECT_EQ(SaveClanMarkRecord(), 0) << number;
        EXPECT_EQ(LoadOwnClanMarkRecord(0), -1) << number;
    }
    // A successful save creates this folder, so its absence shows that the number is checked
    // before anything is made on disk.
    EXPECT_FALSE(game_.dir().exists("savedata/clanDATA/Harbor"));
}

// A finished refresh tells the voice-chat bridge the player's clan while membership reporting is
// on: no name and mark 0 when the record holds no mark number.
TEST_F(ClanRecordTest, ARefreshReportsTheClanToTheVoiceBridge) {
    ScopedValue<int> enabled{VoiceBridge.enabled}, sent{clanInfoSent}, pending{VoiceBridge.pendingRequest};
    ScopedBytes<sVOICE_CLAN_RECORD> record{VoiceBridge.clanRecord};
    struct Case {
        const char* what;
        int report, markNum;
        const char* clanName;
        int reported;
    };
    // The second row separates name from membership: cldata still holds "HarborWatch", yet with
    // mark number 0 the name goes out empty, while the role and the character's name are still
    // reported.
    const Case cases[] = {
        {"a clan", 1, 1024000777, "HarborWatch", 1},
        {"no mark number", 1, 0, "", 1},
        {"reporting off", 0, 1024000777, "", 0},
    };
    for (const Case& c : cases) {
        VoiceBridge.enabled = 1;
        // Both are cleared each round, along with the bridge's record, so a report from the row
        // before can't pass for a new one; the "reporting off" row relies on this.
        clanInfoSent = VoiceBridge.pendingRequest = 0;
        VoiceBridge.clanRecord = sVOICE_CLAN_RECORD{};
        voiceClanReport = c.report;
        std::strcpy(cldata.name, "HarborWatch");
        std::strcpy(cldata.ChaName, "Brindle");
        cldata.markNum = c.markNum;
        cldata.myPos = CLAN_POS_CHIEF;
        OnClanDataRefreshed();
        EXPECT_EQ(clanInfoSent, c.reported) << c.what;
        EXPECT_STREQ(VoiceBridge.clanRecord.clanName, c.clanName) << c.what;
        // With reporting off the bridge's record must stay exactly as it was cleared: number 0,
        // role 0 and empty texts.
        EXPECT_EQ(VoiceBridge.clanRecord.clanNumber, c.reported ? c.markNum : 0) << c.what;
        EXPECT_EQ(VoiceBridge.clanRecord.role, c.reported ? CLAN_POS_CHIEF : 0) << c.what;
        EXPECT_STREQ(VoiceBridge.clanRecord.chaName, c.reported ? "Brindle" : "") << c.what;
    }
}

} // namespace
