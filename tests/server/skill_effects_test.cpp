// The timed effects of skill casts, party skills and premium items on a running test server with
// real clients: what each cast sets, whom it reaches, what it refuses, and what the clients hear.
#include "messages/party_messages.h"
#include "protocol/skill_cast_word.h"
#include "messages/skill_requests.h"
#include "server/players/server_messages.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/skill_effects.h"
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "support/message_bytes.h"
#include "support/scripted_client.h"
#include "units/unit.h"
#include "world/monster_rules.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace skill_effects_test {

using server_test::Client;
using server_test::ServerTest;

// The tests put players on a running server, change their class, skills, field or party directly
// in the server's records, and mostly call the handlers themselves instead of going over the
// network. The results are read from the array of effect entries in the player's combat values,
// where a timed effect usually has an end tick followed by its value, and from the messages the
// clients received. The clock stands at this tick, in milliseconds, so an end can be compared
// exactly: 160 seconds from here is 660000. Tables reuse one player, so the loops clear its
// entries, and its learned levels where the class changes, before the next row.
constexpr DWORD kNow = 500000;

// The helpers build casts, hand them to the server and read back entries and messages. They hold
// no state of their own: what carries over from one step to the next lies in the player record,
// the server clock and the clients' received messages.
class SkillEffectsTest : public ServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        // Set after the start, so the tests begin at this tick whatever the clock held before. An
        // expected end computed from kNow stays right only until a test moves dwServerTick.
        dwServerTick = kNow;
    }

    // Enters the player, then overwrites class and level in the server's record. Level 60 matters
    // where a value depends on the caster, as Triumph's bonus does. The result may be null, so the
    // tests assert it before use.
    rsPLAYINFO* Player(Client* cl, int serial, int classCode, int x = 0, int z = 0) {
        rsPLAYINFO* p = EnterAt(cl, serial, x, z);
        if (p) {
            p->CharInfo.classCode = classCode;
            p->CharInfo.level = 60;
        }
        return p;
    }

    // The character learned the class's skill number at that level.
    static void Learn(rsPLAYINFO* p, int number, int level) {
        const uint32_t code = GetCastSkillCode(p->CharInfo.classCode, number);
        const int row = GetSkillRow(p->CharInfo.classCode, code);
        // Row 0 means that the class has no such skill. The assertion leaves only this helper, so
        // the calling test goes on after the failure with the skill not learned.
        ASSERT_NE(row, 0) << number;
        // The level goes in as given, with no range check. Level 0 makes the skill unlearned
        // again, which the test of second skills uses.
        p->RecordState.skillLevels[row] = static_cast<uint8_t>(level);
    }

    // The level travels inside the cast word at +12, and the selector at +8 starts as 0. What +16
    // means depends on the skill: 0 for the caster itself, the id of a target player, or the level
    // of a second skill. Third Anima takes its second level at +20 instead.
    static sSKILL_USE CastMessage(int number, int level, int32_t at16 = 0, int32_t at20 = 0) {
        return MakeSkillUse(MSG_SKILL_CAST, 0, SkillCastWord(number, level), at16, at20);
    }

    // Calls the handler directly, so the effect can be read as soon as this returns. The handler
    // may write to the message, which is why a fresh one is built here. The answer 1 does not
    // prove that an entry was set: summons and targets already under the effect also answer 1.
    static int Cast(rsPLAYINFO* p, int number, int level, int32_t at16 = 0, int32_t at20 = 0) {
        sSKILL_USE m = CastMessage(number, level, at16, at20);
        return HandleSkillCast(p, &m);
    }

    // Points into the live combat values, so the tests both read the entries and plant their own
    // through it.
    static int32_t* E(rsPLAYINFO* p) { return CombatValuesOf(p)->effects; }

    // Gives the expected end tick. L is the level counted from 0, so a cast at level 3 asks for
    // index 2, and a duration of 160 there gives 500000 + 160 * 1000 = 660000.
    static int32_t EndAfter(int classCode, int number, int L) {
        // Zeroed first because the answer of the lookup is not checked here: a skill without
        // arrays would then give a duration of 0 and an end equal to kNow.
        SkillCastArrays a{};
        GetSkillCastArrays(GetCastSkillCode(classCode, number), &a);
        return static_cast<int32_t>(kNow + static_cast<DWORD>(a.duration[L]) * 1000);
    }

    // Reads the 32-bit word at a byte offset. Copying the bytes avoids an unaligned read, and a
    // message too short for the word gives 0 instead of reading past its end.
    static int32_t Word(const std::vector<BYTE>& m, int at) {
        int32_t v = 0;
        if (m.size() >= static_cast<size_t>(at + 4)) std::memcpy(&v, m.data() + at, 4);
        return v;
    }

    // The messages of a code the client got.
    std::vector<std::vector<BYTE>> Got(const Client& cl, uint32_t code) {
        std::vector<std::vector<BYTE>> out;
        // Draining takes the client's messages of all codes, and those of another code are dropped
        // here. A second call therefore sees only what arrived since, and a test that needs two
        // codes from the same step must drain once and sort them itself.
        for (std::vector<BYTE>& m : Drain(cl))
            if (static_cast<uint32_t>(Word(m, 4)) == code) out.push_back(std::move(m));
        return out;
    }
};

// Each row of the cast table sets its entries and nothing else (level 3 learned at 10).
TEST_F(SkillEffectsTest, EveryCastSetsItsOwnEntries) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 700, 1);
    ASSERT_NE(p, nullptr);
    struct Case {
        int classCode, number;
        // The end entry comes first because the checks below compare entries[0] with the end tick
        // and entries[1] with the level. Skill 75 of class 8 has an end and no value entry, so its
        // row must keep valueIsLevel false.
        std::vector<int> entries; // the end entry first
        bool valueIsLevel;
        int32_t at16 = 0;
        int named = 0; // the skill whose level +16 names, learned as well
    } cases[] = {
        {1, 75, {57, 58}, true},
        {1, 93, {89, 90}, true},
        {2, 26, {18, 19}, false},
        {2, 28, {16, 17}, false},
        {2, 43, {14, 15}, false},
        {2, 44, {12, 13}, false},
        {2, 58, {28, 29}, false, 3, 28},
        {2, 61, {30, 31}, false, 3, 45},
        {2, 76, {55, 56}, true},
        {2, 91, {84, 85}, false},
        {3, 42, {32, 33}, false},
        {3, 59, {32, 33}, false, 3, 42},
        {3, 76, {63, 64}, false},
        {4, 59, {51, 52}, true},
        {4, 74, {59, 60}, true},
        {4, 76, {61, 62}, true},
        {4, 92, {91, 92}, true},
        {5, 59, {36, 37}, false},
        {5, 74, {71, 72}, false, 3, 59},
        {5, 76, {73, 74}, true},
        {6, 27, {20, 21}, false},
        {6, 45, {65, 66}, true},
        {6, 58, {34, 35}, true},
        {6, 75, {67, 68}, true},
        {6, 76, {69, 70}, false},
        {6, 93, {93, 94}, false},
        {7, 58, {40, 41}, false},
        {7, 60, {42, 43}, false},
        {7, 61, {48, 49}, false},
        {7, 93, {46, 47}, false},
        {8, 43, {24, 25}, false},
        {8, 61, {38, 39}, false},
        {8, 75, {77}, false},
        {8, 77, {78, 79}, true},
        {8, 92, {80, 81}, true},
        {8, 93, {82, 83}, true},
        {9, 61, {97, 98}, true},
        {10, 58, {101, 102}, false},
        // The summons and a skill of no row change nothing.
        {2, 77, {}, false},
        {3, 74, {}, false},
        {1, 26, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classCode << " skill " << c.number);
        std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
        // The same row number belongs to another skill once the class changes, so levels left from
        // the row before could count as learned skills of the next class.
        std::memset(p->RecordState.skillLevels, 0, sizeof p->RecordState.skillLevels);
        p->CharInfo.classCode = c.classCode;
        Learn(p, c.number, 10);
        if (c.named) Learn(p, c.named, 10);
        // Learned at 10 but cast at 3, so the result shows that the level asked for is used and
        // not the level held. Rows without entries are answered with 1 as well.
        EXPECT_EQ(Cast(p, c.number, 3, c.at16), 1);
        const std::set<int> set(c.entries.begin(), c.entries.end());
        // Goes through the whole array and not just the neighbours, so a write into another
        // skill's entries is found wherever it lands.
        for (int i = 0; i < PLAYER_EFFECT_ENTRIES; ++i)
            if (!set.count(i)) {
                EXPECT_EQ(E(p)[i], 0) << "entry " << i;
            }
        if (c.entries.empty()) continue;
        EXPECT_EQ(E(p)[c.entries[0]], EndAfter(c.classCode, c.number, 2));
        if (c.valueIsLevel) {
            // The stored value is the level counted from 0, so a cast at level 3 leaves 2.
            EXPECT_EQ(E(p)[c.entries[1]], 2);
        }
    }
}

// Third Anima adds the strength of the Spirit Elemental level the client names, but never of a
// level the caster does not hold.
TEST_F(SkillEffectsTest, ThirdAnimaCountsOnlyTheSpiritElementalLevelHeld) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 705, 7);
    ASSERT_NE(p, nullptr);
    SkillCastArrays anima{}, spirit{};
    ASSERT_TRUE(GetSkillCastArrays(GetCastSkillCode(7, 93), &anima));
    ASSERT_TRUE(GetSkillCastArrays(GetCastSkillCode(7, 60), &spirit));
    constexpr int kAnimaValue = 47;
    // The counted level is the lower of held and named, and 0 when either is 0 or the named one is
    // negative: held 4 and named 10 count 4, held 4 and named 2 count 2, held 4 and named -3 count
    // nothing.
    const struct {
        int held, named, counted; // Spirit Elemental: learned, named by the client, counted
    } cases[] = {
        {4, 4, 4}, {4, 2, 2}, {4, 10, 4}, {0, 10, 0}, {4, 0, 0}, {4, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << " named " << c.named);
        std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
        std::memset(p->RecordState.skillLevels, 0, sizeof p->RecordState.skillLevels);
        Learn(p, 93, 3);
        if (c.held) Learn(p, 60, c.held);
        EXPECT_EQ(Cast(p, 93, 3, 0, c.named), 1);
        // The value arrays start at level 1, so level 3 reads index 2 and a counted level of 4
        // reads index 3. A count of 0 has no index and adds nothing, hence the condition.
        EXPECT_EQ(E(p)[kAnimaValue], anima.value[2] + (c.counted ? spirit.value[c.counted - 1] : 0));
    }
}

TEST_F(SkillEffectsTest, TheServerHoldsTheLevelAndTheSkill) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 701, 1);
    ASSERT_NE(p, nullptr);
    // Not learned: nothing.
    EXPECT_EQ(Cast(p, 75, 9), 0);
    EXPECT_EQ(E(p)[57], 0);
    // Above the held level: the held level.
    Learn(p, 75, 2);
    // Asks for level 9 while 2 is held. The cast is not refused but lowered to 2, so the value is
    // 1 and the duration is that of index 1.
    EXPECT_EQ(Cast(p, 75, 9), 1);
    EXPECT_EQ(E(p)[58], 1);
    EXPECT_EQ(E(p)[57], EndAfter(1, 75, 1));
    // No level in the level bits nor at +8: ignored; the level at +8 when the bits are 0.
    std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
    // Built by hand because the test needs the message afterwards, to set its selector and to see
    // what the handler wrote into it. The level 2 learned above still stands, since only the
    // combat values were cleared.
    sSKILL_USE m = CastMessage(75, 0);
    EXPECT_EQ(HandleSkillCast(p, &m), 0);
    EXPECT_EQ(E(p)[57], 0);
    m.selector = 2;
    EXPECT_EQ(HandleSkillCast(p, &m), 1);
    EXPECT_EQ(E(p)[58], 1);
    // The handler replaces the selector in the message it was given. With the level bits at 0 the
    // same word was just read as the level, so this message must have its selector set again
    // before it is handled once more.
    EXPECT_EQ(m.selector, 1); // the caster's class
    // A level outside 1..10 is ignored.
    EXPECT_EQ(Cast(p, 75, 11), 0);
}

// The record keeps the levels in the rows of the character's skill list, which follow the class's
// skills in table order: the Mechanician's Poison Attribute (0x01010004) stands before Physical
// Absorption (0x01010003, skill 28).
// A cast that builds on a second skill names that skill's level: it counts at most at the level
// the character holds, whatever the client claims.
TEST_F(SkillEffectsTest, ASecondSkillsLevelCountsAtMostAsHeld) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 702, 2);
    ASSERT_NE(p, nullptr);
    const struct {
        int classCode, number, named;
        // Tells where the client's claim goes: true puts it at +20, false at +16. Only skill 93 of
        // class 7 uses +20 here.
        bool atB;
        int valueEntry;
    } cases[] = {
        {2, 58, 28, false, 29}, {2, 61, 45, false, 31}, {3, 59, 42, false, 33},
        {5, 74, 59, false, 72}, {7, 93, 60, true, 47},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classCode << " skill " << c.number);
        p->CharInfo.classCode = c.classCode;
        std::memset(p->RecordState.skillLevels, 0, sizeof p->RecordState.skillLevels);
        Learn(p, c.number, 10);
        // Casts at level 3 with the second skill held at one level and claimed at another, and
        // returns the value that results. The entries are cleared first so that the value comes
        // from this cast alone. Holding 0 writes a 0 into the second skill's row, which removes
        // what an earlier call had learned.
        const auto valueWith = [&](int heldNamed, int claimed) {
            std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
            Learn(p, c.named, heldNamed);
            EXPECT_EQ(Cast(p, c.number, 3, c.atB ? 0 : claimed, c.atB ? claimed : 0), 1);
            return E(p)[c.valueEntry];
        };
        const int32_t atTen = valueWith(10, 10);
        const int32_t atTwo = valueWith(2, 2);
        // Without this difference the comparisons below would prove nothing, because a claim of 10
        // would give the same value as 2 whether it was limited or not.
        ASSERT_NE(atTen, atTwo) << "the second skill's level must change the value";
        // Held 2 and claimed 10 must give what an honest claim of 2 gives.
        EXPECT_EQ(valueWith(2, 10), atTwo);
        EXPECT_EQ(valueWith(2, 1), valueWith(1, 1)) << "a lower level counts as sent";
        EXPECT_EQ(valueWith(0, 10), valueWith(0, 0)) << "a skill never learned counts as none";
    }
}

TEST_F(SkillEffectsTest, LevelsAreHeldInTheRowsOfTheSkillList) {
    // Row 0 is the answer for no row, as in the last two entries: a code that is not in class 2's
    // list, and class 0, which has no list.
    struct Row {
        int classCode;
        uint32_t code;
        int row;
    } rows[] = {
        {2, 0x01010001, 1}, {2, 0x01010004, 3},  {2, 0x01010003, 4}, {2, 0x01020001, 5}, {2, 0x01100004, 20},
        {8, 0x07020004, 8}, {3, 0x04080004, 16}, {2, 0x07010001, 0}, {0, 0x01010001, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetSkillRow(r.classCode, r.code), r.row) << r.classCode << " " << std::hex << r.code;

    Client cl;
    rsPLAYINFO* p = Player(&cl, 705, 2);
    ASSERT_NE(p, nullptr);
    // Written by row number and not through Learn, because Learn finds its row with the same
    // lookup the server uses and would hide a wrong order. Skill 28 has the code 0x01010003, whose
    // row is 4, so a level in row 3 must not allow the cast.
    p->RecordState.skillLevels[3] = 5; // Poison Attribute only
    EXPECT_EQ(Cast(p, 28, 3), 0);
    EXPECT_EQ(E(p)[16], 0);
    p->RecordState.skillLevels[3] = 0;
    p->RecordState.skillLevels[4] = 5; // Physical Absorption
    EXPECT_EQ(Cast(p, 28, 3), 1);
    EXPECT_EQ(E(p)[16], EndAfter(2, 28, 2));
}

// The numbers the clients put in casts and attacks name each class's skills by the motion events
// of its skills: seven classes count only a tier's active skills, the others every position.
TEST_F(SkillEffectsTest, SkillNumbersNameTheSkillsOfTheirMotionEvents) {
    // The Archer shows the counting: 26, 27 and 28 give 0x04010001, 0x04010003 and 0x04010004, so
    // 0x04010002 takes no number. Where all positions count, the last digit simply follows the
    // number, as with 42, 43 and 44 of the Magician, which end in 2, 3 and 4.
    struct Row {
        int classCode, number;
        uint32_t code;
    } rows[] = {
        {1, 26, 0x02010003},  {1, 27, 0x02010004}, {1, 43, 0x02020002},  {1, 76, 0x02080003}, // Fighter
        {2, 28, 0x01010003},  {2, 29, 0x01010004}, {2, 61, 0x01040004},                       // Mechanician
        {3, 26, 0x04010001},  {3, 27, 0x04010003}, {3, 28, 0x04010004},  {3, 42, 0x04020002}, // Archer
        {3, 43, 0x04020003},  {3, 44, 0x04020004}, {3, 74, 0x04080001},  {3, 75, 0x04080003},
        {3, 76, 0x04080004},  {3, 93, 0x04100004}, {4, 27, 0x03010003},  {4, 28, 0x03010004},
        {4, 43, 0x03020002},  {4, 44, 0x03020004}, // Pikeman
        {4, 59, 0x03040002},  {4, 60, 0x03040004}, {4, 77, 0x03080004},  {5, 28, 0x06010004},
        {5, 45, 0x06020004},  {5, 61, 0x06040004},                                            // Atalanta
        {6, 27, 0x05010002},  {6, 28, 0x05010004}, {6, 58, 0x05040002},  {6, 59, 0x05040003}, // Knight
        {6, 60, 0x05040004},  {6, 77, 0x05080004}, {7, 29, 0x08010004},  {7, 42, 0x08020002},
        {7, 43, 0x08020003},  {7, 44, 0x08020004},                                             // Magician
        {7, 61, 0x08040004},  {8, 42, 0x07020002}, {8, 44, 0x07020004},  {8, 76, 0x07080003},  // Priestess
        {9, 29, 0x10010004},  {9, 76, 0x10080003}, {10, 61, 0x50040004}, {11, 28, 0x20010003}, // others
        {11, 91, 0x20100002},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetCastSkillCode(r.classCode, r.number), r.code) << r.classCode << "/" << r.number;
}

// Values read from skill lines with a format of their own: Spark's damage pair scaled by Spark
// Shield, Triumph's bonus (alone and inside Hall of Valhalla), Power Enhancement's party boost;
// and a duration that is the skill's own, not another line in seconds (Frost Javelin's freezing).
TEST_F(SkillEffectsTest, ValuesAndDurationsFromTheSkillLines) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 706, 2);
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* what;
        int classCode, number;
        int32_t at16;
        int entry;
        // Two amounts can share one entry, one in the high 16 bits and one in the low. Spark's
        // 14-24 at 50 % becomes 7 and 12, stored as 7 * 65536 + 12 = 458764.
        int32_t value;
        int seconds = 160; // the standard duration at level 3
        int named = 0;     // the skill whose level +16 names, learned as well
    } cases[] = {
        // Spark at level 3: 14-24; Spark Shield at level 3 takes 50 %.
        {"spark shield", 2, 61, 3, 31, (7 << 16) | 12, 160, 45},
        // Triumph at level 3: 15, plus a level 60 caster's 15.
        {"triumph", 5, 59, 0, 37, 30},
        // Hall of Valhalla at level 3: 5, with Triumph's 15 + 15 in the high half.
        {"hall of valhalla", 5, 74, 3, 72, (30 << 16) | 5, 160, 59},
        // Frost Javelin freezes for 3 s at level 3 but lasts its duration.
        {"frost javelin", 5, 76, 0, 74, 2},
        // Force of Nature at level 3: the archer's own 40 in the low half, the falcon's 16 in the
        // high half (not the attack rating 40 that stands between them).
        {"force of nature", 3, 76, 0, 64, (16 << 16) | 40},
    };
    for (const Case& c : cases) {
        std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
        std::memset(p->RecordState.skillLevels, 0, sizeof p->RecordState.skillLevels);
        p->CharInfo.classCode = c.classCode;
        Learn(p, c.number, 10);
        if (c.named) Learn(p, c.named, 10);
        EXPECT_EQ(Cast(p, c.number, 3, c.at16), 1) << c.what;
        EXPECT_EQ(E(p)[c.entry], c.value) << c.what;
        // In these rows the end entry stands directly before the value entry. The fixed seconds
        // check the duration against a plain number, where EndAfter would take it from the same
        // arrays as the server.
        EXPECT_EQ(E(p)[c.entry - 1], static_cast<int32_t>(kNow + c.seconds * 1000)) << c.what;
    }
    // Power Enhancement at level 3 boosts the party by 12.
    std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
    // The player gets its own party skill, so its id is the only one in the list. Its record still
    // has class 3 from the last row; the class 2 passed to the call is what selects Power
    // Enhancement.
    const int32_t caster = 706;
    const sAREA_PLAYERS m = MakeAreaPlayers(93, 3, 0, 0, 0, 0, &caster, 1);
    EXPECT_EQ(ApplyPartySkill(p, &m, 2), 1);
    EXPECT_EQ(E(p)[87], 12);
}

// A target must be a connected player of the caster's field within the skill's range.
TEST_F(SkillEffectsTest, ATargetIsReachedOnlyNearInTheSameField) {
    Client ca, cb;
    rsPLAYINFO* caster = Player(&ca, 710, 8);
    rsPLAYINFO* target = Player(&cb, 711, 1, 250, 0);
    ASSERT_TRUE(caster && target);
    Learn(caster, 61, 5);
    struct Case {
        const char* what;
        // Field and distance vary one at a time, so a refusal has a single cause. The one accepted
        // row comes last because the checks after the loop need its entry still running.
        int field, x;
        int32_t id;
        int answer;
    } cases[] = {
        {"another field", 3, 250, 711, 0},
        {"out of range", 0, 301, 711, 0},
        {"no such player", 0, 250, 799, 0},
        {"near in the same field", 0, 250, 711, 1},
    };
    for (const Case& c : cases) {
        std::memset(CombatValuesOf(target), 0, sizeof(PlayerCombatValues));
        target->nField = c.field;
        // Positions are kept in 256ths of the unit used in the table, so 250 is stored as 64000.
        // The caster stands at 0, which makes x the distance: 250 is reached and 301 is not.
        target->x = c.x * 256;
        EXPECT_EQ(Cast(caster, 61, 3, c.id), c.answer) << c.what;
        EXPECT_EQ(E(target)[38] != 0, c.answer == 1) << c.what;
        // A refused target must not turn into a cast on the caster itself, which is what skill 61
        // does when +16 is 0.
        EXPECT_EQ(E(caster)[38], 0) << c.what;
    }
    // Read once after four casts, so a single message also shows that the three refused ones were
    // not passed on.
    const std::vector<std::vector<BYTE>> relayed = Got(cb, MSG_SKILL_CAST);
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(Word(relayed[0], 8), 8); // the caster's class
    // A target with the entry running keeps it and hears nothing.
    dwServerTick += 1000;
    // The clock has moved by a second, so an effect started again would end 1000 later and the
    // comparison would show it. The cast is still answered with 1.
    const int32_t end = E(target)[38];
    EXPECT_EQ(Cast(caster, 61, 3, 711), 1);
    EXPECT_EQ(E(target)[38], end);
    EXPECT_TRUE(Got(cb, MSG_SKILL_CAST).empty());
}

TEST_F(SkillEffectsTest, RunningEntriesKeepOthersFromTheAtalantaSkills) {
    Client ca, cb;
    // Both players have class 5 and stand 100 apart, near enough for a named target and for the
    // skill that spreads to players around the caster.
    rsPLAYINFO* caster = Player(&ca, 720, 5);
    rsPLAYINFO* other = Player(&cb, 721, 5, 100, 0);
    ASSERT_TRUE(caster && other);
    Learn(caster, 59, 10);
    Learn(caster, 74, 10);
    // A target whose entry 71 runs is not given skill 59.
    E(other)[71] = static_cast<int32_t>(kNow + 5000);
    // Here +16 is the id of the target. The answer is 1 although the target gets nothing, so only
    // its entry 36 tells the two outcomes apart.
    EXPECT_EQ(Cast(caster, 59, 2, 721), 1);
    EXPECT_EQ(E(other)[36], 0);
    E(other)[71] = 0;
    EXPECT_EQ(Cast(caster, 59, 2, 721), 1);
    EXPECT_NE(E(other)[36], 0);
    // A nearby player whose entry 36 runs is not given skill 74; without it, it is.
    EXPECT_EQ(Cast(caster, 74, 2, 3), 1);
    // For skill 74 the 3 sent at +16 is a level of skill 59 and not a target. The other player is
    // found by being near, and its entry 36, set by the cast just before, keeps it out while the
    // caster gets the effect.
    EXPECT_EQ(E(other)[71], 0);
    EXPECT_NE(E(caster)[71], 0);
    EXPECT_EQ(E(caster)[36], 0); // the caster's own 59 is cleared
    E(other)[36] = 0;
    // The caster's own entry 71 still runs from the cast before, and this does not keep the skill
    // from reaching the other player.
    EXPECT_EQ(Cast(caster, 74, 2, 3), 1);
    EXPECT_NE(E(other)[71], 0);
}

TEST_F(SkillEffectsTest, ClassEightSkillNinetyThreeSetsItsTwoEntriesOnly) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 730, 8);
    ASSERT_NE(p, nullptr);
    for (int number : {43, 61, 75, 77, 92, 93})
        Learn(p, number, 10);
    // The five casts follow one another without clearing, so a write to 82 or 83 would stay
    // visible in the later rounds too.
    for (int number : {43, 61, 75, 77, 92}) {
        EXPECT_EQ(Cast(p, number, 4), 1);
        EXPECT_EQ(E(p)[82], 0) << number;
        EXPECT_EQ(E(p)[83], 0) << number;
    }
    // The casts above left their own entries running, and these would fail the check that all
    // entries but 82 and 83 are 0.
    std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
    EXPECT_EQ(Cast(p, 93, 4), 1);
    for (int i = 0; i < PLAYER_EFFECT_ENTRIES; ++i)
        if (i != 82 && i != 83) {
            EXPECT_EQ(E(p)[i], 0) << i;
        }
    EXPECT_EQ(E(p)[83], 3);
    EXPECT_EQ(Cast(p, 92, 4), 1); // other skills leave 82 and 83 alone
    EXPECT_EQ(E(p)[83], 3);
}

TEST_F(SkillEffectsTest, AClearedSkillClearsItsEntries) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 740, 1);
    ASSERT_NE(p, nullptr);
    // The ranges include both ends. Number 0 clears in bulk but leaves gaps such as 53, 54 and 72,
    // and for class 6 some rows give a full skill code instead of a number. One skill can clear
    // two separate ranges, as 93 does for class 1.
    struct Case {
        int classCode;
        int32_t number;
        std::vector<std::pair<int, int>> cleared;
    } cases[] = {
        {1, 0, {{12, 52}, {55, 71}, {73, 102}, {105, 105}, {107, 107}}},
        {1, 75, {{57, 58}}},
        {1, 93, {{46, 47}, {89, 90}}},
        {2, 26, {{18, 19}}},
        {2, 28, {{16, 17}}},
        {2, 43, {{14, 15}}},
        {2, 44, {{12, 13}}},
        {2, 93, {{46, 47}, {86, 88}}},
        {4, 92, {{91, 92}}},
        {5, 76, {{73, 74}}},
        {5, 90, {{75, 76}}},
        {6, 93, {{46, 47}, {93, 94}}},
        {6, 0x05010002, {{20, 21}}},
        {6, 0x05020001, {{22, 23}}},
        {6, 0x05020004, {{65, 66}}},
        {7, 60, {{42, 43}}},
        {8, 92, {{80, 81}}},
        {8, 93, {{46, 47}, {82, 83}}},
        {8, 61, {{38, 39}}},
        {9, 43, {{95, 96}}},
        {9, 61, {{38, 39}, {97, 98}}},
        {10, 45, {{99, 100}}},
        {10, 58, {{101, 102}}},
        {3, 45, {{99, 100}}},
        {7, 45, {{99, 100}}},
        // A row belongs to its class alone.
        {4, 75, {}},
        {3, 60, {}},
        {10, 43, {}},
        {1, 58, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classCode << " skill " << c.number);
        p->CharInfo.classCode = c.classCode;
        // A nonzero fill lets a cleared entry be told from an untouched one. The first twelve
        // entries are left out of both the fill and the check.
        for (int i = 12; i < PLAYER_EFFECT_ENTRIES; ++i)
            E(p)[i] = 1;
        const int32_t m[6] = {SKILL_USE_SIZE, 0, 0, c.number, 0, 0};
        // Answers 1 even when the class has no row for the skill and nothing is cleared, as in the
        // last four cases.
        EXPECT_EQ(ClearSkillEffect(p, m), 1);
        for (int i = 12; i < PLAYER_EFFECT_ENTRIES; ++i) {
            bool cleared = false;
            for (const auto& r : c.cleared)
                cleared |= i >= r.first && i <= r.second;
            EXPECT_EQ(E(p)[i], cleared ? 0 : 1) << i;
        }
    }
}

// The party relay: the sender first, then its party; a longer list or a stranger is refused.
TEST_F(SkillEffectsTest, APartySkillReachesOnlyTheCastersParty) {
    Client ca, cb, cc;
    rsPLAYINFO* caster = Player(&ca, 750, 2);
    rsPLAYINFO* member = Player(&cb, 751, 4);
    rsPLAYINFO* stranger = Player(&cc, 752, 4);
    ASSERT_TRUE(caster && member && stranger);
    // The smallest party the server accepts here: both records point to the caster as leader, and
    // the leader's slots list the two. The stranger gets neither and so stays outside.
    caster->pPartyLeader = member->pPartyLeader = caster;
    caster->PartyMembers[0] = caster;
    caster->PartyMembers[1] = member;
    auto relay = [](std::vector<int32_t> ids, int32_t count) {
        sAREA_PLAYERS m = MakeAreaPlayers(93, 4, 0, 0, 0, 0, ids.data(), static_cast<int>(ids.size()));
        // Overwrites the count after the message was built from the real ids, so the count can
        // claim more ids than were put in. Two ids with a count of 3 make the case of a count past
        // the message.
        m.count = count;
        return m;
    };
    struct Case {
        const char* what;
        std::vector<int32_t> ids;
        int32_t count;
        int answer;
        bool casterGets, memberGets;
    } cases[] = {
        {"a count of 7", {750, 751, 752, 0, 0, 0, 0}, 7, 0, false, false},
        {"a count past the message", {750, 751}, 3, 0, false, false},
        {"not sent by the caster", {751, 750}, 2, 0, false, false},
        {"the caster, a member and a stranger", {750, 751, 752}, 3, 1, true, true},
    };
    // The entries are not cleared between rows, so the refused lists must come before the accepted
    // one. In the last row the stranger is named in the list and still gets nothing, while the
    // others are served.
    for (const Case& c : cases) {
        sAREA_PLAYERS m = relay(c.ids, c.count);
        EXPECT_EQ(RelayPartySkill(caster, &m, m.head.size), c.answer) << c.what;
        EXPECT_EQ(E(caster)[86] != 0, c.casterGets) << c.what;
        EXPECT_EQ(E(member)[86] != 0, c.memberGets) << c.what;
        EXPECT_EQ(E(stranger)[86], 0) << c.what;
    }
    // Entry 88 is what differs between the two copies of the effect: 1 for the caster and 0 for
    // the member, though both have entry 86 running.
    EXPECT_EQ(E(caster)[88], 1); // the caster's own copy
    EXPECT_EQ(E(member)[88], 0);
    const auto heard = Got(cb, MSG_AREA_PLAYERS);
    // Four relays were tried and one message arrived, so the refused ones never reached the
    // member. The word checked next is the caster's class, 2, not the member's 4.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(Word(heard[0], offsetof(sAREA_PLAYERS, classCode)), 2);
    EXPECT_TRUE(Got(cc, MSG_AREA_PLAYERS).empty());
    // A member with the entry running takes it no more.
    const sAREA_PLAYERS again = relay({750, 751}, 2);
    EXPECT_EQ(ApplyPartySkill(member, &again, 2), 0);
}

TEST_F(SkillEffectsTest, PartySkillsByTheCastersClass) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 760, 1);
    ASSERT_NE(p, nullptr);
    // The receiver keeps class 1 throughout, and only the class passed for the caster selects the
    // skill. An answer of 1 with entry 0 means that the skill is accepted but sets none of the
    // entries checked. Levels 0 and 11 lie outside 1 to 10 and are refused.
    struct Case {
        int casterClass, number, level;
        int answer;
        int entry; // the end entry it sets, 0 none
    } cases[] = {
        {2, 93, 3, 1, 86}, {2, 42, 3, 0, 0},   {6, 42, 3, 1, 22}, {6, 93, 3, 1, 93},
        {9, 61, 3, 1, 95}, {10, 45, 3, 1, 99}, {10, 76, 3, 1, 0}, {11, 93, 3, 1, 0},
        {11, 92, 3, 0, 0}, {3, 93, 3, 0, 0},   {2, 93, 0, 0, 0},  {2, 93, 11, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.casterClass << " skill " << c.number);
        std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
        const int32_t caster = 760;
        const sAREA_PLAYERS m = MakeAreaPlayers(c.number, c.level, 0, 0, 0, 0, &caster, 1);
        EXPECT_EQ(ApplyPartySkill(p, &m, c.casterClass), c.answer);
        // A party skill may fill up to three entries from its end entry on, as 86 to 88 do, so
        // those three are allowed. For entry 0 the allowed ones lie below 12, which leaves nothing
        // exempt here.
        for (int i = 12; i < PLAYER_EFFECT_ENTRIES; ++i)
            if (i != c.entry && i != c.entry + 1 && i != c.entry + 2) {
                EXPECT_EQ(E(p)[i], 0) << i;
            }
        if (c.entry) {
            EXPECT_NE(E(p)[c.entry], 0);
        }
    }
    // While entry 22 runs the knight's party skill goes on as skill 93.
    std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
    const int32_t caster = 760;
    const sAREA_PLAYERS m = MakeAreaPlayers(42, 3, 0, 0, 0, 0, &caster, 1);
    // The same message three times shows the order: the first sets entry 22, the second finds it
    // running and sets 93, and the third finds both running and is refused with 0.
    EXPECT_EQ(ApplyPartySkill(p, &m, 6), 1);
    EXPECT_EQ(E(p)[93], 0);
    EXPECT_EQ(ApplyPartySkill(p, &m, 6), 1);
    EXPECT_NE(E(p)[93], 0);
    EXPECT_EQ(ApplyPartySkill(p, &m, 6), 0);
}

TEST_F(SkillEffectsTest, PremiumItems) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 770, 1);
    ASSERT_NE(p, nullptr);
    // The place where an item leaves its mark. P32 fills the second and the third premium mark
    // together, END4 has an end tick alone without code or value, and NONE means that no mark is
    // set, which can go with an answer of 1 as well as 0.
    enum Slot { NONE, P1, P2, P3, P32, END4, PROTECT, HALVE, SCROLL };
    struct Case {
        uint32_t code;
        // The field decides for some items: 0x080A0100 is refused in field 0 and sets a protection
        // of 30 seconds in field 33. Others, such as 0x080B0500, work in field 0.
        int field;
        int answer;
        Slot slot;
        int seconds;
        int32_t markCode, value; // the mark's code (0: the item's) and value
        bool told;               // the item effect start is sent
    } cases[] = {
        {0x080A1500, 0, 1, P1, 3600, 0, 15, false},
        {0x080A1700, 0, 1, P1, 86400, 0, 15, false},
        {0x080A1900, 0, 1, P2, 10800, 0, 15, false},
        {0x080A2A00, 0, 1, P2, 86400, 0, 15, false},
        {0x080A2B00, 0, 1, P3, 3600, 0, 15, false},
        {0x080A2E00, 0, 1, P32, 10800, 0, 15, false},
        {0x080A3400, 0, 1, END4, 10800, 0, 0, false},
        {0x080B0500, 0, 1, PROTECT, 30, 0, 2, true},
        {0x080B0700, 0, 1, PROTECT, 3600, 0, 15, true},
        {0x080B0C00, 0, 1, NONE, 0, 0, 0, false},
        {0x080B6800, 0, 1, NONE, 0, 0, 0, false},
        {0x080A0100, 0, 0, NONE, 0, 0, 0, false},
        {0x080A0100, 33, 1, PROTECT, 30, 0, 2, true},
        {0x080A1100, 33, 1, PROTECT, 30, 0, 2, true},
        {0x080A0300, 33, 1, PROTECT, 30, 0, 5, true},
        {0x080A0400, 33, 0, NONE, 0, 0, 0, false},
        {0x080A0400, 0, 0, NONE, 0, 0, 0, false},
        {0x080A0500, 33, 0, NONE, 0, 0, 0, false},
        {0x080A0700, 33, 1, HALVE, 60, 0x5022, 50, true},
        {0x080A0900, 33, 1, SCROLL, 60, 1, 20, true},
        {0x080A0B00, 33, 1, SCROLL, 60, 4, 20, true},
        {0x080A1300, 33, 1, SCROLL, 60, 10, 20, true},
        {0x080A0900, 0, 0, NONE, 0, 0, 0, false},
        {0x080C0100, 0, 0, NONE, 0, 0, 0, false},
        {0x080C0100, 33, 1, NONE, 0, 0, 0, false},
        // Each remaining row of the item table once.
        {0x080A1600, 0, 1, P1, 10800, 0, 15, false},
        {0x080A1800, 0, 1, P2, 3600, 0, 15, false},
        {0x080A2C00, 0, 1, P3, 10800, 0, 15, false},
        {0x080A2D00, 0, 1, P3, 86400, 0, 15, false},
        {0x080B0600, 0, 1, PROTECT, 3600, 0, 15, true},
        {0x080A0200, 33, 1, PROTECT, 30, 0, 5, true},
        {0x080A0500, 0, 0, NONE, 0, 0, 0, false},
        {0x080A0600, 33, 1, HALVE, 60, 0x5020, 50, true},
        {0x080A0800, 33, 1, HALVE, 60, 0x5021, 50, true},
        {0x080A0A00, 33, 1, SCROLL, 60, 2, 20, true},
        {0x080A0C00, 33, 1, SCROLL, 60, 3, 20, true},
        {0x080A0D00, 33, 1, SCROLL, 60, 6, 20, true},
        {0x080A0E00, 33, 1, SCROLL, 60, 5, 20, true},
        {0x080A0F00, 33, 1, SCROLL, 60, 7, 20, true},
        {0x080A1000, 33, 1, SCROLL, 60, 8, 20, true},
        {0x080A1200, 33, 1, SCROLL, 60, 9, 20, true},
        {0x080B0D00, 0, 1, NONE, 0, 0, 0, false},
        {0x080B6100, 33, 1, NONE, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " in field " << c.field);
        std::memset(CombatValuesOf(p), 0, sizeof(PlayerCombatValues));
        p->nField = c.field;
        EXPECT_EQ(ApplyPremiumItem(c.code, p), c.answer);
        const PlayerCombatValues& v = *CombatValuesOf(p);
        const uint32_t end = kNow + static_cast<uint32_t>(c.seconds) * 1000;
        const int32_t markCode = c.markCode ? c.markCode : static_cast<int32_t>(c.code);
        // Checks one mark both ways. A mark the item should not touch must still be all zero, so
        // an item that also filled a second mark would fail here.
        auto expectMark = [&](const PlayerTimedMark& m, bool set) {
            EXPECT_EQ(m.end, set ? end : 0u);
            EXPECT_EQ(m.code, set ? markCode : 0);
            EXPECT_EQ(m.value, set ? c.value : 0);
        };
        expectMark(v.premium[0], c.slot == P1);
        expectMark(v.premium[1], c.slot == P2 || c.slot == P32);
        expectMark(v.premium[2], c.slot == P3 || c.slot == P32);
        expectMark(v.itemProtection, c.slot == PROTECT);
        expectMark(v.monsterHalving, c.slot == HALVE);
        expectMark(v.castleScroll, c.slot == SCROLL);
        EXPECT_EQ(v.premiumEnd4, c.slot == END4 ? end : 0u);
        // Read in each round, which also empties the client's messages, so a start told for one
        // item is not counted for the next.
        const auto told = Got(cl, MSG_SKILL_CAST);
        ASSERT_EQ(told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(Word(told[0], 8), 770);
            EXPECT_EQ(Word(told[0], 12), ITEM_EFFECT_START_KIND);
            // The message names the item itself even where the mark holds another code: 0x080A0700
            // is told as that item while its mark holds 0x5022.
            EXPECT_EQ(static_cast<uint32_t>(Word(told[0], 16)), c.code);
        }
    }
    // The luck item tells the player.
    EXPECT_EQ(ApplyPremiumItem(0x080B0900, p), 1);
    const auto luck = Got(cl, MSG_APPEARANCE);
    ASSERT_EQ(luck.size(), 1u);
    EXPECT_EQ(Word(luck[0], 8), LUCK_ITEM_VALUE);
    // Either number is accepted, so the test does not depend on which of the two the server sends.
    EXPECT_TRUE(Word(luck[0], 12) == 1 || Word(luck[0], 12) == 2);
}

TEST_F(SkillEffectsTest, TimedEffectsEndAndAreTold) {
    Client ca, cb;
    rsPLAYINFO* ended = Player(&ca, 780, 5);
    rsPLAYINFO* running = Player(&cb, 781, 5);
    ASSERT_TRUE(ended && running);
    Learn(ended, 90, 10);
    EXPECT_EQ(Cast(ended, 90, 4), 1);
    // This skill stores the level as it is, 4, and not the level less one as many other casts do.
    // The message that tells the start carries the same 4 at +8 and a 1 at +12.
    EXPECT_EQ(E(ended)[76], 4);
    const auto started = Got(ca, MSG_SKILL_STATE);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(Word(started[0], 8), 4);
    EXPECT_EQ(Word(started[0], 12), 1);
    // Moves the end into the past and leaves the clock alone, so one effect is over by a single
    // millisecond while the other player's still has a second to run.
    E(ended)[75] = static_cast<int32_t>(kNow - 1);
    E(running)[75] = static_cast<int32_t>(kNow + 1000);
    E(running)[76] = 2;
    EXPECT_EQ(EndTimedEffects(), 1);
    EXPECT_EQ(E(ended)[75], 0);
    EXPECT_EQ(E(ended)[76], 0);
    EXPECT_EQ(E(running)[76], 2);
    // The start message was already taken out by the earlier read, so the one found here can only
    // be the end: level 0 at +8 and a 2 at +12.
    const auto end = Got(ca, MSG_SKILL_STATE);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(Word(end[0], 8), 0);
    EXPECT_EQ(Word(end[0], 12), 2);
    EXPECT_TRUE(Got(cb, MSG_SKILL_STATE).empty());
}

TEST_F(SkillEffectsTest, HealsReachMonstersOrArePassedToPlayers) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 790, 8);
    ASSERT_NE(p, nullptr);
    // Each unit has 40 of 100 life and gets a heal of 500. A life of 100 therefore means healed
    // and held at the maximum, and 40 means refused. A castle mark refuses the crystal, and a gate
    // depends on the gateHeal setting.
    struct Case {
        const char* what;
        int32_t monsterCode;
        int castleMark, gateHeal;
        int life;
    } cases[] = {
        {"a monster", 0x1001, 0, 0, 100},
        {"a castle crystal", 0x5030, 2, 0, 40},
        {"a crystal of no castle", 0x5030, 0, 0, 100},
        {"a gate", 0x5010, 0, 0, 40},
        {"a gate that may be healed", 0x5010, 0, 1, 100},
    };
    for (const Case& c : cases) {
        smUNIT* u = FindFreeServerUnit();
        ASSERT_NE(u, nullptr);
        u->Init();
        // The unit is set up by hand, so it must be marked as in use and given a serial of its
        // own, which the message then names at +16.
        u->inUse = 1;
        u->serverId = NewObjectSerial();
        u->castleMark = c.castleMark;
        u->smCharInfo.monsterCode = c.monsterCode;
        u->smCharInfo.life = 40;
        u->smCharInfo.lifeMax = 100;
        // The settings belong to the server and not to the unit, so each row sets its own value
        // and does not rely on the row before.
        ServerSettings.gateHeal = c.gateHeal;
        int32_t m[6] = {SKILL_USE_SIZE,
                        static_cast<int32_t>(MSG_SKILL_CAST),
                        0,
                        500,
                        static_cast<int32_t>(u->serverId),
                        0};
        HealUnitOrRelay(m);
        EXPECT_EQ(u->smCharInfo.life, c.life) << c.what;
        // Gives the slot back, so the next row can take a free unit again and no healed unit
        // remains behind.
        u->inUse = 0;
    }
    // A player hears the heal, lowered while entry 38 runs.
    for (int32_t running : {0, 1}) {
        E(p)[38] = running ? static_cast<int32_t>(kNow + 1000) : 0;
        // Set in both rounds, so the first shows that the value counts for nothing without a
        // running end. In the second, 20 takes a fifth off the heal: 500 becomes 400.
        E(p)[39] = 20;
        int32_t m[6] = {SKILL_USE_SIZE, static_cast<int32_t>(MSG_SKILL_CAST), 0, 500, 790, 0};
        EXPECT_EQ(HealUnitOrRelay(m), 1);
        const auto heard = Got(cl, MSG_SKILL_CAST);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(Word(heard[0], 12), running ? 400 : 500);
    }
}

TEST_F(SkillEffectsTest, PlayerFlagsAreTold) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 795, 1);
    ASSERT_NE(p, nullptr);
    // Flag 8 brings the luck message, but only while the luck event is on; flag 4 brings the flags
    // message. With 12 both are sent, and with 0 neither, though the answer is still 1.
    struct Case {
        int flags, luckEvent;
        size_t luck, flagsTold;
    } cases[] = {{8, 1, 1, 0}, {8, 0, 0, 0}, {4, 1, 0, 1}, {12, 1, 1, 1}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        p->nPremiumFlags = c.flags;
        ServerSettings.luckEvent = c.luckEvent;
        EXPECT_EQ(SendPlayerFlags(p), 1);
        // One drain serves both counts, because Got would throw away the messages of the other
        // code.
        const auto all = Drain(cl);
        size_t luck = 0, flags = 0;
        for (const auto& m : all) {
            if (static_cast<uint32_t>(Word(m, 4)) == MSG_APPEARANCE && Word(m, 8) == LUCK_EVENT_VALUE) ++luck;
            // The flags are sent whole, so for 12 the word at +12 must be 12 and not just the bit
            // that caused the message.
            if (static_cast<uint32_t>(Word(m, 4)) == MSG_PLAYER_FLAGS && Word(m, 12) == c.flags &&
                Word(m, 20) == 1)
                ++flags;
        }
        EXPECT_EQ(luck, c.luck) << c.flags;
        EXPECT_EQ(flags, c.flagsTold) << c.flags;
    }
}

// The client's own messages through the intake.
TEST_F(SkillEffectsTest, CastsAndRelaysComeThroughTheIntake) {
    Client ca, cb;
    rsPLAYINFO* caster = Player(&ca, 800, 2);
    rsPLAYINFO* member = Player(&cb, 801, 4);
    ASSERT_TRUE(caster && member);
    caster->pPartyLeader = member->pPartyLeader = caster;
    caster->PartyMembers[0] = caster;
    caster->PartyMembers[1] = member;
    Learn(caster, 26, 10);
    // Sends through the connection the caster entered with, so the server takes the messages as
    // coming from that player.
    testing_support::ScriptedClient client(ca.s);
    ASSERT_TRUE(client.SendWrapped(net_test::BytesOf(CastMessage(26, 3))));
    // The message now crosses the network, so the effect is not there when the send returns. Pump
    // waits for the entry, where the direct calls above could read it at once.
    EXPECT_TRUE(Pump([&] { return E(caster)[18] != 0; }));
    const int32_t ids[] = {800, 801};
    const sAREA_PLAYERS relay = MakeAreaPlayers(93, 2, 0, 0, 0, 0, ids, 2);
    std::vector<BYTE> bytes = net_test::BytesOf(relay);
    // Cuts the bytes to the size given in the header, so the length sent agrees with the length
    // the message states for its two ids.
    bytes.resize(static_cast<size_t>(relay.head.size));
    ASSERT_TRUE(client.SendWrapped(bytes));
    EXPECT_TRUE(Pump([&] { return E(member)[86] != 0; }));
    // Needs no wait of its own: the relay serves the sender before its party, so the caster's
    // entry is set by the time the member's is seen.
    EXPECT_NE(E(caster)[86], 0);
}

} // namespace skill_effects_test
