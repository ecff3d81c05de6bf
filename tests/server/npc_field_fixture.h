// What the NPC suites share: a field with ground where the NPCs stand, a character made to stand by
// them, and a click on an NPC as the client sends it.
#pragma once

#include "holdings_fixture.h"
#include "protocol/attack_messages.h"
#include "protocol/chat_messages.h"
#include "server/record/record_output.h"
#include "server/record/record_validation.h"
#include "server/core/player_table.h"
#include "server/world/server_world.h"
#include "support/message_bytes.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/experience.h"
#include "world/field_record.h"
#include "world_fixture.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

namespace holdings_test {

class NpcFieldTest : public HoldingsTest {
  protected:
    static constexpr int kField = 4;
    static constexpr int kGround = 10;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(FieldTable[kField].szStageFile[0]);
        AreaTable[kField].stage = world_test::TiledGround(0, 0, kGround);
    }
    void TearDown() override {
        for (smUNIT* u : npcs)
            u->inUse = 0;
        HoldingsTest::TearDown();
    }

    // A non-player character of the field at (x, z) map units with the services given.
    smUNIT* Npc(int x, int z, const std::function<void(sNPC_SERVICES&)>& give) {
        smUNIT* u = FindFreeServerUnit();
        u->Init();
        u->inUse = 1;
        u->serverId = NewObjectSerial();
        u->serverArea = &AreaTable[kField];
        u->pX = x * 256;
        u->pY = kGround * 256;
        u->pZ = z * 256;
        u->smCharInfo.kind = UNIT_KIND_NPC;
        std::memset(u->shopCounts, 0, sizeof u->shopCounts);
        std::memset(&u->monsterInfo.services, 0, sizeof u->monsterInfo.services);
        give(u->monsterInfo.services);
        npcs.push_back(u);
        return u;
    }

    // The player standing at the field's centre, by the NPCs.
    void StandByTheNpcs(Player& pl) {
        pl.info->nField = kField;
        pl.info->x = 0;
        pl.info->y = kGround * 256;
        pl.info->z = 0;
    }

    // The character of the level (with the experience it starts at: the load keeps a level only with
    // its experience), the skill levels given (rows 1..) and the gold, after his first save as the
    // client makes it on entering (from there his warehouse opens); `record` keeps what he saved.
    Player EnterWith(const std::string& id, const std::string& name, int level,
                     std::initializer_list<int> skills, int gold) {
        EXPECT_NO_FATAL_FAILURE(MakeCharacter(id.c_str(), {name.c_str(), gold, {}, kField}));
        std::vector<uint8_t> bytes = MakeRecord({name.c_str(), gold, {}, kField});
        auto* r = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
        r->info.level = level;
        SetRecordExp(r, GetLevelExp(level - 1));
        int row = 1;
        for (int s : skills)
            r->game.skills.level[row++] = static_cast<uint8_t>(s);
        game.dir().write(RecordPath(name.c_str()), std::string(bytes.begin(), bytes.begin() + r->size));
        Player pl = Enter(id.c_str(), name.c_str());
        if (!pl.info) return pl;
        EXPECT_EQ(SaveBytes(pl, bytes), 1);
        EXPECT_EQ(pl.info->CharInfo.level, level);
        StandByTheNpcs(pl);
        record = bytes;
        return pl;
    }

    template <class T> bool SendLayout(Player& pl, const T& message) {
        return Send(pl, net_test::BytesOf(message));
    }

    // A click on the NPC as the client sends it: the attack message naming it; what came back.
    std::vector<Message> Talk(Player& pl, const smUNIT* npc) {
        sATTACK m = MakeAttack();
        m.attacker = pl.info->dwSerial;
        m.target = static_cast<int32_t>(npc->serverId);
        m.x = npc->pX;
        m.y = npc->pY;
        m.z = npc->pZ;
        EXPECT_TRUE(SendLayout(pl, m));
        return Drain(pl.joined);
    }

    // The NPC's talk line as the server sends it to the talker: that unit's speech.
    static Message Said(const smUNIT* npc, const char* line) {
        Message m(NOTICE_TEXT_MAX_SIZE);
        m.resize(static_cast<size_t>(MakeNoticeText(m.data(), MSG_NOTICE_TEXT, NOTICE_KIND_SPEECH,
                                                    static_cast<int32_t>(npc->serverId), line)));
        return m;
    }

    std::vector<uint8_t> record;
    testing_support::ScopedBytes<sRECORD_EVENTS> events{RecordEvents};
    std::vector<smUNIT*> npcs;
    world_test::ScopedWorldData data;
};

} // namespace holdings_test
