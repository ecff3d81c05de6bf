/*
 * Loads small server.ini files from a temporary game directory and checks what reaches the global
 * settings, the error log and the secret lookup. The loader returns 0 when all values are taken,
 * the number of refused values otherwise, and -1 when the file is missing. A load first puts the
 * defaults back, so the tests that load twice also check that nothing remains from the first time.
 * Secrets are asked for separately, after the load, and come from the environment or from a file
 * of their own.
 */
#include "engine/engine_config.h"
#include "server/accounts/account_book.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"
#include "server/core/server_settings_file.h"
#include "server/players/party.h"
#include "server/record/record_validation.h"
#include "server/rules/castle_siege.h"
#include "server/rules/item_grants.h"
#include "server/rules/monster_drops.h"
#include "server/rules/quest_commands.h"
#include "server/world/clock_events.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using testing_support::ScopedBytes;

// googletest builds a new fixture object for each test, so the directory and the guards are fresh
// every time. The directory is declared first and therefore destroyed last, after the guards. A
// further global structure written by the loader needs its own guard here.
class ServerSettingsFileTest : public ::testing::Test {
  protected:
    // Writes server.ini with the lines under [Server] and loads it.
    int Load(const std::string& lines) {
        game.dir().write("server.ini", "[Server]\n" + lines);
        return LoadServerSettings("server.ini");
    }
    // The log keeps growing over the loads of one test; the password cost test relies on this when
    // it looks for a message after later loads.
    std::string ErrorLog() { return game.dir().read("error.log"); }

    testing_support::ScopedGameDir game;
    ScopedBytes<sSERVER_SETTINGS> settings{ServerSettings};
    ScopedBytes<sSERVER_HOST_SETTINGS> host{ServerHost};
    ScopedBytes<sRECORD_SETTINGS> recordSettings{RecordSettings};
    ScopedBytes<sDROP_SETTINGS> dropSettings{DropSettings};
    ScopedBytes<sGRANT_SETTINGS> grantSettings{GrantSettings};
    ScopedBytes<sQUEST_SETTINGS> questSettings{QuestSettings};
    ScopedBytes<CastleSiegeSettings> siegeSettings{SiegeSettings};
    ScopedBytes<ClockEventSettings> clockSettings{ClockSettings};
    ScopedBytes<sPARTY_BONUS_SETTINGS> partySettings{PartyBonusSettings};
    ScopedBytes<sACCOUNT_HASH_COST> hashCost{AccountHashCost};
    testing_support::ScopedConfig config;
    // Starts without the variable, so that a secret set on the machine running the tests cannot
    // stand in for the file's.
    testing_support::ScopedEnv secretEnv{"GAME_SERVER_LINKKEY", nullptr};
};

TEST_F(ServerSettingsFileTest, MissingFileLeavesTheDefaults) {
    // Fills the settings with 0x55 so that even a default of 0 has to be written by the loader;
    // memory that was already zero would hide a missing assignment.
    std::memset(&ServerSettings, 0x55, sizeof ServerSettings);
    EXPECT_EQ(LoadServerSettings("server.ini"), -1);
    EXPECT_EQ(ServerSettings.specialField, -1);
    EXPECT_EQ(ServerSettings.worldStep, 0);
    EXPECT_EQ(ServerSettings.playerCapacity, DEFAULT_PLAYER_CAPACITY);
    EXPECT_STREQ(ServerSettings.linkedServerAddress, "");
    EXPECT_STREQ(ServerHost.listenAddress, "127.0.0.1");
    EXPECT_STREQ(ServerHost.announceHost, "127.0.0.1");
    EXPECT_EQ(ServerHost.port, 0);
    EXPECT_EQ(ServerHost.stepReportSeconds, SERVER_DEFAULT_STEP_REPORT_SECONDS);
    // A port of 0 in ServerHost means none was configured. ServerListenPort then takes
    // mainServerPort, and 23789 when that is 0 as well.
    smConfig.mainServerPort = 0;
    EXPECT_EQ(ServerListenPort(), 23789);
    smConfig.mainServerPort = 4000;
    EXPECT_EQ(ServerListenPort(), 4000);
}

TEST_F(ServerSettingsFileTest, ValuesInRangeAreTaken) {
    EXPECT_EQ(Load("worldStep=1\nplayTimeMode=3\nspecialField=12\nplayerCapacity=4096\nport=4100\n"
                   "listenAddress=0.0.0.0\nserverName=Sample\nlinkedServerAddress=10.0.0.2\n"
                   "adminNetworks=10.0.0.0/8\nlimitExemptNetworks=127.0.0.0/8\nstepReportSeconds=0\n"),
              0);
    EXPECT_EQ(ServerHost.stepReportSeconds, 0);
    EXPECT_EQ(ServerSettings.worldStep, 1);
    EXPECT_EQ(ServerSettings.playTimeMode, 3);
    EXPECT_EQ(ServerSettings.specialField, 12);
    EXPECT_EQ(ServerSettings.playerCapacity, 4096);
    EXPECT_EQ(ServerListenPort(), 4100);
    EXPECT_STREQ(ServerHost.listenAddress, "0.0.0.0");
    EXPECT_STREQ(ServerHost.serverName, "Sample");
    EXPECT_STREQ(ServerSettings.linkedServerAddress, "10.0.0.2");
    EXPECT_STREQ(ServerSettings.adminNetworks, "10.0.0.0/8");
    EXPECT_STREQ(ServerHost.limitExemptNetworks, "127.0.0.0/8");
}

// The sample's settings: a local program is counted like any peer, with room for a few clients of
// one machine, and cannot take the whole table.
TEST_F(ServerSettingsFileTest, TheSampleCountsLoopbackPeersWithRoomForAFewLocalClients) {
    const std::string sample = std::string(GAME_DATA_DIR) + "/server.ini";
    EXPECT_EQ(LoadServerSettings(sample.c_str()), 0) << ErrorLog();
    AddressRangeList exempt{};
    EXPECT_EQ(ParseAddressRanges(ServerHost.limitExemptNetworks, &exempt), 0);
    // Tries both ends of the loopback block's host addresses, not just the usual one, so an
    // exemption covering part of the block is noticed too.
    for (const char* local : {"127.0.0.1", "127.0.0.2", "127.255.255.254"}) {
        uint32_t address = 0;
        ASSERT_EQ(ParseHostAddress(local, &address), 1);
        EXPECT_EQ(IsAddressInRanges(&exempt, address), 0) << local;
    }
    // Two clients of one address must fit, and even one more than the limit must stay below the
    // size of the player table.
    EXPECT_GE(ServerSettings.addressLimit, 2);
    EXPECT_LT(ServerSettings.addressLimit + 1, ServerSettings.playerCapacity);
}

TEST_F(ServerSettingsFileTest, TheRecordChecksSettingsAreReadWithTheirDefaults) {
    // The allowance keys count from 0 and the rate keys from 1: expAllowance3 lands in element 3,
    // but expRate5 in element 4.
    EXPECT_EQ(Load("expAllowance3=500\nexpAllowance15=9000\nexpCap=50\nexpRate5=10\nrecordDebug=1\n"), 0);
    EXPECT_EQ(RecordSettings.expAllowance[3], 500);
    EXPECT_EQ(RecordSettings.expAllowance[15], 9000);
    EXPECT_EQ(RecordSettings.expCap, 50);
    EXPECT_EQ(RecordSettings.expRates[4], 10);
    EXPECT_EQ(RecordSettings.recordDebug, 1);
    EXPECT_EQ(RecordSettings.skillRegressionCheck, 1); // on unless turned off
    EXPECT_EQ(ServerSettings.itemAccounting, 1);
    // The two refusals are the 2 and the -1. expAllowance16 is past the last allowance key and is
    // passed over without being counted, and itemAccounting=0 is a valid way to turn that setting
    // off.
    EXPECT_EQ(Load("skillRegressionCheck=2\nexpAllowance16=5\nexpAllowance0=-1\nitemAccounting=0\n"), 2);
    EXPECT_EQ(RecordSettings.skillRegressionCheck, 1);
    EXPECT_EQ(RecordSettings.expAllowance[0], 0);
    EXPECT_EQ(RecordSettings.recordDebug, 0); // a new load starts from the defaults
    EXPECT_EQ(ServerSettings.itemAccounting, 0);
}

TEST_F(ServerSettingsFileTest, TheDropEventsAndTheExperienceRelayAreRead) {
    // dropEvent1, 3 and 22 go to the element of their own number, while dropEvent15 fills
    // eventItemChance and leaves element 15 at 0.
    EXPECT_EQ(Load("dropEvent1=1\ndropEvent3=250\ndropEvent15=40\ndropEvent22=10000\nemptyDropsOff=1\n"
                   "expRelay=1\nquestEvent=1\n"),
              0);
    EXPECT_EQ(QuestSettings.eventSwitch, 1);
    EXPECT_EQ(DropSettings.events[1], 1);
    EXPECT_EQ(DropSettings.events[3], 250);
    EXPECT_EQ(DropSettings.eventItemChance, 40) << "the fifteenth event is the event item chance";
    EXPECT_EQ(DropSettings.events[15], 0);
    EXPECT_EQ(DropSettings.events[22], 10000);
    EXPECT_EQ(DropSettings.emptyDropsOff, 1);
    EXPECT_EQ(GrantSettings.expRelay, 1);
    // All five lines are refused. dropEvent1 does not take 2 although dropEvent3 took 250 above,
    // so the events do not share one range; 10000 was taken for event 22, and 10001 is too much
    // for event 4.
    EXPECT_EQ(Load("dropEvent1=2\ndropEvent4=10001\ndropEvent5=-1\nexpRelay=3\nquestEvent=2\n"), 5);
    EXPECT_EQ(QuestSettings.eventSwitch, 0);
    EXPECT_EQ(DropSettings.events[1], 0);
    EXPECT_EQ(DropSettings.events[3], 0) << "a new load starts from the defaults";
    EXPECT_EQ(DropSettings.events[4], 0);
    EXPECT_EQ(GrantSettings.expRelay, 0);
}

TEST_F(ServerSettingsFileTest, TheSiegeScheduleAndTheCalendarAreRead) {
    // The second weekday window runs from 22 to 2, past midnight. The loader stores a start later
    // than its end as written and leaves the wrap to the code that uses the window.
    EXPECT_EQ(Load("siegeSwitch=2\nsiegeWeekday=6\nsiegeHour=20\neventHours=1\neventSchedule=-1\n"
                   "eventWeekday1Start=18\neventWeekday1End=20\neventWeekday2Start=22\neventWeekday2End=2\n"
                   "eventSaturday1Start=10\neventSaturday1End=12\neventSaturday2Start=14\n"
                   "eventSaturday2End=15\neventSharedStart=8\neventSharedEnd=9\neventSundayStart=19\n"
                   "eventSundayEnd=21\nweakenA=2\nweakenB=1\nweakenC=2\n"),
              0);
    EXPECT_EQ(SiegeSettings.siegeSwitch, 2);
    EXPECT_EQ(SiegeSettings.siegeWeekday, 6);
    EXPECT_EQ(SiegeSettings.siegeHour, 20);
    const ClockEventSettings& c = ClockSettings;
    EXPECT_EQ(c.eventHours, 1);
    EXPECT_EQ(c.eventSchedule, -1);
    const EventWindow expected[6] = {{18, 20}, {22, 2}, {10, 12}, {14, 15}, {8, 9}, {19, 21}};
    const EventWindow read[6] = {c.weekday[0],  c.weekday[1], c.saturday[0],
                                 c.saturday[1], c.shared,     c.sunday};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(read[i].start, expected[i].start) << i;
        EXPECT_EQ(read[i].end, expected[i].end) << i;
    }
    EXPECT_EQ(c.weakenA, 2);
    EXPECT_EQ(c.weakenB, 1);
    EXPECT_EQ(c.weakenC, 2);
    // Out of range: refused, and a new load starts from nothing scheduled.
    EXPECT_EQ(Load("siegeSwitch=3\nsiegeWeekday=7\nsiegeHour=24\neventWeekday1Start=-1\n"
                   "eventSundayEnd=24\nweakenC=3\neventSchedule=-2\n"),
              7);
    EXPECT_EQ(SiegeSettings.siegeSwitch, 0);
    EXPECT_EQ(SiegeSettings.siegeWeekday, 0);
    EXPECT_EQ(SiegeSettings.siegeHour, 0);
    EXPECT_EQ(ClockSettings.weekday[0].start, 0);
    // The second file does not mention this window; the end of 2 from the first load is gone
    // because the defaults came back.
    EXPECT_EQ(ClockSettings.weekday[1].end, 0);
    EXPECT_EQ(ClockSettings.weakenA, 0);
    EXPECT_EQ(ClockSettings.eventSchedule, 0);
}

TEST_F(ServerSettingsFileTest, ThePartyBonusesAreRead) {
    // The band keys count from 1 and the array from 0, so partyBand4 fills bands[3].
    // partyDoubleBand is not shifted: a written 4 stays 4.
    EXPECT_EQ(Load("partyBandsOn=1\npartyBand1Low=1\npartyBand1High=49\npartyBand1Percent=5\n"
                   "partyBand4Low=130\npartyBand4High=150\npartyBand4Percent=11\npartyDoubleBand=4\n"
                   "partyWeekdayOn=1\npartyWeekdayFirst=5\npartyWeekdayLast=0\npartyWeekdayPercent=50\n"
                   "partyKind10Level1=50\npartyKind10Percent1=40\npartyKind10Level2=100\n"
                   "partyKind10Percent2=60\n"),
              0);
    const sPARTY_BONUS_SETTINGS& p = PartyBonusSettings;
    EXPECT_EQ(p.levelBandsOn, 1);
    EXPECT_EQ(p.bands[0].low, 1);
    EXPECT_EQ(p.bands[0].high, 49);
    EXPECT_EQ(p.bands[0].percent, 5);
    EXPECT_EQ(p.bands[3].low, 130);
    EXPECT_EQ(p.bands[3].high, 150);
    EXPECT_EQ(p.bands[3].percent, 11);
    EXPECT_EQ(p.doubleBand, 4);
    EXPECT_EQ(p.weekdayOn, 1);
    // The first weekday, 5, is later than the last, 0, and both are taken, so the span of days may
    // run over the end of the week.
    EXPECT_EQ(p.weekdayFirst, 5);
    EXPECT_EQ(p.weekdayLast, 0);
    EXPECT_EQ(p.weekdayPercent, 50);
    EXPECT_EQ(p.kind10Level1, 50);
    EXPECT_EQ(p.kind10Percent1, 40);
    EXPECT_EQ(p.kind10Level2, 100);
    EXPECT_EQ(p.kind10Percent2, 60);
    // Out of range: refused, and a new load starts with every bonus off.
    EXPECT_EQ(Load("partyBandsOn=2\npartyDoubleBand=5\npartyWeekdayFirst=7\npartyBand2Percent=-1\n"), 4);
    EXPECT_EQ(PartyBonusSettings.levelBandsOn, 0);
    EXPECT_EQ(PartyBonusSettings.doubleBand, 0);
    EXPECT_EQ(PartyBonusSettings.weekdayFirst, 0);
    EXPECT_EQ(PartyBonusSettings.bands[0].percent, 0);
}

// Each refused value is logged and leaves its default.
TEST_F(ServerSettingsFileTest, OutOfRangeValuesKeepTheirDefaults) {
    // A capacity of 100 is refused although it lies between 64 and 4096, which are both taken, so
    // being in range is not enough there. 99999999999 does not fit in 32 bits and must not wrap
    // into a valid number, and 65536 is one past the last port. A host name or three numbers do
    // not make an address, a prefix of 99 bits is longer than an IPv4 address, and the server name
    // has 36 characters.
    struct Case {
        const char* line;
        const char* key;
    } cases[] = {
        {"playerCapacity=100", "playerCapacity"},
        {"playerCapacity=8192", "playerCapacity"},
        {"playerCapacity=0", "playerCapacity"},
        {"playTimeMode=4", "playTimeMode"},
        {"worldStep=2", "worldStep"},
        {"specialField=-2", "specialField"},
        {"specialField=64", "specialField"},
        {"addressLimit=-1", "addressLimit"},
        {"worldStep=yes", "worldStep"},
        {"serverNumber=99999999999", "serverNumber"},
        {"port=0", "port"},
        {"port=65536", "port"},
        {"stepReportSeconds=-1", "stepReportSeconds"},
        {"stepReportSeconds=3601", "stepReportSeconds"},
        {"listenAddress=localhost", "listenAddress"},
        {"linkedServerAddress=1.2.3", "linkedServerAddress"},
        {"adminNetworks=10.0.0.0/99", "adminNetworks"},
        {"serverName=abcdefghijklmnopqrstuvwxyz0123456789", "serverName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Load(std::string(c.line) + "\n"), 1);
        EXPECT_NE(ErrorLog().find(std::string("server settings: ") + c.key), std::string::npos);
        // Every pass compares the other settings as well as the row's own, so a refused value that
        // landed in a different field would be seen.
        EXPECT_EQ(ServerSettings.playerCapacity, DEFAULT_PLAYER_CAPACITY);
        EXPECT_EQ(ServerSettings.playTimeMode, 0);
        EXPECT_EQ(ServerSettings.worldStep, 0);
        EXPECT_EQ(ServerSettings.specialField, -1);
        EXPECT_EQ(ServerSettings.addressLimit, 0);
        EXPECT_EQ(ServerSettings.serverNumber, 0);
        // 0 is what an unset port holds, yet port=0 written in the file is refused.
        EXPECT_EQ(ServerHost.port, 0);
        EXPECT_EQ(ServerHost.stepReportSeconds, SERVER_DEFAULT_STEP_REPORT_SECONDS);
        EXPECT_STREQ(ServerHost.listenAddress, "127.0.0.1");
        EXPECT_STREQ(ServerHost.serverName, "");
        EXPECT_STREQ(ServerSettings.linkedServerAddress, "");
        EXPECT_STREQ(ServerSettings.adminNetworks, "");
    }
}

// Every number: its bounds are taken, one past either bound is refused and leaves the default.
TEST_F(ServerSettingsFileTest, EveryNumberIsCheckedAgainstItsRange) {
    constexpr int32_t NO_LIMIT = INT32_MAX;
    struct Case {
        const char* key;
        // A pointer to member lets one loop read whichever field the row names.
        int32_t sSERVER_SETTINGS::*field;
        int32_t defaultValue, low, high;
    } cases[] = {
        {"specialField", &sSERVER_SETTINGS::specialField, -1, -1, 63},
        {"specialFieldSwitch", &sSERVER_SETTINGS::specialFieldSwitch, 0, 0, 1},
        {"experienceEvent", &sSERVER_SETTINGS::experienceEvent, 0, 0, 1},
        {"serverNumber", &sSERVER_SETTINGS::serverNumber, 0, 0, NO_LIMIT},
        {"worldStep", &sSERVER_SETTINGS::worldStep, 0, 0, 1},
        {"playerStream", &sSERVER_SETTINGS::playerStream, 0, 0, 1},
        {"keepRecordBuffers", &sSERVER_SETTINGS::keepRecordBuffers, 0, 0, 1},
        {"itemAccounting", &sSERVER_SETTINGS::itemAccounting, 1, 0, 1}, // on unless turned off
        {"playTimeMode", &sSERVER_SETTINGS::playTimeMode, 0, 0, 3},
        {"areaPlayTime", &sSERVER_SETTINGS::areaPlayTime, 0, 0, 1},
        {"areaPlayTimeArea", &sSERVER_SETTINGS::areaPlayTimeArea, 0, 0, 63},
        {"areaPlayTimeAll", &sSERVER_SETTINGS::areaPlayTimeAll, 0, 0, 1},
        {"addressLimit", &sSERVER_SETTINGS::addressLimit, 0, 0, MAX_PLAYER_CAPACITY},
        {"playerLimit", &sSERVER_SETTINGS::playerLimit, 0, 0, NO_LIMIT},
        {"playerCapacity", &sSERVER_SETTINGS::playerCapacity, DEFAULT_PLAYER_CAPACITY, 64,
         MAX_PLAYER_CAPACITY},
        {"saveDiagnostics", &sSERVER_SETTINGS::saveDiagnostics, 0, 0, 1},
        {"itemTracking", &sSERVER_SETTINGS::itemTracking, 0, 0, 1},
        {"luckEvent", &sSERVER_SETTINGS::luckEvent, 0, 0, 1},
        {"gateHeal", &sSERVER_SETTINGS::gateHeal, 0, 0, 1},
        {"pvpSwitch", &sSERVER_SETTINGS::pvpSwitch, 0, 0, 1},
        {"pvpServer", &sSERVER_SETTINGS::pvpServer, 0, 0, 1},
        {"pvpField", &sSERVER_SETTINGS::pvpField, -1, -1, 63},
        {"pvpEventMode", &sSERVER_SETTINGS::pvpEventMode, 0, 0, 2},
        {"pvpClassDivisor", &sSERVER_SETTINGS::pvpClassDivisor, 5, 1, 100}, // 0 would divide by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string key = std::string(c.key) + "=";
        EXPECT_EQ(Load(key + std::to_string(c.low) + "\n"), 0);
        EXPECT_EQ(ServerSettings.*c.field, c.low);
        // The high bound is loaded just before the first refused value, so the default found
        // afterwards shows a real reset. For playTimeMode the values are 0, 3, -1 and 4, and the
        // last two leave 0.
        EXPECT_EQ(Load(key + std::to_string(c.high) + "\n"), 0);
        EXPECT_EQ(ServerSettings.*c.field, c.high);
        // The bound is widened to 64 bits before the step, since INT32_MAX + 1 would overflow; the
        // file then really says 2147483648.
        EXPECT_EQ(Load(key + std::to_string(int64_t{c.low} - 1) + "\n"), 1);
        EXPECT_EQ(ServerSettings.*c.field, c.defaultValue);
        EXPECT_EQ(Load(key + std::to_string(int64_t{c.high} + 1) + "\n"), 1);
        EXPECT_EQ(ServerSettings.*c.field, c.defaultValue);
    }
}

TEST_F(ServerSettingsFileTest, ThePasswordHashesAreMadeAtTheStandardCostUnlessAnotherIsAsked) {
    const sACCOUNT_HASH_COST standard = DefaultAccountHashCost(), interactive = InteractiveAccountHashCost(),
                             least = LeastAccountHashCost();
    // Least is taken like least. An unknown word and an empty value both count as one refusal and
    // give the standard cost, not the one from the load before.
    struct Case {
        const char* lines;
        int refused;
        sACCOUNT_HASH_COST cost;
    } cases[] = {
        {"", 0, standard},
        {"passwordHashCost=least\n", 0, least},
        {"passwordHashCost=Least\n", 0, least},
        {"passwordHashCost=standard\n", 0, standard},
        {"passwordHashCost=interactive\n", 0, interactive},
        {"passwordHashCost=fast\n", 1, standard},
        {"passwordHashCost=\n", 1, standard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        AccountHashCost = {1, 1}; // what a load before left: every load starts from the defaults
        EXPECT_EQ(Load(c.lines), c.refused);
        EXPECT_EQ(AccountHashCost.operations, c.cost.operations);
        EXPECT_EQ(AccountHashCost.memory, c.cost.memory);
    }
    // The weak hashes are said at the start of every server that makes them.
    EXPECT_NE(ErrorLog().find("passwordHashCost = least"), std::string::npos);
}

TEST_F(ServerSettingsFileTest, SecretComesFromTheEnvironment) {
    // The file carries a linkKey too, and the environment's value is the one returned. The
    // variable is set after the load, which works because the environment is read when the secret
    // is asked for.
    Load("linkKey=written-here\n");
    secretEnv.Set("from-env");
    char secret[SERVER_SECRET_SIZE];
    EXPECT_EQ(GetServerSecret("linkKey", secret, sizeof secret), 1);
    EXPECT_STREQ(secret, "from-env");
}

TEST_F(ServerSettingsFileTest, SecretInTheFileItselfIsNeverTakenNorLogged) {
    Load("linkKey=written-here\n");
    char secret[SERVER_SECRET_SIZE];
    // With no variable and no linkKeyFile there is no secret: the result is 0 and the buffer,
    // which was not initialised, comes back as an empty string.
    EXPECT_EQ(GetServerSecret("linkKey", secret, sizeof secret), 0);
    EXPECT_STREQ(secret, "");
    EXPECT_EQ(ErrorLog().find("written-here"), std::string::npos);
    EXPECT_NE(ErrorLog().find("linkKey"), std::string::npos);
}

TEST_F(ServerSettingsFileTest, SecretFileMustBeOwnerOnly) {
    // The owner may have read permission with or without write. Permission for the group or for
    // others is enough to refuse the file: 0640 fails through the group, 0606 through others and
    // 0644 through both.
    struct Case {
        mode_t mode;
        int found;
    } cases[] = {{0600, 1}, {0400, 1}, {0644, 0}, {0640, 0}, {0606, 0}};
    Load("linkKeyFile=link.key\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The file is written after the single load above, so the secret is read from it at the
        // time of the call. Its first line counts, without the line break.
        game.dir().write("link.key", "from-file\nsecond line\n");
        ASSERT_EQ(chmod(game.dir().file("link.key").c_str(), c.mode), 0);
        char secret[SERVER_SECRET_SIZE];
        EXPECT_EQ(GetServerSecret("linkKey", secret, sizeof secret), c.found);
        EXPECT_STREQ(secret, c.found ? "from-file" : "");
        // After the 0400 row the owner could not open the file for writing, so the mode goes back
        // to 0600 before the next pass writes it again.
        chmod(game.dir().file("link.key").c_str(), 0600);
    }
    // Covers all the passes at once: neither an accepted nor a refused file may have its content
    // copied into the log.
    EXPECT_EQ(ErrorLog().find("from-file"), std::string::npos);
}

} // namespace
