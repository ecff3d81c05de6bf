// The server's settings file.
#include "server/core/server_settings_file.h"

#include "base/logger.h"
#include "engine/engine_config.h"
#include "net/server_mode.h"
#include "server/accounts/account_book.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/players/party.h"
#include "server/record/record_validation.h"
#include "server/rules/castle_siege.h"
#include "server/rules/item_grants.h"
#include "server/rules/monster_drops.h"
#include "server/rules/quest_commands.h"
#include "server/world/clock_events.h"
#include "world/experience.h"

#include "win32_file.h"
#include "win32_profile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

// Fills the server's global setting records from one section of a profile file, and later answers
// for secrets and the listening port. Tables pair a key with its destination and limits;
// LoadServerSettings first puts the defaults back, then the readers overwrite a value only when
// its key is present and its text passes the checks. A reader returns 1 for a refused value and 0
// otherwise, and the sum is the load's result. GetServerSecret depends on the path a successful
// load leaves in ServerHost. No lock is taken here while the records are rewritten.
sSERVER_HOST_SETTINGS ServerHost = {.listenAddress = "127.0.0.1",
                                    .announceHost = "127.0.0.1",
                                    .stepReportSeconds = SERVER_DEFAULT_STEP_REPORT_SECONDS};

namespace {

constexpr int32_t INT_MAX_VALUE = std::numeric_limits<int32_t>::max();
// Holds one value with its terminator. The profile read cuts a longer value to 511 characters
// before the checks below see it.
constexpr int VALUE_TEXT_SIZE = 512;

// A row serves twice: ResetServerSettings writes its default, and ReadIntSetting checks the file's
// text against its limits.
struct IntSetting {
    const char* key;
    // A pointer to member rather than an address, so that ReadIntSetting can also recognise a
    // particular field, as it does for playerCapacity.
    int32_t sSERVER_SETTINGS::*field;
    // Both limits are themselves accepted. The default is written without passing the checks, so a
    // new row must have one that already satisfies them.
    int32_t defaultValue, low, high;
};

// Every number of the shared record, by its field's name.
const IntSetting IntSettings[] = {
    {"specialField", &sSERVER_SETTINGS::specialField, -1, -1, SERVER_AREA_COUNT - 1},
    {"specialFieldSwitch", &sSERVER_SETTINGS::specialFieldSwitch, 0, 0, 1},
    {"experienceEvent", &sSERVER_SETTINGS::experienceEvent, 0, 0, 1},
    {"serverNumber", &sSERVER_SETTINGS::serverNumber, 0, 0, INT_MAX_VALUE},
    {"worldStep", &sSERVER_SETTINGS::worldStep, 0, 0, 1},
    {"playerStream", &sSERVER_SETTINGS::playerStream, 0, 0, 1},
    {"keepRecordBuffers", &sSERVER_SETTINGS::keepRecordBuffers, 0, 0, 1},
    {"itemAccounting", &sSERVER_SETTINGS::itemAccounting, 1, 0, 1},
    {"playTimeMode", &sSERVER_SETTINGS::playTimeMode, 0, 0, 3},
    {"areaPlayTime", &sSERVER_SETTINGS::areaPlayTime, 0, 0, 1},
    {"areaPlayTimeArea", &sSERVER_SETTINGS::areaPlayTimeArea, 0, 0, SERVER_AREA_COUNT - 1},
    {"areaPlayTimeAll", &sSERVER_SETTINGS::areaPlayTimeAll, 0, 0, 1},
    {"addressLimit", &sSERVER_SETTINGS::addressLimit, 0, 0, MAX_PLAYER_CAPACITY},
    {"playerLimit", &sSERVER_SETTINGS::playerLimit, 0, 0, INT_MAX_VALUE},
    {"playerCapacity", &sSERVER_SETTINGS::playerCapacity, DEFAULT_PLAYER_CAPACITY, PLAYER_BLOCK_SIZE,
     MAX_PLAYER_CAPACITY},
    {"saveDiagnostics", &sSERVER_SETTINGS::saveDiagnostics, 0, 0, 1},
    {"localPlay", &sSERVER_SETTINGS::localPlay, 0, 0, 1},
    {"itemTracking", &sSERVER_SETTINGS::itemTracking, 0, 0, 1},
    {"luckEvent", &sSERVER_SETTINGS::luckEvent, 0, 0, 1},
    {"gateHeal", &sSERVER_SETTINGS::gateHeal, 0, 0, 1},
    {"pvpSwitch", &sSERVER_SETTINGS::pvpSwitch, 0, 0, 1},
    {"pvpServer", &sSERVER_SETTINGS::pvpServer, 0, 0, 1},
    {"pvpField", &sSERVER_SETTINGS::pvpField, -1, -1, SERVER_AREA_COUNT - 1},
    {"pvpEventMode", &sSERVER_SETTINGS::pvpEventMode, 0, 0, 2},
    // A divisor below 1 would divide by zero or turn damage into healing.
    {"pvpClassDivisor", &sSERVER_SETTINGS::pvpClassDivisor, 5, 1, 100},
};

// The record checks' settings: each a number of RecordSettings.
struct RecordSetting {
    const char* key;
    // A plain address, so one row type can serve numbers that lie in different records. The row
    // carries no default: a missing or refused key leaves what the reset put there.
    int32_t* field;
    int32_t low, high;
};
// Read by ReadRecordSettings, which adds the keys that are numbered in a loop and so have no row
// here.
const RecordSetting RecordSettingRows[] = {
    {"recordDebug", &RecordSettings.recordDebug, 0, 1},
    {"skillRegressionCheck", &RecordSettings.skillRegressionCheck, 0, 1},
    {"expRate1", &RecordSettings.expRates[0], 0, 10000},
    {"expRate2", &RecordSettings.expRates[1], 0, 10000},
    {"expRate3", &RecordSettings.expRates[2], 0, 10000},
    {"expRate4", &RecordSettings.expRates[3], 0, 10000},
    {"expRate5", &RecordSettings.expRates[4], 0, 10000},
    {"expCap", &RecordSettings.expCap, 0, 10000},
    {"scrollRestamp", &RecordSettings.scrollRestamp, 0, 1},
    {"playerReportMode", &RecordSettings.playerReportMode, 0, 2},
    {"levelReset", &RecordSettings.levelReset, 0, 1},
    {"levelResetBelow", &RecordSettings.levelResetBelow, 0, LEVEL_MAX},
    {"levelResetLevel", &RecordSettings.levelResetLevel, 1, LEVEL_MAX},
    {"levelResetTier", &RecordSettings.levelResetTier, 0, 4},
    {"premiumState", &RecordSettings.premiumState, 0, 1},
    {"premiumLevel", &RecordSettings.premiumLevel, 0, LEVEL_MAX + 1},
    {"premiumFlags", &RecordSettings.premiumFlags, 0, 0x7FFF},
    {"startField", &RecordSettings.startField, 0, 255},
    {"potionSetting", &RecordSettings.potionSetting, 0, 0x7FFF},
};

// The calendar's settings: the castle siege's switch (2 makes the next siege a league), the event
// notices (eventHours=2 or eventSchedule=-1 turns them off), the hour windows [start, end) of the
// weekly events and the weakening settings. The siege's weekday and hour are read beside them.
constexpr int32_t HOUR_LAST = 23;
// The rows point into two records, SiegeSettings and ClockSettings, and ResetServerSettings renews
// both before a load reads them.
const RecordSetting CalendarSettingRows[] = {
    {"siegeSwitch", &SiegeSettings.siegeSwitch, 0, 2},
    {"eventHours", &ClockSettings.eventHours, 0, 2},
    {"eventSchedule", &ClockSettings.eventSchedule, -1, 1},
    {"eventWeekday1Start", &ClockSettings.weekday[0].start, 0, HOUR_LAST},
    {"eventWeekday1End", &ClockSettings.weekday[0].end, 0, HOUR_LAST},
    {"eventWeekday2Start", &ClockSettings.weekday[1].start, 0, HOUR_LAST},
    {"eventWeekday2End", &ClockSettings.weekday[1].end, 0, HOUR_LAST},
    {"eventSaturday1Start", &ClockSettings.saturday[0].start, 0, HOUR_LAST},
    {"eventSaturday1End", &ClockSettings.saturday[0].end, 0, HOUR_LAST},
    {"eventSaturday2Start", &ClockSettings.saturday[1].start, 0, HOUR_LAST},
    {"eventSaturday2End", &ClockSettings.saturday[1].end, 0, HOUR_LAST},
    {"eventSharedStart", &ClockSettings.shared.start, 0, HOUR_LAST},
    {"eventSharedEnd", &ClockSettings.shared.end, 0, HOUR_LAST},
    {"eventSundayStart", &ClockSettings.sunday.start, 0, HOUR_LAST},
    {"eventSundayEnd", &ClockSettings.sunday.end, 0, HOUR_LAST},
    {"weakenA", &ClockSettings.weakenA, 0, 2},
    {"weakenB", &ClockSettings.weakenB, 0, 2},
    {"weakenC", &ClockSettings.weakenC, 0, 2},
};

// The bonuses of a party share: the four level bands {low, high, percent} and their switch, the
// band a double-bonus mark triples (0 none), the weekday range and percent, and the two levels and
// percents of the member bonus of kind 10.
constexpr int32_t PARTY_PERCENT_MAX = 1000;
// The number in a key is one above the array index: partyBand1Low goes to bands[0].low. That
// leaves 0 free to mean no band in partyDoubleBand, whose highest value is therefore the band
// count itself.
const RecordSetting PartySettingRows[] = {
    {"partyBandsOn", &PartyBonusSettings.levelBandsOn, 0, 1},
    {"partyBand1Low", &PartyBonusSettings.bands[0].low, 0, LEVEL_MAX},
    {"partyBand1High", &PartyBonusSettings.bands[0].high, 0, LEVEL_MAX},
    {"partyBand1Percent", &PartyBonusSettings.bands[0].percent, 0, PARTY_PERCENT_MAX},
    {"partyBand2Low", &PartyBonusSettings.bands[1].low, 0, LEVEL_MAX},
    {"partyBand2High", &PartyBonusSettings.bands[1].high, 0, LEVEL_MAX},
    {"partyBand2Percent", &PartyBonusSettings.bands[1].percent, 0, PARTY_PERCENT_MAX},
    {"partyBand3Low", &PartyBonusSettings.bands[2].low, 0, LEVEL_MAX},
    {"partyBand3High", &PartyBonusSettings.bands[2].high, 0, LEVEL_MAX},
    {"partyBand3Percent", &PartyBonusSettings.bands[2].percent, 0, PARTY_PERCENT_MAX},
    {"partyBand4Low", &PartyBonusSettings.bands[3].low, 0, LEVEL_MAX},
    {"partyBand4High", &PartyBonusSettings.bands[3].high, 0, LEVEL_MAX},
    {"partyBand4Percent", &PartyBonusSettings.bands[3].percent, 0, PARTY_PERCENT_MAX},
    {"partyDoubleBand", &PartyBonusSettings.doubleBand, 0, PARTY_LEVEL_BANDS},
    {"partyWeekdayOn", &PartyBonusSettings.weekdayOn, 0, 1},
    {"partyWeekdayFirst", &PartyBonusSettings.weekdayFirst, 0, 6},
    {"partyWeekdayLast", &PartyBonusSettings.weekdayLast, 0, 6},
    {"partyWeekdayPercent", &PartyBonusSettings.weekdayPercent, 0, PARTY_PERCENT_MAX},
    {"partyKind10Level1", &PartyBonusSettings.kind10Level1, 0, LEVEL_MAX + 1},
    {"partyKind10Percent1", &PartyBonusSettings.kind10Percent1, 0, PARTY_PERCENT_MAX},
    {"partyKind10Level2", &PartyBonusSettings.kind10Level2, 0, LEVEL_MAX + 1},
    {"partyKind10Percent2", &PartyBonusSettings.kind10Percent2, 0, PARTY_PERCENT_MAX},
};

// Chooses the check in ReadTextSetting: a plain text is checked for length only, an address must
// parse as IPv4, the third kind also accepts an empty text, and ranges must pass
// ParseAddressRanges.
enum TextKind { TEXT_PLAIN, TEXT_ADDRESS, TEXT_ADDRESS_OR_EMPTY, TEXT_RANGES };
struct TextSetting {
    const char* key;
    char* field;
    // The whole buffer with its terminator, so the longest text accepted has size - 1 characters.
    int size;
    const char* defaultValue;
    TextKind kind;
};

// Fields point straight into the global records' arrays, so a row's size must be that of its own
// array. The listening address must be numeric, while announceHost is plain and can hold a host
// name.
const TextSetting TextSettings[] = {
    {"linkedServerAddress", ServerSettings.linkedServerAddress, SERVER_ADDRESS_TEXT_SIZE, "",
     TEXT_ADDRESS_OR_EMPTY},
    {"adminNetworks", ServerSettings.adminNetworks, SERVER_NETWORKS_TEXT_SIZE, "", TEXT_RANGES},
    {"internalNetworks", ServerSettings.internalNetworks, SERVER_NETWORKS_TEXT_SIZE, "", TEXT_RANGES},
    {"listenAddress", ServerHost.listenAddress, SERVER_ADDRESS_TEXT_SIZE, SERVER_DEFAULT_LISTEN_ADDRESS,
     TEXT_ADDRESS},
    {"serverName", ServerHost.serverName, SERVER_NAME_SIZE, "", TEXT_PLAIN},
    {"announceHost", ServerHost.announceHost, SERVER_ADDRESS_TEXT_SIZE, SERVER_DEFAULT_LISTEN_ADDRESS,
     TEXT_PLAIN},
    {"limitExemptNetworks", ServerHost.limitExemptNetworks, SERVER_NETWORKS_TEXT_SIZE, "", TEXT_RANGES},
    {"trustedLinkNetworks", ServerHost.trustedLinkNetworks, SERVER_NETWORKS_TEXT_SIZE, "", TEXT_RANGES},
    {"admittedLinkNetworks", ServerHost.admittedLinkNetworks, SERVER_NETWORKS_TEXT_SIZE, "", TEXT_RANGES},
    {"clanWebHost", ServerHost.clanWebHost, SERVER_ADDRESS_TEXT_SIZE, "", TEXT_ADDRESS_OR_EMPTY},
    {"serversRoot", RecordSettings.serversRoot, static_cast<int>(sizeof RecordSettings.serversRoot), "",
     TEXT_PLAIN},
};

// The text passes through "%s", so a percent sign in a setting is copied as it stands. The result
// is terminated even when it is cut, which makes the length check the caller's task wherever a cut
// text would be wrong.
void SetText(char* field, int size, const char* text) {
    std::snprintf(field, static_cast<size_t>(size), "%s", text);
}

// A whole decimal number in 32 bits, blanks around it allowed.
bool ParseInt(const char* text, int32_t* value) {
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // left standing would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // No digits at all, as in an empty value, leaves end at the start of the text. A number too
    // long even for 64 bits sets errno.
    if (end == text || errno != 0) return false;
    // strtoll skips leading blanks itself, so only the trailing ones are passed over here.
    // Whatever then remains refuses the value: "12 " gives 12, but "12 34" stops at the 3 and
    // "0x10" at the x.
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end) return false;
    // Checked before narrowing: 3000000000 fits in 64 bits, and without this test the cast would
    // turn it into a negative number.
    if (v < std::numeric_limits<int32_t>::min() || v > INT_MAX_VALUE) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// The key's text, or false when the file has no such key.
bool ReadKey(const char* path, const char* key, char* out, int size) {
    // The profile read hands back this marker when the key is absent. An empty default would make
    // a missing key look the same as one written with nothing after the equals sign, which is a
    // real value for several texts.
    constexpr char MISSING[] = "\x01";
    GetPrivateProfileStringA(SERVER_SETTINGS_SECTION, key, MISSING, out, static_cast<DWORD>(size), path);
    return std::strcmp(out, MISSING) != 0;
}

// Only reports; the default survives because the caller returns before storing anything. The raw
// value goes into the log, so a secret must not be passed here.
void Refuse(const char* key, const char* value, const char* why) {
    Logger::Instance()->Log(LOG_ERROR, "server settings: %s = \"%s\" refused (%s); its default is kept", key,
                            value, why);
}

// A missing key and an accepted value both return 0, since the sum counts refusals and not the
// values read.
int ReadIntSetting(const char* path, const IntSetting& s) {
    char text[VALUE_TEXT_SIZE];
    if (!ReadKey(path, s.key, text, sizeof text)) return 0;
    int32_t v = 0;
    if (!ParseInt(text, &v)) {
        Refuse(s.key, text, "not a whole number");
        return 1;
    }
    // A number out of range is refused, not moved to the nearest limit: pvpClassDivisor = 0 leaves
    // the divisor at 5 and not at 1.
    if (v < s.low || v > s.high) {
        char why[96];
        std::snprintf(why, sizeof why, "outside %d..%d", s.low, s.high);
        Refuse(s.key, text, why);
        return 1;
    }
    // The one row with a rule beyond its limits: the capacity must be a whole number of player
    // blocks. Zero would pass the remainder test, but the row's lower limit has already excluded
    // it.
    if (s.field == &sSERVER_SETTINGS::playerCapacity && v % PLAYER_BLOCK_SIZE != 0) {
        char why[64];
        std::snprintf(why, sizeof why, "not a multiple of %d", PLAYER_BLOCK_SIZE);
        Refuse(s.key, text, why);
        return 1;
    }
    ServerSettings.*s.field = v;
    return 0;
}

int ReadTextSetting(const char* path, const TextSetting& s) {
    char text[VALUE_TEXT_SIZE];
    if (!ReadKey(path, s.key, text, sizeof text)) return 0;
    // A text exactly as long as the buffer would lose its last character to the terminator, so it
    // is refused here and SetText never has to cut it.
    if (static_cast<int>(std::strlen(text)) >= s.size) {
        Refuse(s.key, text, "too long");
        return 1;
    }
    // Only receives the parsed address and is then dropped. The setting is kept as text.
    uint32_t host = 0;
    if ((s.kind == TEXT_ADDRESS || (s.kind == TEXT_ADDRESS_OR_EMPTY && text[0])) &&
        !ParseHostAddress(text, &host)) {
        Refuse(s.key, text, "not an IPv4 address");
        return 1;
    }
    if (s.kind == TEXT_RANGES) {
        // A trial parse whose result is thrown away. Success is 0 here, the opposite sense to
        // ParseHostAddress above.
        AddressRangeList probe;
        if (ParseAddressRanges(text, &probe) != 0) {
            Refuse(s.key, text, "not a list of address ranges");
            return 1;
        }
    }
    SetText(s.field, s.size, text);
    return 0;
}

// Takes the parts of a row instead of a row, so that keys built at run time and single settings
// outside the tables go through the same check.
int ReadRecordSetting(const char* path, const char* key, int32_t* field, int32_t low, int32_t high) {
    char text[VALUE_TEXT_SIZE];
    if (!ReadKey(path, key, text, sizeof text)) return 0;
    int32_t v = 0;
    if (!ParseInt(text, &v) || v < low || v > high) {
        char why[96];
        std::snprintf(why, sizeof why, "not a whole number in %d..%d", low, high);
        Refuse(key, text, why);
        return 1;
    }
    *field = v;
    return 0;
}

// The fixed settings of the record checks, then the experience allowance of each ten levels
// ("expAllowance0" for levels 0..9 up to the last bracket).
int ReadRecordSettings(const char* path) {
    int refused = 0;
    for (const RecordSetting& r : RecordSettingRows)
        refused += ReadRecordSetting(path, r.key, r.field, r.low, r.high);
    // The key's number is the array index: expAllowance3 fills the fourth entry, for levels 30 to
    // 39.
    for (int i = 0; i < EXP_ALLOWANCE_BRACKETS; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "expAllowance%d", i);
        refused += ReadRecordSetting(path, key, &RecordSettings.expAllowance[i], 0, INT_MAX_VALUE);
    }
    // The drop events: event 1 a switch, the others chances in 1/10,000 ("dropEvent15" is the
    // event item chance).
    for (int i = 1; i < DROP_EVENT_COUNT; ++i) {
        // Counting starts at 1, so events[0] has no key. Number 15 is sent to eventItemChance,
        // which means events[15] is not set from the file.
        char key[32];
        std::snprintf(key, sizeof key, "dropEvent%d", i);
        int32_t* field = i == 15 ? &DropSettings.eventItemChance : &DropSettings.events[i];
        refused += ReadRecordSetting(path, key, field, 0, i == 1 ? 1 : DROP_ROLL);
    }
    refused += ReadRecordSetting(path, "emptyDropsOff", &DropSettings.emptyDropsOff, 0, 1);
    refused += ReadRecordSetting(path, "expRelay", &GrantSettings.expRelay, 0, 1);
    refused += ReadRecordSetting(path, "questEvent", &QuestSettings.eventSwitch, 0, 1);
    return refused;
}

// The calendar's settings, and the siege's weekday (0 Sunday .. 6) and hour (0 switches the siege
// schedule off).
int ReadCalendarSettings(const char* path) {
    int refused = 0;
    for (const RecordSetting& r : CalendarSettingRows)
        refused += ReadRecordSetting(path, r.key, r.field, r.low, r.high);
    // These two fields are 16 bits wide and cannot be reached through an int32_t pointer, so they
    // are read through copies. The copies start from the current values: a missing or refused key
    // then writes the same number back. The limits 6 and 23 make the narrowing harmless.
    int32_t weekday = SiegeSettings.siegeWeekday, hour = SiegeSettings.siegeHour;
    refused += ReadRecordSetting(path, "siegeWeekday", &weekday, 0, 6);
    refused += ReadRecordSetting(path, "siegeHour", &hour, 0, HOUR_LAST);
    SiegeSettings.siegeWeekday = static_cast<int16_t>(weekday);
    SiegeSettings.siegeHour = static_cast<int16_t>(hour);
    return refused;
}

// Zero is refused although it is the reset value, because a port of 0 stands for not configured.
// To leave a port unset, the key has to be left out.
int ReadPortSetting(const char* path, const char* key, int32_t* field) {
    char text[VALUE_TEXT_SIZE];
    if (!ReadKey(path, key, text, sizeof text)) return 0;
    int32_t v = 0;
    if (!ParseInt(text, &v) || v < 1 || v > 65535) {
        Refuse(key, text, "outside 1..65535");
        return 1;
    }
    *field = v;
    return 0;
}

// The cost of the password hashes made from now on: the default ("standard"), the hashing library's
// interactive cost (the default before, three times the memory and time), or its least for a test
// run, whose logins would otherwise spend most of their time hashing (a hash made so is quick to
// guess, which the log says at every start).
int ReadHashCostSetting(const char* path) {
    char text[VALUE_TEXT_SIZE];
    if (!ReadKey(path, "passwordHashCost", text, sizeof text)) return 0;
    // The words match in any letter case. An empty value matches none of them and is refused, and
    // the cost then stays at the default set by the reset.
    if (strcasecmp(text, "standard") == 0) {
        AccountHashCost = DefaultAccountHashCost();
    } else if (strcasecmp(text, "interactive") == 0) {
        AccountHashCost = InteractiveAccountHashCost();
    } else if (strcasecmp(text, "least") == 0) {
        // Accepted with a warning and not counted as refused, so the load's result alone does not
        // show that this cost is in use.
        AccountHashCost = LeastAccountHashCost();
        Logger::Instance()->Log(LOG_ERROR, "server settings: passwordHashCost = least: the password hashes "
                                           "made are quick to guess (for tests only)");
    } else {
        Refuse("passwordHashCost", text, "not standard, interactive or least");
        return 1;
    }
    return 0;
}

} // namespace

// Also the first step of a load, which is why loading again does not merge: a key removed from the
// file goes back to its default.
void ResetServerSettings() {
    // Must come before the two table loops, which write their defaults over the zeros. Fields
    // without a row stay zero.
    std::memset(&ServerSettings, 0, sizeof ServerSettings);
    for (const IntSetting& s : IntSettings)
        ServerSettings.*s.field = s.defaultValue;
    // ServerHost is reset field by field and not cleared as a whole. A new number added to it
    // needs a line here, or the value of an earlier load would survive the next one.
    ServerHost.port = 0;
    ServerHost.clanWebPort = 0;
    ServerHost.clanWebService = 0;
    ServerHost.adminPort = 0;
    ServerHost.stepReportSeconds = SERVER_DEFAULT_STEP_REPORT_SECONDS;
    ServerHost.receiveWorkers = 0;
    ServerHost.sendWorkers = 0;
    ServerHost.preLoginLimit = 0;
    for (const TextSetting& s : TextSettings)
        SetText(s.field, s.size, s.defaultValue);
    // With no path, GetServerSecret looks only in the environment, so a failed load cannot leave
    // it reading an earlier file.
    ServerHost.settingsPath[0] = '\0';
    // Runs after the text loop, so for serversRoot, which lies in RecordSettings, whatever this
    // call sets replaces the table's default.
    ResetRecordSettings();
    DropSettings = sDROP_SETTINGS{};
    GrantSettings = sGRANT_SETTINGS{};
    QuestSettings = sQUEST_SETTINGS{};
    SiegeSettings = CastleSiegeSettings{};
    ClockSettings = ClockEventSettings{};
    PartyBonusSettings = sPARTY_BONUS_SETTINGS{};
    AccountHashCost = DefaultAccountHashCost();
}

// Returns -1 when no file was read and the defaults stand, otherwise the number of refused values,
// with 0 when none was. Refusals do not stop the load; the remaining keys are still read.
int LoadServerSettings(const char* path) {
    ResetServerSettings();
    if (!path || !path[0]) return -1;
    // The path is kept for later lookups of secrets, and a cut copy would name a different file,
    // so a path that does not fit is refused before anything is read.
    if (static_cast<int>(std::strlen(path)) >= SERVER_SETTINGS_PATH_SIZE) {
        Logger::Instance()->Log(LOG_ERROR, "server settings: the file name is too long; the defaults stand");
        return -1;
    }
    // Opened only to learn whether it can be. The profile read reports an absent file just as it
    // does absent keys, so without this test a mistyped path would pass for a file that sets
    // nothing.
    if (FILE* f = win_fopen(path, "rb")) {
        std::fclose(f);
    } else {
        Logger::Instance()->Log(LOG_GAME, "server settings: no file %s; the defaults stand", path);
        return -1;
    }
    SetText(ServerHost.settingsPath, SERVER_SETTINGS_PATH_SIZE, path);
    int refused = 0;
    for (const IntSetting& s : IntSettings)
        refused += ReadIntSetting(path, s);
    for (const TextSetting& s : TextSettings)
        refused += ReadTextSetting(path, s);
    refused += ReadPortSetting(path, "port", &ServerHost.port);
    refused += ReadPortSetting(path, "clanWebPort", &ServerHost.clanWebPort);
    refused += ReadRecordSetting(path, "clanWebService", &ServerHost.clanWebService, 0, 1);
    refused += ReadPortSetting(path, "adminPort", &ServerHost.adminPort);
    // The upper limit keeps the timer's conversion to milliseconds within a DWORD: 3600 seconds
    // become 3,600,000.
    refused += ReadRecordSetting(path, "stepReportSeconds", &ServerHost.stepReportSeconds, 0, 3600);
    refused += ReadRecordSetting(path, "receiveWorkers", &ServerHost.receiveWorkers, 0, RECEIVE_WORKER_MAX);
    refused += ReadRecordSetting(path, "sendWorkers", &ServerHost.sendWorkers, 0, SEND_WORKER_COUNT);
    refused += ReadRecordSetting(path, "preLoginLimit", &ServerHost.preLoginLimit, 0, MAX_PLAYER_CAPACITY);
    refused += ReadHashCostSetting(path);
    refused += ReadRecordSettings(path);
    refused += ReadCalendarSettings(path);
    for (const RecordSetting& r : PartySettingRows)
        refused += ReadRecordSetting(path, r.key, r.field, r.low, r.high);
    Logger::Instance()->Log(LOG_GAME, "server settings: read %s (%d values refused)", path, refused);
    return refused;
}

// Looks first in the environment, then in a separate file that the settings name under the key
// with "File" added. Returns 1 with the text in out when the environment has it, 0 when no source
// is given, and otherwise the result of ReadSecretFile.
int GetServerSecret(const char* name, char* out, int size) {
    if (!out || size <= 0) return 0;
    // Emptied before the other checks, so that a caller finds a terminated text even when the name
    // is missing.
    out[0] = '\0';
    if (!name || !name[0]) return 0;
    char envName[96] = "GAME_SERVER_";
    size_t n = std::strlen(envName);
    // The name is put in upper case after the prefix: abc is looked up as GAME_SERVER_ABC. The
    // bound keeps one place for the terminator, and the cast is needed because toupper is
    // undefined for negative char values.
    for (const char* p = name; *p && n + 1 < sizeof envName; ++p)
        envName[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    envName[n] = '\0';
    // A variable that is set but empty counts as not set, and the search goes on to the settings
    // file.
    if (const char* env = std::getenv(envName); env && env[0]) {
        SetText(out, size, env);
        return 1;
    }
    if (!ServerHost.settingsPath[0]) return 0;
    char text[VALUE_TEXT_SIZE];
    if (ReadKey(ServerHost.settingsPath, name, text, sizeof text)) {
        // Never echo the value: it was meant to be secret.
        Logger::Instance()->Log(LOG_ERROR,
                                "server settings: the secret %s is not taken from the settings file; set "
                                "%s or name an owner-only file in %sFile",
                                name, envName, name);
        // Wipes the value before the buffer is used again for the file's path. The search then
        // continues, so a secret file named beside the misplaced value is still read.
        SecureClear(text, sizeof text);
    }
    char fileKey[96];
    std::snprintf(fileKey, sizeof fileKey, "%sFile", name);
    // An absent key and an empty path both end the search without a log line; the caller learns it
    // only from the 0.
    if (!ReadKey(ServerHost.settingsPath, fileKey, text, sizeof text) || !text[0]) return 0;
    return ReadSecretFile(name, text, out, size);
}

// The settings file comes first, then the engine configuration's port, then the fixed default. The
// 0 left by ResetServerSettings is what lets the later two apply.
int ServerListenPort() {
    if (ServerHost.port > 0) return ServerHost.port;
    return smConfig.mainServerPort != 0 ? smConfig.mainServerPort : SERVER_DEFAULT_PORT;
}
