/*
 * Turns a premium item's code into the timers it starts, and an orb index into its seconds, from
 * constant tables. A premium code is looked up first among the rows of exact codes and then among
 * the runs of four codes, where its distance from the run's first code picks the pet, wing or
 * page. Both lookups are free of side effects apart from the caller's output arguments, and answer
 * 0 for what they do not know. The two globals defined here are shared state that the lookups
 * neither read nor change.
 */
#include "items/premium_item_times.h"

sPREMIUM_STATE PremiumState = {};
int32_t PremiumConsumeFlag = 0;

namespace {

// Orbs of indexes 41..53 and 61..63 are accepted like the listed ones; they last an hour.
constexpr int UNLISTED_ORB_SECONDS = 3600;

// Entry i belongs to orb index i + 1: index 5 reads entry 4 and lasts 700 seconds.
const int OrbSecondsFirst[12] = {500, 500, 500, 500, 700, 900, 1800, 2400, 3600, 3600, 3600, 3600};
// Entry i belongs to orb index i + 21: index 36 reads entry 15, 10800 seconds or three hours.
const int OrbSecondsSecond[20] = {500,  500,  500,  500,  700,  900,   1800,  2400, 3600,  3600,
                                  3600, 3600, 3600, 3600, 3600, 10800, 86400, 3600, 10800, 86400};

// Premium timers, in seconds, as the premium item window runs them.
constexpr int HOUR = 3600;
constexpr int HOURS3 = 10800;
constexpr int DAY = 86400;
constexpr int WEEK = 604800;
// Thirty days: 30 x 86400 seconds.
constexpr int MONTH = 2592000;

constexpr sPREMIUM_TIMER THIRD_EYES = {1, "Third Eyes", 50};
constexpr sPREMIUM_TIMER EXP_UP = {2, "EXP Increase Potion", 30};
constexpr sPREMIUM_TIMER STAMINA_REDUCE = {13, "Stamina Reduce potion", 30};
constexpr sPREMIUM_TIMER PHOENIX_PET = {PREMIUM_PHOENIX_KIND, "Phoenix Pet", 500};
// Keeps the kind and name of EXP_UP and varies the strength alone, so the combined items start the
// same kind of timer as the single potions.
constexpr sPREMIUM_TIMER ExpUp(int strength) {
    return {2, "EXP Increase Potion", strength};
}
constexpr sPREMIUM_TIMER ManaReduce(int strength) {
    return {6, "Mana Reduce Potion", strength};
}
constexpr sPREMIUM_TIMER Might(int strength) {
    return {5, "Might of awell", strength};
}
// Wings take kinds 14..17 and warehouse pages 18..21, the last kinds below PREMIUM_KIND_MAX. A
// longer run of wings would run into the pages.
constexpr int WING_FIRST_KIND = 14;
constexpr int WAREHOUSE_PAGE_FIRST_KIND = 18;

// Indexed by the position in a run, so the order must follow the codes: position 0 is the pet of
// kind 8.
const char* const GuidePetNames[4] = {"Rion (Rion)", "Nepushisu (Nepsys)", "Io (Io)", "Mutu (Mute)"};
const char* const WingNames[4] = {"Wing of Babel ( 1st )", "Wing of Babel ( 2st )", "Wing of Babel ( 3st )",
                                  "Wing of Babel ( 4st )"};

// One exact code with its timers; both timers of a row run for the same seconds.
struct sPREMIUM_ROW {
    uint32_t code;
    int seconds;
    sPREMIUM_TIMER first, second; // a second one with kind 0 is none
};

// The premium items whose use sets fixed timers. Guide pets, wings and warehouse pages come in
// runs of four codes and are worked out from the code (PremiumRun below).
const sPREMIUM_ROW PremiumRows[] = {
    {0x080B0C00, DAY, THIRD_EYES, {}},
    {0x080B0E00, WEEK, THIRD_EYES, {}},
    {0x080B5E00, HOUR, THIRD_EYES, {}},
    {0x080B0D00, DAY, EXP_UP, {}},
    {0x080B1800, DAY, EXP_UP, {}},
    {0x080B0F00, WEEK, EXP_UP, {}},
    {0x080B1900, WEEK, EXP_UP, {}},
    {0x080B3B00, DAY, EXP_UP, {}},
    {0x080B3C00, WEEK, EXP_UP, {}},
    {0x080B4200, MONTH, EXP_UP, {}},
    {0x080B5F00, HOUR, EXP_UP, {}},
    {0x080B6000, HOUR, EXP_UP, {}},
    {0x080B2A00, WEEK, Might(300), {}},
    {0x080B2B00, MONTH, Might(300), {}},
    {0x080B2E00, WEEK, Might(500), {}},
    {0x080B2F00, MONTH, Might(500), {}},
    {0x080B2C00, DAY, ManaReduce(30), {}},
    {0x080B2D00, WEEK, ManaReduce(30), {}},
    {0x080B6300, HOUR, ManaReduce(30), {}},
    {0x080B3000, DAY, PHOENIX_PET, {}},
    {0x080B3100, WEEK, PHOENIX_PET, {}},
    {0x080B3200, HOURS3, PHOENIX_PET, {}},
    {0x080B4300, MONTH, PHOENIX_PET, {}},
    {0x080B5D00, HOUR, PHOENIX_PET, {}},
    {0x080B6B00, DAY, STAMINA_REDUCE, {}},
    {0x080B6C00, WEEK, STAMINA_REDUCE, {}},
    {0x080C0100, HOURS3, THIRD_EYES, EXP_UP},
    {0x080C0500, HOURS3, THIRD_EYES, EXP_UP},
    {0x080C0900, HOURS3, THIRD_EYES, EXP_UP},
    {0x080C1700, HOURS3, THIRD_EYES, EXP_UP},
    {0x080C0200, DAY, THIRD_EYES, EXP_UP},
    {0x080C0600, DAY, THIRD_EYES, EXP_UP},
    {0x080C0A00, DAY, THIRD_EYES, EXP_UP},
    {0x080C1800, DAY, THIRD_EYES, EXP_UP},
    {0x080C0300, WEEK, THIRD_EYES, EXP_UP},
    {0x080C0700, WEEK, THIRD_EYES, EXP_UP},
    {0x080C0B00, WEEK, THIRD_EYES, EXP_UP},
    {0x080C1900, WEEK, THIRD_EYES, EXP_UP},
    {0x080C0400, MONTH, THIRD_EYES, EXP_UP},
    {0x080C0800, MONTH, THIRD_EYES, EXP_UP},
    {0x080C0C00, MONTH, THIRD_EYES, EXP_UP},
    {0x080C2A00, HOURS3, ExpUp(10), ManaReduce(10)},
    {0x080C2B00, DAY, ExpUp(10), ManaReduce(10)},
    {0x080C2C00, WEEK, ExpUp(10), ManaReduce(10)},
    {0x080C2D00, HOURS3, ExpUp(20), ManaReduce(20)},
    {0x080C2E00, DAY, ExpUp(20), ManaReduce(20)},
    {0x080C2F00, WEEK, ExpUp(20), ManaReduce(20)},
    {0x080C3000, HOURS3, ExpUp(30), ManaReduce(30)},
    {0x080C3100, DAY, ExpUp(30), ManaReduce(30)},
    {0x080C3200, WEEK, ExpUp(30), ManaReduce(30)},
    {0x080C3300, HOURS3, ExpUp(40), ManaReduce(40)},
    {0x080C3400, DAY, ExpUp(40), ManaReduce(40)},
    {0x080C3500, WEEK, ExpUp(40), ManaReduce(40)},
};

// A run of four consecutive codes whose position (0..3) picks the pet kind, wing or page.
enum RUN_KIND { RUN_GUIDE_PET, RUN_WING, RUN_WAREHOUSE_PAGE };
struct sPREMIUM_RUN {
    uint32_t firstCode;
    int seconds;
    RUN_KIND kind;
};
// A first code stands for itself and the next three steps of 0x100: 0x080B4400 covers 0x080B4400,
// 0x080B4500, 0x080B4600 and 0x080B4700. No run overlaps another run or a row.
const sPREMIUM_RUN PremiumRuns[] = {
    {0x080B4400, MONTH, RUN_GUIDE_PET},      {0x080B5100, WEEK, RUN_GUIDE_PET},
    {0x080B5500, DAY, RUN_GUIDE_PET},        {0x080B5900, HOUR, RUN_GUIDE_PET},
    {0x080C3900, HOURS3, RUN_WING},          {0x080C4000, WEEK, RUN_WAREHOUSE_PAGE},
    {0x080C4400, MONTH, RUN_WAREHOUSE_PAGE},
};

} // namespace

// Both output pointers must be valid. A return of 0 leaves them untouched, and a match in a run
// writes timers[0] alone, so the caller has to go by the returned count before reading timers[1].
int GetPremiumTimers(uint32_t code, sPREMIUM_TIMER timers[2], int* seconds) {
    for (const sPREMIUM_ROW& row : PremiumRows) {
        if (row.code != code) continue;
        *seconds = row.seconds;
        timers[0] = row.first;
        timers[1] = row.second;
        return row.second.kind ? 2 : 1;
    }
    for (const sPREMIUM_RUN& run : PremiumRuns) {
        // The low byte must be zero too: 0x080B4510 lies inside a run's range but is no item of
        // it.
        if (code < run.firstCode || code > run.firstCode + 0x300 || (code & 0xFF) != 0) continue;
        // 0x080B4600 in the run from 0x080B4400 gives 0x200 >> 8 = 2, so the pet's kind is 7 + 1 +
        // 2 = 10 and its name is the third.
        const int position = static_cast<int>((code - run.firstCode) >> 8);
        *seconds = run.seconds;
        switch (run.kind) {
        case RUN_GUIDE_PET:
            timers[0] = {PREMIUM_PHOENIX_KIND + 1 + position, GuidePetNames[position], PHOENIX_PET.value};
            break;
        case RUN_WING:
            timers[0] = {WING_FIRST_KIND + position, WingNames[position], 30};
            break;
        case RUN_WAREHOUSE_PAGE:
            timers[0] = {WAREHOUSE_PAGE_FIRST_KIND + position, "WareHouse Page", 0};
            break;
        }
        return 1;
    }
    return 0;
}

// The ranges have gaps, 13..20 and 54..60, which fall through to 0 like any index outside them.
// The bounds also keep both table reads inside their arrays.
int GetForceOrbSeconds(int index) {
    if (index >= 1 && index <= 12) return OrbSecondsFirst[index - 1];
    if (index >= 21 && index <= 40) return OrbSecondsSecond[index - 21];
    if ((index >= 41 && index <= 53) || (index >= 61 && index <= 63)) return UNLISTED_ORB_SECONDS;
    return 0;
}
