// A game session against the scripted peer on the manual clock: the sample's two fields, the
// peer's links and the character chosen on the selection screen, for the play tests.
#pragma once

#include "shell_fixture.h"

#include "base/server_addresses.h"
#include "engine/engine_config.h"
#include "engine/engine_math.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "messages/attack_messages.h"
#include "net/connection_table.h"
#include "messages/keep_alive_messages.h"
#include "net/message_codes.h"
#include "messages/network_upkeep.h"
#include "net/protocol.h"
#include "messages/receive_dispatcher.h"
#include "messages/request_senders.h"
#include "net/server_links.h"
#include "messages/unit_world_messages.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "support/message_bytes.h"
#include "support/peer_monsters.h"
#include "support/hand_over_guard.h"
#include "support/scripted_peer.h"
#include "units/combat.h"
#include "units/model_cache.h"
#include "units/own_step.h"
#include "units/unit.h"
#include "units/unit_fixture.h"
#include "units/unit_messages.h"
#include "world/field_record.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <algorithm>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace shell_test;
using net_test::PeerUnitPlace;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Named, not anonymous: the folder's tests build in batches and these helpers' names are common.
namespace play_session {

constexpr int32_t kMonsterId = 9001;
constexpr int32_t kOwnId = 4242; // the scripted peer's character id

using net_test::Message;
using net_test::Put;

// Every global the session changes beyond the shell's own, put back after the test.
struct SessionGlobals {
    ScopedBytes<decltype(LoginAccount)> account{LoginAccount};
    testing_support::HandOverGuard handOver; // the character name among it
    ScopedBytes<decltype(CharListRows)> charRows{CharListRows};
    ScopedValue<int> charCount{CharListCount};
    ScopedBytes<smCONFIG> config{smConfig};
    ScopedBytes<sSERVER_LINK_STATE> links{ServerLinks};
    ScopedValue<smCONNECTION*> data{lpConnData}, user{lpConnUser}, extend{lpConnExtend};
    ScopedValue<int> dataPort{DataLinkPort}, portServer{PortServerPort};
    ScopedValue<HWND> notify{NotifyWindow}, activeEdit{ActiveChatEdit};
    ScopedValue<int> chatBox{ChatBoxOpen}; // the chat box a test pins
    ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    ScopedValue<smUNIT*> player{PlayerUnit};
    ScopedValue<smUNITINFO*> playerInfo{PlayerInfo};
    ScopedBytes<sNETWORK_UPKEEP> upkeep{NetworkUpkeep};
    ScopedBytes<sPOSITION_THINNING> thinning{PositionThinning};
    ScopedBytes<decltype(FieldTable)> fields{FieldTable};
    ScopedValue<int> fieldCount{FieldCount};
    ScopedBytes<sPLAY_STAGE_PAIR> pair{PlayStagePair};
    ScopedValue<smUNIT*> hover{lpHoverChar}, target{lpTargetChar};
    ScopedValue<int> action{bTargetAction}, hand{TargetSkillHand}, autoAttack{bAutoAttack}, hold{bHoldAttack},
        lock{AttackLockSteps};
    ScopedValue<DWORD> autoSave{dwAutoSaveTime};
    // The monster's information is cached when it arrives.
    ScopedBytes<sUNIT_INFO_CACHE> infoCache{UnitInfoCache};
    std::unique_ptr<unit_test::SavedBytes> units = unit_test::Save(OtherUnits);
};

class PlaySessionTest : public ShellFixture {
  protected:
    SessionGlobals globals;
    smUNIT player{};
    // Before the peer: its serving thread may call the pack until the peer is gone.
    net_test::MonsterPack pack;
    std::unique_ptr<net_test::ScriptedPeer> peer;

    void SetUp() override {
        ShellFixture::SetUp();
        InitSinCosTables();
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        std::memset(static_cast<void*>(OtherUnits), 0, sizeof OtherUnits);
        // The two sample fields, their sky and the sample monster.
        for (const char* folder :
             {"field/zorodive", "field/forest", "effect/sky", "char/monster", "char/sample"}) {
            std::filesystem::create_directories(gameDir.dir().file(folder));
            std::filesystem::copy(std::string(GAME_DATA_DIR) + "/" + folder, gameDir.dir().file(folder),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        plat::ForgetPathCache();
        // The model-information caches the build makes beside the texts.
        auto def = std::make_unique<smMODELDEF>();
        for (const char* text : {"char\\sample\\hero.inf", "char\\monster\\mirecrawler\\mirecrawler.inf"})
            ASSERT_EQ(MakeModelInfoCache(text, def.get()), 1) << text;
        // Models load into fresh caches, emptied again when the test ends.
        FreeModelCaches();
        InitModelCaches();

        peer = StartScriptedPeer();
        ASSERT_TRUE(peer->ok());
        // The User link on a host of its own: its keep-alives then go on their own connection.
        ASSERT_TRUE(peer->ListenAlso("127.0.0.2"));
        for (char* host : {smConfig.mainServerAddr, smConfig.dataServerAddr, smConfig.userServerAddr,
                           smConfig.extendServerAddr})
            std::strcpy(host, "127.0.0.1");
        std::strcpy(smConfig.userServerAddr, "127.0.0.2");
        smConfig.mainServerPort = smConfig.dataServerPort = smConfig.userServerPort =
            smConfig.extendServerPort = peer->port();
        DataLinkPort = PortServerPort = peer->port();
        lpConnData = lpConnUser = lpConnExtend = nullptr;
        std::memset(&ServerLinks, 0, sizeof ServerLinks);
        NetworkUpkeep = {};

        // The character chosen on the selection screen.
        std::strcpy(LoginAccount, "wren");
        std::strcpy(szCharName, "Brindle");
        std::memset(CharListRows, 0, sizeof CharListRows);
        std::strcpy(CharListRows[0].name, "Brindle");
        std::strcpy(CharListRows[0].modelFile, "char\\sample\\hero.inf");
        CharListRows[0].startField = -1;
        CharListCount = 1;
        player = smUNIT{};
        PlayerUnit = &player;
        ClearPlayerTarget();
    }
    void TearDown() override {
        ShellFixture::TearDown();
        CloseAllServerLinks();
        FreeModelCaches();
        InitModelCaches();
        peer.reset();
    }

    // Frames of 20 ms, the window's messages handled between them, until pred holds; at most
    // frames frames.
    template <class Pred> bool FramesUntil(Pred pred, int frames) {
        for (int i = 0; i < frames; ++i) {
            Pump();
            if (pred()) return true;
            Frame(20);
        }
        Pump();
        return pred();
    }
    // Waits (real time, bounded) until the peer took count messages with the code, handling the
    // window's messages meanwhile: each finished send is handed back to the main thread.
    bool PeerTook(uint32_t code, int count = 1) {
        for (int i = 0; i < 500; ++i) {
            Pump();
            if (PeerCount(code) >= count) return true;
            peer->WaitFor(
                [&](const std::vector<net_test::PeerMessage>& all) {
                    int n = 0;
                    for (const net_test::PeerMessage& m : all)
                        n += m.Code() == code;
                    return n >= count;
                },
                10);
        }
        return PeerCount(code) >= count;
    }
    int PeerCount(uint32_t code) const {
        int n = 0;
        for (const net_test::PeerMessage& m : peer->Received())
            n += m.Code() == code;
        return n;
    }
    std::vector<net_test::PeerMessage> Taken(uint32_t code) const {
        std::vector<net_test::PeerMessage> out;
        for (const net_test::PeerMessage& m : peer->Received())
            if (m.Code() == code) out.push_back(m);
        return out;
    }
    // The codes the peer took, for the failure messages.
    std::string Codes() const {
        std::string out;
        char text[32];
        for (const net_test::PeerMessage& m : peer->Received()) {
            std::snprintf(text, sizeof text, " %d:%08X", m.connection, m.Code());
            out += text;
        }
        return out;
    }
    // The game start on the sample home town; the first network step's character request brings
    // the id and the game start.
    // What the selection screen does when the listed character is chosen, then the game start.
    void EnterGame() {
        HandOverListedCharacter(CharListRows[0]);
        std::vector<BYTE> id = Message(MSG_CHAR_ID, 16);
        Put(id, 8, 1);
        Put(id, 12, kOwnId);
        std::vector<BYTE> start = Message(0x48470080, 16);
        Put(start, 8, static_cast<int32_t>(GetTickCount()));
        peer->Answer(0x48470082, {id, start});

        ASSERT_EQ(SetGameMode(2), 1);
        smUNIT* own = PlayerUnit;
        ASSERT_NE(own, nullptr);
        ASSERT_NE(PlayStagePair.stage[0], nullptr);
        ASSERT_NE(PlayStagePair.stage[1], nullptr);
        EXPECT_EQ(PlayStagePair.field[0], &FieldTable[3]);
        EXPECT_EQ(PlayStagePair.field[1], &FieldTable[2]);
        EXPECT_EQ(GetUnitField(own), &FieldTable[3]) << "the game starts in the home town";

        // The first network step connects the links and asks for the character; the answers
        // come at the network's pace.
        Frame(20);
        ASSERT_TRUE(PeerTook(0x48470082)) << Codes();
        ASSERT_TRUE(PumpUntil([&] { return own->serverId == static_cast<uint32_t>(kOwnId); }))
            << "the character id never came; the peer took" << Codes();
    }
    // The server announces a monster at x, y, z with the next position the player streams; the
    // information request for it brings its information. With keepStreaming every later position
    // of the player is answered with the monster's too; else the monster moves only as pushed.
    void AnnounceMonster(int32_t x, int32_t y, int32_t z, bool keepStreaming) {
        const net_test::PeerUnitPlace place{kMonsterId, x, y, z, 0};
        peer->Answer(MSG_REQUEST_CHAR_INFO, {net_test::MakeMonsterInfo(place)});
        peer->Answer(MSG_UNIT_STATE_PACKED, {net_test::MakeUnitStateBundle({place})});
        // Counted once the answer is set: every position message the peer takes from here on is
        // answered with the monster.
        const int streamed = PeerCount(MSG_UNIT_STATE_PACKED);
        const DWORD lastPosition = NetworkUpkeep.lastPositionTime;
        ASSERT_TRUE(FramesUntil([&] { return NetworkUpkeep.lastPositionTime != lastPosition; }, 100));
        ASSERT_TRUE(PeerTook(MSG_UNIT_STATE_PACKED, streamed + 1)) << Codes();
        ASSERT_TRUE(PumpUntil([&] { return Monster() != nullptr; })) << "the monster's position never came";
        ASSERT_TRUE(PeerTook(MSG_REQUEST_CHAR_INFO)) << Codes();
        ASSERT_TRUE(PumpUntil([&] { return Monster() && Monster()->smCharInfo.kind == UNIT_KIND_MONSTER; }))
            << "the monster's information never came; the peer took" << Codes();
        EXPECT_STREQ(Monster()->smCharInfo.szName, "Mire Crawler");
        if (!keepStreaming) peer->Answer(MSG_UNIT_STATE_PACKED, {});
    }
    // The player walks east through the town, then north out of it onto the forest's ground.
    void WalkIntoTheForest() {
        smUNIT* own = PlayerUnit;
        const int fromX = own->pX, fromZ = own->pZ;
        own->angleY = smHeadingTo(own->pX >> 8, own->pZ >> 8, 1700, -16400);
        own->movingFlag = 1;
        ASSERT_TRUE(FramesUntil([&] { return (own->pX >> 8) >= 1650; }, 3000))
            << "the player stands at " << (own->pX >> 8) << ", " << (own->pZ >> 8);
        EXPECT_EQ(GetUnitField(own), &FieldTable[3]);
        own->angleY = smHeadingTo(own->pX >> 8, own->pZ >> 8, own->pX >> 8, -13000);
        own->movingFlag = 1;
        ASSERT_TRUE(FramesUntil([&] { return GetUnitField(own) == &FieldTable[2]; }, 3000))
            << "the player stands at " << (own->pX >> 8) << ", " << (own->pZ >> 8) << " from " << (fromX >> 8)
            << ", " << (fromZ >> 8) << " moving " << own->movingFlag << " slot " << own->stageSlot;
        own->movingFlag = 0;
        EXPECT_EQ(PlayStagePair.field[1], &FieldTable[2]);
    }
    static smUNIT* Monster() {
        for (smUNIT& unit : OtherUnits)
            if (unit.inUse && unit.serverId == static_cast<uint32_t>(kMonsterId)) return &unit;
        return nullptr;
    }
};

} // namespace play_session
