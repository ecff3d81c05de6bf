// The saves a player was told were kept, against the built server program: ended by SIGKILL as a
// crash or a power cut ends it, and on a data folder whose writes fail as on a full disk. Players
// log in over loopback as the client does (the client's login record, its record parts, the
// messages of the character-selection screen), save, leave and come back; the record files are
// read from the disk as the server left them.
#include "interface/char_status.h"
#include "messages/request_senders.h"
#include "net/login_request.h"
#include "net/area_links.h"
#include "net/message_codes.h"
#include "protocol/unit_info_messages.h"
#include "server/accounts/login_messages.h"
#include "server/record/account_files.h"
#include "server/record/record_paths.h"
#include "support/game_folder_copy.h"
#include "support/guards.h"
#include "support/scripted_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "winsock.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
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

} // namespace
} // namespace record_durability
