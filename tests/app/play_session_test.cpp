// A whole game session against the scripted peer, in frames on the manual clock: the game start
// on the sample home town, the first network step's character request and its answers, a
// monster the peer announces in the neighbouring forest, the walk across the border into the
// forest, the attacks as the peer receives them, the position stream and the keep-alives.
//
// Frames move the game on; the peer and the link threads run in real time. So a frame loop only
// waits for what the game itself does (a walk, a send handed to a link), and whatever crosses the
// network is waited for in real time, bounded, by the event that shows it arrived: a number of
// frames says nothing about how far a loaded machine got with a round trip.
#include "play_session_fixture.h"

namespace play_session {

// The monster's state after a blow: its life in the stream's header, no position records.
std::vector<BYTE> MonsterLife(int16_t life, int16_t lifeMax) {
    std::vector<BYTE> m = Message(MSG_UNIT_STATE_PACKED, UNIT_STREAM_HEADER_SIZE);
    Put(m, 8, kMonsterId);
    std::memcpy(m.data() + 24, &life, 2);
    std::memcpy(m.data() + 26, &lifeMax, 2);
    m[40] = 1; // its level
    return m;
}

// The monster's attack motion as the server streams it: two records, the motion's first and last
// frames, that many steps apart, at its place and facing the target.
std::vector<BYTE> MonsterAttackStream(const smUNIT& monster, int targetId, int steps) {
    const smMODELDEF* def = monster.primaryDef;
    int index = -1;
    for (int i = 0; def && i < def->motionCount && i < MODEL_MOTION_MAX; ++i)
        if (def->motions[i].stateCode == MOTION_STATE_ATTACK) {
            index = i;
            break;
        }
    if (index < 0) return {};
    const smMOTIONDEF& attack = def->motions[index];
    std::vector<BYTE> m =
        Message(MSG_UNIT_STATE_PACKED, UNIT_STREAM_HEADER_SIZE + 2 * UNIT_STREAM_RECORD_SIZE);
    Put(m, 8, static_cast<int32_t>(monster.serverId));
    Put(m, 16, 2);
    std::memcpy(m.data() + 24, &monster.smCharInfo.life, 2);
    std::memcpy(m.data() + 26, &monster.smCharInfo.lifeMax, 2);
    m[40] = static_cast<BYTE>(monster.smCharInfo.level);
    for (int i = 0; i < 2; ++i) {
        smUNIT_RING_RECORD r{};
        r.x = monster.pX;
        r.y = monster.pY;
        r.z = monster.pZ;
        r.frameWord = static_cast<uint32_t>((i ? attack.endFrame : attack.startFrame) * UNIT_TICKS_PER_FRAME);
        r.heading = static_cast<int16_t>(monster.angleY);
        r.motionIndex = static_cast<int16_t>(index);
        r.armourRow = r.leftRow = r.rightRow = -1;
        r.eventCode = -1;
        r.targetId = static_cast<uint32_t>(targetId);
        const int at = UNIT_STREAM_HEADER_SIZE + i * UNIT_STREAM_RECORD_SIZE;
        Put(m, at, i ? steps : 0);
        std::memcpy(m.data() + at + 4, &r, sizeof r);
    }
    return m;
}

// The server's word that the monster hit the own character where it stands (carrying the
// monster's level and rating for the hit roll), its check word made.
std::vector<BYTE> MonsterHit(const smUNIT& monster, const smUNIT& own, int damage) {
    // Its reach is in squared whole units.
    sUNIT_HIT hit =
        MakeUnitHit(static_cast<int32_t>(monster.serverId), 0, own.pX, own.pY, own.pZ, 0, 100 * 100, damage);
    hit.skill = 1;      // its level
    hit.skillLevel = 7; // its rating
    hit.check = MakeAttackResultCheck(&hit);
    return net_test::BytesOf(hit);
}

TEST_F(PlaySessionTest, ThePlayerWalksIntoTheForestAndAttacksTheMonsterThePeerAnnounced) {
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    smUNIT* own = PlayerUnit;

    ASSERT_NO_FATAL_FAILURE(WalkIntoTheForest());

    // Near the player the server announces a monster.
    const int32_t monsterX = own->pX + 200 * 256, monsterZ = own->pZ + 200 * 256;
    ASSERT_NO_FATAL_FAILURE(AnnounceMonster(monsterX, own->pY, monsterZ, true));
    smUNIT* monster = Monster();

    // The player goes for it, as a click on it asks; the server answers the blow with the
    // monster's death.
    peer->Answer(MSG_ATTACK, {MonsterLife(0, 80)});
    // A blow the hit roll misses sends nothing and drops the target: the player clicks again.
    // A blow that hits is handed to the link, which stamps the monster.
    monster->lastAttackedTime = 0;
    const auto attacked = [&] {
        if (!lpTargetChar && monster->smCharInfo.life > 0) {
            lpTargetChar = monster;
            bTargetAction = 1;
            bAutoAttack = 1;
        }
        LeftButtonHeld = 1; // held: the attack goes on
        return monster->lastAttackedTime != 0;
    };
    ASSERT_TRUE(FramesUntil(attacked, 1000))
        << "no attack; the player stands at " << (own->pX >> 8) << ", " << (own->pZ >> 8) << " motion "
        << (own->motion ? own->motion->stateCode : -1) << " moving " << own->movingFlag << " action "
        << bTargetAction << " target " << (lpTargetChar != nullptr) << " monster " << (monster->pX >> 8)
        << "," << (monster->pZ >> 8) << " inUse " << monster->inUse << " codes " << Codes();
    EXPECT_EQ(GetUnitField(own), &FieldTable[2]) << "the attack came from the forest";
    ASSERT_TRUE(PeerTook(MSG_ATTACK)) << Codes();

    // The attack as the peer took it: on the User link's connection, the check word over it.
    const net_test::PeerMessage attack = Taken(MSG_ATTACK).front();
    ASSERT_EQ(attack.bytes.size(), static_cast<size_t>(ATTACK_SIZE));
    EXPECT_TRUE(attack.wrapped);
    EXPECT_EQ(attack.Word(0), ATTACK_SIZE);
    EXPECT_EQ(attack.Word(12), kOwnId);
    EXPECT_EQ(attack.Word(16), kMonsterId);
    EXPECT_EQ(attack.Word(20), monster->pX);
    EXPECT_EQ(attack.Word(28), monster->pZ);
    EXPECT_EQ(static_cast<uint32_t>(attack.Word(8)), MakeAttackCheck(attack.bytes.data()));
    EXPECT_EQ(attack.Word(72) & 0xFFFF, 2) << "the forest's field number";

    // The monster's death ends the fight.
    ASSERT_TRUE(PumpUntil([&] { return monster->smCharInfo.life == 0; })) << Codes();
    ASSERT_TRUE(FramesUntil([&] { return lpTargetChar == nullptr; }, 100));
    LeftButtonHeld = 0;

    // The position stream and the keep-alives went on all along; a keep-alive pass is run to the
    // end so that the ones it sends are in flight.
    const uint32_t nextPass = (NetworkUpkeep.stepCounter / KEEP_ALIVE_STEPS + 1) * KEEP_ALIVE_STEPS;
    ASSERT_TRUE(FramesUntil([&] { return NetworkUpkeep.stepCounter > nextPass; }, 800));
    ASSERT_TRUE(PeerTook(MSG_UNIT_STATE_PACKED, 2)) << Codes();
    for (const net_test::PeerMessage& m : Taken(MSG_UNIT_STATE_PACKED))
        EXPECT_EQ(m.Word(8), kOwnId);
    ASSERT_TRUE(PeerTook(MSG_ALIVE_MAIN)) << Codes();
    ASSERT_TRUE(PeerTook(MSG_ALIVE_USER)) << Codes();
}

// What scripts/run shows: the peer program's pack of monsters around the player in the home town,
// drawn, and kept while the player's position stream goes on (each asked for once, not let go
// and announced again).
TEST_F(PlaySessionTest, ThePeersMonsterPackStandsAroundThePlayerAndStays) {
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    pack.ServeOn(*peer);
    const int packSize = static_cast<int>(net_test::MonsterPack::DefaultOffsets().size());
    const auto packUnits = [] {
        std::vector<smUNIT*> found;
        for (smUNIT& unit : OtherUnits)
            if (unit.inUse && unit.serverId >= static_cast<uint32_t>(net_test::MonsterPack::kFirstId) &&
                unit.smCharInfo.kind == UNIT_KIND_MONSTER)
                found.push_back(&unit);
        return found;
    };
    const DWORD lastPosition = NetworkUpkeep.lastPositionTime;
    ASSERT_TRUE(FramesUntil([&] { return NetworkUpkeep.lastPositionTime != lastPosition; }, 100));
    ASSERT_TRUE(PeerTook(MSG_REQUEST_CHAR_INFO, packSize)) << Codes();
    ASSERT_TRUE(PumpUntil([&] { return static_cast<int>(packUnits().size()) == packSize; }))
        << "the monsters' information never came; the peer took" << Codes();
    const std::vector<PeerUnitPlace> laid = pack.Monsters();
    ASSERT_EQ(static_cast<int>(laid.size()), packSize);
    const std::vector<smUNIT*> units = packUnits();
    for (smUNIT* unit : units) {
        EXPECT_STREQ(unit->smCharInfo.szName, "Mire Crawler");
        const auto place = std::find_if(laid.begin(), laid.end(), [&](const PeerUnitPlace& p) {
            return p.id == static_cast<int32_t>(unit->serverId);
        });
        ASSERT_NE(place, laid.end());
        EXPECT_EQ(unit->pX, place->x);
        EXPECT_EQ(unit->pZ, place->z);
    }
    ASSERT_TRUE(FramesUntil(
        [&] {
            for (smUNIT* unit : units)
                if (!unit->ready || GetUnitDrawnCount(unit) == 0 || !unit->onScreen) return false;
            return true;
        },
        200))
        << [&] {
               std::string out;
               for (smUNIT* unit : units)
                   out += " [ready " + std::to_string(unit->ready) + " drawn " +
                          std::to_string(GetUnitDrawnCount(unit)) + " on screen " +
                          std::to_string(unit->onScreen) + " at " + std::to_string(unit->pX >> 8) + ", " +
                          std::to_string(unit->pY >> 8) + ", " + std::to_string(unit->pZ >> 8) + "]";
               return out + " player at " + std::to_string(PlayerUnit->pX >> 8) + ", " +
                      std::to_string(PlayerUnit->pY >> 8) + ", " + std::to_string(PlayerUnit->pZ >> 8);
           }();

    // Three more positions, each answered with the pack, and a look for stale units later, the
    // same units stand there and none was asked for again.
    const uint32_t staleCheck = NetworkUpkeep.lastStaleStep;
    for (int i = 0; i < 3; ++i) {
        const DWORD sent = NetworkUpkeep.lastPositionTime;
        ASSERT_TRUE(FramesUntil([&] { return NetworkUpkeep.lastPositionTime != sent; }, 200));
        const DWORD answeredAfter = GameClock;
        ASSERT_TRUE(PumpUntil([&] {
            for (smUNIT* unit : units)
                if (unit->lastUpdateTime < answeredAfter) return false;
            return true;
        })) << Codes();
    }
    ASSERT_TRUE(FramesUntil([&] { return NetworkUpkeep.lastStaleStep != staleCheck; }, 2000));
    EXPECT_EQ(packUnits(), units);
    EXPECT_EQ(PeerCount(MSG_REQUEST_CHAR_INFO), packSize) << Codes();
}

TEST_F(PlaySessionTest, ThePlayerFightsAMonsterOfThePeerFallsAndRevives) {
    testing_support::ScopedRandState seed{2024};
    ScopedValue<int> difficulty{GameDifficulty};
    std::unique_ptr<unit_test::SavedBytes> ownStep = unit_test::Save(OwnStep);
    // The sample hero has no dying motion (other tests rely on that): this character is the hero
    // with one, made of the same motion files.
    {
        std::string text = gameDir.dir().read("char/sample/hero.inf");
        // After the big landing, the last motion of the stand file, a dying motion over its frames.
        const std::string after = "*\xED\x81\xB0\xEC\xB0\xA9\xEC\xA7\x80\xEB\x8F\x99\xEC\x9E\x91\t20 40";
        const size_t at = text.find(after);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + after.size(), "\n*\xEC\xA3\xBD\xEB\x8A\x94\xEB\x8F\x99\xEC\x9E\x91\t0 40");
        gameDir.dir().write("char/sample/fighter.inf", text);
        auto def = std::make_unique<smMODELDEF>();
        ASSERT_EQ(MakeModelInfoCache("char\\sample\\fighter.inf", def.get()), 1);
        std::strcpy(CharListRows[0].modelFile, "char\\sample\\fighter.inf");
    }
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    GameDifficulty = 0; // the easiest: four times the hit chance, so the monster's blows land
    smUNIT* own = PlayerUnit;
    ASSERT_NO_FATAL_FAILURE(WalkIntoTheForest());

    // A monster a few steps east of the player, silent once announced: it moves only as pushed.
    ASSERT_NO_FATAL_FAILURE(AnnounceMonster(own->pX + 70 * 256, own->pY, own->pZ, false));
    smUNIT* monster = Monster();
    // The world drawing of a frame puts it on the screen, where the mouse can find it.
    ASSERT_TRUE(FramesUntil(
        [&] { return monster->ready && GetUnitDrawnCount(monster) > 0 && monster->onScreen; }, 200))
        << "ready " << monster->ready << " drawn " << monster->drawnCount << " on screen "
        << monster->onScreen;

    // A click on the monster where this frame drew it makes it the target; the player steps up to
    // it, swings, and the blow goes out. The server has nothing to say to it.
    peer->Answer(MSG_ATTACK, {});
    const int* rect = monster->screenRect;
    const LPARAM at = MAKELPARAM((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
    Input(WM_MOUSEMOVE, 0, at);
    ASSERT_TRUE(FramesUntil([&] { return lpHoverChar == monster; }, 5))
        << "the mouse is not over the monster";
    monster->lastAttackedTime = 0;
    Input(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(lpTargetChar, monster);
    // A blow the hit roll misses sends nothing and drops the target: the player clicks again,
    // where the monster is drawn now (the camera has followed the player's steps), once the
    // pointer there shows it; a press over the ground would only walk.
    const auto blowSent = [&] {
        if (monster->lastAttackedTime) return true;
        if (!lpTargetChar) {
            const int* now = monster->screenRect;
            const LPARAM there = MAKELPARAM((now[0] + now[2]) / 2, (now[1] + now[3]) / 2);
            Input(WM_MOUSEMOVE, 0, there);
            if (lpHoverChar == monster) Input(WM_LBUTTONDOWN, MK_LBUTTON, there);
        }
        return false;
    };
    ASSERT_TRUE(FramesUntil(blowSent, 1000))
        << "no blow; motion " << (own->motion ? own->motion->stateCode : -1);
    ASSERT_EQ(own->motion->stateCode, MOTION_STATE_ATTACK);
    // Its hit lands in the frame whose steps pass the motion's event frame, not before.
    const int hitAt = own->motion->eventFrame[0];
    int relBefore = -1;
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (own->motionHitCount) return true;
            relBefore = own->frame - own->motionStartTick;
            return false;
        },
        100));
    EXPECT_LT(relBefore, hitAt);
    EXPECT_GE(own->frame - own->motionStartTick, hitAt);
    ASSERT_TRUE(PeerTook(MSG_ATTACK)) << Codes();
    Input(WM_LBUTTONUP, 0, at);

    // The monster strikes back: the server streams its attack motion on the User link and says
    // the blow landed; it lands when the motion reaches its hit frame.
    const int userLink = Taken(MSG_UNIT_STATE_PACKED).front().connection;
    const auto strike = [&](int damage) {
        const int life = own->smCharInfo.life;
        ASSERT_TRUE(peer->Push(
            userLink, {MonsterAttackStream(*monster, kOwnId, 61), MonsterHit(*monster, *own, damage)}));
        ASSERT_TRUE(PumpUntil([&] { return monster->pendingAttack.head.code != 0; }))
            << "the blow never came";
        ASSERT_EQ(own->smCharInfo.life, life) << "the blow waits for the monster's hit frame";
        ASSERT_TRUE(FramesUntil([&] { return monster->pendingAttack.head.code == 0; }, 200))
            << "the monster's motion " << (monster->motion ? monster->motion->stateCode : -1);
        EXPECT_EQ(monster->motion->stateCode, MOTION_STATE_ATTACK) << "the blow landed at its hit frame";
        // The regeneration, which the recomputed stats keep running, may give a point back in the
        // frames the blow takes to land.
        EXPECT_NEAR(own->smCharInfo.life, std::max(0, life - damage), 1);
    };
    const int lifeMax = own->smCharInfo.lifeMax;
    ASSERT_GT(lifeMax, 300);
    ASSERT_NO_FATAL_FAILURE(strike(300));
    EXPECT_NEAR(own->smCharInfo.life, lifeMax - 300, 1);
    ASSERT_NO_FATAL_FAILURE(strike(lifeMax));

    // The player falls; its death, with its killer, goes to the server.
    EXPECT_EQ(own->smCharInfo.life, 0);
    EXPECT_EQ(own->motion->stateCode, MOTION_STATE_DIE);
    ASSERT_TRUE(PeerTook(0x50320E00)) << Codes();
    EXPECT_EQ(Taken(0x50320E00).front().Word(12), kMonsterId);

    // Once the dying motion has played, the choice to go back to town revives the player there.
    // (The window that asks is not part of this session: its choice is set as it would set it.)
    OwnStep.deathReturnMode = DEATH_RETURN_TOWN;
    ASSERT_TRUE(FramesUntil([&] { return own->smCharInfo.life > 0; }, 1000));
    EXPECT_EQ(GetUnitField(own), &FieldTable[3]) << "back in the home town";
    ASSERT_TRUE(FramesUntil([&] { return own->motion->stateCode != MOTION_STATE_DIE; }, 300));
}

} // namespace play_session
