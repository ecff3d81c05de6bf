// The server's calendar: what the local date and time start (the castle tax takeover, the weekly
// siege and its notices, the event notices, the weakening flags, the day change and the daily boss
// pass). The server loop calls it about every 51 seconds.
#pragma once

#include "win32.h"

#include <cstdint>

// Hour windows [start, end) of the weekly event schedule.
struct EventWindow {
    int32_t start, end;
};
// What the server's configuration sets for the calendar (all 0 unless set). The siege's switch,
// weekday and hour are the castle's (SiegeSettings); the play-time mode is the server's.
struct ClockEventSettings {
    int32_t eventHours;     // 2: no event notices
    int32_t eventSchedule;  // below 0: no event notices
    EventWindow weekday[2]; // Monday to Friday
    EventWindow saturday[2];
    EventWindow shared; // Monday to Saturday
    EventWindow sunday;
    int32_t weakenA, weakenB, weakenC;
};
extern ClockEventSettings ClockSettings;

// What the calendar keeps between calls; all 0 at start. The boss minute is QuestRandomNumber,
// which the start draws.
struct ClockEventState {
    int16_t lastHour, lastMinute, lastDay;
    int32_t bossPassDone;
    uint32_t lastBossPass; // dwServerTick
};
extern ClockEventState ClockEvents;

// The server's event switch: 1 from the first calendar call on.
extern int bServerEventSwitch;

// Where the calendar reads the local time: GetLocalTime, or a driven clock in tests.
extern void (*ClockEventsLocalTime)(SYSTEMTIME* now);
// What makes a boss wave for the daily boss pass: SpawnBossWave, or a recorder in tests.
struct ServerArea;
struct sSPAWN_BOSS;
extern int (*ClockBossSpawner)(ServerArea* area, const sSPAWN_BOSS* entry);

constexpr uint32_t BOSS_PASS_GAP_MS = 600000;
constexpr int BOSS_MINUTE_RANGE = 45;

// One look at the calendar. 1.
int RunClockEvents();
