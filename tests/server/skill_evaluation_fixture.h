// A player of a running test server for the skill evaluations: its class, level and learned
// skills, the server's attack values, its timed entries, the rolls fixed at an end of their range,
// and what its client heard.
#pragma once

#include "server/combat/combat.h"
#include "server/combat/skill_evaluation.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/skill_effects.h"
#include "server/server_fixture.h"
#include "units/unit.h"

#include <cstring>
#include <memory>
#include <vector>

namespace skill_evaluation_test {

using server_test::Client;
using testing_support::ScopedValue;

constexpr DWORD NOW = 800000;

inline int RollLow(int a, int) {
    return a;
}
inline int RollHigh(int, int b) {
    return b;
}

class SkillEvaluationTest : public server_test::ServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        player = EnterAt(&client, 900, 0, 0);
        ASSERT_NE(player, nullptr);
        dwServerTick = NOW;
    }

    // The player as a class at a level, with the server's attack values.
    void Be(int classCode, int level = 80, int attackMin = 100, int attackMax = 150, int critical = 20) {
        player->CharInfo.classCode = classCode;
        player->CharInfo.level = level;
        player->CharInfo.strength = player->CharInfo.spirit = player->CharInfo.agility = 120;
        std::memset(player->RecordState.skillLevels, 0, sizeof player->RecordState.skillLevels);
        std::memset(CombatValuesOf(player)->effects, 0, sizeof CombatValuesOf(player)->effects);
        PlayerAttackValues* v = AttackValuesOf(player);
        v->attackMin = static_cast<int16_t>(attackMin);
        v->attackMax = static_cast<int16_t>(attackMax);
        v->critical = static_cast<int16_t>(critical);
    }

    // The character learned the class's skill number at that level.
    void Learn(int number, int level = 10) {
        const int classCode = player->CharInfo.classCode;
        const int row = GetSkillRow(classCode, GetCastSkillCode(classCode, number));
        ASSERT_NE(row, 0) << classCode << "/" << number;
        player->RecordState.skillLevels[row] = static_cast<uint8_t>(level);
    }

    int32_t* E() { return CombatValuesOf(player)->effects; }

    // The messages of a code the client got since the last look.
    std::vector<std::vector<BYTE>> Got(uint32_t code) {
        std::vector<std::vector<BYTE>> out;
        for (std::vector<BYTE>& m : Drain(client)) {
            uint32_t c = 0;
            std::memcpy(&c, m.data() + 4, 4);
            if (c == code) out.push_back(std::move(m));
        }
        return out;
    }

    static int32_t WordOf(const std::vector<BYTE>& m, int at) {
        int32_t v = 0;
        if (m.size() >= static_cast<size_t>(at + 4)) std::memcpy(&v, m.data() + at, 4);
        return v;
    }

    // A monster to aim at.
    smUNIT* Monster(int race = 0, int life = 1000, int lifeMax = 1000) {
        units.push_back(std::make_unique<smUNIT>());
        smUNIT* u = units.back().get();
        u->inUse = 1;
        u->smCharInfo.kind = 1;
        u->smCharInfo.serial = 5000 + static_cast<int>(units.size());
        u->smCharInfo.unitSubtype = race;
        u->smCharInfo.life = static_cast<int16_t>(life);
        u->smCharInfo.lifeMax = static_cast<int16_t>(lifeMax);
        std::snprintf(u->smCharInfo.szName, sizeof u->smCharInfo.szName, "Target");
        return u;
    }

    ScopedValue<DWORD> clock{dwServerTick, NOW};
    Client client;
    rsPLAYINFO* player = nullptr;
    std::vector<std::unique_ptr<smUNIT>> units;
};

} // namespace skill_evaluation_test
