// The timed boss event of field 42: a trigger phrase said near the temple starts it; for fifteen
// minutes waves of event monsters come while few are alive, after ten minutes a boss chosen by the
// kills comes, killing it ends the event, and when time runs out the event monsters die. At most
// once an hour. Every field has an event slot; only field 42 runs the event.
#pragma once

#include <cstdint>

struct ServerArea;
struct rsPLAYINFO;
struct smUNIT;
struct smUNITINFO;

constexpr int EVENT_SLOTS = 64;
constexpr int EVENT_FIELD = 42;
constexpr int EVENT_CENTRE_X = -3647, EVENT_CENTRE_Z = -46307; // map units
constexpr int EVENT_RADIUS = 350;                              // map units
constexpr uint32_t EVENT_LENGTH_MS = 900000;
constexpr uint32_t EVENT_LOCK_MS = 3600000;
constexpr int EVENT_WAVE_LIVE_MAX = 10; // a wave comes while fewer are alive
constexpr int32_t EVENT_TAG = 512;
constexpr int EVENT_BOSS_SPREAD = 16;
constexpr int EVENT_HOME_RANGE = 0x90000;
constexpr int EVENT_SIGHT = 640000;
constexpr int EVENT_SIGNAL_SIZE = 24; // an sARENA_EVENT (protocol/event_messages.h)
// The kinds of the event signal.
constexpr int EVENT_STARTED = 13;
constexpr int EVENT_ENDED_BY_TIME = 16;
constexpr int EVENT_BOSS_KILLED = 17;

struct AreaEventSlot {
    uint32_t nextStart; // dwServerTick before which the event cannot start again
    uint32_t eventEnd;  // dwServerTick at which the running event ends; 0 when not running
    uint32_t nextWave;  // dwServerTick of the next wave check
    uint32_t bossTime;  // dwServerTick at which the boss comes; 0 after it came
    int32_t active;
    int32_t kills;
    ServerArea* area; // none when the field has no area
    int32_t field;
};
extern AreaEventSlot AreaEventSlots[EVENT_SLOTS];
extern int bAreaEventSlotsFilled; // the slots are filled on the first area step

// A row of event monsters: five entries of a name and the monster row bound to it, how many come at
// once, the kills below which a boss row is taken, and the boss delay and wave interval of the wave
// row.
constexpr int EVENT_ROW_ENTRIES = 5;
// Room for the names in UTF-8: the half-width names of the second boss row take 46 bytes.
constexpr int EVENT_NAME_SIZE = 64;
struct EventMonsterEntry {
    char name[EVENT_NAME_SIZE];
    const smUNITINFO* row;
};
struct EventMonsterRow {
    EventMonsterEntry entries[EVENT_ROW_ENTRIES];
    int32_t count;
    int32_t threshold;
    int32_t bossDelayMinutes;
    int32_t waveIntervalSeconds;
};
constexpr int EVENT_BOSS_ROWS = 4;
extern EventMonsterRow EventWaveRow;
extern EventMonsterRow EventBossRows[EVENT_BOSS_ROWS];

// The trigger phrases, each with its replies while the event waits and while it runs; the list ends
// at the first row without a phrase.
struct EventTrigger {
    const char* phrase;
    const char* idleReply;
    const char* runningReply;
};
constexpr int EVENT_TRIGGERS = 4;
extern const EventTrigger EventTriggers[EVENT_TRIGGERS];

// Called by the area step of every area. 1.
int AreaEventStep(ServerArea* area);
int EventStep(AreaEventSlot* slot);
// A chat line of the player, and a kill the player was credited with: handed to the slot of the
// player's field.
int OnEventChat(rsPLAYINFO* player, const char* text);
int OnEventMonsterKilled(rsPLAYINFO* player, smUNIT* monster);
int OnEventPhrase(AreaEventSlot* slot, rsPLAYINFO* player, const char* text);
int OnEventKill(AreaEventSlot* slot, rsPLAYINFO* player, smUNIT* monster);
// Live event monsters of the slot's area, and the bosses among them.
int CountEventMonsters(const AreaEventSlot* slot);
int CountEventBosses(const AreaEventSlot* slot);
// Binds each entry not bound yet to the first monster row of its name (any case). 1.
int BindEventRow(EventMonsterRow* row);
// The row's count of monsters around (x, z) (map units) within spread (2 when 0). The count made.
int SpawnEventWave(AreaEventSlot* slot, const EventMonsterRow* row, int x, int z, int spread);
smUNIT* SpawnEventMonster(AreaEventSlot* slot, const smUNITINFO* row, int x, int z);
