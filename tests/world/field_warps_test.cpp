// Gates, border links, the warp-gate window's choice and the warps' start points, on fields built
// in the test (no stage file loads, so the pair keeps what it had and only the choices show).
#include "base/process_globals.h"
#include "engine/camera_state.h"
#include "engine/engine_math.h"
#include "net/server_links.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/field_warps.h"
#include "world/minimap.h"
#include "world/play_state.h"
#include "world/warp_links.h"
#include "world/world_events.h"
#include "world/world_fixture.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kMap = 256;

class FieldWarpsTest : public world_test::WorldFixture {
  protected:
    smUNIT player{};

    void SetUp() override {
        WorldFixture::SetUp();
        for (auto* value : {&bWarpPending, &WarpGateField, &AttackLockSteps})
            Keep(*value);
        Keep(dwWarpTime);
        Keep(lpGateField);
        Keep(dwLinkCheckCount);
        Keep(GameClock);
        Keep(PlayerUnit);
        Keep(PlayStagePair);
        Keep(WarpLog);
        Keep(EasedCameraPoint);
        Keep(EasedCameraTarget);
        Keep(lpTargetChar);
        Keep(bTargetAction);
        std::memset(static_cast<void*>(FieldTable), 0, sizeof(FieldTable));
        PlayStagePair = {};
        bWarpPending = 0;
        dwWarpTime = 0;
        WarpGateField = -1;
        lpGateField = nullptr;
        dwLinkCheckCount = 0;
        AttackLockSteps = 0;
        GameClock = 100000;
        player = smUNIT{};
        player.smCharInfo.level = 10;
        player.stageSlot = -1;
        PlayerUnit = &player;
    }
    // A gate of the field at (x, z) map units with one destination in another field.
    sFIELD_GATE& AddGate(sFIELD& field, int x, int z, int y, int radius, int kind, int minLevel = 0) {
        sFIELD_GATE& gate = field.Gate[field.GateCount++];
        gate = {};
        gate.x = x * kMap;
        gate.z = z * kMap;
        gate.y = y * kMap;
        gate.Radius = radius * kMap;
        gate.HeightRange = 64 * kMap;
        gate.GateKind = kind;
        gate.MinLevel = minLevel;
        gate.Dest[0] = {9000 * kMap, 9100 * kMap, 0, &FieldTable[7]};
        gate.DestCount = 1;
        return gate;
    }
};

TEST_F(FieldWarpsTest, AGateActsOnlyInsideItsCircleBelowTheAxisLimitAndWithinItsHeight) {
    struct Case {
        int x, z, y;       // player, map units
        int gateY, radius; // map units
        bool hit;
    };
    const Case cases[] = {
        {1000, 2000, 0, 0, 40, true},    // at the centre
        {1039, 2000, 0, 0, 40, true},    // one unit inside the radius
        {1040, 2000, 0, 0, 40, false},   // exactly the radius: outside
        {1000, 2000, 5000, 0, 40, true}, // a gate at height 0 acts at any height
        {1000, 2000, 63, 10, 40, true},  // 53 above a raised gate: within its 64
        {1000, 2000, 74, 10, 40, false}, // 64 above: not
        {2024, 2000, 0, 0, 2000, false}, // 1024 units away on one axis, even inside a huge radius
        {2023, 2000, 0, 0, 2000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " y " << c.y << " gate y " << c.gateY);
        sFIELD& field = FieldTable[1];
        field = {};
        AddGate(field, 1000, 2000, c.gateY, c.radius, FIELD_GATE_EFFECT);
        bWarpPending = 0;
        dwWarpTime = 0;
        EXPECT_EQ(field.CheckGates(c.x * kMap, c.y * kMap, c.z * kMap), c.hit ? 1 : 0);
        EXPECT_EQ(bWarpPending, c.hit ? 1 : 0);
    }
}

TEST_F(FieldWarpsTest, ALowLevelPlayerPassesAGateAndTheNextGateIsStillTested) {
    sFIELD& field = FieldTable[1];
    AddGate(field, 1000, 2000, 0, 40, FIELD_GATE_EFFECT, 50);
    AddGate(field, 1000, 2000, 0, 40, FIELD_GATE_AT_ONCE, 0);
    EXPECT_EQ(field.CheckGates(1000 * kMap, 0, 2000 * kMap), 1);
    // The second gate (kind 0) warped at once to its destination.
    EXPECT_EQ(player.pX, 9000 * kMap);
    EXPECT_EQ(player.pZ, 9100 * kMap);
    EXPECT_EQ(AttackLockSteps, WARP_LOCK_STEPS);
    EXPECT_EQ(dwWarpTime, GameClock);
    EXPECT_EQ(bWarpPending, 0);
    EXPECT_EQ(lpGateField, &field);
}

TEST_F(FieldWarpsTest, AnEffectGateWarpsTwoSecondsLaterAndNoGateActsForThreeSecondsAfter) {
    sFIELD& field = FieldTable[1];
    AddGate(field, 1000, 2000, 0, 40, FIELD_GATE_EFFECT);
    player.movingFlag = 1;
    EXPECT_EQ(field.CheckGates(1010 * kMap, 0, 2000 * kMap), 1);
    EXPECT_EQ(player.pX, 1000 * kMap) << "drawn to the gate's centre";
    EXPECT_EQ(player.movingFlag, 0);
    EXPECT_EQ(dwWarpTime, GameClock - 1000);

    GameClock += 1999;
    EXPECT_EQ(field.CheckGates(1000 * kMap, 0, 2000 * kMap), 0) << "still within the quiet time";
    GameClock += 1;
    EXPECT_EQ(field.CheckGates(1000 * kMap, 0, 2000 * kMap), 1);
    EXPECT_EQ(player.pX, 9000 * kMap);
    EXPECT_EQ(AttackLockSteps, 0) << "only a kind-0 gate locks the attacks";
    EXPECT_EQ(bWarpPending, 0);

    // Standing in a gate right after the warp does nothing for 3 s.
    player.SetPosition(1000 * kMap, 0, 2000 * kMap, 0, 0, 0);
    GameClock += 2999;
    EXPECT_EQ(field.CheckGates(1000 * kMap, 0, 2000 * kMap), 0);
    GameClock += 1;
    EXPECT_EQ(field.CheckGates(1000 * kMap, 0, 2000 * kMap), 1);
}

TEST_F(FieldWarpsTest, APendingWarpIsCarriedOutByTheNextGateHitAnywhere) {
    AddGate(FieldTable[1], 1000, 2000, 0, 40, FIELD_GATE_EFFECT);
    sFIELD_GATE& other = AddGate(FieldTable[2], 5000, 5000, 0, 40, FIELD_GATE_AT_ONCE);
    other.Dest[0].x = 7000 * kMap;
    ASSERT_EQ(FieldTable[1].CheckGates(1000 * kMap, 0, 2000 * kMap), 1);
    GameClock += 2500;
    EXPECT_EQ(FieldTable[2].CheckGates(5000 * kMap, 0, 5000 * kMap), 1);
    EXPECT_EQ(player.pX, 7000 * kMap) << "the other gate's destination";
    EXPECT_EQ(bWarpPending, 0);
}

TEST_F(FieldWarpsTest, TheWindowGateKeepsGatesQuietUntilAChoiceAndTheChoiceIsBoundedByDistance) {
    sFIELD& field = FieldTable[1];
    field.ArrivalPoint = {1000 * kMap, 0, 2000 * kMap};
    AddGate(field, 1000, 2000, 0, 40, FIELD_GATE_WINDOW);
    EXPECT_EQ(field.CheckGates(1000 * kMap, 0, 2000 * kMap), 1);
    EXPECT_EQ(dwWarpTime, 0xFFFF0000u);
    GameClock += 100000;
    EXPECT_EQ(field.CheckGates(1000 * kMap, 0, 2000 * kMap), 0) << "the window is open";

    struct Case {
        int destination, level, dx; // dx: map units from the arrival point
        int result;
    };
    const Case cases[] = {
        {-1, 99, 0, 0},    // cancel
        {11, 99, 1810, 1}, // 3276100 is below 3276801
        {11, 99, 1811, 0}, // too far from the window gate
        {11, 54, 0, 0},    // below the field's level (55)
        {51, 200, 0, 0},   // past the level table: refused, not read beyond it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "destination " << c.destination << " dx " << c.dx);
        player.smCharInfo.level = c.level;
        player.pX = (1000 + c.dx) * kMap;
        player.pZ = 2000 * kMap;
        EXPECT_EQ(UseWarpGate(c.destination), c.result);
        EXPECT_EQ(bWarpPending, 1);
        EXPECT_EQ(WarpGateField, c.result ? c.destination : -1);
        EXPECT_EQ(dwWarpTime, c.result ? GameClock - 1000 : 5000u);
    }
}

// The choice in the warp-gate window is carried out by the gate the player still stands in, two
// seconds later: to the chosen field's arrival point, or after a refusal to the gate's own
// destination; a chosen field that cannot be loaded leaves the player but ends the warp.
TEST_F(FieldWarpsTest, TheWindowChoiceIsCarriedOutByTheGateTwoSecondsLater) {
    sFIELD& field = FieldTable[1];
    std::strcpy(FieldTable[11].szStageFile, "field\\none\\missing.ase");
    FieldTable[11].ArrivalPoint = {34100 * kMap, 940 * kMap, 6214 * kMap};
    field.ArrivalPoint = {1000 * kMap, 0, 2000 * kMap};
    struct Case {
        int destination;
        bool configured;  // the chosen field has a stage file
        int wantX, wantZ; // the height is the unit's own placing
    };
    const Case cases[] = {
        {11, true, 34100 * kMap, 6214 * kMap}, // the chosen field's arrival point
        {-1, true, 9000 * kMap, 9100 * kMap},  // cancelled: the gate's destination
        {11, false, 1000 * kMap, 2000 * kMap}, // cannot be loaded: stays at the gate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "destination " << c.destination << " configured " << c.configured);
        FieldTable[11].szStageFile[0] = c.configured ? 'f' : 0;
        field.GateCount = 0;
        AddGate(field, 1000, 2000, 0, 40, FIELD_GATE_WINDOW);
        bWarpPending = 0;
        dwWarpTime = 0;
        AttackLockSteps = 0;
        player.smCharInfo.level = 99;
        player.angleY = 1234;
        player.pX = 1005 * kMap;
        player.pY = 0;
        player.pZ = 2000 * kMap;
        ASSERT_EQ(field.CheckGates(player.pX, player.pY, player.pZ), 1);
        ASSERT_EQ(player.pX, 1000 * kMap) << "drawn to the gate's centre";
        if (UseWarpGate(c.destination)) {
            GameClock += 1999;
            EXPECT_EQ(field.CheckGates(player.pX, player.pY, player.pZ), 0) << "the effect is still playing";
            GameClock += 1;
        }
        // A cancel keeps the gates quiet only until 5000 + 3000 on the game clock: the next test acts.
        EXPECT_EQ(field.CheckGates(player.pX, player.pY, player.pZ), 1);
        EXPECT_EQ(player.pX, c.wantX);
        EXPECT_EQ(player.pZ, c.wantZ);
        EXPECT_EQ(player.angleY, 1234) << "the player keeps facing as it did";
        EXPECT_EQ(bWarpPending, 0);
        EXPECT_EQ(WarpGateField, -1);
        EXPECT_EQ(dwWarpTime, GameClock);
        EXPECT_EQ(AttackLockSteps, 0) << "only a kind-0 gate locks the attacks";
    }
}

TEST_F(FieldWarpsTest, ABorderLinkLoadsOnlyWhenOneLoadedFieldHasTheNearestReachableLink) {
    sFIELD& a = FieldTable[1];
    sFIELD& b = FieldTable[2];
    sFIELD& c = FieldTable[3];
    sFIELD& d = FieldTable[4];
    a.AddLinkOneWay(&c, 100, 100);
    a.AddLinkOneWay(&b, 0, 0); // a link to the other loaded field is never taken
    struct Case {
        int bLinkX; // b's link to d, map units from the origin along x; 0 none
        int x;      // player, map units
        sFIELD* expected;
        sFIELD* owner;
    };
    const Case cases[] = {
        {0, 100, &c, &a},             // only a has a link in reach
        {0, 1200, nullptr, nullptr},  // 1100^2 + 100^2 is past the reach
        {150, 140, nullptr, nullptr}, // b's link is nearer: a candidate on each side, nothing
        {900, 140, &c, &a},           // b's link is farther than a's
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << "b link " << cs.bLinkX << " x " << cs.x);
        b.LinkCount = 0;
        if (cs.bLinkX) b.AddLinkOneWay(&d, cs.bLinkX, 100);
        sFIELD* owner = nullptr;
        EXPECT_EQ(PickBorderLinkField(&a, &b, cs.x * kMap, 100 * kMap, &owner), cs.expected);
        if (cs.expected) {
            EXPECT_EQ(owner, cs.owner);
        }
    }
    // The threshold itself is out of reach: 0x120000 exactly.
    b.LinkCount = 0;
    sFIELD& e = FieldTable[5];
    e.AddLinkOneWay(&c, 0, 0);
    // 768^2 + 768^2 is the reach exactly.
    EXPECT_EQ(PickBorderLinkField(&e, nullptr, 768 * kMap, 768 * kMap, nullptr), nullptr);
    EXPECT_EQ(PickBorderLinkField(&e, nullptr, 767 * kMap, 768 * kMap, nullptr), &c);
}

TEST_F(FieldWarpsTest, BorderLinksAreLookedAtOnEverySixtyFourthCall) {
    sFIELD& a = FieldTable[1];
    a.AddLinkOneWay(&FieldTable[3], 0, 0);
    PlayStagePair.field[0] = &a;
    for (int i = 1; i <= 128; ++i)
        EXPECT_EQ(CheckBorderLinks(0, 0, 0), 1);
    EXPECT_EQ(dwLinkCheckCount, 128u);
}

TEST_F(FieldWarpsTest, FieldLoadersRefuseUnknownFieldsAndGiveTheirStartPoints) {
    sFIELD& field = FieldTable[12];
    std::strcpy(field.szStageFile, "field\\none\\missing.ase");
    field.DefaultStartX = 300;
    field.DefaultStartZ = -400;
    field.AddStartPoint(10, 10);
    field.AddStartPoint(500, -500);
    int x = -1, z = -1;
    EXPECT_EQ(LoadFieldDefault(12, &x, &z), 1);
    EXPECT_EQ(x, 300 * kMap);
    EXPECT_EQ(z, -400 * kMap);
    EXPECT_EQ(LoadFieldAt(12, 490 * kMap, -480 * kMap, &x, &z), 1);
    EXPECT_EQ(x, 500 * kMap);
    EXPECT_EQ(z, -500 * kMap);
    // Field numbers from server messages: out of the table, negative or not configured.
    for (int bad : {256, 1000, -1, 13}) {
        SCOPED_TRACE(bad);
        x = z = 77;
        EXPECT_EQ(LoadFieldDefault(bad, &x, &z), 0);
        EXPECT_EQ(LoadFieldAt(bad, 0, 0, &x, &z), 0);
        EXPECT_EQ(x, 77) << "nothing is written for a refused field";
        EXPECT_EQ(WarpToField(bad), 0);
    }
    player.pX = 5;
    EXPECT_EQ(WarpToField(12), 1);
    EXPECT_EQ(player.pX, 300 * kMap);
    EXPECT_EQ(player.pZ, -400 * kMap);
    EXPECT_EQ(EasedCameraPoint.x, player.pX) << "the camera does not travel";
    EXPECT_EQ(EasedCameraTarget.z, player.pZ);
}

TEST_F(FieldWarpsTest, TheHomeTownFollowsTheClass) {
    std::strcpy(FieldTable[3].szStageFile, "field\\a.ase");
    std::strcpy(FieldTable[21].szStageFile, "field\\b.ase");
    for (int c : {0, 1, 2, 3, 4, 9, 11})
        EXPECT_EQ(GetHomeTownField(c), 3) << c;
    for (int c : {5, 6, 7, 8, 10})
        EXPECT_EQ(GetHomeTownField(c), 21) << c;
    FieldTable[21].szStageFile[0] = 0;
    EXPECT_EQ(GetHomeTownField(6), 3) << "an unconfigured second town falls back";
}

// Where the revive and start warps put the player: the castle's revive points or start points,
// the home town's start points by class, the town entry point.
TEST_F(FieldWarpsTest, RevivesAndStartsLandOnTheirFieldsPoints) {
    auto contains = [](const std::vector<std::pair<int, int>>& points, int x, int z) {
        for (const auto& p : points)
            if (p.first * kMap == x && p.second * kMap == z) return true;
        return false;
    };
    sFIELD& castle = FieldTable[CASTLE_FIELD_NUMBER];
    std::strcpy(castle.szStageFile, "field\\none\\missing.ase");
    castle.SetDefaultStart(35225, -23847);
    castle.AddStartPoint(33920, -23479);
    castle.AddStartPoint(35247, -23355);
    const std::vector<std::pair<int, int>> castleStarts = {{33920, -23479}, {35247, -23355}};
    std::vector<std::pair<int, int>> revive;
    for (const auto& p : CastleRevivePoints)
        revive.push_back({p[0], p[1]});
    struct Castle {
        int flag, type;
        std::vector<std::pair<int, int>> points;
    } castles[] = {
        {1, FIELD_TYPE_CASTLE, revive},
        {0, FIELD_TYPE_CASTLE, castleStarts},
        {0, FIELD_TYPE_DUNGEON, {{35225, -23847}}}, // not a castle field: the default start
    };
    for (const Castle& c : castles) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " type " << c.type);
        castle.FieldType = c.type;
        for (int round = 0; round < 20; ++round) {
            int x = 0, z = 0;
            ASSERT_EQ(WarpToCastleField(c.flag, &x, &z), 1);
            EXPECT_TRUE(contains(c.points, x, z)) << x << "," << z;
            EXPECT_EQ(player.pX, x);
            EXPECT_EQ(player.pZ, z);
        }
    }
    int x = 7, z = 7;
    WarpToCastleField(1, &x, nullptr);
    EXPECT_EQ(x, 7) << "the place is given only to a caller that takes both halves";

    std::strcpy(FieldTable[3].szStageFile, "field\\none\\a.ase");
    std::strcpy(FieldTable[21].szStageFile, "field\\none\\b.ase");
    FieldTable[3].AddStartPoint(2592, -18566);
    FieldTable[3].AddStartPoint(-1047, -16973);
    FieldTable[21].AddStartPoint(2287, 74131);
    FieldTable[21].AddStartPoint(3547, 75500);
    struct Home {
        int classCode;
        std::vector<std::pair<int, int>> points;
    } homes[] = {
        {9, {{2592, -18566}, {-1047, -16973}}},
        {11, {{2592, -18566}, {-1047, -16973}}},
        {6, {{2287, 74131}, {3547, 75500}}},
        {10, {{2287, 74131}, {3547, 75500}}},
    };
    for (const Home& h : homes) {
        SCOPED_TRACE(testing::Message() << "class " << h.classCode);
        player.smCharInfo.classCode = h.classCode;
        for (int round = 0; round < 20; ++round) {
            x = z = 0;
            WarpToHomeTown(&x, &z);
            EXPECT_TRUE(contains(h.points, x, z)) << x << "," << z;
        }
    }
    // A home town without start points gives its default start.
    FieldTable[3].StartPointCount = 0;
    FieldTable[3].SetDefaultStart(2596, -18738);
    player.smCharInfo.classCode = 1;
    WarpToHomeTown(&x, &z);
    EXPECT_EQ(x, 2596 * kMap);
    EXPECT_EQ(z, -18738 * kMap);

    EXPECT_EQ(LoadTownAtEntryPoint(&x, &z), 1);
    EXPECT_EQ(x, 1746 * kMap);
    EXPECT_EQ(z, -19756 * kMap);
}

TEST_F(FieldWarpsTest, TheChatPhraseWarpsOnlyFromItsSpotsInItsField) {
    sFIELD& field = FieldTable[CHAT_WARP_FIELD];
    std::strcpy(field.szStageFile, "field\\none\\missing.ase");
    field.FieldNumber = CHAT_WARP_FIELD;
    field.AddStartPoint(0, 0);
    PlayStagePair.field[0] = &field;
    struct Case {
        int x, z; // map units
        int fieldNumber;
        const char* text;
        int channel;
        bool warps;
    };
    const Case cases[] = {
        {16046 + 100, -62546 - 100, 48, CHAT_WARP_PHRASE, 0, true}, // the box edge on both axes
        {16046 + 101, -62546, 48, CHAT_WARP_PHRASE, 0, false},
        {9552, -62534, 48, CHAT_WARP_PHRASE, 0, true},
        {9552, -62534, 47, CHAT_WARP_PHRASE, 0, false}, // another field
        {9552, -62534, 48, CHAT_WARP_PHRASE, 1, false}, // another channel
        {9552, -62534, 48, "walk calm under bright moons, kin!", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " " << c.text);
        player.stageSlot = 0;
        player.pX = c.x * kMap;
        player.pZ = c.z * kMap;
        EXPECT_EQ(CheckWarpChatPhrase(c.fieldNumber, c.text, c.channel), 1);
        EXPECT_EQ(player.pX == 12773 * kMap && player.pZ == -59855 * kMap, c.warps);
    }
    EXPECT_EQ(CheckWarpChatPhrase(48, nullptr, 0), 0);
    player.stageSlot = -1;
    player.pX = 9552 * kMap;
    player.pZ = -62534 * kMap;
    EXPECT_EQ(CheckWarpChatPhrase(48, CHAT_WARP_PHRASE, 0), 1);
    EXPECT_EQ(player.pX, 9552 * kMap) << "no stage under the player";
}

} // namespace

// A field's stage goes through the model-load queue; a stage file that does not load leaves the
// pair as it was.
// Where a loaded stage goes: beside the first slot's field into the second, beside the second's or
// alone into the first, and (a mend: the callers keep no stage they are handed back) beside a field
// no slot holds into the first too; the names follow the slots and running link timers move on.
TEST_F(FieldWarpsTest, AFieldStageTakesTheSlotItsPartnerLeaves) {
    CopySample({"field/zorodive"});
    Keep(ModelLoadQueue);
    Keep(MiniMapStage);
    Keep(ServerLinks.recvTime);
    sFIELD* f[5];
    for (int i = 0; i < 5; ++i) {
        f[i] = &FieldTable[3 + i];
        std::strcpy(f[i]->szStageFile, "field\\zorodive\\village-2.ase");
    }
    const struct {
        const char* name;
        sFIELD *field, *partner;
        sFIELD *slot0, *slot1;
    } cases[] = {
        {"alone", f[0], nullptr, f[0], nullptr},
        {"beside the first slot's field", f[1], f[0], f[0], f[1]},
        {"beside the second slot's field", f[2], f[1], f[2], f[1]},
        {"beside a field no slot holds", f[3], f[4], f[3], f[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerLinks.recvTime[0] = 1;
        ServerLinks.recvTime[1] = 0;
        smSTAGE* stage = LoadFieldStage(c.field, c.partner);
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(PlayStagePair.field[0], c.slot0);
        EXPECT_EQ(PlayStagePair.field[1], c.slot1);
        EXPECT_EQ(PlayStagePair.stage[c.field == c.slot0 ? 0 : 1], stage);
        EXPECT_STREQ(PlayStagePair.fileName[1], c.slot1 ? c.slot1->szStageFile : "");
        EXPECT_GT(ServerLinks.recvTime[0], 1u) << "a running timer moves to now";
        EXPECT_EQ(ServerLinks.recvTime[1], 0u) << "a stopped one stays stopped";
        EXPECT_EQ(LoadFieldStage(c.field, nullptr), stage) << "a loaded field gives its stage back";
    }
    CloseStagePair();
}

TEST_F(FieldWarpsTest, AFieldStageLoadsThroughTheModelLoadQueue) {
    CopySample({"field/zorodive"});
    Keep(ModelLoadQueue);
    Keep(MiniMapStage);
    sFIELD& town = FieldTable[3];
    std::strcpy(town.szStageFile, "field\\zorodive\\village-2.ase");
    sFIELD& missing = FieldTable[4];
    std::strcpy(missing.szStageFile, "field\\zorodive\\missing.ase");
    const struct {
        const char* name;
        sFIELD* field;
        bool loaded;
    } cases[] = {{"the sample town", &town, true}, {"a missing stage file", &missing, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = ModelLoadQueue.writeCounter;
        smSTAGE* stage = LoadFieldStage(c.field, nullptr);
        EXPECT_EQ(ModelLoadQueue.writeCounter, before + 1);
        EXPECT_EQ(stage != nullptr, c.loaded);
        EXPECT_EQ(PlayStagePair.field[0], &town) << "a failed load keeps the pair";
    }
    CloseStagePair();
}
