// The timed boss event of field 42: its slots, the trigger phrases, the waves and the boss, the kill
// count and the end by time or by the boss's death.
#include "net/message_codes.h"
#include "server/world/area_event.h"

#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "protocol/event_messages.h"
#include "server/core/server_core.h"
#include "server/players/player_messages.h"
#include "server/players/server_messages.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_record.h"

#include <cctype>
#include <cstring>

// The index is the field number, so SlotOfField and AreaEventStep must agree on it. EventStep and
// OnEventPhrase act only on the slot of EVENT_FIELD.
AreaEventSlot AreaEventSlots[EVENT_SLOTS] = {};
int bAreaEventSlotsFilled = 0;

// The event monsters' names are the keys of their monster rows, kept as the rows spell them: the
// blank inside the second name of the first boss row and at the end of the half-width names belong
// to them.
EventMonsterRow EventWaveRow = {{{"呪われたマミー", nullptr},
                                 {"呪われたオーム", nullptr},
                                 {"呪われたキングホピー", nullptr},
                                 {"呪われたメトロン", nullptr},
                                 {"", nullptr}},
                                3,
                                0,
                                10,
                                10};
// BossRowFor takes the first row whose threshold is above the kills, so the thresholds must rise
// from row to row. The row without names ends the list and its 50 is not compared.
EventMonsterRow EventBossRows[EVENT_BOSS_ROWS] = {
    {{{"呪われたウイッチ", nullptr},
      {"呪われた インキュバス", nullptr},
      {"呪われたウイッチ", nullptr},
      {"呪われたインキュバス", nullptr},
      {"", nullptr}},
     1,
     80,
     0,
     0},
    {{{"呪われたサキュバス", nullptr},
      {"呪われたｲﾝｷｭﾊﾞｽｻﾏﾅｰ ", nullptr},
      {"呪われたサキュバス", nullptr},
      {"呪われたｲﾝｷｭﾊﾞｽｻﾏﾅｰ ", nullptr},
      {"", nullptr}},
     1,
     179,
     0,
     0},
    {{{"呪われたスティジアン", nullptr},
      {"呪われたカオスカラ", nullptr},
      {"呪われたスティジアン", nullptr},
      {"呪われたカオスカラ", nullptr},
      {"", nullptr}},
     1,
     1000,
     0,
     0},
    {{{"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr}}, 1, 50, 0, 0},
};

namespace {

constexpr char IDLE_REPLY[] = "神殿秘書 : 主はただ今外出しております。また後程いらしていただけますか？";
constexpr char RUNNING_REPLY[] =
    "神殿ボス : 我と戦いたいなら、まず我の部下を倒してみろ！そうしたら相手をしてやる！";

} // namespace

// The row of null pointers ends the search in OnEventPhrase; a new phrase goes before it.
const EventTrigger EventTriggers[EVENT_TRIGGERS] = {
    {"ノロワレシモノ", IDLE_REPLY, RUNNING_REPLY},
    {"カミノシレン", IDLE_REPLY, RUNNING_REPLY},
    {"アルジヲヨブゾ", IDLE_REPLY, RUNNING_REPLY},
    {nullptr, nullptr, nullptr},
};

namespace {

constexpr int BOSS_RANK = 1;
constexpr uint32_t MINUTE_MS = 60000;
constexpr uint32_t SECOND_MS = 1000;
constexpr int NOTICE_KIND_PLAIN = 0;

// A time of the slot that is set and has come.
bool EventReached(uint32_t time, uint32_t now) {
    // Zero is not tested here: callers first check that the time, or the event's end, is set.
    // Being the exact opposite of TickBefore, it never lets a wave and the end by time fall due at
    // the same tick.
    return !TickBefore(now, time);
}

// Counting and clearing both go through this test, so ordinary monsters of the field, which lack
// the tag, neither fill the event's limit nor die with it.
bool EventIsEventMonster(const smUNIT& u, const ServerArea* area) {
    return u.inUse && u.serverArea == area && u.eventTag == EVENT_TAG &&
           u.smCharInfo.kind == UNIT_KIND_MONSTER;
}

bool EventIsDying(const smUNIT& u) {
    return u.smCharInfo.life <= 0 || (u.motion && u.motion->stateCode == MOTION_STATE_DIE);
}

// A monster row's name equal to the entry's, ignoring case: a name longer than a row's name field
// matches no row.
bool SameNameAnyCase(const char (&rowName)[32], const char* name) {
    // The loop runs up to and including the terminator, so a name that is only the start of a
    // row's name does not match. The length check keeps the index within the 32 bytes of rowName.
    const size_t length = strnlen(name, EVENT_NAME_SIZE);
    if (length >= sizeof rowName) return false;
    // The names hold bytes above 127; the cast keeps them from turning negative, which tolower
    // does not accept.
    for (size_t i = 0; i <= length; ++i)
        if (std::tolower(static_cast<unsigned char>(rowName[i])) !=
            std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The first entry alone decides: an empty first name marks the row as unused and ends the walks
// over the boss rows.
bool HasName(const EventMonsterRow& row) {
    return row.entries[0].name[0] != '\0';
}

// The entry a draw of 0..99 picks: the first for 0..44, the fourth for 45..49, the second for
// 50..79, the third for 80..99.
int EntryOfDraw(int r) {
    // The chances are about 45, 30, 20 and 5 in 100 for entries one to four; the fifth is not
    // drawn. In the second boss row, where entries one and three share a name, that name comes 65
    // times in 100.
    if (r <= 44) return 0;
    if (r <= 49) return 3;
    if (r <= 79) return 1;
    return 2;
}

// Every event monster of the slot's area dies; the kills start again.
void KillEventMonsters(AreaEventSlot* slot) {
    // The count is cleared before the guards, so it starts again even when there are no units or
    // no area.
    slot->kills = 0;
    if (!ServerUnits || !slot->area) return;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        if (!EventIsEventMonster(u, slot->area)) continue;
        // The deaths are set directly and not passed to OnEventKill from here, so clearing the
        // field does not add to the kills just reset.
        u.smCharInfo.life = 0;
        u.SetMotion(MOTION_STATE_DIE);
    }
}

// The players in the game around the event's centre, within twice its radius.
void SendEventSignal(int kind) {
    if (!PlayerTable) return;
    // The kind is the overlay's animation the client starts.
    const sARENA_EVENT m = MakeArenaEvent(ARENA_START_ANIMATION, kind, 0, 0);
    constexpr int64_t reach = 2 * EVENT_RADIUS;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!p.lpsmSock || !p.bInGame || !p.dwSerial) continue;
        // Positions carry 8 fraction bits, the centre is in whole units. The squares need 64 bits:
        // a distance of 50000 squares to 2500000000, past what an int holds.
        const int64_t dx = (p.x >> 8) - EVENT_CENTRE_X, dz = (p.z >> 8) - EVENT_CENTRE_Z;
        if (dx * dx + dz * dz < reach * reach && dx < reach && dx > -reach && dz < reach && dz > -reach)
            p.lpsmSock->Send(&m, sizeof m, 1);
    }
}

// The first boss row whose threshold exceeds the kills, among the rows up to the last with a name.
const EventMonsterRow* BossRowFor(int kills) {
    // At 79 kills the first row (80) is taken, at 80 the second (179), since the threshold must be
    // greater. From 1000 kills on no row fits and the result is null.
    int named = 0;
    while (named < EVENT_BOSS_ROWS && HasName(EventBossRows[named]))
        ++named;
    for (int i = 0; i < named; ++i)
        if (EventBossRows[i].threshold > kills) return &EventBossRows[i];
    return nullptr;
}

void StartEvent(AreaEventSlot* slot, uint32_t now) {
    slot->eventEnd = now + EVENT_LENGTH_MS;
    // The lock runs from the start, and neither the boss's death nor the end by time shortens it:
    // until it passes, a phrase gets only a reply.
    slot->nextStart = now + EVENT_LOCK_MS;
    // The first wave is due at once and comes with the next EventStep. The rows are bound below,
    // before that step can draw from them.
    slot->nextWave = now;
    slot->active = 1;
    BindEventRow(&EventWaveRow);
    for (EventMonsterRow& row : EventBossRows) {
        if (!HasName(row)) break;
        BindEventRow(&row);
    }
    // Ten minutes give 10 * 60000 = 600000 ms after the start.
    slot->bossTime = now + static_cast<uint32_t>(EventWaveRow.bossDelayMinutes) * MINUTE_MS;
    SendEventSignal(EVENT_STARTED);
}

void Reply(rsPLAYINFO* player, const char* text) {
    if (!player->lpsmSock || !text) return;
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, NOTICE_KIND_PLAIN, 0, text);
    if (size) player->lpsmSock->Send(m, size, 1);
}

// A field number outside the table gives null, which callers take as a field without an event.
AreaEventSlot* SlotOfField(int field) {
    return field >= 0 && field < EVENT_SLOTS ? &AreaEventSlots[field] : nullptr;
}

} // namespace

int AreaEventStep(ServerArea* area) {
    // Filled once, on the first step, so the area table must be loaded by then. An area without a
    // stage at that moment leaves its slot's area null, and EventStep skips the slot from then on.
    if (!bAreaEventSlotsFilled) {
        for (int i = 0; i < EVENT_SLOTS; ++i) {
            AreaEventSlot& slot = AreaEventSlots[i];
            slot = AreaEventSlot{};
            slot.area = AreaTable && i < SERVER_AREA_COUNT && AreaTable[i].stage ? &AreaTable[i] : nullptr;
            slot.field = i;
        }
        bAreaEventSlotsFilled = 1;
    }
    if (area && area->field)
        if (AreaEventSlot* slot = SlotOfField(area->field->FieldNumber)) EventStep(slot);
    return 1;
}

int EventStep(AreaEventSlot* slot) {
    if (!slot || !slot->area || slot->field != EVENT_FIELD) return 0;
    const uint32_t now = dwServerTick;
    if (slot->eventEnd && TickBefore(now, slot->eventEnd) && EventReached(slot->nextWave, now)) {
        // The limit is tested once before the wave, not for each monster, so a wave begun just
        // below it can end above it.
        if (CountEventMonsters(slot) < EVENT_WAVE_LIVE_MAX)
            SpawnEventWave(slot, &EventWaveRow, EVENT_CENTRE_X, EVENT_CENTRE_Z, EVENT_RADIUS);
        // Counted from now and not from the time that was due: a late step does not bring several
        // waves in a row. A wave held back by the limit also waits a full interval.
        slot->nextWave = now + static_cast<uint32_t>(EventWaveRow.waveIntervalSeconds) * SECOND_MS;
        // Tested only when a wave is due, so the boss can come up to one wave interval after its
        // time. The extra wave beside it ignores the live limit.
        if (slot->bossTime && EventReached(slot->bossTime, now)) {
            if (HasName(EventBossRows[0])) {
                if (const EventMonsterRow* boss = BossRowFor(slot->kills))
                    SpawnEventWave(slot, boss, EVENT_CENTRE_X, EVENT_CENTRE_Z, EVENT_BOSS_SPREAD);
                SpawnEventWave(slot, &EventWaveRow, EVENT_CENTRE_X, EVENT_CENTRE_Z, EVENT_RADIUS);
            }
            // Cleared even when no boss row fitted the kills, so each event gets one chance at a
            // boss.
            slot->bossTime = 0;
        }
    }
    if (slot->eventEnd && EventReached(slot->eventEnd, now)) {
        KillEventMonsters(slot);
        slot->eventEnd = 0;
        SendEventSignal(EVENT_ENDED_BY_TIME);
    }
    return 1;
}

int OnEventChat(rsPLAYINFO* player, const char* text) {
    if (!player || !text) return 0;
    AreaEventSlot* slot = SlotOfField(player->nField);
    return slot ? OnEventPhrase(slot, player, text) : 0;
}

int OnEventMonsterKilled(rsPLAYINFO* player, smUNIT* monster) {
    if (!player || !monster) return 0;
    AreaEventSlot* slot = SlotOfField(player->nField);
    return slot ? OnEventKill(slot, player, monster) : 0;
}

int OnEventPhrase(AreaEventSlot* slot, rsPLAYINFO* player, const char* text) {
    if (!slot || !player || !text || slot->field != EVENT_FIELD) return 0;
    const int64_t dx = (player->x >> 8) - EVENT_CENTRE_X, dz = (player->z >> 8) - EVENT_CENTRE_Z;
    // The edge of the radius is already outside. A phrase spoken there returns 0, as does a text
    // without a phrase.
    if (dx * dx + dz * dz >= static_cast<int64_t>(EVENT_RADIUS) * EVENT_RADIUS) return 0;
    const EventTrigger* trigger = nullptr;
    for (const EventTrigger& t : EventTriggers) {
        if (!t.phrase) break;
        // The phrase may stand anywhere in the text; the first one in the table's order wins.
        if (std::strstr(text, t.phrase)) {
            trigger = &t;
            break;
        }
    }
    if (!trigger) return 0;
    const uint32_t now = dwServerTick;
    // Zero means that no event has started yet, so the first phrase starts one without waiting.
    if (!slot->nextStart || EventReached(slot->nextStart, now)) {
        StartEvent(slot, now);
        return 1;
    }
    // After the boss's death eventEnd is 0, so the idle reply is given for the rest of the lock.
    const bool running = slot->eventEnd && TickBefore(now, slot->eventEnd);
    Reply(player, running ? trigger->runningReply : trigger->idleReply);
    return 1;
}

int OnEventKill(AreaEventSlot* slot, rsPLAYINFO* player, smUNIT* monster) {
    if (!slot || !player || !monster || monster->eventTag != EVENT_TAG) return 0;
    ++slot->kills;
    // The boss's own kill is counted above, then reset with the others. With eventEnd at 0,
    // EventStep sends no waves and no second signal for the end by time.
    if (monster->smCharInfo.displayMode == BOSS_RANK) {
        KillEventMonsters(slot);
        slot->eventEnd = 0;
        SendEventSignal(EVENT_BOSS_KILLED);
    }
    if (player->nAdminLevel > 0) {
        const uint32_t now = dwServerTick;
        SendPlayerTextFormat(player, ">Condition[%d] EventPlayTime[%d] BossTime[%d]", slot->kills,
                             static_cast<int>((slot->eventEnd - now) / SECOND_MS),
                             static_cast<int>((slot->bossTime - now) / SECOND_MS));
    }
    return 1;
}

int CountEventMonsters(const AreaEventSlot* slot) {
    if (!slot || !slot->area || !ServerUnits) return 0;
    int count = 0;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
        if (EventIsEventMonster(ServerUnits[i], slot->area) && !EventIsDying(ServerUnits[i])) ++count;
    return count;
}

int CountEventBosses(const AreaEventSlot* slot) {
    if (!slot || !slot->area || !ServerUnits) return 0;
    int count = 0;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        const smUNIT& u = ServerUnits[i];
        if (EventIsEventMonster(u, slot->area) && !EventIsDying(u) && u.smCharInfo.displayMode == BOSS_RANK)
            ++count;
    }
    return count;
}

int BindEventRow(EventMonsterRow* row) {
    if (!row) return 1;
    for (EventMonsterEntry& e : row->entries) {
        // A bound entry keeps its pointer into MonsterRows, so the rows must stay in place. One
        // that found no row stays null and is tried again at the next start.
        if (e.row || !e.name[0]) continue;
        for (int i = 0; i < nMonsterRows && i < MONSTER_ROWS_MAX; ++i)
            if (SameNameAnyCase(MonsterRows[i].szName, e.name)) {
                e.row = &MonsterRows[i];
                break;
            }
    }
    return 1;
}

int SpawnEventWave(AreaEventSlot* slot, const EventMonsterRow* row, int x, int z, int spread) {
    if (!slot || !row) return 0;
    // The floor of 2 keeps the remainder below from dividing by zero. A spread of 100 gives
    // offsets from -50 to 49.
    const int h = spread > 0 ? spread : 2;
    int made = 0;
    for (int i = 0; i < row->count; ++i) {
        const EventMonsterEntry& e = row->entries[EntryOfDraw(win_rand() % 100)];
        // A draw that hits an unbound entry is not repeated: the wave is one monster smaller.
        if (!e.row) continue;
        const int ex = x + win_rand() % h - h / 2;
        const int ez = z + win_rand() % h - h / 2;
        if (SpawnEventMonster(slot, e.row, ex, ez)) ++made;
    }
    return made;
}

smUNIT* SpawnEventMonster(AreaEventSlot* slot, const smUNITINFO* row, int x, int z) {
    if (!slot || !slot->area || !row) return nullptr;
    ServerArea* area = slot->area;
    // Set only around the creation, so that the area's ordinary spawning does not keep it; it is
    // cleared before the null check for that reason.
    area->spawnAnywhere = 1;
    smUNIT* u = CreateMonsterGroup(area, row, 0);
    area->spawnAnywhere = 0;
    if (!u) return nullptr;
    u->pX = x * 256;
    u->pZ = z * 256;
    // The height is looked up at the new place, so pX and pZ must be set first.
    u->pY = area->stage ? area->stage->TopHeight(u->pX, u->pZ) : 0;
    u->SetMotion(MOTION_STATE_STAND);
    // The spot becomes the centre of the monster's wandering, in place of the one it was created
    // with.
    u->wanderX = u->pX;
    u->wanderY = u->pY;
    u->wanderZ = u->pZ;
    u->wanderRadius2 = EVENT_HOME_RANGE;
    u->moveMode = 0;
    u->smCharInfo.sight = EVENT_SIGHT;
    // Without the tag the monster would be left out of the live count, the kills and the clearing
    // at the end.
    u->eventTag = EVENT_TAG;
    return u;
}
