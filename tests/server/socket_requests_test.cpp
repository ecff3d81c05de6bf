// The socket and rune-stone windows' requests as the client sends them to a running test server:
// what the finished item becomes, what is taken, and what the window reads in the answer.
#include "combat_fixture.h"
#include "gamedata/character_files.h"
#include "gamedata/item_info.h"
#include "messages/attack_messages.h"
#include "protocol/item_delivery.h"
#include "protocol/socket_messages.h"
#include "server/core/player_table.h"
#include "server/rules/item_lists.h"
#include "server/rules/item_processing.h"
#include "server/rules/npc_talk.h"
#include "server/rules/socket_rules.h"
#include "server/server_fixture.h"
#include "support/scripted_client.h"
#include "world/item_serial.h"
#include "world_fixture.h"

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

using combat_test::CombatTest;
using server_test::Client;
using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;

// Drives socket and rune requests through a running test server and checks the answer, the gold
// and the player's tracked items after each. The fixture sets up one player and two smiths. A test
// signs and tracks an item, tracks the stones or tool to be used, clicks a smith to open his
// window, then sends the request and gathers the replies. The click has to come first, because a
// request without the matching open window is refused. The last two tests need no server and call
// the opening and colour rules directly.
constexpr uint32_t SWORD = 0x01010100; // a weapon: takes sockets
constexpr uint32_t ROBE = 0x02020100;  // an armour family without sockets
constexpr uint32_t STONE = 0x080C4F00; // a socket stone
constexpr uint32_t OTHER_STONE = 0x080C5100;
constexpr uint32_t FREE_STONE = 0x080C5000; // a socket stone that waives the fee
// The byte above the lowest holds the rune's index: 2 for RED_RUNE and 10 for BLUE_RUNE. The
// colour table at the end of the file gives indexes 1 and 3 colour 1001, and index 10 colour 1004.
constexpr uint32_t RED_RUNE = 0x03130200, BLUE_RUNE = 0x03130A00;
constexpr int RED = 1001, BLUE = 1004;
// A paid job costs 2 * 700 = 1400. The starting gold covers seven of them (9800), and the done
// cases use five (7000) without a refill, so adding more than two paid cases there needs more
// gold.
constexpr int PRICE = 700, FEE = 2 * PRICE, GOLD = 10000;

// The sockets of a worked item: state, colour and rune of each.
struct Sockets {
    // Index 0 is the first socket and index 1 the second in all three arrays. A state of 1 is open
    // and 0 closed; an empty initialiser gives two closed sockets with no colour and no rune.
    int16_t state[2];
    int32_t colour[2];
    uint32_t rune[2];
};

// An item the request names besides the worked one: code and serial (checksum serial + 1).
struct Named {
    uint32_t code;
    // The checksum is not stored: Hold, Holds and Slot each derive it as serial + 1, so the three
    // must keep the same formula or the server will not match the item sent with the one tracked.
    int32_t serial;
};

// Ownership is judged here by the player's tracked items: Worked and Hold add to them, and Holds
// asks whether code, serial and checksum are still found together. The tests therefore see what
// the server took or gave without a client inventory.
class SocketRequestTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        // Every ownership check in these tests reads the tracked items, so tracking is switched on
        // before any item is given to the player.
        ServerSettings.itemTracking = 1;
        player = Player(cl, kSerial);
        ASSERT_NE(player, nullptr);
        // Built only after Player has connected cl, since it wraps that link's socket.
        client = std::make_unique<ScriptedClient>(cl.s);
        player->nMoney = GOLD;
        // The definition table is refilled from slot 0 and ends with four entries: the two worked
        // items with a level and a price, then the two runes with only their code. Each slot is
        // cleared first so that nothing from an earlier use remains in it.
        nItemDefs = 0;
        for (uint32_t code : {SWORD, ROBE}) {
            sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
            std::memset(&def, 0, sizeof def);
            def.item.code = code;
            def.item.reqLevel = 80;
            def.item.price = PRICE;
        }
        for (uint32_t code : {RED_RUNE, BLUE_RUNE}) {
            sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
            std::memset(&def, 0, sizeof def);
            def.item.code = code;
        }
        socketSmith = Npc(SOCKET_WINDOW_KIND);
        runeSmith = Npc(RUNE_WINDOW_KIND);
    }
    void TearDown() override {
        // The smiths sit in the server's own unit table, so they are released by hand. The null
        // check matters because googletest runs TearDown even when an assertion in SetUp stopped
        // it before the smiths were made.
        for (smUNIT* u : {socketSmith, runeSmith})
            if (u) u->inUse = 0;
        ForgetNpcTalks();
        CombatTest::TearDown();
    }

    // An NPC beside the player that opens the window of that kind when talked to.
    smUNIT* Npc(int32_t kind) {
        // The unit is a slot of the server's table and not owned by the test; clearing inUse in
        // TearDown gives it back.
        smUNIT* u = FindFreeServerUnit();
        u->Init();
        u->inUse = 1;
        u->serverId = NewObjectSerial();
        u->serverArea = &AreaTable[combat_test::kCombatField];
        // Positions are in 1/256 steps, so this is 40 units along x. The test that walks away
        // moves the player to 2000 units, 1960 from the smith.
        u->pX = 40 * 256;
        u->pY = combat_test::kCombatGround * 256;
        u->smCharInfo.kind = UNIT_KIND_NPC;
        // All other services are cleared so that the window kind is the only thing this NPC offers
        // when clicked.
        std::memset(&u->monsterInfo.services, 0, sizeof u->monsterInfo.services);
        u->monsterInfo.services.socketKind = kind;
        return u;
    }
    // A click on the NPC as the client sends it (the attack naming it); what it answered is read.
    void Talk(const smUNIT* npc) {
        // The attack is laid out by byte offset: five words from offset 12 (the player's serial,
        // the NPC's id and its position) and the attack's own serial at offset 60. The serial
        // rises with each click, so no two clicks of a test carry the same one.
        Message m = ScriptedClient::Build(ATTACK_SIZE, MSG_ATTACK);
        const int32_t words[] = {kSerial, static_cast<int32_t>(npc->serverId), npc->pX, npc->pY, npc->pZ};
        std::memcpy(m.data() + 12, words, sizeof words);
        const int32_t serial = ++attackSerial;
        std::memcpy(m.data() + 60, &serial, 4);
        EXPECT_TRUE(SendHandled(*client, m));
        // The answers to the click are emptied here so that the next Send gathers only what its
        // own request brought.
        Drain(cl);
    }
    // The player opens the window of the request's kind at its NPC.
    void OpenWindowFor(int32_t mode) { Talk(mode == RUNE_WINDOW_KIND ? runeSmith : socketSmith); }

    // The worked item as the server signed it, held by the player.
    sITEMINFO Worked(uint32_t code, const Sockets& s) {
        // The item is signed last, once code, sockets and serial are filled in. A test that alters
        // a field of the returned copy, as the forged sword does, leaves the checksum stale while
        // the tracked entry still matches.
        sITEMINFO info = {};
        info.code = code;
        info.reqLevel = 80;
        info.price = PRICE;
        for (int i = 0; i < 2; ++i) {
            info.socketState[i] = s.state[i];
            info.socketStat[i] = s.colour[i];
            info.socketStone[i] = s.rune[i];
        }
        info.serial = nextSerial;
        info.checksum = GetItemChecksum(&info, info.serial);
        // Worked items get serials 1000, 1100, 1200 and so on, well away from the fixed serials 11
        // to 54 of the stones, runes and tools.
        nextSerial += 100;
        TrackItem(player, info.code, info.serial, info.checksum);
        return info;
    }
    void Hold(const Named& n) { TrackItem(player, n.code, n.serial, n.serial + 1); }
    bool Holds(const Named& n) { return FindCarriedItem(player, n.code, n.serial, n.serial + 1) != -1; }
    bool Holds(const sITEMINFO& i) { return FindCarriedItem(player, i.code, i.serial, i.checksum) != -1; }

    static sITEM Slot(const Named& n) {
        sITEM item = {};
        // The code is written both in the item and in its info block, so the two agree as they do
        // for the worked item in Request.
        item.itemCode = item.info.code = n.code;
        item.info.serial = n.serial;
        item.info.checksum = n.serial + 1;
        return item;
    }
    static std::unique_ptr<sSOCKET_MESSAGE> Request(const sITEMINFO& worked, const std::vector<Named>& stones,
                                                    Named tool, int32_t mode) {
        sITEM main = {};
        main.itemCode = worked.code;
        main.info = worked;
        sITEM slots[SOCKET_STONES] = {};
        // Unused slots stay zeroed, and stones beyond SOCKET_STONES are left out without a
        // failure, so a case must not list more than that. A tool with code 0, such as NONE, is
        // likewise sent as an empty slot.
        for (size_t i = 0; i < stones.size() && i < SOCKET_STONES; ++i)
            slots[i] = Slot(stones[i]);
        const sITEM t = tool.code ? Slot(tool) : sITEM{};
        return std::make_unique<sSOCKET_MESSAGE>(MakeSocketRequest(main, slots, t, mode));
    }

    // Sends the request on the player's link through the intake, then reads what came back: the
    // answer the window reads and the items delivered besides.
    struct Reply {
        // Result starts at 0, so answered is what tells a real answer from silence.
        bool answered = false;
        int32_t result = 0;
        sITEMINFO finished = {};
        std::vector<sITEMINFO> delivered;
    };
    // The message is copied to raw bytes and goes through the server's normal intake. Drain then
    // returns everything sent to the client, and the code at offset 4 sorts it: the window's
    // answer fills result and finished, item deliveries are collected apart, and other messages
    // are ignored.
    Reply Send(const sSOCKET_MESSAGE& m) {
        Message bytes(SOCKET_SIZE);
        std::memcpy(bytes.data(), &m, SOCKET_SIZE);
        EXPECT_TRUE(SendHandled(*client, bytes));
        Reply r;
        for (const Message& got : Drain(cl)) {
            uint32_t code = 0;
            std::memcpy(&code, got.data() + 4, 4);
            if (code == MSG_SOCKET_RESULT) {
                auto answer = std::make_unique<sSOCKET_MESSAGE>();
                EXPECT_TRUE(ReadMessage(got.data(), static_cast<int>(got.size()), answer.get()));
                r.answered = true;
                r.result = answer->mode;
                r.finished = answer->main.info;
            } else if (code == MSG_ITEM_RECEIVED) {
                sITEM_DELIVERY d;
                if (ReadMessage(got.data(), static_cast<int>(got.size()), &d)) r.delivered.push_back(d.info);
            }
        }
        return r;
    }

    world_test::ScopedWorldData data;
    testing_support::ScopedBytes<sITEM_PROCESS_SETTINGS> settings_{ItemProcessSettings};
    testing_support::ScopedValue<int64_t> spent_{ProcessingMoneySpent};
    testing_support::ScopedValue<int32_t> serials_{ItemSerialCounter};
    // A fixed seed keeps the rolled colours the same from run to run.
    testing_support::ScopedRandState rand_{7};
    static constexpr int32_t kSerial = 31;
    Client cl;
    smUNIT* socketSmith = nullptr;
    smUNIT* runeSmith = nullptr;
    int32_t attackSerial = 0;
    std::unique_ptr<ScriptedClient> client; // one per link: its wrapped form counts the messages
    rsPLAYINFO* player = nullptr;
    int32_t nextSerial = 1000;
};

// The stones of a group share a code and differ by serial, so a request can name several of a kind
// as separate items. The tests reuse these constants and call Hold again before each use that
// needs them.
const Named S1 = {STONE, 11}, S2 = {STONE, 12}, S3 = {STONE, 13}, S4 = {STONE, 14}, S5 = {STONE, 15};
const Named F1 = {FREE_STONE, 21}, F2 = {FREE_STONE, 22}, F3 = {FREE_STONE, 23};
const Named O3 = {OTHER_STONE, 31};
const Named RED_R = {RED_RUNE, 41}, BLUE_R = {BLUE_RUNE, 42};
const Named TOOL_1 = {SOCKET_TOOL_1, 51}, TOOL_2 = {SOCKET_TOOL_2, 52};
const Named RTOOL_1 = {RUNE_TOOL_1, 53}, RTOOL_2 = {RUNE_TOOL_2, 54};
const Named NONE = {0, 0};

// Each case signs a sword with the sockets in before, sends the request, and compares the finished
// item with after. Gold, the tracked items and the deliveries are checked as well, so a correct
// item produced at a wrong cost still fails.
TEST_F(SocketRequestTest, DoneRequestsAnswerTheFinishedItemAndTakeWhatTheyUse) {
    struct Case {
        const char* what;
        int32_t mode;
        Sockets before;
        std::vector<Named> stones;
        Named tool;
        // The gold expected to go: 1400 for opening with ordinary stones or for setting a rune, 0
        // for the free stones and for either kind of tool.
        int fee;
        int opened;        // the socket opened (its colour rolled), -1 none
        Sockets after;     // the other fields as they must be (colour of an opened one aside)
        uint32_t runeBack; // the rune that comes back to the player, 0 none
    };
    // The stones needed follow from how many sockets are open, not from which one: three when both
    // are closed, five when either is open, even if it is the second. The blue and red pair shows
    // that a rune goes by colour: the first socket is open and empty, yet the red rune must land
    // in the second.
    const Case cases[] = {
        {"three stones open the first socket",
         SOCKET_WINDOW_KIND,
         {},
         {S1, S2, S3},
         NONE,
         FEE,
         0,
         {{1, 0}, {0, 0}, {0, 0}},
         0},
        {"five stones open the second",
         SOCKET_WINDOW_KIND,
         {{1, 0}, {RED, 0}, {0, 0}},
         {S1, S2, S3, S4, S5},
         NONE,
         FEE,
         1,
         {{1, 1}, {RED, 0}, {0, 0}},
         0},
        {"five stones open a closed first beside an open second",
         SOCKET_WINDOW_KIND,
         {{0, 1}, {0, BLUE}, {0, 0}},
         {S1, S2, S3, S4, S5},
         NONE,
         FEE,
         0,
         {{1, 1}, {0, BLUE}, {0, 0}},
         0},
        {"free stones cost nothing",
         SOCKET_WINDOW_KIND,
         {},
         {F1, F2, F3},
         NONE,
         0,
         0,
         {{1, 0}, {0, 0}, {0, 0}},
         0},
        {"the socket tool breaks the first rune",
         SOCKET_WINDOW_KIND,
         {{1, 0}, {RED, 0}, {RED_RUNE, 0}},
         {},
         TOOL_1,
         0,
         -1,
         {{1, 0}, {RED, 0}, {0, 0}},
         0},
        {"the socket tool breaks the second rune",
         SOCKET_WINDOW_KIND,
         {{1, 1}, {RED, BLUE}, {RED_RUNE, BLUE_RUNE}},
         {},
         TOOL_2,
         0,
         -1,
         {{1, 1}, {RED, BLUE}, {RED_RUNE, 0}},
         0},
        {"a red rune goes into the red socket",
         RUNE_WINDOW_KIND,
         {{1, 1}, {BLUE, RED}, {0, 0}},
         {RED_R},
         NONE,
         FEE,
         -1,
         {{1, 1}, {BLUE, RED}, {0, RED_RUNE}},
         0},
        {"a red rune goes into the first socket",
         RUNE_WINDOW_KIND,
         {{1, 0}, {RED, 0}, {0, 0}},
         {RED_R},
         NONE,
         FEE,
         -1,
         {{1, 0}, {RED, 0}, {RED_RUNE, 0}},
         0},
        {"the rune tool takes the first rune out whole",
         RUNE_WINDOW_KIND,
         {{1, 0}, {RED, 0}, {RED_RUNE, 0}},
         {},
         RTOOL_1,
         0,
         -1,
         {{1, 0}, {RED, 0}, {0, 0}},
         RED_RUNE},
        {"the rune tool takes the second rune out whole",
         RUNE_WINDOW_KIND,
         {{1, 1}, {RED, BLUE}, {RED_RUNE, BLUE_RUNE}},
         {},
         RTOOL_2,
         0,
         -1,
         {{1, 1}, {RED, BLUE}, {RED_RUNE, 0}},
         BLUE_RUNE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sITEMINFO old = Worked(SWORD, c.before);
        for (const Named& s : c.stones)
            Hold(s);
        if (c.tool.code) Hold(c.tool);
        // Both totals are read anew for each case because the fees add up: the first case takes
        // the gold from 10000 to 8600, the second from 8600 to 7200.
        const int64_t gold = player->nMoney, spent = ProcessingMoneySpent;

        OpenWindowFor(c.mode);
        const Reply r = Send(*Request(old, c.stones, c.tool, c.mode));

        ASSERT_TRUE(r.answered);
        EXPECT_EQ(r.result, SOCKET_DONE);
        // The gold the window pays is the gold the server took.
        EXPECT_EQ(player->nMoney, gold - c.fee);
        EXPECT_EQ(ProcessingMoneySpent, spent + c.fee);
        // The old item and everything used are gone; the finished item is his under a new identity
        // the client can check, remembering the old one.
        EXPECT_FALSE(Holds(old));
        for (const Named& s : c.stones)
            EXPECT_FALSE(Holds(s));
        if (c.tool.code) EXPECT_FALSE(Holds(c.tool));
        const sITEMINFO& f = r.finished;
        EXPECT_EQ(f.code, SWORD);
        EXPECT_NE(f.serial, old.serial);
        EXPECT_TRUE(VerifyItemChecksum(&f));
        EXPECT_TRUE(Holds(f));
        EXPECT_EQ(f.dropKey2, old.serial);
        EXPECT_EQ(f.dropKey3, old.checksum);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(f.socketState[i], c.after.state[i]) << i;
            EXPECT_EQ(f.socketStone[i], c.after.rune[i]) << i;
            // An opened socket's colour is rolled, so only its range is checked and the colour in
            // after is ignored for it. In the second case socket 1 is held to the range, while
            // socket 0 must still be RED.
            if (i == c.opened) {
                EXPECT_GE(f.socketStat[i], SOCKET_COLOUR_FIRST);
                EXPECT_LE(f.socketStat[i], SOCKET_COLOUR_LAST);
            } else {
                EXPECT_EQ(f.socketStat[i], c.after.colour[i]) << i;
            }
        }
        if (c.runeBack) {
            // The count is asserted as fatal because the next lines index the first delivery.
            ASSERT_EQ(r.delivered.size(), 1u);
            EXPECT_EQ(r.delivered[0].code, c.runeBack);
            EXPECT_TRUE(Holds(r.delivered[0]));
        } else {
            EXPECT_TRUE(r.delivered.empty()) << "no item but the finished one comes back";
        }
        // The finished item and any rune given back are removed so that they do not pile up on the
        // player from case to case.
        TakeTrackedItem(player, f.code, f.serial, f.checksum);
        for (const sITEMINFO& d : r.delivered)
            TakeTrackedItem(player, d.code, d.serial, d.checksum);
    }
}

// Each case is a request that misses a rule, and the answer must name the matching refusal while
// gold, worked item, stones and tool all stay with the player.
TEST_F(SocketRequestTest, RefusalsAreAnsweredAndTakeNothing) {
    struct Case {
        const char* what;
        int32_t mode;
        uint32_t item;
        Sockets before;
        std::vector<Named> stones;
        Named tool;
        int32_t result;
    };
    // Many cases sit one step from a valid request: two or four stones where three are needed, a
    // third stone of another code, a red rune for a blue socket. The tool cases have a rune
    // present where they can, so that the wrong tool or wrong window is what refuses them.
    const Case cases[] = {
        {"two stones for a first socket", SOCKET_WINDOW_KIND, SWORD, {}, {S1, S2}, NONE, SOCKET_CANNOT_OPEN},
        {"four stones for a first socket",
         SOCKET_WINDOW_KIND,
         SWORD,
         {},
         {S1, S2, S3, S4},
         NONE,
         SOCKET_CANNOT_OPEN},
        {"three stones for a second socket",
         SOCKET_WINDOW_KIND,
         SWORD,
         {{1, 0}, {RED, 0}, {0, 0}},
         {S1, S2, S3},
         NONE,
         SOCKET_CANNOT_OPEN},
        {"stones that differ", SOCKET_WINDOW_KIND, SWORD, {}, {S1, S2, O3}, NONE, SOCKET_CANNOT_OPEN},
        {"runes as stones", SOCKET_WINDOW_KIND, SWORD, {}, {RED_R, S2, S3}, NONE, SOCKET_CANNOT_OPEN},
        {"no socket left to open",
         SOCKET_WINDOW_KIND,
         SWORD,
         {{1, 1}, {RED, RED}, {0, 0}},
         {S1, S2, S3, S4, S5},
         NONE,
         SOCKET_CANNOT_OPEN},
        {"an item that takes no sockets",
         SOCKET_WINDOW_KIND,
         ROBE,
         {},
         {S1, S2, S3},
         NONE,
         SOCKET_CANNOT_OPEN},
        {"a window that is neither", 16, SWORD, {}, {S1, S2, S3}, NONE, SOCKET_NO_WINDOW},
        {"a red rune for a blue socket",
         RUNE_WINDOW_KIND,
         SWORD,
         {{1, 0}, {BLUE, 0}, {0, 0}},
         {RED_R},
         NONE,
         SOCKET_RUNE_NOT_FITTING},
        {"a rune without an open socket",
         RUNE_WINDOW_KIND,
         SWORD,
         {},
         {RED_R},
         NONE,
         SOCKET_RUNE_NOT_FITTING},
        {"a rune for a filled socket",
         RUNE_WINDOW_KIND,
         SWORD,
         {{1, 0}, {RED, 0}, {RED_RUNE, 0}},
         {RED_R},
         NONE,
         SOCKET_RUNE_NOT_FITTING},
        {"two runes",
         RUNE_WINDOW_KIND,
         SWORD,
         {{1, 1}, {RED, BLUE}, {0, 0}},
         {RED_R, BLUE_R},
         NONE,
         SOCKET_RUNE_NOT_FITTING},
        {"a stone in the rune window",
         RUNE_WINDOW_KIND,
         SWORD,
         {{1, 0}, {RED, 0}, {0, 0}},
         {S1},
         NONE,
         SOCKET_RUNE_NOT_FITTING},
        {"a socket tool for an empty socket",
         SOCKET_WINDOW_KIND,
         SWORD,
         {{1, 0}, {RED, 0}, {0, 0}},
         {},
         TOOL_1,
         SOCKET_NOTHING_TO_TAKE},
        {"the second socket's tool for the first's rune",
         SOCKET_WINDOW_KIND,
         SWORD,
         {{1, 0}, {RED, 0}, {RED_RUNE, 0}},
         {},
         TOOL_2,
         SOCKET_NOTHING_TO_TAKE},
        {"a rune tool in the socket window",
         SOCKET_WINDOW_KIND,
         SWORD,
         {{1, 0}, {RED, 0}, {RED_RUNE, 0}},
         {},
         RTOOL_1,
         SOCKET_NOTHING_TO_TAKE},
        {"a socket tool in the rune window",
         RUNE_WINDOW_KIND,
         SWORD,
         {{1, 0}, {RED, 0}, {RED_RUNE, 0}},
         {},
         TOOL_1,
         SOCKET_NOTHING_TO_TAKE},
        {"a tool beside stones",
         SOCKET_WINDOW_KIND,
         SWORD,
         {{1, 0}, {RED, 0}, {RED_RUNE, 0}},
         {S1, S2, S3},
         TOOL_1,
         SOCKET_NOTHING_TO_TAKE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sITEMINFO old = Worked(c.item, c.before);
        for (const Named& s : c.stones)
            Hold(s);
        if (c.tool.code) Hold(c.tool);

        OpenWindowFor(c.mode);
        const Reply r = Send(*Request(old, c.stones, c.tool, c.mode));

        ASSERT_TRUE(r.answered);
        EXPECT_EQ(r.result, c.result);
        EXPECT_TRUE(r.delivered.empty());
        // Compared with the starting amounts and not with values saved per case: no case here may
        // pay, so a single fee taken would also fail every case after it.
        EXPECT_EQ(player->nMoney, GOLD);
        EXPECT_EQ(ProcessingMoneySpent, 0);
        EXPECT_TRUE(Holds(old));
        for (const Named& s : c.stones)
            EXPECT_TRUE(Holds(s));
        if (c.tool.code) EXPECT_TRUE(Holds(c.tool));
        TakeTrackedItem(player, old.code, old.serial, old.checksum);
    }
}

TEST_F(SocketRequestTest, TheItemsSocketsAreTheServersCopy) {
    // A client that writes an open red socket into its copy of a plain sword: the block no longer
    // verifies, and the rune stays his.
    OpenWindowFor(RUNE_WINDOW_KIND);
    // Worked signs and tracks the plain sword before the sockets are altered, so the server still
    // finds the item by code, serial and checksum. Only the altered contents can give it away.
    sITEMINFO forged = Worked(SWORD, {});
    forged.socketState[0] = 1;
    forged.socketStat[0] = RED;
    Hold(RED_R);
    const Reply r = Send(*Request(forged, {RED_R}, NONE, RUNE_WINDOW_KIND));
    ASSERT_TRUE(r.answered);
    // The test asks only for a negative result, which marks a refusal, and does not pin down which
    // one.
    EXPECT_LT(r.result, 0);
    EXPECT_TRUE(Holds(RED_R));
    EXPECT_EQ(player->nMoney, GOLD);

    // Too little gold for the fee: refused before anything is taken.
    player->nMoney = FEE - 1;
    const sITEMINFO sword = Worked(SWORD, {});
    for (const Named& s : {S1, S2, S3})
        Hold(s);
    OpenWindowFor(SOCKET_WINDOW_KIND);
    const Reply poor = Send(*Request(sword, {S1, S2, S3}, NONE, SOCKET_WINDOW_KIND));
    EXPECT_EQ(poor.result, SOCKET_NO_MONEY);
    EXPECT_EQ(player->nMoney, FEE - 1);
    EXPECT_TRUE(Holds(sword));
    EXPECT_TRUE(Holds(S1));

    // The worked item named again as one of its own stones is there only once.
    player->nMoney = GOLD;
    // The sword and both stones are still the player's from the refused request above, and the
    // socket window is still open. The third stone is written by hand because Named can only
    // express a checksum of serial + 1, while the sword carries a computed one.
    std::vector<Named> stones = {S1, S2};
    auto m = Request(sword, stones, NONE, SOCKET_WINDOW_KIND);
    m->stones[2].itemCode = sword.code;
    m->stones[2].info.serial = sword.serial;
    m->stones[2].info.checksum = sword.checksum;
    // A sword is no socket stone either, yet the answer expected is the missing item and not
    // SOCKET_CANNOT_OPEN: whether each named item is there is settled before the stones are
    // judged.
    EXPECT_EQ(Send(*m).result, SOCKET_NO_STONE);
    EXPECT_TRUE(Holds(sword));
}

TEST_F(SocketRequestTest, OnlyTheWindowAnNpcOpenedTakesRequests) {
    // One open, empty red socket makes both kinds of request valid for this sword: five stones
    // would open the second socket and the red rune would fit the first. Only the window can then
    // be the reason for a refusal.
    const sITEMINFO sword = Worked(SWORD, {{1, 0}, {RED, 0}, {0, 0}});
    for (const Named& s : {S1, S2, S3, S4, S5, RED_R})
        Hold(s);
    struct Case {
        const char* what;
        const smUNIT* talkedTo;
        int32_t mode;
        std::vector<Named> stones;
    };
    const Case cases[] = {
        {"no NPC talked to", nullptr, SOCKET_WINDOW_KIND, {S1, S2, S3, S4, S5}},
        {"a socket request at the rune smith", runeSmith, SOCKET_WINDOW_KIND, {S1, S2, S3, S4, S5}},
        {"a rune request at the socket smith", socketSmith, RUNE_WINDOW_KIND, {RED_R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Talks are forgotten before each case, or a smith clicked in an earlier one could still
        // count as the open window.
        ForgetNpcTalks();
        if (c.talkedTo) Talk(c.talkedTo);
        const Reply r = Send(*Request(sword, c.stones, NONE, c.mode));
        ASSERT_TRUE(r.answered);
        EXPECT_EQ(r.result, SOCKET_NO_WINDOW);
        EXPECT_EQ(player->nMoney, GOLD);
        EXPECT_TRUE(Holds(sword));
        for (const Named& s : c.stones)
            EXPECT_TRUE(Holds(s));
    }
    // Walked away from the smith: his window is no longer open.
    Talk(socketSmith);
    // The talk alone is not enough: the player must still be near the smith when the request
    // arrives.
    player->x = 2000 * 256;
    EXPECT_EQ(Send(*Request(sword, {S1, S2, S3, S4, S5}, NONE, SOCKET_WINDOW_KIND)).result, SOCKET_NO_WINDOW);
    EXPECT_TRUE(Holds(S1));
}

TEST(SocketRules, AnOpenedSocketCanGetEveryColour) {
    testing_support::ScopedRandState rand{11};
    std::set<int> seen;
    // Three equal stones and no tool, the set that opens a first socket.
    const sSOCKET_WORK work = {{STONE, STONE, STONE, 0, 0}, 0};
    // The loop ends as soon as five different colours have come up; 200 tries is the limit, after
    // which the comparison below fails and shows which were seen.
    for (int i = 0; i < 200 && seen.size() < 5; ++i) {
        // A new item is needed for each roll, because once its first socket is open three stones
        // no longer suffice.
        sITEMINFO item = {};
        item.code = SWORD;
        ASSERT_EQ(WorkSocketItem(&item, SOCKET_WINDOW_KIND, work, nullptr), SOCKET_DONE);
        seen.insert(item.socketStat[0]);
    }
    EXPECT_EQ(seen, (std::set<int>{1001, 1002, 1003, 1004, 1005}));
}

TEST(SocketRules, RuneColoursFollowTheirIndex) {
    struct Case {
        uint32_t code;
        int colour;
    };
    // Indexes 1 and 3 give 1001, 4 gives 1002, 9 gives 1003, 10 gives 1004 and 15 gives 1005.
    // Indexes 16 to 20 then run through the five colours once more. Index 0, index 21 and a code
    // whose lowest byte is not zero (0x03130150) have no colour and give 0.
    const Case cases[] = {{0x03130100, 1001}, {0x03130300, 1001}, {0x03131000, 1001}, {0x03130400, 1002},
                          {0x03131100, 1002}, {0x03130900, 1003}, {0x03131200, 1003}, {0x03130A00, 1004},
                          {0x03131300, 1004}, {0x03130F00, 1005}, {0x03131400, 1005}, {0x03131500, 0},
                          {0x03130000, 0},    {0x03130150, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetRuneColour(c.code), c.colour) << std::hex << c.code;
    // Index 1 is valid for a rune, so it is the family in the upper half of the code that must
    // turn this one down.
    EXPECT_EQ(IsRuneCode(0x080C0100), 0) << "a rune's index in another family";
}

} // namespace
