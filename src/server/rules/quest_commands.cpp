#include "protocol/request_layouts.h"
#include "net/message_codes.h"
#include "server/rules/quest_commands.h"

#include "gamedata/character_files.h"
#include "gamedata/item_definitions.h"
#include "gamedata/item_info.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/protocol.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/players/player_messages.h"
#include "server/players/server_messages.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/world/server_world.h"
#include "units/unit.h"

#include "win32.h"

#include <cstdio>
#include <cstring>

sQUEST_SETTINGS QuestSettings = {};

namespace {

constexpr uint32_t ITEM_ORB = 0x07011100;  // quest 41's stone that takes in an evil spirit
constexpr uint32_t ITEM_FOOD = 0x07011200; // quest 41's food that the stone eats
constexpr uint32_t ITEM_SECOND_CHAIN = 0x07013100;
constexpr int ORB_STEP_COUNT = 7;  // quest 41 step 5 gives seven stones; step 6 makes up the rest
constexpr int FOOD_STEP_COUNT = 8; // step 9 gives eight, step 10 makes up the rest
// The ring entries of quest 41's item sets once given (no quest has these codes): the quest's own
// rewards are keyed by the quest each finishes.
constexpr int32_t QUEST_41_STONES_KEY = 41 << 8 | 5;
constexpr int32_t QUEST_41_FOOD_KEY = 41 << 8 | 9;
constexpr uint32_t C_STONE_LIFE_MS = 60000;
constexpr int QUEST_STEP_SUMMON = 32;
constexpr int NOTICE_KIND_REWARD = 3;
constexpr int CLASS_COUNT = 10;
constexpr int WEAPON_STAGES = 3;
constexpr int WEAPON_LEVEL_GAP = 9;
constexpr int WEAPON_ROLL = 1000;

int32_t Word(const int32_t* m, int i) {
    return m[i];
}

// The level the log shows for a quest code.
int LogLevelOf(int quest) {
    switch (quest) {
    case 5:
        return 30;
    case 6:
    case 7:
        return 55;
    case 8:
        return 70;
    case 9:
        return 80;
    case 10:
        return 85;
    case 11:
        return 90;
    case 40:
        return 100;
    case 41:
        return 103;
    default:
        break;
    }
    if (quest >= 256 && quest <= 261) return 106;
    if (quest >= 262 && quest <= 269) return 110;
    return 0;
}

bool KeyedByExtra(int quest) {
    return quest == 41 || (quest >= 256 && quest <= 269);
}

int Level(const rsPLAYINFO* player) {
    return player->CharInfo.level;
}

void AddExperience(rsPLAYINFO* player, int32_t amount, bool flag) {
    const uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(amount));
    player->nExp64 = static_cast<int64_t>(static_cast<uint64_t>(player->nExp64) + bits);
    // A save weighs its gain against what this server granted: the reward is part of it.
    int64_t& granted =
        player->RecordState
            .nExpGranted[static_cast<uint32_t>(ServerSettings.serverNumber) % RECORD_GRANT_SLOTS];
    granted = static_cast<int64_t>(static_cast<uint64_t>(granted) + bits);
    if (flag) player->QuestState.bExpChanged = 1;
}

int SendAnswer(rsPLAYINFO* player, int step, int32_t reward, int quest) {
    if (!player || !player->lpsmSock) return 0;
    const sGAME_COMMAND_ANSWER m =
        MakeGameCommandAnswer(step, reward, MakeQuestAnswerCheck(step, reward), quest);
    return player->lpsmSock->Send(&m, sizeof m, 1);
}

int Echo(rsPLAYINFO* player, const int32_t* m) {
    if (!player || !player->lpsmSock) return 0;
    const sGAME_COMMAND echo =
        MakeGameCommand(m[QUEST_WORD_STEP], m[QUEST_WORD_CODE], m[QUEST_WORD_VALUE], m[QUEST_WORD_EXTRA]);
    return player->lpsmSock->Send(&echo, sizeof echo, 1);
}

void SendRewardText(rsPLAYINFO* player, int32_t reward) {
    if (!player->lpsmSock) return;
    char text[NOTICE_TEXT_SIZE];
    std::snprintf(text, sizeof text, "You have gained %d experience points.", reward);
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, NOTICE_KIND_REWARD, 0, text);
    if (size) player->lpsmSock->Send(m, size, 1);
}

void GiveTimes(rsPLAYINFO* player, uint32_t code, int count) {
    for (int i = 0; i < count; ++i)
        GiveItemByCode(player, code);
}

// Mend: steps 6 and 10 made as many items as the client's +16 asked, without a bound; a request
// never makes more than the full set the step before it gave.
int CappedCount(int32_t asked, int cap) {
    if (asked < 0) return 0;
    return asked < cap ? asked : cap;
}

bool Living(const smUNIT* u) {
    if (!u->inUse || u->smCharInfo.life <= 0) return false;
    return !(u->motion && u->motion->stateCode == MOTION_STATE_DIE);
}

// A unit the player summoned whose life end has come (a unit without a summoner has none).
bool PastLifeEnd(const rsPLAYINFO* player, const smUNIT* u) {
    if (u->summoner != player || u->summonerSerial != player->dwSerial) return false;
    return static_cast<int32_t>(dwServerTick - u->summonExpiry) >= 0;
}

// The player's quest commands make one monster at a time: a further one while it lives would let a
// client fill its area's monster list.
void KeepQuestMonster(rsPLAYINFO* player, smUNIT* unit) {
    if (!unit) return;
    player->QuestState.pQuestMonster = unit;
    player->QuestState.dwQuestMonsterId = unit->serverId;
}

// Nothing in the world step ends a summoned unit at its life end, so the next quest monster does:
// one that has outlived it no longer blocks the player and leaves its area, which keeps the player
// at one quest monster in the world, not one at a time.
void EndQuestMonsterIf(rsPLAYINFO* player, bool onlyPastLifeEnd) {
    smUNIT* u = player->QuestState.pQuestMonster;
    if (!u || u->serverId != player->QuestState.dwQuestMonsterId || !u->inUse) return;
    if (onlyPastLifeEnd && !PastLifeEnd(player, u)) return;
    u->ReleaseModels();
    if (ServerArea* area = u->serverArea) {
        --area->liveMonsters;
        RemoveAreaMonster(area, u);
    }
    player->QuestState.pQuestMonster = nullptr;
    player->QuestState.dwQuestMonsterId = 0;
}

void EndExpiredQuestMonster(rsPLAYINFO* player) {
    EndQuestMonsterIf(player, true);
}

void SummonQuestMonster(rsPLAYINFO* player, int kind, int variant) {
    EndExpiredQuestMonster(player);
    if (HasLivingQuestMonster(player)) return;
    KeepQuestMonster(player, SummonPlayerMonster(player, kind, variant));
}

smUNIT* SpawnAtPlayer(rsPLAYINFO* player, const char* name, rsPLAYINFO* owner) {
    EndExpiredQuestMonster(player);
    if (HasLivingQuestMonster(player)) return nullptr;
    smUNIT* unit = SpawnMonsterByName(name, player->x, player->y, player->z, owner);
    KeepQuestMonster(player, unit);
    return unit;
}

// Looks through the unit slots of the area the player stands in: 0 when a unit of the name is
// there, `other` when only other units are, `none` when the area holds no unit or there is none.
int SearchArea(const rsPLAYINFO* player, const char* name, int other, int none) {
    const ServerArea* area = FindAreaAt(player->x, player->z);
    if (!area) return none;
    int result = none;
    for (smUNIT* u : area->monsters) {
        if (!u || !u->inUse) continue;
        if (std::strcmp(u->smCharInfo.szName, name) == 0) return 0;
        result = other;
    }
    return result;
}

// The steps that give whatever the step number (quests 10 and 11) stand as this step.
constexpr int ANY_STEP = -1;

// The item steps, by quest (the first of a chain's codes) and step: a bit each of the session's
// record of the steps given.
struct GiftStep {
    int quest, step;
};
constexpr GiftStep GiftSteps[] = {
    {10, ANY_STEP}, {11, ANY_STEP}, {48, 1},  {48, 3},  {48, 5},   {48, 9},   {256, 4},  {256, 10}, {256, 13},
    {256, 16},      {262, 1},       {262, 4}, {262, 7}, {262, 16}, {262, 19}, {262, 22}, {32, 1},   {32, 2},
    {33, 2},        {34, 1},        {34, 2},  {35, 2},  {36, 2},   {37, 2},   {38, 2},   {40, 2},
};
static_assert(sizeof GiftSteps / sizeof GiftSteps[0] <= 32);

// Mend: an item step gave its items at every message that named it, so a client that sent the
// step again (or replayed the message) was handed a new set each time; each item step gives once in
// the character's session.
bool FirstGiving(rsPLAYINFO* player, int quest, int step) {
    for (size_t i = 0; i < sizeof GiftSteps / sizeof GiftSteps[0]; ++i) {
        if (GiftSteps[i].quest != quest || GiftSteps[i].step != step) continue;
        const uint32_t bit = 1u << i;
        if (player->QuestState.giftsGiven & bit) return false;
        player->QuestState.giftsGiven |= bit;
        return true;
    }
    return false;
}

void GiveClassGift(rsPLAYINFO* player, uint32_t code) {
    GiveItemForClass(player, code, player->CharInfo.classCode);
}

void GivePotions(rsPLAYINFO* player, int count, uint32_t a, uint32_t b, uint32_t c) {
    GiveItemForClass(player, a, count);
    GiveItemForClass(player, b, count);
    GiveItemForClass(player, c, count);
}

// The experience steps take their reward once: with +20 set to the quest they finish, the ring
// refuses it a second time.
bool Validated(rsPLAYINFO* player, int32_t* m, int32_t extra) {
    m[QUEST_WORD_EXTRA] = extra;
    return ValidateQuestCommand(player, m) != 0;
}

void GrantWithText(rsPLAYINFO* player, int step, int32_t reward, int quest, bool flag) {
    AddExperience(player, reward, flag);
    SendAnswer(player, step, reward, quest);
    SendRewardText(player, reward);
}

void Quest41(rsPLAYINFO* player, int32_t* m) {
    const int step = m[QUEST_WORD_STEP];
    const int32_t value = m[QUEST_WORD_VALUE], extra = m[QUEST_WORD_EXTRA];
    const uint32_t item = static_cast<uint32_t>(step);
    switch (step) {
    case 3:
    case 7: {
        if (Level(player) <= 102) return;
        if (step == 7 && !IsQuestInRing(player, 41)) return;
        // Mend: the ring was searched for the +20 the client sent, so a client that named a new value
        // each time was paid the reward again and again; it is keyed by the quest the step finishes
        // (41, then 42).
        if (!Validated(player, m, step == 3 ? 41 : 42)) return;
        GrantWithText(player, step, QUEST_41_EXPERIENCE, 41, true);
        return;
    }
    case 5:
    case 9: {
        // Mend: these steps handed out their full set at every request, at any level: each is
        // given once, at the level and through the ring as the quest's rewards are.
        if (Level(player) <= 102 ||
            !Validated(player, m, step == 5 ? QUEST_41_STONES_KEY : QUEST_41_FOOD_KEY))
            return;
        GiveTimes(player, step == 5 ? ITEM_ORB : ITEM_FOOD, step == 5 ? ORB_STEP_COUNT : FOOD_STEP_COUNT);
        SendAnswer(player, step, 0, 41);
        return;
    }
    case 6:
        GiveTimes(player, ITEM_ORB, CappedCount(value, ORB_STEP_COUNT));
        return;
    case 10:
        GiveTimes(player, ITEM_FOOD, CappedCount(value, FOOD_STEP_COUNT));
        return;
    case 11: {
        if (Level(player) <= 102 || !IsQuestInRing(player, 41) || !IsQuestInRing(player, 42)) return;
        if (!Validated(player, m, 43)) return;
        const uint32_t code = value == 7 || value == 8 || value == 10 ? 0x02052A00 : 0x02012A00;
        GiveItemForClass(player, code, value);
        SendAnswer(player, step, 0, 41);
        return;
    }
    default:
        break;
    }
    if (item == ITEM_ORB && value && extra) {
        m[QUEST_WORD_CODE] = SearchArea(player, "Evil Spirit", 1, m[QUEST_WORD_CODE]);
        if (m[QUEST_WORD_CODE]) SpawnAtPlayer(player, "Evil Spirit", nullptr);
        Echo(player, m);
        return;
    }
    if (item == ITEM_FOOD && value && extra) {
        m[QUEST_WORD_CODE] = QuestSettings.eventSwitch;
        if (m[QUEST_WORD_CODE]) {
            const int found = SearchArea(player, "C-Stone", 1, m[QUEST_WORD_CODE]);
            m[QUEST_WORD_CODE] = found == 0 ? -1 : found;
        }
        Echo(player, m);
        return;
    }
    if (smUNIT* stone = SpawnAtPlayer(player, "C-Stone", player)) {
        stone->summoner = player;
        stone->summonerSerial = player->dwSerial;
        stone->eventValues[0] = 0;
        stone->summonExpiry = dwServerTick + C_STONE_LIFE_MS;
    }
}

void FirstChain(rsPLAYINFO* player, int32_t* m) {
    const int step = m[QUEST_WORD_STEP];
    switch (step) {
    case 2:
    case 5:
    case 11: {
        const int32_t finished = step == 2 ? 256 : step == 5 ? 257 : 259;
        if (!Validated(player, m, finished)) return;
        GrantWithText(player, step, QUEST_256_EXPERIENCE, finished, true);
        return;
    }
    case 4:
        if (FirstGiving(player, 256, step)) GiveItemByCode(player, 0x07012B00);
        return;
    case 8:
    case 14:
    case 17:
        m[QUEST_WORD_EXTRA] = step == 8 ? 258 : step == 14 ? 260 : 261;
        SendAnswer(player, step, 0, m[QUEST_WORD_EXTRA]);
        return;
    case 10:
        if (FirstGiving(player, 256, step)) GiveItemByCode(player, 0x07012C00);
        return;
    case 13:
    case 16:
        if (FirstGiving(player, 256, step)) GiveItemByCode(player, 0x07012D00);
        return;
    default:
        return;
    }
}

void SecondChain(rsPLAYINFO* player, int32_t* m) {
    const int step = m[QUEST_WORD_STEP];
    switch (step) {
    case 1:
    case 4:
        if (FirstGiving(player, 262, step)) GiveItemByCode(player, 0x07012E00);
        return;
    case 2:
    case 11:
    case 17: {
        // Mend: these rewards were granted at every message, so a client that repeated the step was
        // paid again each time; they are validated through the ring like the first chain's.
        const int32_t finished = step == 2 ? 262 : step == 11 ? 265 : 267;
        if (!Validated(player, m, finished)) return;
        GrantWithText(player, step, QUEST_262_EXPERIENCE, finished, false);
        return;
    }
    case 5:
    case 8:
    case 14:
    case 20:
    case 23:
        if (step != 23) m[QUEST_WORD_EXTRA] = step == 5 ? 263 : step == 8 ? 264 : step == 14 ? 266 : 268;
        SendAnswer(player, step, 0, m[QUEST_WORD_EXTRA]);
        return;
    case 7:
        if (FirstGiving(player, 262, step)) GiveItemByCode(player, 0x07012F00);
        return;
    case 16:
        if (FirstGiving(player, 262, step)) GiveItemByCode(player, 0x07013000);
        return;
    case 19:
    case 22:
        if (FirstGiving(player, 262, step)) GiveItemByCode(player, ITEM_SECOND_CHAIN);
        return;
    default:
        if (static_cast<uint32_t>(step) == ITEM_SECOND_CHAIN) Echo(player, m);
        return;
    }
}

void FirstTable(rsPLAYINFO* player, int32_t* m) {
    const int quest = m[QUEST_WORD_CODE], step = m[QUEST_WORD_STEP];
    switch (quest) {
    case 10:
        if (Level(player) > 84 && FirstGiving(player, 10, ANY_STEP)) GiveItemByCode(player, 0x07010800);
        return;
    case 11:
        if (Level(player) > 89 && FirstGiving(player, 11, ANY_STEP)) GiveItemByCode(player, 0x07010700);
        return;
    case 16:
        if (step == QUEST_STEP_SUMMON && Level(player) > 48) SummonQuestMonster(player, 16, 0);
        return;
    case 40:
        if (step == QUEST_STEP_SUMMON && Level(player) > 98)
            SummonQuestMonster(player, 40, m[QUEST_WORD_VALUE]);
        return;
    case 41:
        Quest41(player, m);
        return;
    case 48:
        if ((step == 1 || step == 3 || step == 5) && FirstGiving(player, 48, step))
            GiveItemByCode(player, 0x07011900);
        if (step == 9 && FirstGiving(player, 48, step)) GiveItemByCode(player, 0x07012A00);
        return;
    default:
        break;
    }
    if (quest >= 256 && quest <= 261) FirstChain(player, m);
    if (quest >= 262 && quest <= 269) SecondChain(player, m);
}

uint32_t Quest32Weapon(int classCode) {
    static const uint32_t Codes[CLASS_COUNT + 1] = {0,          0x01010200, 0x01020200, 0x01060200,
                                                    0x01050200, 0x01080200, 0x01070200, 0x01040100,
                                                    0x01040100, 0x010A0100, 0x010A0200};
    return classCode >= 1 && classCode <= CLASS_COUNT ? Codes[classCode] : 0;
}

uint32_t Quest40Weapon(int value) {
    static const uint32_t Codes[CLASS_COUNT + 1] = {0,          0x01011400, 0x01021400, 0x01031500,
                                                    0x01051500, 0x01061600, 0x01071700, 0x01081500,
                                                    0x01041500, 0x010A1500, 0x01091500};
    return value >= 1 && value <= CLASS_COUNT ? Codes[value] : 0;
}

void SecondTable(rsPLAYINFO* player, const int32_t* m) {
    const int quest = m[QUEST_WORD_CODE], step = m[QUEST_WORD_STEP];
    if (quest < 32 || quest > 40) return;
    if (step == 1) {
        if (quest == 32 && FirstGiving(player, quest, step)) GiveItemByCode(player, 0x07010F00);
        if (quest == 34 && FirstGiving(player, quest, step)) GiveItemByCode(player, 0x07010E00);
        return;
    }
    if (step != 2) return;
    switch (quest) {
    case 32:
        if (const uint32_t code = Quest32Weapon(player->CharInfo.classCode))
            if (FirstGiving(player, quest, step)) GiveClassGift(player, code);
        return;
    case 33:
        if (FirstGiving(player, quest, step)) GiveClassGift(player, 0x03020200);
        return;
    case 34:
        if (FirstGiving(player, quest, step)) GivePotions(player, 10, 0x04020100, 0x04030100, 0x04010100);
        return;
    case 35:
        if (!FirstGiving(player, quest, step)) return;
        GiveClassGift(player, 0x03010600);
        GiveClassGift(player, 0x03040600);
        GiveClassGift(player, 0x03040600);
        return;
    case 36:
        if (FirstGiving(player, quest, step)) GiveTimes(player, 0x03060400, 2);
        return;
    case 37:
        if (FirstGiving(player, quest, step)) GivePotions(player, 20, 0x04020300, 0x04030300, 0x04010300);
        return;
    case 38:
        if (FirstGiving(player, quest, step)) GiveTimes(player, 0x03060600, 2);
        return;
    case 40:
        if (Level(player) < 100) return;
        if (const uint32_t code = Quest40Weapon(m[QUEST_WORD_VALUE]))
            if (FirstGiving(player, quest, step))
                GiveItemForClassKey(player, code, player->CharInfo.classCode, 2);
        return;
    default:
        return;
    }
}

// The weapon quest's rows: the item of each class (7 and 8 share a row) and stage, in two sets.
struct sWEAPON_ROW {
    uint32_t codes[WEAPON_STAGES];
};
constexpr int WEAPON_CLASS_ROWS = 9;
constexpr int FirstSetLevels[WEAPON_STAGES] = {12, 26, 38};
constexpr int SecondSetLevels[WEAPON_STAGES] = {8, 20, 35};
constexpr sWEAPON_ROW FirstSet[WEAPON_CLASS_ROWS] = {
    {{0x01010500, 0x01010700, 0x01010900}}, {{0x01020500, 0x01060700, 0x01060900}},
    {{0x01060600, 0x01060900, 0x01060B00}}, {{0x01050600, 0x01050800, 0x01050A00}},
    {{0x01080600, 0x01080800, 0x01080A00}}, {{0x01070700, 0x01070900, 0x01070B00}},
    {{0x01040600, 0x01040800, 0x01040A00}}, {{0x010A0600, 0x010A0800, 0x010A0A00}},
    {{0x01090600, 0x01090800, 0x01090A00}},
};
constexpr sWEAPON_ROW SecondSet[WEAPON_CLASS_ROWS] = {
    {{0x01010400, 0x01010600, 0x01010800}}, {{0x01020400, 0x01020600, 0x01020800}},
    {{0x01060500, 0x01060600, 0x01060A00}}, {{0x01050400, 0x01050700, 0x01050900}},
    {{0x01080500, 0x01080700, 0x01080900}}, {{0x01070500, 0x01070800, 0x01070A00}},
    {{0x01040500, 0x01040700, 0x01040900}}, {{0x010A0500, 0x010A0700, 0x010A0900}},
    {{0x01090500, 0x01090700, 0x01090900}},
};

// In the monster's drop table or among the items it carries (counts bound by the lists).
bool CarriesItem(const sMONSTER_INFO& info, uint32_t code) {
    const int drops = info.dropCount < DROP_ENTRIES_MAX ? info.dropCount : DROP_ENTRIES_MAX;
    for (int i = 0; i < drops; ++i)
        if (static_cast<uint32_t>(info.drops[i].itemCode) == code) return true;
    const int extra = info.extraItemCount < MONSTER_EXTRA_ITEMS ? info.extraItemCount : MONSTER_EXTRA_ITEMS;
    for (int i = 0; i < extra; ++i)
        if (static_cast<uint32_t>(info.extraItems[i].itemCode) == code) return true;
    return false;
}

int WeaponRowOf(int classCode) {
    return classCode <= 7 ? classCode - 1 : classCode - 2;
}

// Whether the character's own list follows an item of the code, whatever the warehouse's state.
bool CarriesTrackedCode(const rsPLAYINFO* player, uint32_t code) {
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        if (static_cast<uint32_t>(player->ItemTrack[i].code) == code) return true;
    return false;
}

} // namespace

int IsQuestInRing(const rsPLAYINFO* player, int quest) {
    if (!player) return 0;
    const rsQUEST_STATE& q = player->QuestState;
    const int n = q.ringCount < 0 ? 0 : q.ringCount < QUEST_RING_SIZE ? q.ringCount : QUEST_RING_SIZE;
    const int16_t code = static_cast<int16_t>(quest);
    for (int i = 0; i < n; ++i)
        if (q.ring[i] == code) return 1;
    return 0;
}

void AddQuestToRing(rsPLAYINFO* player, int quest) {
    if (!player) return;
    rsQUEST_STATE& q = player->QuestState;
    q.ring[static_cast<uint32_t>(q.ringCount) % QUEST_RING_SIZE] = static_cast<int16_t>(quest);
    q.ringCount = static_cast<int32_t>(static_cast<uint32_t>(q.ringCount) + 1u);
}

int ValidateQuestCommand(rsPLAYINFO* player, const int32_t* m) {
    if (!player || !m) return 0;
    const int quest = Word(m, QUEST_WORD_CODE);
    const int level = LogLevelOf(quest);
    const int key = KeyedByExtra(quest) ? Word(m, QUEST_WORD_EXTRA) : quest;
    if (IsQuestInRing(player, key)) {
        WriteRecordQuestLog(player, QUEST_LOG_IN_RING, level, 0);
        return 0;
    }
    AddQuestToRing(player, key);
    if (quest >= 40) return 1;
    const int32_t command = Word(m, QUEST_WORD_STEP);
    if (command == player->QuestState.lastCommand) {
        WriteRecordQuestLog(player, QUEST_LOG_REPEATED, level, command);
        return 0;
    }
    player->QuestState.lastCommand = command;
    return 1;
}

int HandleQuestCommand(rsPLAYINFO* player, int32_t* message) {
    if (!player || !player->lpsmSock || !message) return 0;
    FirstTable(player, message);
    SecondTable(player, message);
    return 1;
}

void EndQuestMonster(rsPLAYINFO* player) {
    EndQuestMonsterIf(player, false);
}

smUNIT* SpawnQuestMonster(rsPLAYINFO* player, const char* name) {
    return SpawnAtPlayer(player, name, nullptr);
}

int HasLivingQuestMonster(const rsPLAYINFO* player) {
    if (!player) return 0;
    const smUNIT* u = player->QuestState.pQuestMonster;
    if (!u || u->serverId != player->QuestState.dwQuestMonsterId) return 0;
    return Living(u) && !PastLifeEnd(player, u) ? 1 : 0;
}

uint32_t RollWeaponQuestDrop(rsPLAYINFO* player, smUNIT* monster) {
    if (!player || !monster) return 0;
    rsQUEST_STATE& q = player->QuestState;
    const int stage = q.weaponStage;
    if (stage < 1 || stage > WEAPON_STAGES) return 0;
    const int level = Level(player);
    const int gap = level - monster->smCharInfo.level;
    if (gap <= -WEAPON_LEVEL_GAP || gap >= WEAPON_LEVEL_GAP) return 0;
    const int classCode = player->CharInfo.classCode;
    if (classCode < 1 || classCode > CLASS_COUNT) return 0;
    const bool first = (q.accountFlags & 1) != 0;
    const int minLevel = (first ? FirstSetLevels : SecondSetLevels)[stage - 1];
    const uint32_t code = (first ? FirstSet : SecondSet)[WeaponRowOf(classCode)].codes[stage - 1];
    if (level < minLevel) return 0;
    if (win_rand() % WEAPON_ROLL >= 5 * level - 5 * minLevel + 5) return 0;
    q.weaponStage = static_cast<int16_t>(stage + 1);
    SendCommand24(player, MSG_WEAPON_QUEST_STATE, q.weaponStage, QUEST_WEAPON_KIND, q.weaponValue, 0);
    return level < minLevel + 10 ? code : 0;
}

void SetWeaponQuestState(rsPLAYINFO* player, const int32_t* m) {
    if (!player || !m || Word(m, QUEST_WORD_CODE) != QUEST_WEAPON_KIND) return;
    player->QuestState.weaponStage = static_cast<int16_t>(Word(m, QUEST_WORD_STEP));
    player->QuestState.weaponValue = static_cast<int16_t>(Word(m, QUEST_WORD_VALUE));
}

int GiveClassUpItem(rsPLAYINFO* player, int step) {
    if (!player || player->CharInfo.classTier != 1 || step != 2) return 0;
    const int c = player->CharInfo.classCode;
    const uint32_t code = c == 7 || c == 8 ? 0x03050200 : c == 3 || c == 5 ? 0x03050400 : 0x03050300;
    const int slot = FindTrackedCode(player, code);
    if (slot >= 0 && slot != TRACK_UNTRACKED) return 0;
    // The code lookup answers "absent" for every code until the warehouse was opened, which would
    // hand out a second class-up item to a player who carries one: his own list decides (mend).
    if (CarriesTrackedCode(player, code)) return 0;
    const sDEF_ITEMINFO* def = FindItemDefinitionAnyKey(code);
    if (!def) return 0;
    sITEMINFO item;
    std::memset(&item, 0, sizeof item);
    MakeItemFromDefinition(&item, def, 0);
    item.specialKind = 7;
    // StampItemSerial gives only gold and potions an identity: this item would go out with serial and
    // checksum 0, which the client refuses and the item lists cannot follow (mend).
    StampGivenItem(&item);
    return SendItemToPlayer(player, &item);
}

int CanGetQuestItemDrop(const rsPLAYINFO* player, const smUNIT* monster) {
    if (!player || !monster) return 0;
    if (!CarriesItem(monster->monsterInfo, 0x07010D00)) return 1;
    return player->CharInfo.classTier <= 2 && win_rand() % 100 <= 20 ? 1 : 0;
}

int GetQuestLevelWindow(const rsPLAYINFO* player, int letter) {
    if (!player) return 0;
    struct Window {
        int low, high;
    };
    static const Window Windows[] = {{8, 15},    {8, 15},    {16, 30},   {16, 30},   {31, 39},
                                     {40, 54},   {55, 60},   {61, 69},   {70, 79},   {80, 85},
                                     {86, 90},   {91, 95},   {96, 100},  {101, 102}, {103, 104},
                                     {105, 106}, {107, 108}, {109, 110}, {111, 119}, {120, 0x7FFFFFFF}};
    if (letter < 60 || letter > 79) return 0;
    const Window& w = Windows[letter - 60];
    const int level = Level(player);
    return level >= w.low && level <= w.high ? 1 : 0;
}

int CheckQuestRequirements(int letter, int a, int b, int c) {
    struct Need {
        int a, b, c;
    };
    static const Need Needs[] = {
        {30, 0, 0},   {30, 0, 0},   {20, 10, 0}, {16, 10, 0},  {30, 30, 0},  {30, 20, 0},
        {20, 30, 0},  {30, 20, 0},  {40, 0, 0},  {50, 0, 0},   {25, 30, 0},  {20, 30, 0},
        {10, 0, 0},   {30, 20, 0},  {20, 20, 0}, {20, 20, 15}, {20, 20, 20}, {25, 25, 0},
        {20, 20, 20}, {20, 20, 10}, {30, 0, 0},  {50, 0, 0},   {100, 0, 0},
    };
    if (letter < 60 || letter > 82) return 1;
    const Need& n = Needs[letter - 60];
    return a >= n.a && b >= n.b && c >= n.c ? 1 : 0;
}

int32_t GetQuestLetterReward(int letter) {
    static const int32_t Rewards[] = {14295,     14295,     39900,     39898,     163020,    261560,
                                      368750,    542300,    880000,    1182500,   1511125,   2167000,
                                      100000000, 120000000, 168000000, 228800000, 286800000, 366800000,
                                      444500000, 524500000, 40450000,  40450000,  40450000};
    if (letter < 60 || letter > 82) return 1;
    return Rewards[letter - 60];
}
