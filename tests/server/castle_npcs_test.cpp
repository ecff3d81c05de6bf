// The castle's NPCs as a player meets them on a running test server: the castle keeper's field sends
// the castle's state in the unit stream and the keeper's talk the stored settings, which the client's
// own handlers take to open the castle menu; the crier opens the notice board, the fund keeper the
// donation's amount box.
#include "npc_field_fixture.h"
#include "clan/castle/siege_window.h"
#include "clan/castle_tax.h"
#include "clan/clan_mark_cache.h"
#include "gamedata/character_files.h"
#include "gamedata/clan_code.h"
#include "interface/help_box.h"
#include "messages/receive_dispatcher.h"
#include "messages/unit_world_messages.h"
#include "net/message_families.h"
#include "net/message_reader.h"
#include "protocol/attack_messages.h"
#include "protocol/fund_messages.h"
#include "protocol/npc_services.h"
#include "protocol/unit_info_messages.h"
#include "protocol/window_signals.h"
#include "server/players/player_messages.h"
#include "server/core/server_core.h"
#include "server/rules/castle_money.h"
#include "server/rules/castle_siege.h"
#include "server/world/server_world.h"
#include "support/guards.h"
#include "support/message_bytes.h"
#include "support/siege_window_guard.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world_fixture.h"

#include <functional>
#include <memory>

namespace holdings_test {
namespace {

using net_test::BytesOf;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr int32_t OWNER = 3100042;

std::vector<Message> WithCode(const std::vector<Message>& got, uint32_t code) {
    std::vector<Message> out;
    for (const Message& m : got)
        if (m.size() >= 8 && CodeOf(m) == code) out.push_back(m);
    return out;
}

class CastleNpcsTest : public NpcFieldTest {
  protected:
    Player EnterByTheNpcs(const char* id, const char* name) {
        EXPECT_NO_FATAL_FAILURE(MakeCharacter(id, {name, 5000, {}, kField}));
        Player pl = Enter(id, name);
        if (!pl.info) return pl;
        StandByTheNpcs(pl);
        return pl;
    }
    // The unit stream the server sends the player now, as the client reads it.
    std::vector<Message> Stream(Player& pl) {
        Drain(pl.joined);
        EXPECT_EQ(SendUnitStream(pl.info), 1);
        return WithCode(Drain(pl.joined), MSG_UNIT_INFO);
    }

    ScopedBytes<CastleSiegeState> siege{CastleSiege};
};

// The client's side: its own unit of the owner clan, the siege window as it was, the tax.
struct OwnClient {
    std::unique_ptr<smUNIT> own = std::make_unique<smUNIT>();
    ScopedValue<smUNIT*> player{PlayerUnit, own.get()};
    testing_support::SiegeWindowGuard siegeWindow;
    ScopedValue<int32_t> tax{CastleTax::percent, 0};
    OwnClient(uint32_t serial, int32_t clan) {
        own->serverId = serial;
        own->smCharInfo.clanCode = clan;
        SiegeWindow::castle = {};
        SiegeWindow::menu = {};
    }
    void Read(const std::vector<Message>& got) {
        for (const Message& m : got) {
            const MessageReader r(m.data(), static_cast<int>(m.size()));
            if (CodeOf(m) == MSG_UNIT_INFO)
                OnUnitInfoBundle(r);
            else
                RecvClanEventMessage(nullptr, m.data(), static_cast<int>(m.size()));
        }
    }
};

TEST_F(CastleNpcsTest, TheCastellanOpensTheCastleMenuToTheOwnerClan) {
    smUNIT* castellan = Npc(40, 0, [](sNPC_SERVICES& s) { s.castleBlessing = 1; });
    Player pl = EnterByTheNpcs("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    // A castle won is held by the clan's code as the siege normalises it.
    CastleSiege.ownerClan = NormalizeClanCode(OWNER);
    CastleSiege.settings.tax = 6;
    CastleSiege.settings.towers[0] = 3;
    CastleSiege.settings.soldiers[2] = 9;
    CastleSiege.settings.option = 2;
    struct Case {
        const char* what;
        int32_t clan;
        bool opens;
    };
    const Case cases[] = {
        {"a member of the owner clan", OWNER, true},
        {"another clan's player", OWNER + 1, false},
        {"a player without a clan", 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pl.info->nClanCode = k.clan;
        OwnClient client(pl.info->dwSerial, k.clan);
        // The castle's state comes with the town's stream: the client learns who owns the castle.
        client.Read(Stream(pl));
        EXPECT_EQ(SiegeWindow::castle.ownerClan, NormalizeClanCode(OWNER));
        EXPECT_EQ(SiegeWindow::hud.hudOn, 0);
        client.Read(Talk(pl, castellan));
        EXPECT_EQ(SiegeWindow::menu.menuOpen, k.opens ? 1 : 0);
        if (!k.opens) continue;
        EXPECT_EQ(SiegeWindow::menu.menuPage, 1);
        EXPECT_EQ(SiegeWindow::menu.chosenTax, 6);
        EXPECT_EQ(CastleSettings.towers[0].kind, 3);
        EXPECT_EQ(CastleSettings.soldierCounts[2], 9);
        EXPECT_EQ(CastleSettings.option, 2);
    }
}

// Without the castle field, the settings the castle menu sends are kept on the server where the
// keeper stands, and only there.
TEST_F(CastleNpcsTest, TheKeepersServerKeepsTheSettingsWithoutTheCastleField) {
    Player pl = EnterByTheNpcs("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    ASSERT_EQ(AreaOfField(CASTLE_SIEGE_FIELD), nullptr);
    CastleSiege.ownerClan = NormalizeClanCode(OWNER);
    pl.info->nClanCode = OWNER;
    sCASTLE_SETTINGS_MESSAGE m{};
    m.head = {CASTLE_SETTINGS_SIZE, MSG_CASTLE_SETTINGS};
    m.kind = CASTLE_SETTINGS_MENU;
    m.tax = 4;
    EXPECT_TRUE(Send(pl, BytesOf(m)));
    EXPECT_EQ(CastleSiege.pendingTax, 0);
    Npc(40, 0, [](sNPC_SERVICES& s) { s.castleBlessing = 1; });
    EXPECT_TRUE(Send(pl, BytesOf(m)));
    EXPECT_EQ(CastleSiege.pendingTax, 4);
}

// Without a keeper in the field, or while a siege runs, the town's stream carries no castle state.
TEST_F(CastleNpcsTest, TheCastleStateGoesOnlyWhereAKeeperStandsAndNoSiegeRuns) {
    Player pl = EnterByTheNpcs("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    CastleSiege.ownerClan = OWNER;
    EXPECT_EQ(CastleCopyDueInField(kField), 0);
    Npc(40, 0, [](sNPC_SERVICES& s) { s.castleBlessing = 2; });
    EXPECT_EQ(CastleCopyDueInField(kField), 0);
    Npc(80, 0, [](sNPC_SERVICES& s) { s.castleBlessing = 1; });
    EXPECT_EQ(CastleCopyDueInField(kField), 1);
    CastleSiege.state = SIEGE_RUNNING;
    EXPECT_EQ(CastleCopyDueInField(kField), 0);
    CastleSiege.state = SIEGE_IDLE;
    OwnClient client(pl.info->dwSerial, OWNER);
    CastleSiege.state = SIEGE_RUNNING;
    client.Read(Stream(pl));
    EXPECT_EQ(SiegeWindow::castle.ownerClan, 0);
}

// In the castle field a running siege reaches the client with every unit stream: its HUD shows the
// time left and stays on while the records come; the score board goes to the HUD's rows.
TEST_F(CastleNpcsTest, ASiegeInTheCastleFieldShowsTheClientsHud) {
    ServerArea& castle = AreaTable[CASTLE_SIEGE_FIELD];
    // The world data's guard takes the ground back with the areas.
    castle.stage = world_test::TiledGround(34500, -28000, 700);
    ScopedValue<int32_t> flags{castle.flags, 1};
    Player pl = EnterByTheNpcs("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    pl.info->nField = CASTLE_SIEGE_FIELD;
    pl.info->x = 34500 * 256;
    pl.info->z = -28000 * 256;
    OwnClient client(pl.info->dwSerial, OWNER + 1);
    CastleSiege.ownerClan = NormalizeClanCode(OWNER);
    CastleSiege.state = SIEGE_RUNNING;
    CastleSiege.elapsedSeconds = 600;
    CastleSiege.totalSeconds = 7200;
    client.Read(Stream(pl));
    EXPECT_EQ(SiegeWindow::castle.state, SIEGE_RUNNING);
    EXPECT_EQ(SiegeWindow::hud.hudOn, 1);
    EXPECT_EQ(SiegeWindow::hud.hours, 1);
    EXPECT_EQ(SiegeWindow::hud.minutes, 50);
    // The score board as the siege builds it, read by the client's handler (which looks the clan's
    // mark up).
    ScopedBytes<decltype(ClanInfo)> marks{ClanInfo};
    ScopedBytes<ClanMarkCache> markCache{ClanMarks};
    CastleSiege.scoreMessage.head = {CASTLE_SCORES_SIZE, MSG_CASTLE_SETTINGS};
    CastleSiege.scoreMessage.kind = CASTLE_SETTINGS_SCORES;
    CastleSiege.scoreMessage.clanCodes[0] = 4200017;
    CastleSiege.scoreMessage.damage[0] = 777;
    CastleSiege.scoreMessage.total = 900;
    client.Read({BytesOf(CastleSiege.scoreMessage)});
    EXPECT_EQ(SiegeWindow::scores[0].clanCode, 4200017);
    EXPECT_EQ(SiegeWindow::scores[0].score, 777);
    EXPECT_EQ(SiegeWindow::hud.totalScore, 900);
}

TEST_F(CastleNpcsTest, TheCrierAndTheFundKeeperOpenTheirWindows) {
    smUNIT* crier = Npc(40, 0, [](sNPC_SERVICES& s) { s.castleBlessing = 2; });
    smUNIT* fund = Npc(-40, 0, [](sNPC_SERVICES& s) { s.donationBox = 1; });
    Player pl = EnterByTheNpcs("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    EXPECT_EQ(WithCode(Talk(pl, crier), MSG_EVENT_END),
              (std::vector<Message>{BytesOf(MakeWindowSignal(MSG_EVENT_END, 5))}));
    EXPECT_EQ(WithCode(Talk(pl, fund), MSG_AMOUNT_BOX),
              (std::vector<Message>{BytesOf(MakeAmountBoxSignal())}));
}

// The operator names the castle's owner clan at the console, the only way to it in a folder without
// the castle field: kept as the siege keeps a winner (normalised) and in the castle file, so that a
// restart finds it; a line that is not a clan code changes nothing. The owner's member then opens
// the castle menu at the castellan.
TEST_F(CastleNpcsTest, TheOperatorNamesTheOwnerClanAtTheConsole) {
    ScopedValue<int64_t> treasury{CastleTreasury};
    ScopedValue<int64_t> fundGold{ServerFundGold};
    ScopedValue<int32_t> fundUnits{ServerFundTotal};
    ScopedValue<int32_t> lastMove{CastleLastMove};
    struct Case {
        const char* line;
        int32_t owner; // afterwards
    };
    const Case cases[] = {
        {"castle owner 3100042", NormalizeClanCode(OWNER)},
        {"castle owner 3100042x", NormalizeClanCode(OWNER)},
        {"castle owner -1", NormalizeClanCode(OWNER)},
        {"castle owner 1 2", NormalizeClanCode(OWNER)},
        {"castle owner 99999999999", NormalizeClanCode(OWNER)},
        {"castle", NormalizeClanCode(OWNER)},
        {"castle owner 0", 0},
        {"  castle   OWNER   3100042", NormalizeClanCode(OWNER)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OnServerConsoleLine(c.line);
        EXPECT_EQ(CastleSiege.ownerClan, c.owner);
        ResetCastleSiegeState();
        ASSERT_EQ(LoadCastleFile(), 1);
        EXPECT_EQ(CastleSiege.ownerClan, c.owner) << "as a restart reads the castle file";
    }
    smUNIT* castellan = Npc(40, 0, [](sNPC_SERVICES& s) { s.castleBlessing = 1; });
    Player pl = EnterByTheNpcs("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    pl.info->nClanCode = OWNER;
    OwnClient client(pl.info->dwSerial, OWNER);
    client.Read(Stream(pl));
    client.Read(Talk(pl, castellan));
    EXPECT_EQ(SiegeWindow::menu.menuOpen, 1);
}

// The NPCs that sell travel: a talk answers with the event talk of the NPC's travel box, which the
// client's own dispatcher opens with the box's fee for the player (the castle's by his level); a
// value that names no box makes no travel seller.
TEST_F(CastleNpcsTest, TravelSellersOpenTheirTravelBoxes) {
    Player pl = EnterByTheNpcs("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    smUNITINFO own{}; // the client's copy of the character
    own.level = 30;
    ScopedValue<smUNITINFO*> clientSide{PlayerInfo, &own};
    testing_support::SiegeWindowGuard boxes; // keeps the help boxes
    struct Case {
        int32_t teleport;
        int32_t helpKind; // 0: no answer
        int boxType;
        int32_t fee;
    };
    const Case cases[] = {
        {1, NPC_HELP_TRAVEL_MASTER, HELP_BOX_TRAVEL, 0},
        {2, NPC_HELP_CASTLE_TELEPORT, HELP_BOX_CASTLE, 30 * 500},
        {3, NPC_HELP_TOWER, HELP_BOX_TOWER, 0},
        {4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.teleport);
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
        HelpBoxState = sHELP_BOX_STATE{};
        smUNIT* seller = Npc(40, 0, [&](sNPC_SERVICES& s) { s.teleport = c.teleport; });
        const std::vector<Message> got = Talk(pl, seller);
        seller->inUse = 0;
        if (!c.helpKind) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got, std::vector<Message>{BytesOf(MakeNpcEventTalk(c.helpKind, NPC_TALK_NONE))});
        HandleServerMessage(nullptr, got[0].data(), static_cast<int>(got[0].size()));
        EXPECT_EQ(HelpBoxWindow::FirstOpenType(), c.boxType);
        EXPECT_EQ(HelpBoxState.travelFee, c.fee);
    }
    for (int i = 0; i < HELP_BOX_SLOTS; ++i)
        ClearHelpSlot(i);
}

} // namespace
} // namespace holdings_test
