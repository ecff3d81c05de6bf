/*
 * Compares the local time with the minute, hour and day of earlier passes and starts what has come
 * due: castle tax and siege, notices, weakening flags, daily resets and boss waves. RunClockEvents
 * reads the clock once, hands that time to the steps and stores minute and hour at the very end,
 * because the steps recognise a change by the old values. The day and the last boss pass are
 * marked in the same ClockEvents record by their own steps. DayChange also draws the minute that
 * BossPass waits for, so it goes first.
 */
#include "server/world/clock_events.h"

#include "gamedata/item_definitions.h"
#include "gamedata/server_settings.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/players/server_messages.h"
#include "server/rules/castle_siege.h"
#include "server/rules/server_rules.h"
#include "server/world/event_spawns.h"
#include "server/world/server_world.h"

ClockEventSettings ClockSettings;
ClockEventState ClockEvents;
int bServerEventSwitch = 0;
// The clock and the boss spawner are called through pointers, so either can be replaced without
// touching the schedule code.
void (*ClockEventsLocalTime)(SYSTEMTIME* now) = GetLocalTime;
int (*ClockBossSpawner)(ServerArea* area, const sSPAWN_BOSS* entry) = SpawnBossWave;

namespace {

enum { SUNDAY = 0, SATURDAY = 6 };
constexpr int TAX_HOUR = 23;
// Hours of the third weakening flag: before 6 and from 12 to 17.
constexpr int WEAKEN_C_NIGHT_END = 6;
constexpr int WEAKEN_C_DAY_START = 12, WEAKEN_C_DAY_END = 17;

// Mend: a window that ends where it starts holds no hour, yet its start and end texts would go out
// at its hour; every unset window (0, 0) told the players "the event is over" at each midnight of
// a server that runs no event. Such a window announces nothing. A night window such as [22, 2) is
// one: its start is announced on its own day and its end on the day it reaches.
bool IsWindow(const EventWindow& w) {
    return w.start != w.end;
}

// Monday to Friday use the two weekday windows and the shared one, Saturday its own two and the
// shared one, Sunday its single window alone.
template <typename Match> bool AnyWindowOfToday(int weekday, Match match) {
    const ClockEventSettings& c = ClockSettings;
    const EventWindow* today[3] = {&c.weekday[0], &c.weekday[1], &c.shared};
    int count = 3;
    if (weekday == SUNDAY) {
        today[0] = &c.sunday;
        count = 1;
    } else if (weekday == SATURDAY) {
        today[0] = &c.saturday[0];
        today[1] = &c.saturday[1];
    }
    for (int i = 0; i < count; ++i)
        if (IsWindow(*today[i]) && match(*today[i])) return true;
    return false;
}

void SiegeSchedule(const SYSTEMTIME& t) {
    // A siege hour of 0 turns the schedule off.
    const int h = SiegeSettings.siegeHour, w = SiegeSettings.siegeWeekday;
    if (h == 0 || t.wDayOfWeek != w) return;
    const ClockEventState& s = ClockEvents;
    // The start needs the hour to have just changed and the siege to be idle, so later passes in
    // the same hour do not start it again.
    if (SiegeSettings.siegeSwitch && CastleSiege.state == SIEGE_IDLE && t.wHour != s.lastHour && t.wHour == h)
        StartCastleSiege();
    // The notice goes out on the step from minute 29 to 30, so it is set once; if no pass falls in
    // either minute, it is not set.
    if (s.lastMinute == 29 && t.wMinute == 30 && t.wHour == h - 1)
        SetServerNoticeText(ServerText(TEXT_SIEGE_IN_30));
    if (s.lastHour == h - 2 && t.wHour == h - 1) SetServerNoticeText(ServerText(TEXT_SIEGE_IN_60));
}

void EventNotices(const SYSTEMTIME& t) {
    // Set before the return, so the switch is on even when the settings silence the notices.
    bServerEventSwitch = 1;
    if (ClockSettings.eventHours == 2 || ClockSettings.eventSchedule < 0) return;
    const int day = t.wDayOfWeek, hour = t.wHour, minute = t.wMinute, last = ClockEvents.lastMinute;
    // For a window [20, 22) the texts come at 19:30, 19:57, 20:00 and 22:00.
    const auto startsNextHour = [&](const EventWindow& w) { return w.start == hour + 1; };
    if (last == 29 && minute == 30 && AnyWindowOfToday(day, startsNextHour))
        SetServerNoticeText(ServerText(TEXT_EVENT_IN_30));
    if (last == 56 && minute == 57 && AnyWindowOfToday(day, startsNextHour))
        SetServerNoticeText(ServerText(TEXT_EVENT_IN_3));
    if (minute != 0) return;
    if (AnyWindowOfToday(day, [&](const EventWindow& w) { return w.start == hour; }))
        SetServerNoticeText(ServerText(TEXT_EVENT_START));
    if (AnyWindowOfToday(day, [&](const EventWindow& w) { return w.end == hour; }))
        SetServerNoticeText(ServerText(TEXT_EVENT_END));
}

void WeakeningFlags(const SYSTEMTIME& t) {
    // Any other setting leaves these two flags as they are; only the third is written both ways.
    if (ClockSettings.weakenA == 2) bWeakenA = 1;
    if (ClockSettings.weakenB == 2) bWeakenB = 1;
    const int c = ClockSettings.weakenC, hour = t.wHour;
    if (c == 0)
        bWeakenC = 0;
    else
        bWeakenC =
            (hour < WEAKEN_C_NIGHT_END || (hour >= WEAKEN_C_DAY_START && hour <= WEAKEN_C_DAY_END) || c == 2)
                ? 1
                : 0;
}

void DayChange(const SYSTEMTIME& t) {
    if (t.wDay == ClockEvents.lastDay) return;
    // Only items with an occurrence limit have their count restarted for the new day.
    for (int i = 0; ItemDefs && i < nItemDefs && i < ITEM_DEFS_MAX; ++i)
        if (ItemDefs[i].occurrenceLimit) ItemDefs[i].occurrenceCount = 0;
    ClockEvents.lastDay = static_cast<int16_t>(t.wDay);
    // The result runs from 1 to BOSS_MINUTE_RANGE, so the boss minute is never 0.
    QuestRandomNumber = win_rand() % BOSS_MINUTE_RANGE + 1;
    if (ServerSettings.playTimeMode && PlayerTable)
        for (int i = 0; i < PlayerCapacity; ++i)
            if (PlayerTable[i].lpsmSock) PlayerTable[i].dwPlayTime = 0;
}

// Turns the spawner's result into a log event. -1 means that BossPass writes no log line.
int BossLogEvent(int result) {
    switch (result) {
    case 0:
        return 0;
    case -1:
        return 300;
    case -2:
        return 200;
    case -3:
        return 1;
    default:
        return -1;
    }
}

void BossPass(const SYSTEMTIME& t) {
    ClockEventState& s = ClockEvents;
    // The done mark holds for the rest of the matching minute and is dropped in a later one. With
    // minute 17, a pass at 14:17 blocks repeats until 14:18, and 15:17 can run again.
    if (s.bossPassDone) {
        if (t.wMinute == QuestRandomNumber) return;
        s.bossPassDone = 0;
    }
    // The gap holds back a pass that would follow the last one too soon, as can happen when
    // DayChange draws a new minute.
    if (t.wMinute != QuestRandomNumber || dwServerTick <= s.lastBossPass + BOSS_PASS_GAP_MS) return;
    for (int a = 0; AreaTable && a < SERVER_AREA_COUNT; ++a) {
        ServerArea& area = AreaTable[a];
        if (!area.stage) continue;
        sSPAWN_SET& set = area.spawnSet;
        for (int e = 0; e < set.bossCount && e < SPAWN_BOSSES_MAX; ++e) {
            const sSPAWN_BOSS& entry = set.bosses[e];
            bool due = false;
            for (int h = 0; h < entry.hourCount && h < SPAWN_BOSS_HOURS; ++h)
                if (entry.hours[h] == t.wHour) {
                    due = true;
                    break;
                }
            if (!due) continue;
            const int event = BossLogEvent(ClockBossSpawner(&area, &entry));
            if (event >= 0) WriteBossMonsterLog(entry.boss, event, nullptr, nullptr);
        }
    }
    // The pass counts as done even if no boss was due in this hour.
    s.bossPassDone = 1;
    s.lastBossPass = dwServerTick;
}

} // namespace

int RunClockEvents() {
    SYSTEMTIME t{};
    ClockEventsLocalTime(&t);
    bHourlyEvent = 0;
    if (t.wHour != ClockEvents.lastHour && t.wHour == TAX_HOUR) TakeOverCastleTax();
    SiegeSchedule(t);
    EventNotices(t);
    WeakeningFlags(t);
    DayChange(t);
    BossPass(t);
    ClockEvents.lastMinute = static_cast<int16_t>(t.wMinute);
    ClockEvents.lastHour = static_cast<int16_t>(t.wHour);
    return 1;
}
