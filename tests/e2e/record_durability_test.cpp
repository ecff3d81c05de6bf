// The saves a player was told were kept, against the built server program: ended by SIGKILL as a
// crash or a power cut ends it, and on a data folder whose writes fail as on a full disk. Players
// log in over loopback as the client does (the client's login record, its record parts, the
// messages of the character-selection screen), save, leave and come back; the record files are
// read from the disk as the server left them.
#include "interface/char_status.h"
#include "messages/request_senders.h"
#include "messages/trade_requests.h"
#include "net/login_request.h"
#include "net/area_links.h"
#include "net/message_codes.h"
#include "protocol/trade_messages.h"
#include "protocol/unit_info_messages.h"
#include "server/accounts/login_messages.h"
#include "server/record/account_files.h"
#include "server/record/record_paths.h"
#include "server/rules/trade_moves.h"
#include "support/game_folder_copy.h"
#include "support/guards.h"
#include "support/scripted_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/run_length.h"
#include "winsock.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace record_durability {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::ScriptedClient;
using testing_support::ServerProcess;

// The requirement: an acknowledged save is on the disk this long after its acknowledgement.
constexpr auto SAVE_ON_DISK_WITHIN = 2s;
// Where the players stand in the sample's first town (field 3, world units), a marker added to x
// telling their saves apart.
constexpr int TOWN_FIELD = 3;
constexpr int TOWN_X = 2596 * 256, TOWN_Z = -18738 * 256;
constexpr int CLIENT_VERSION = 10121;

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

uint32_t CodeOf(const std::vector<BYTE>& m) {
    uint32_t code = 0;
    if (m.size() >= 8) std::memcpy(&code, m.data() + 4, 4);
    return code;
}

int32_t WordOf(const std::vector<BYTE>& m, size_t at) {
    int32_t v = 0;
    if (m.size() >= at + 4) std::memcpy(&v, m.data() + at, 4);
    return v;
}

// A record file as the disk holds it: whole (a size field that fits the bytes), of the
// character, and the marker of the save it holds (-1 when it is not a whole record of it).
int MarkerInFile(const std::string& bytes, const std::string& name) {
    if (bytes.size() < sizeof(sCHAR_RECORD) - sizeof(sCHAR_RECORD::items)) return -1;
    const auto* r = reinterpret_cast<const sCHAR_RECORD*>(bytes.data());
    if (r->size < 1 || static_cast<size_t>(r->size) > bytes.size() || r->size > CHAR_RECORD_SIZE) return -1;
    if (name != std::string(r->info.szName, strnlen(r->info.szName, sizeof r->info.szName))) return -1;
    return r->game.x - TOWN_X;
}

// A player's client over loopback: the login, the character-selection screen, the game start and
// the saves, each message as the client builds it.
class Player {
  public:
    Player(std::string account, std::string name) : account_(std::move(account)), name_(std::move(name)) {}
    ~Player() { Leave(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const std::string& name() const { return name_; }

    bool Connect(int port) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        to.sin_port = htons(static_cast<USHORT>(port));
        if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            closesocket(s);
            return false;
        }
        client_ = ScriptedClient(s);
        return !client_.ReadAnswer().empty(); // the welcome
    }
    // The login (an unknown account from this machine is made with the password, local play);
    // true when both lists came.
    bool LogIn() {
        if (!SendLoginRecord(MSG_LOGIN_REQUEST, "pw")) return false;
        return !Until(MSG_CHAR_LIST).empty() && !Until(MSG_SERVER_LIST).empty();
    }
    bool MakeCharacter() {
        if (!SendLoginRecord(MSG_LOGIN_REQUEST_C, name_.c_str())) return false;
        const std::vector<BYTE> answer = Until(MSG_LOGIN_REQUEST_C);
        return WordOf(answer, offsetof(smLOGIN_REQUEST, result)) == 1 && !Until(MSG_CHAR_LIST).empty();
    }
    // Enters the game with the character and acknowledges its start; the record the server sent
    // (none for a new character) is kept for record().
    bool Enter() {
        const sCLIENT_VERSION request = MakeClientVersion(CLIENT_VERSION, name_.c_str());
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&request);
        if (!client_.SendPlain(std::vector<BYTE>(bytes, bytes + sizeof request))) return false;
        received_ = std::make_unique<sCHAR_RECORD_RECV>();
        BeginCharRecordRecv(received_.get());
        recordComplete_ = false;
        int32_t serial = 0;
        for (int n = 0; n < 64; ++n) {
            const std::vector<BYTE> answer = client_.ReadAnswer();
            if (answer.empty()) return false;
            const uint32_t code = CodeOf(answer);
            if (code == MSG_RECORD_DATA && answer.size() <= sizeof(sRECORD_PART))
                recordComplete_ =
                    RecvCharRecordPart(received_.get(), reinterpret_cast<const sRECORD_PART*>(answer.data()),
                                       static_cast<int>(answer.size())) == 1 ||
                    recordComplete_;
            if (code == MSG_CHAR_ID) serial = serial_ = WordOf(answer, 12);
            if (code == MSG_GAME_START) return client_.SendPlain(net_test::BytesOf(MakeGameStartAck(serial)));
        }
        return false;
    }
    // The marker of the record the game start brought, -1 without one.
    int ReceivedMarker() const { return recordComplete_ ? received_->record.game.x - TOWN_X : -1; }
    // The record the game start brought, null without one.
    const sCHAR_RECORD* Received() const { return recordComplete_ ? &received_->record : nullptr; }
    // Answers the server's request for the character information as the client does, from its
    // player unit: a new character's client names the class it was made of, standing in the town.
    bool NameClass(int classCode) {
        if (Until(MSG_REQUEST_CHAR_INFO).empty()) return false;
        smUNIT unit{};
        std::snprintf(unit.smCharInfo.szName, sizeof unit.smCharInfo.szName, "%s", name_.c_str());
        unit.smCharInfo.classCode = classCode;
        unit.smCharInfo.level = 1;
        unit.serverId = static_cast<uint32_t>(serial_);
        unit.pX = TOWN_X;
        unit.pZ = TOWN_Z;
        testing_support::ScopedValue<smUNIT*> player(PlayerUnit, &unit);
        const sCHAR_INFO info = BuildCharInfo();
        const BYTE* at = reinterpret_cast<const BYTE*>(&info);
        return client_.SendWrapped(std::vector<BYTE>(at, at + sizeof info));
    }
    // Saves the character with the marker as the client sends a save; the acknowledgement's result
    // (-1 without one).
    int Save(int marker) {
        std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
        auto* record = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
        record->size = 5000;
        record->code = MSG_RECORD_DATA;
        std::snprintf(record->info.szName, sizeof record->info.szName, "%s", name_.c_str());
        record->info.level = 1;
        record->info.classCode = 2;
        record->info.life = record->info.lifeMax = 100;
        record->game.field = TOWN_FIELD;
        record->game.x = TOWN_X + marker;
        record->game.z = TOWN_Z;
        return SaveRecord(*record);
    }
    // Sends the record as the client sends a save; the acknowledgement's result (-1 without one).
    int SaveRecord(const sCHAR_RECORD& record) {
        sRECORD_PART part;
        for (int i = 0; BuildRecordPart(&record, i, &part); ++i) {
            const auto* at = reinterpret_cast<const BYTE*>(&part);
            if (!client_.SendWrapped(std::vector<BYTE>(at, at + part.size))) return -1;
        }
        const std::vector<BYTE> ack = Until(MSG_SAVE_ACK);
        return ack.empty() ? -1 : WordOf(ack, 12);
    }
    // The character's serial, from the game start.
    int32_t serial() const { return serial_; }
    // A message as the client's link sends it: wrapped, or plain when too long for a wrap.
    bool SendMessage(const std::vector<BYTE>& m) {
        return static_cast<int>(m.size()) <= kMaxWrappedInner ? client_.SendWrapped(m) : client_.SendPlain(m);
    }
    // The next message of the code the server sends, past the others; empty when none came.
    std::vector<BYTE> NextOf(uint32_t code) { return Until(code); }
    // The client goes: the connection closes, and the server's logout runs.
    void Leave() {
        if (client_.socket() != INVALID_SOCKET) closesocket(client_.socket());
        client_ = ScriptedClient();
    }

  private:
    bool SendLoginRecord(uint32_t code, const char* second) {
        smLOGIN_IDENTITY identity{};
        std::snprintf(identity.adapterAddress, sizeof identity.adapterAddress, "AA-BB-CC-DD-EE-FF");
        smLOGIN_REQUEST request;
        BuildLoginRequest(&request, code, account_.c_str(), second, identity);
        const auto* at = reinterpret_cast<const BYTE*>(&request);
        return client_.SendWrapped(std::vector<BYTE>(at, at + sizeof request));
    }
    // The next answer of the code, past what the world sends meanwhile; empty when none came.
    std::vector<BYTE> Until(uint32_t code) {
        const auto end = Clock::now() + 30s;
        while (Clock::now() < end) {
            std::vector<BYTE> answer = client_.ReadAnswer();
            if (answer.empty()) return {};
            if (CodeOf(answer) == code) return answer;
        }
        return {};
    }

    std::string account_, name_;
    ScriptedClient client_;
    std::unique_ptr<sCHAR_RECORD_RECV> received_;
    bool recordComplete_ = false;
    int32_t serial_ = 0; // the character's, from the game start
};

class RecordDurabilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WSADATA wsa;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
        testing_support::CopyGameFolder(std::string(GAME_BUILD_DIR) + "/game", dir.file("game"));
        game = std::filesystem::canonical(dir.file("game")).string();
        port = FreePort();
        std::string ini = ReadWhole(std::string(GAME_DATA_DIR) + "/server.ini");
        const size_t at = ini.find("\nport=");
        ASSERT_NE(at, std::string::npos);
        ini.replace(at, ini.find('\n', at + 1) - at, "\nport=" + std::to_string(port));
        // Every player of the test comes from this machine's one address.
        const size_t limit = ini.find("\naddressLimit=");
        ASSERT_NE(limit, std::string::npos);
        ini.replace(limit, ini.find('\n', limit + 1) - limit, "\naddressLimit=64");
        // The tests run side by side: none takes the sample's clan web port (the first line of a
        // name is the one read, so the sample's own line is changed, not followed by another).
        const size_t web = ini.find("\nclanWebService=");
        ASSERT_NE(web, std::string::npos);
        ini.replace(web, ini.find('\n', web + 1) - web, "\nclanWebService=0");
        // The test's logins need no guard against guessing: the cheapest hash keeps them quick on
        // a loaded machine.
        ini += "\npasswordHashCost=least\n";
        dir.write("server.ini", ini);
    }
    void TearDown() override {
        players.clear();
        server.reset();
        WSACleanup();
    }

    static int FreePort() {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int n = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        closesocket(s);
        return ntohs(a.sin_port);
    }
    std::string Logs() const {
        std::string out = server ? server->Log() : ReadWhole(dir.file("server.log"));
        for (const char* log : {"game.log", "error.log"})
            out += std::string("--- ") + log + "\n" + ReadWhole(game + "/LogFile/" + log);
        return out;
    }
    std::string ErrorLog() const { return ReadWhole(game + "/LogFile/error.log"); }
    // The record event logs (a refused save says why there).
    std::string EventLogs() const {
        std::string out;
        const std::filesystem::path folder = std::filesystem::path(game) / "LogFile";
        if (!std::filesystem::exists(folder)) return out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().rfind("(RecordEvent)", 0) == 0) out += ReadWhole(e.path());
        return out;
    }
    void StartServer() {
        server = std::make_unique<ServerProcess>(game, dir.file("server.ini"), dir.file("server.log"));
        ASSERT_TRUE(server->running());
        ASSERT_TRUE(server->WaitForLog("server: listening on 127.0.0.1:" + std::to_string(port), 60s))
            << Logs();
    }
    // A player logged in, with a new character in the game.
    void NewPlayer(int i) {
        char account[16], name[16];
        std::snprintf(account, sizeof account, "keep%02d", i);
        std::snprintf(name, sizeof name, "Keeper%02d", i);
        players.push_back(std::make_unique<Player>(account, name));
        Player& p = *players.back();
        ASSERT_TRUE(p.Connect(port)) << Logs();
        ASSERT_TRUE(p.LogIn()) << Logs();
        ASSERT_TRUE(p.MakeCharacter()) << Logs();
        ASSERT_TRUE(p.Enter()) << Logs();
    }
    // The player of an account that exists, back in the game with the character.
    void Return(Player& p) {
        p.Leave();
        ASSERT_TRUE(p.Connect(port)) << Logs();
        ASSERT_TRUE(p.LogIn()) << Logs();
        ASSERT_TRUE(p.Enter()) << Logs();
    }
    std::filesystem::path RecordPath(const std::string& name) const {
        return std::filesystem::path(game) / "DataServer" / "userdata" /
               std::to_string(GetUserNameBucket(name.c_str())) / (name + ".dat");
    }
    int MarkerOnDisk(const std::string& name) const {
        return MarkerInFile(ReadWhole(RecordPath(name)), name);
    }
    // Waits until every player's file holds at least its marker, or the moment passes.
    bool OnDiskBy(const std::vector<int>& markers, Clock::time_point by) const {
        for (;;) {
            bool all = true;
            for (size_t i = 0; i < players.size(); ++i)
                all = all && MarkerOnDisk(players[i]->name()) >= markers[i];
            if (all) return true;
            if (Clock::now() > by) return false;
            std::this_thread::sleep_for(20ms);
        }
    }
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const auto& e :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(game) / "DataServer"))
            if (e.path().extension() == ".tmp") found.push_back(e.path().string());
        return found;
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    testing_support::TempDir dir;
    std::string game; // the server's folder, as its current directory spells it
    int port = 0;
    std::unique_ptr<ServerProcess> server;
    std::vector<std::unique_ptr<Player>> players;
};

// Saves acknowledged more than two seconds before a SIGKILL are on the disk, whole, whether their
// players were still in the game or had left; the next start removes what an unfinished write left
// and serves the saves.
TEST_F(RecordDurabilityTest, AcknowledgedSavesAreOnDiskWithinTwoSecondsAndOutliveAKill) {
    constexpr int PLAYERS = 16;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    for (int i = 0; i < PLAYERS; ++i)
        ASSERT_NO_FATAL_FAILURE(NewPlayer(i));
    Clock::time_point lastAck;
    for (auto& p : players) {
        ASSERT_EQ(p->Save(1), 1) << Logs();
        lastAck = Clock::now();
    }
    EXPECT_TRUE(OnDiskBy(std::vector<int>(PLAYERS, 1), lastAck + SAVE_ON_DISK_WITHIN))
        << "not on disk two seconds after the acknowledgement\n"
        << Logs();
    // Half leave; the others save again; the server is killed right after the last acknowledgement.
    for (int i = 0; i < PLAYERS; ++i) {
        if (i % 2 == 0)
            players[i]->Leave();
        else
            ASSERT_EQ(players[i]->Save(2), 1) << Logs();
    }
    server->Kill();
    // A write the kill cut short leaves a temporary file beside the record.
    const std::filesystem::path cut = RecordPath(players[0]->name()).string() + ".99999.7.tmp";
    std::ofstream(cut, std::ios::binary) << "half a record";
    for (auto& p : players) {
        SCOPED_TRACE(p->name());
        const int marker = MarkerOnDisk(p->name());
        EXPECT_TRUE(marker == 1 || marker == 2) << marker; // whole, and at least the save of before
    }

    ASSERT_NO_FATAL_FAILURE(StartServer());
    EXPECT_FALSE(std::filesystem::exists(cut));
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_NE(ErrorLog().find(cut.filename().string() + " removed"), std::string::npos) << Logs();
    for (int i : {0, 1}) {
        SCOPED_TRACE(players[i]->name());
        const int onDisk = MarkerOnDisk(players[i]->name());
        ASSERT_NO_FATAL_FAILURE(Return(*players[i]));
        EXPECT_EQ(players[i]->ReceivedMarker(), onDisk);
    }
}

// A character made on the selection screen is on disk from its game start, before its client's
// first save: a server stopped as a service manager stops it, before that save, keeps him, and the
// next start lists him and lets him in as the level-1 character of his class he was made.
TEST_F(RecordDurabilityTest, ANewCharacterOutlivesAStopBeforeHisFirstSave) {
    constexpr int CLASS = 2;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(NewPlayer(0));
    Player& p = *players[0];
    ASSERT_TRUE(p.NameClass(CLASS)) << Logs();
    EXPECT_TRUE(OnDiskBy({0}, Clock::now() + SAVE_ON_DISK_WITHIN)) << "no record file\n" << Logs();
    ASSERT_EQ(server->Stop(60s), 0) << Logs();

    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(Return(p));
    const sCHAR_RECORD* record = p.Received();
    ASSERT_NE(record, nullptr) << "no record came with the game start\n" << Logs();
    EXPECT_STREQ(record->info.szName, p.name().c_str());
    EXPECT_EQ(record->info.level, 1);
    EXPECT_EQ(record->info.classCode, CLASS);
    const int32_t* stats = StartingStatsOf(CLASS);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(record->info.strength, stats[0]);
    EXPECT_EQ(record->info.health, stats[4]);
    EXPECT_EQ(record->game.x, TOWN_X);
    // His first save is taken as any save of a level-1 character.
    EXPECT_EQ(p.Save(1), 1) << Logs();
}

// The sample's character saves where his record puts him: the record the game start brings, sent
// back as it came, is kept.
TEST_F(RecordDurabilityTest, TheSampleCharacterSavesWhereHeLoads) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    players.push_back(std::make_unique<Player>("sample", "Orrin"));
    Player& p = *players.back();
    ASSERT_TRUE(p.Connect(port)) << Logs();
    ASSERT_TRUE(p.LogIn()) << Logs();
    ASSERT_TRUE(p.Enter()) << Logs();
    const sCHAR_RECORD* loaded = p.Received();
    ASSERT_NE(loaded, nullptr) << Logs();
    EXPECT_EQ(loaded->game.field, TOWN_FIELD);
    const auto record = std::make_unique<sCHAR_RECORD>(*loaded);
    record->code = MSG_RECORD_DATA; // as the client's record writer marks what it sends
    EXPECT_EQ(p.SaveRecord(*record), 1) << Logs() << EventLogs();
}

// While the data folder takes no writes, acknowledged saves wait in the server: a player who
// leaves and comes back is given his last save, the files keep their older records whole, the
// failures are logged once, not at every try; once the disk takes writes again every last save
// reaches its file, and a kill after that loses none of them.
TEST_F(RecordDurabilityTest, AFullDiskLosesNoAcknowledgedSave) {
    constexpr int PLAYERS = 4;
    const std::string switchFile = dir.file("full-disk");
    testing_support::ScopedEnv full("GAME_FULL_DISK_SWITCH", switchFile.c_str());
    ASSERT_NO_FATAL_FAILURE(StartServer());
    for (int i = 0; i < PLAYERS; ++i)
        ASSERT_NO_FATAL_FAILURE(NewPlayer(i));
    for (auto& p : players)
        ASSERT_EQ(p->Save(1), 1) << Logs();
    ASSERT_TRUE(OnDiskBy(std::vector<int>(PLAYERS, 1), Clock::now() + SAVE_ON_DISK_WITHIN)) << Logs();

    dir.write("full-disk", game + "/DataServer\n");
    for (auto& p : players)
        ASSERT_EQ(p->Save(2), 1) << Logs();
    players[0]->Leave();
    players[1]->Leave();
    const auto failedLogged = Clock::now() + 10s;
    while (Count(ErrorLog(), "record writes failed") == 0 && Clock::now() < failedLogged)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(Count(ErrorLog(), "record writes failed"), 1) << Logs();
    ASSERT_NO_FATAL_FAILURE(Return(*players[0]));
    EXPECT_EQ(players[0]->ReceivedMarker(), 2) << "the save that waits, not the file's\n" << Logs();
    ASSERT_EQ(players[0]->Save(3), 1) << Logs();
    for (auto& p : players) {
        SCOPED_TRACE(p->name());
        EXPECT_EQ(MarkerOnDisk(p->name()), 1) << "the older record stays whole";
    }
    EXPECT_EQ(Count(ErrorLog(), "record writes failed"), 1) << "once a minute at most\n" << Logs();

    std::filesystem::remove(switchFile);
    const std::vector<int> last = {3, 2, 2, 2};
    ASSERT_TRUE(OnDiskBy(last, Clock::now() + 10s)) << Logs();
    EXPECT_NE(ErrorLog().find("record files are written again"), std::string::npos) << Logs();
    server->Kill();
    for (size_t i = 0; i < players.size(); ++i)
        EXPECT_EQ(MarkerOnDisk(players[i]->name()), last[i]) << players[i]->name();

    ASSERT_NO_FATAL_FAILURE(StartServer());
    EXPECT_TRUE(Temporaries().empty());
    ASSERT_NO_FATAL_FAILURE(Return(*players[1]));
    EXPECT_EQ(players[1]->ReceivedMarker(), 2);
}

// --- A trade against the built server ---

constexpr uint32_t AXE = 0x01010100, RING = 0x03020100, TONIC = 0x04020100;

sITEMINFO ItemOf(uint32_t code, int32_t serial, int count = 0) {
    sITEMINFO info = {};
    info.code = code;
    info.serial = serial;
    info.checksum = serial + 1;
    info.count = count;
    std::snprintf(info.name, sizeof info.name, "Item %d", serial);
    return info;
}

// A record file as the client's record writer lays it out: the level-1 character standing in the
// town with the gold and the items in its bag.
std::string RecordFileOf(const std::string& name, int gold, const std::vector<sITEMINFO>& items) {
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    auto* r = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    r->code = MSG_RECORD_DATA;
    std::memcpy(r->header, CHAR_RECORD_HEADER, sizeof r->header);
    std::snprintf(r->info.szName, sizeof r->info.szName, "%s", name.c_str());
    r->info.level = 1;
    r->info.classCode = 2;
    r->info.kind = 128;
    r->info.life = r->info.lifeMax = 100;
    r->info.money = gold;
    r->game.version = RECORD_GAME_VERSION;
    r->game.field = TOWN_FIELD;
    r->game.x = TOWN_X;
    r->game.z = TOWN_Z;
    int packed = 0, slot = 0;
    for (const sITEMINFO& info : items) {
        sRECORD_ITEM item = {};
        item.slot = slot;
        item.x = 20 + 22 * slot;
        item.y = 20;
        item.info = info;
        ++slot;
        packed += EncodeRLE(&item, r->items + packed, static_cast<int>(sizeof item));
    }
    r->itemCount = r->page1Count = static_cast<int>(items.size());
    r->packedBytes = packed;
    r->size = CHAR_RECORD_ITEMS_OFFSET + packed;
    return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(r->size));
}

// What a record holds: its gold, the identities of its items off its dropped-item list (potions
// apart), and its potions by code.
struct Held {
    int gold = -1;
    std::vector<std::tuple<uint32_t, int32_t, int32_t>> items;
    std::map<uint32_t, int> potions;
};
Held HeldIn(const std::string& bytes) {
    Held h;
    if (bytes.size() < static_cast<size_t>(CHAR_RECORD_ITEMS_OFFSET)) return h;
    std::vector<uint8_t> copy(CHAR_RECORD_SIZE, 0);
    std::memcpy(copy.data(), bytes.data(), std::min(bytes.size(), copy.size()));
    const auto* r = reinterpret_cast<const sCHAR_RECORD*>(copy.data());
    h.gold = GetRecordMoney(&r->game, r->info.money);
    int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
    for (int n = 0; n < r->itemCount && GetRecordItemEntry(r, offset, &length); ++n, offset += length) {
        sRECORD_ITEM item = {};
        DecodeRLELimit(copy.data() + offset, length, &item, sizeof item);
        if (IsInRecordDropList(r, &item.info)) continue;
        if ((item.info.code >> 24) == 0x04)
            h.potions[item.info.code] += item.info.count;
        else
            h.items.emplace_back(item.info.code, item.info.serial, item.info.checksum);
    }
    return h;
}

class TradeDurabilityTest : public RecordDurabilityTest {
  protected:
    static std::tuple<uint32_t, int32_t, int32_t> KeyOf(const sITEMINFO& i) {
        return {i.code, i.serial, i.checksum};
    }

    // The step reached the partner: the server handed it on.
    static bool Handed(Player& to, uint32_t code) { return !to.NextOf(code).empty(); }
    static bool Request(Player& from, Player& to, int step) {
        const sTRADE_REQUEST_MESSAGE m = MakeTradeRequest(step, to.serial(), from.serial());
        return from.SendMessage(BytesOf(m)) && Handed(to, MSG_TRADE_REQUEST);
    }
    static bool List(Player& from, Player& to, const std::vector<sITEMINFO>& items, int32_t gold) {
        smUNIT unit{};
        unit.serverId = static_cast<uint32_t>(from.serial());
        const testing_support::ScopedValue<smUNIT*> player(PlayerUnit, &unit);
        static sTRADE_OFFER offer;
        offer = {};
        for (size_t i = 0; i < items.size(); ++i) {
            offer.items[i].inUse = 1;
            offer.items[i].info = items[i];
        }
        offer.gold = gold;
        offer.checked = 1;
        std::vector<BYTE> m(TRADE_ITEMS_MAX_SIZE);
        m.resize(static_cast<size_t>(BuildTradeItemList(&offer, to.serial(), m.data())));
        return from.SendMessage(m) && Handed(to, MSG_TRADE_ITEMS);
    }
    static bool Ready(Player& from, Player& to, const std::vector<sITEMINFO>& own,
                      const std::vector<sITEMINFO>& other) {
        sTRADE_FINISH f = MakeMessage<sTRADE_FINISH>(MSG_TRADE_FINISH);
        f.ownId = from.serial();
        f.partnerId = to.serial();
        for (size_t i = 0; i < own.size(); ++i)
            f.ownCodes[i] = static_cast<int32_t>(own[i].code), f.ownSums[i] = own[i].checksum;
        for (size_t i = 0; i < other.size(); ++i)
            f.otherCodes[i] = static_cast<int32_t>(other[i].code), f.otherSums[i] = other[i].checksum;
        return from.SendMessage(BytesOf(f)) && Handed(to, MSG_TRADE_FINISH);
    }
    static bool Keys(Player& from, Player& to, const std::vector<sITEMINFO>& own, int32_t gold) {
        sTRADE_KEYS k = MakeMessage<sTRADE_KEYS>(MSG_TRADE_OFFER_CHECK);
        k.ownId = from.serial();
        k.partnerId = to.serial();
        for (size_t i = 0; i < own.size(); ++i) {
            k.codes[i] = static_cast<int32_t>(own[i].code);
            k.serials[i] = own[i].serial;
            k.sums[i] = (own[i].code >> 24) == 0x04 ? MakeTradePotionCheck(own[i].checksum, own[i].count)
                                                    : own[i].checksum;
        }
        k.gold = gold;
        return from.SendMessage(BytesOf(k));
    }
    template <class T> static std::vector<BYTE> BytesOf(const T& m) {
        const BYTE* at = reinterpret_cast<const BYTE*>(&m);
        return std::vector<BYTE>(at, at + sizeof m);
    }
};

// A trade the two clients were told of is in both record files then and there: a SIGKILL right
// after it loses none of it, and the players come back holding what it left them. When the
// taker's record cannot be written (its folder full), the journal holds the trade through the
// kill, and the next start writes it before anyone logs in.
TEST_F(TradeDurabilityTest, ATradeTheClientsWereToldOfOutlivesAKill) {
    const std::string switchFile = dir.file("full-disk");
    testing_support::ScopedEnv full("GAME_FULL_DISK_SWITCH", switchFile.c_str());
    const sITEMINFO axe = ItemOf(AXE, 11), ring = ItemOf(RING, 21), tonics = ItemOf(TONIC, 31, 10);
    const sITEMINFO given = ItemOf(TONIC, 31, 4);
    struct Case {
        const char* what;
        bool takerFolderFull;
    } cases[] = {{"the disk takes every write", false}, {"the taker's record folder is full", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two characters whose records lie in different folders.
        const std::string giverName = "Giver" + std::to_string(n);
        std::string takerName;
        for (int k = 0; takerName.empty() ||
                        GetUserNameBucket(takerName.c_str()) == GetUserNameBucket(giverName.c_str());
             ++k)
            takerName = "Taker" + std::to_string(n) + std::string(1, static_cast<char>('a' + k));
        Player giver("giver" + std::to_string(n), giverName), taker("taker" + std::to_string(n), takerName);
        ++n;
        ASSERT_NO_FATAL_FAILURE(StartServer());
        for (Player* p : {&giver, &taker}) {
            ASSERT_TRUE(p->Connect(port)) << Logs();
            ASSERT_TRUE(p->LogIn()) << Logs();
            ASSERT_TRUE(p->MakeCharacter()) << Logs();
        }
        ASSERT_EQ(server->Stop(60s), 0) << Logs();
        for (const auto& [name, file] : {std::pair{giverName, RecordFileOf(giverName, 1000, {axe, tonics})},
                                         std::pair{takerName, RecordFileOf(takerName, 2000, {ring})}}) {
            std::filesystem::create_directories(RecordPath(name).parent_path());
            std::ofstream(RecordPath(name), std::ios::binary) << file;
        }
        const std::string takerBefore = ReadWhole(RecordPath(takerName));
        ASSERT_NO_FATAL_FAILURE(StartServer());
        ASSERT_NO_FATAL_FAILURE(Return(giver));
        ASSERT_NO_FATAL_FAILURE(Return(taker));
        if (c.takerFolderFull) dir.write("full-disk", RecordPath(takerName).parent_path().string() + "\n");

        // The taker, who came in last, asks: his link's messages are taken in their order, so his
        // ask finds him in the game, and the giver's entry was taken long before.
        ASSERT_TRUE(Request(taker, giver, TRADE_STEP_ASK)) << Logs();
        ASSERT_TRUE(Request(giver, taker, TRADE_STEP_ACCEPT)) << Logs();
        ASSERT_TRUE(Request(taker, giver, TRADE_STEP_START)) << Logs();
        ASSERT_TRUE(List(giver, taker, {axe, given}, 300)) << Logs();
        ASSERT_TRUE(List(taker, giver, {ring}, 500)) << Logs();
        ASSERT_TRUE(Ready(giver, taker, {axe, given}, {ring})) << Logs();
        ASSERT_TRUE(Ready(taker, giver, {ring}, {axe, given})) << Logs();
        ASSERT_TRUE(Keys(giver, taker, {axe, given}, 300));
        ASSERT_TRUE(Keys(taker, giver, {ring}, 500));
        // Each client takes its partner's offer as its partner's keys come: the trade is done.
        ASSERT_FALSE(giver.NextOf(MSG_TRADE_OFFER_CHECK).empty()) << Logs();
        ASSERT_FALSE(taker.NextOf(MSG_TRADE_OFFER_CHECK).empty()) << Logs();
        server->Kill();
        std::filesystem::remove(switchFile);

        const Held giverKept = HeldIn(ReadWhole(RecordPath(giverName)));
        EXPECT_EQ(giverKept.gold, 1200);
        EXPECT_EQ(giverKept.items, (std::vector{KeyOf(ring)}));
        EXPECT_EQ(giverKept.potions, (std::map<uint32_t, int>{{TONIC, 6}}));
        const std::filesystem::path journal = std::filesystem::path(game) / "DataServer" / "TradeMoves.dat";
        if (c.takerFolderFull) {
            EXPECT_EQ(ReadWhole(RecordPath(takerName)), takerBefore) << "the write that failed left it whole";
            EXPECT_TRUE(std::filesystem::exists(journal));
        } else {
            EXPECT_FALSE(std::filesystem::exists(journal));
        }

        ASSERT_NO_FATAL_FAILURE(StartServer());
        EXPECT_FALSE(std::filesystem::exists(journal)) << "the start settles it";
        const Held takerKept = HeldIn(ReadWhole(RecordPath(takerName)));
        EXPECT_EQ(takerKept.gold, 1800);
        EXPECT_EQ(takerKept.items, (std::vector{KeyOf(axe)}));
        EXPECT_EQ(takerKept.potions, (std::map<uint32_t, int>{{TONIC, 4}}));
        // What each player's client is given as he comes back.
        for (auto& [p, gold, item, potions] :
             {std::tuple{&giver, 1200, KeyOf(ring), 6}, std::tuple{&taker, 1800, KeyOf(axe), 4}}) {
            SCOPED_TRACE(p->name());
            ASSERT_NO_FATAL_FAILURE(Return(*p));
            const sCHAR_RECORD* record = p->Received();
            ASSERT_NE(record, nullptr) << Logs();
            const Held loaded =
                HeldIn(std::string(reinterpret_cast<const char*>(record), static_cast<size_t>(record->size)));
            EXPECT_EQ(loaded.gold, gold);
            EXPECT_EQ(loaded.items, std::vector{item});
            EXPECT_EQ(loaded.potions, (std::map<uint32_t, int>{{TONIC, potions}}));
            p->Leave();
        }
        ASSERT_EQ(server->Stop(60s), 0) << Logs();
    }
}

} // namespace
} // namespace record_durability
