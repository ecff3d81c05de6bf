// The login, the character requests and entering the world.
#include "server/accounts/login_messages.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "protocol/unit_info_messages.h"
#include "server/accounts/account_book.h"
#include "server/clan_web/clan_web_listener.h"
#include "server/clan_web/clan_web_tickets.h"
#include "server/rules/gift_items.h"
#include "server/core/admission.h"
#include "server/core/link_drops.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_settings_file.h"
#include "server/record/account_files.h"
#include "server/record/gift_files.h"
#include "server/record/new_character_record.h"
#include "server/record/record_load.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_validation.h"
#include "server/players/character_values.h"
#include "server/world/server_world.h"
#include "world/char_record.h"

#include "win32_time.h"
#include "winsock.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t LOOPBACK_NETWORK = 0x7F000000u;
constexpr int HTTP_PORT = 80;
constexpr uint32_t LOOPBACK_MASK = 0xFF000000u;

// The record buffer of the list and the loads: the window thread's, under csServerUpdate.
uint8_t RecordWork[CHAR_RECORD_SIZE];

uint32_t PeerHostAddress(const rsPLAYINFO* player) {
    return player->lpsmSock ? ntohl(player->lpsmSock->peerAddr.sin_addr.s_addr) : 0;
}

int Send(rsPLAYINFO* player, const void* message, int size) {
    return rsSendToConnection(player->lpsmSock, message, size);
}

void SendLoginResult(rsPLAYINFO* player, int code) {
    const sLOGIN_RESULT m = MakeLoginResult(code);
    Send(player, &m, sizeof m);
}

// The account's own connections are not counted: the login replaces them.
int LoggedInPlayers(const rsPLAYINFO* except, const char* accountId) {
    int n = 0;
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        const rsPLAYINFO& other = PlayerTable[i];
        if (&other != except && other.lpsmSock && other.szID[0] && strcasecmp(other.szID, accountId) != 0)
            ++n;
    }
    return n;
}

// Every other connection whose player matches goes, its record saved on the way out.
template <class Match> void CloseOthers(const rsPLAYINFO* player, Match match) {
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        rsPLAYINFO& other = PlayerTable[i];
        if (&other == player || !match(other)) continue;
        // A player held for his link goes too, before the login loads the record he left.
        if (!other.lpsmSock) {
            if (ReleaseWaitingPlayer(&other))
                Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ) left for a new login",
                                        i, other.szID, other.szName);
            continue;
        }
        Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ) closed for a new login", i,
                                other.szID, other.szName);
        ClosePlayerConnection(other.lpsmSock);
    }
}

void CloseForRequest(rsPLAYINFO* player, const char* why) {
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) closed: %s", PlayerSlotOf(player),
                            player->szID, why);
    ClosePlayerConnection(player->lpsmSock);
}

// The answer to a character request: the request itself, without the machine's description, with
// its result.
void SendCharacterAnswer(rsPLAYINFO* player, const smLOGIN_REQUEST& request, int result) {
    const smLOGIN_REQUEST answer = MakeCharacterAnswer(request, result);
    Send(player, &answer, sizeof answer);
}

bool IsNewName(const char* name) {
    return std::strlen(name) <= static_cast<size_t>(CREATED_NAME_MAX) && std::strchr(name, '@') == nullptr &&
           IsAllowedCharName(name) && !rsIsNameTaken(name);
}

void SendEnterAnswers(rsPLAYINFO* player) {
    sACCOUNT_ENTRY account{};
    FindAccount(player->szID, &account);
    uint8_t key[SESSION_KEY_SIZE];
    CopySessionKey(player, key);
    sCHAR_ID id = MakeCharId(account.number, player->dwSerial, key);
    Send(player, &id, sizeof id);
    SecureClear(key, sizeof key);
    SecureClear(id.sessionKey, sizeof id.sessionKey);
    const sGAME_START start = MakeGameStart(static_cast<uint32_t>(dwServerTick));
    Send(player, &start, sizeof start);
}

// What the server holds of a loaded character: its values, and the record checks' starting point.
void HoldLoadedRecord(rsPLAYINFO* player, const sCHAR_RECORD* record) {
    player->CharInfo = record->info;
    // The server's values hold from the start: the player fights before his first save.
    TakePlayerValues(player, record);
    player->nField = record->game.field;
    player->x = record->game.x;
    player->y = 0;
    player->z = record->game.z;
    rsRECORD_STATE& state = player->RecordState;
    std::memcpy(state.skillLevels, record->game.skills.level, RECORD_SKILL_LEVELS);
    state.classCode = record->info.classCode;
    state.bClassSeen = 1;
    state.nExpBase = GetRecordExp(record);
    std::memset(state.nExpGranted, 0, sizeof state.nExpGranted);
    state.bSkipExpCheck = 0;
}

// A character with no record yet: level 1, no experience, its class the one its client names (its
// first record is made of it then).
void HoldNewCharacter(rsPLAYINFO* player) {
    std::memset(&player->CharInfo, 0, sizeof player->CharInfo);
    std::snprintf(player->CharInfo.szName, sizeof player->CharInfo.szName, "%s", player->szName);
    player->CharInfo.level = 1;
    player->nField = -1;
    player->x = player->y = player->z = 0;
    std::memset(&player->RecordState, 0, sizeof player->RecordState);
    player->RecordState.bNewCharacter = 1;
    // Until its client names the class: level 1 of no class, nothing carried.
    TakePlayerValues(player, nullptr);
}

} // namespace

int MayCreateOnLogin(uint32_t hostAddress) {
    return ServerSettings.localPlay && (hostAddress & LOOPBACK_MASK) == LOOPBACK_NETWORK ? 1 : 0;
}

sGAME_SERVER_LIST BuildServerList(uint32_t serverTime, int madeAccount, int32_t clanTicket) {
    // One process serves the login, the data and the game: every link comes back to it.
    sGAME_SERVER_LIST list = MakeServerList(ServerHost.serverName, serverTime, ServerHost.serverName,
                                            ServerHost.announceHost, ServerListenPort());
    if (ServerHost.clanWebHost[0]) {
        const int port = ClanWebServicePort() ? ClanWebServicePort() : ServerHost.clanWebPort;
        char host[sizeof list.rows[0].host[0] + 8];
        const int length = port == HTTP_PORT
                               ? std::snprintf(host, sizeof host, "%s", ServerHost.clanWebHost)
                               : std::snprintf(host, sizeof host, "%s:%d", ServerHost.clanWebHost, port);
        if (length > 0 && length < static_cast<int>(sizeof list.rows[0].host[0]))
            AddClanWebRow(&list, host, port, host, port, clanTicket);
        else
            Logger::Instance()->Log(LOG_ERROR, "server: the clan web host %s does not fit the server list",
                                    host);
    }
    list.newAccount = madeAccount ? 1 : 0;
    return list;
}

namespace {

// A login whose hash is under way: its player slot, and the slot's ticket when it was queued (a
// player who leaves moves the ticket on, so a job of an earlier connection of the slot is known).
struct PendingLogin {
    sLOGIN_HASH_JOB job;
    int slot;
    uint32_t ticket;
};

std::vector<uint32_t> SlotTickets; // the window thread's, under csServerUpdate
std::vector<uint8_t> SlotHashing;

std::mutex HashLock;
std::condition_variable HashWake, HashIdle;
std::deque<PendingLogin*> HashQueue;
int HashRunning = 0;
bool HashStop = false;
bool HashesHeld = false; // test seam: the workers take no job while set
std::vector<std::thread> HashThreads;

void WipeAndDelete(PendingLogin* p) {
    ClearLoginHashJob(&p->job);
    delete p;
}

void RunLoginHashes() {
    // A hash takes a core for tens of milliseconds: it gives way to the world step and the sockets.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    std::unique_lock<std::mutex> lock(HashLock);
    for (;;) {
        HashWake.wait(lock, [] { return HashStop || (!HashQueue.empty() && !HashesHeld); });
        if (HashQueue.empty()) break; // stopped with nothing left
        PendingLogin* p = HashQueue.front();
        HashQueue.pop_front();
        ++HashRunning;
        lock.unlock();
        RunLoginHash(&p->job);
        // A window gone (the server ended meanwhile) takes no login.
        if (!ServerWindow || !PostMessageA(ServerWindow, WM_LOGIN_HASHED, 0, reinterpret_cast<LPARAM>(p)))
            WipeAndDelete(p);
        lock.lock();
        --HashRunning;
        if (HashQueue.empty() && HashRunning == 0) HashIdle.notify_all();
    }
}

// False when the pool's queue is full: the login is not taken.
bool QueueLoginHash(PendingLogin* p) {
    std::lock_guard<std::mutex> lock(HashLock);
    if (static_cast<int>(HashQueue.size()) >= LoginHashQueueLimit) return false;
    if (HashThreads.empty()) {
        HashStop = false;
        for (int i = 0; i < LOGIN_HASH_THREADS; ++i)
            HashThreads.emplace_back(RunLoginHashes);
    }
    HashQueue.push_back(p);
    HashWake.notify_one();
    return true;
}

void EnsureSlotTables() {
    if (SlotTickets.size() < static_cast<size_t>(PlayerCapacity)) {
        SlotTickets.resize(static_cast<size_t>(PlayerCapacity), 0);
        SlotHashing.resize(static_cast<size_t>(PlayerCapacity), 0);
    }
}

// The rest of the login once its password was checked: the player limit, the account's older
// connections, the answers.
void ContinueLogin(rsPLAYINFO* player, const char* id, int result, const sACCOUNT_ENTRY& account,
                   bool madeAccount = false) {
    if (result == LOGIN_ACCEPTED && ServerSettings.playerLimit > 0 &&
        LoggedInPlayers(player, account.id) >= ServerSettings.playerLimit)
        result = LOGIN_SERVER_FULL;
    const char* shown = IsAllowedAccountId(id) ? id : "(not an account id)";
    if (result != LOGIN_ACCEPTED) {
        Logger::Instance()->Log(LOG_GAME, "server: slot %d: login of %s from %s refused (%d)",
                                PlayerSlotOf(player), shown, player->lpsmSock->peerText, result);
        SendLoginResult(player, result);
        return;
    }
    // A client that crashed comes back at once: its old connection goes, saved.
    CloseOthers(player, [&](const rsPLAYINFO& other) { return strcasecmp(other.szID, account.id) == 0; });
    std::snprintf(player->szID, sizeof player->szID, "%s", account.id);
    player->dwIDHash = GetNameHash(player->szID);
    player->nAdminLevel = account.adminLevel;
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) logged in from %s", PlayerSlotOf(player),
                            player->szID, player->lpsmSock->peerText);
    rsSendCharacterList(RecordWork, player->szID, player->lpsmSock);
    // The client's clock of timed items and premium times: calendar seconds, like dwServerClock.
    const sGAME_SERVER_LIST list =
        BuildServerList(static_cast<uint32_t>(win_time(nullptr)), madeAccount, IssueClanWebTicket(player));
    Send(player, &list, list.head.size);
}

} // namespace

int TakeLoginRequest(rsPLAYINFO* player, const MessageReader& m) {
    if (player->szID[0]) return 0; // one login a connection
    const int slot = PlayerSlotOf(player);
    if (slot < 0) return 0;
    EnsureSlotTables();
    if (SlotHashing[static_cast<size_t>(slot)]) return 0; // its first login is being checked
    char id[LOGIN_TEXT_SIZE + 1];
    char password[LOGIN_TEXT_SIZE + 1];
    m.Text(offsetof(smLOGIN_REQUEST, account), LOGIN_TEXT_SIZE, id, sizeof id);
    m.Text(offsetof(smLOGIN_REQUEST, second), LOGIN_TEXT_SIZE, password, sizeof password);
    const uint32_t address = PeerHostAddress(player);
    auto* pending = new PendingLogin;
    const int result = BeginAccountLogin(id, password, address, MayCreateOnLogin(address), &pending->job);
    SecureClear(password, sizeof password);
    if (result != LOGIN_ACCEPTED) {
        WipeAndDelete(pending);
        ContinueLogin(player, id, result, sACCOUNT_ENTRY{});
        return 1;
    }
    pending->slot = slot;
    pending->ticket = SlotTickets[static_cast<size_t>(slot)] + 1;
    // Each waiting login holds a hash's memory and time to come: past the pool's queue the client
    // is told the server is overloaded and may try again, as it is told when the server is full.
    if (!QueueLoginHash(pending)) {
        WipeAndDelete(pending);
        ContinueLogin(player, id, LOGIN_SERVER_BUSY, sACCOUNT_ENTRY{});
        return 1;
    }
    SlotTickets[static_cast<size_t>(slot)] = pending->ticket;
    SlotHashing[static_cast<size_t>(slot)] = 1;
    return 1;
}

LRESULT OnLoginHashed(LPARAM job) {
    auto* pending = reinterpret_cast<PendingLogin*>(job);
    if (!pending) return 0;
    EnterServerUpdate();
    const size_t slot = static_cast<size_t>(pending->slot);
    rsPLAYINFO* player = PlayerTable && pending->slot < PlayerCapacity ? &PlayerTable[slot] : nullptr;
    bool queuedAgain = false;
    // Only the connection that asked, still there and not logged in since, goes on.
    if (player && slot < SlotTickets.size() && SlotTickets[slot] == pending->ticket && SlotHashing[slot] &&
        player->lpsmSock && !player->szID[0]) {
        char id[ACCOUNT_ID_SIZE];
        std::snprintf(id, sizeof id, "%s", pending->job.id);
        if (PrepareLoginHashAgain(&pending->job)) {
            // The account's hash changed while this one was checked: the check runs again on the
            // pool, never on the step's thread, and waits for room there like a new login.
            queuedAgain = QueueLoginHash(pending);
            if (!queuedAgain) {
                SlotHashing[slot] = 0;
                ContinueLogin(player, id, LOGIN_SERVER_BUSY, sACCOUNT_ENTRY{});
            }
        } else {
            SlotHashing[slot] = 0;
            sACCOUNT_ENTRY account{};
            const bool unknown = pending->job.create && !FindAccount(id, nullptr);
            const int result = FinishAccountLogin(&pending->job, &account);
            ContinueLogin(player, id, result, account, unknown && result == LOGIN_ACCEPTED);
        }
    }
    LeaveServerUpdate();
    if (!queuedAgain) WipeAndDelete(pending);
    return 0;
}

void ForgetPendingLogin(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    if (slot < 0 || static_cast<size_t>(slot) >= SlotTickets.size()) return;
    ++SlotTickets[static_cast<size_t>(slot)];
    SlotHashing[static_cast<size_t>(slot)] = 0;
}

int IsLoginBeingChecked(const rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    if (slot < 0 || static_cast<size_t>(slot) >= SlotHashing.size()) return 0;
    return SlotHashing[static_cast<size_t>(slot)] ? 1 : 0;
}

int LoginHashQueueLimit = LOGIN_HASH_QUEUE_MAX;

void login_hashing::HoldHashes(bool held) {
    std::lock_guard<std::mutex> lock(HashLock);
    HashesHeld = held;
    if (!held) HashWake.notify_all();
}

int CountWaitingLoginHashes() {
    std::lock_guard<std::mutex> lock(HashLock);
    return static_cast<int>(HashQueue.size());
}

void WaitForLoginHashes() {
    std::unique_lock<std::mutex> lock(HashLock);
    HashIdle.wait(lock, [] { return HashQueue.empty() && HashRunning == 0; });
}

void StopLoginHashing() {
    {
        std::lock_guard<std::mutex> lock(HashLock);
        if (HashThreads.empty()) return;
        HashStop = true;
        HashesHeld = false; // the jobs left are done before the workers end
        HashWake.notify_all();
    }
    for (std::thread& t : HashThreads)
        t.join();
    std::lock_guard<std::mutex> lock(HashLock);
    HashStop = false;
    HashThreads.clear();
    SlotTickets.clear();
    SlotHashing.clear();
}

int TakeCreateCharacter(rsPLAYINFO* player, const MessageReader& m) {
    smLOGIN_REQUEST request;
    if (!ReadMessage(m.data(), m.size(), &request)) return 0;
    char name[LOGIN_TEXT_SIZE + 1];
    m.Text(offsetof(smLOGIN_REQUEST, second), LOGIN_TEXT_SIZE, name, sizeof name);
    int made = 0;
    if (!player->szName[0] && IsNewName(name) && rsCreateCharacter(nullptr, player->szID, name, 1)) {
        rsNoteNewCharacter(name);
        made = 1;
        // The present template is the welcome of a new character: its gifts wait in his
        // account's gift file, offered as he enters.
        rsAddPresentFile(player);
        Logger::Instance()->Log(LOG_GAME, "server: ID( %s ) made the character %s", player->szID, name);
    }
    SendCharacterAnswer(player, request, made);
    rsSendCharacterList(RecordWork, player->szID, player->lpsmSock);
    return 1;
}

int TakeDeleteCharacter(rsPLAYINFO* player, const MessageReader& m) {
    smLOGIN_REQUEST request;
    if (!ReadMessage(m.data(), m.size(), &request)) return 0;
    char name[LOGIN_TEXT_SIZE + 1];
    m.Text(offsetof(smLOGIN_REQUEST, second), LOGIN_TEXT_SIZE, name, sizeof name);
    int deleted = 0;
    if (!player->szName[0] && IsAllowedCharName(name) && rsIsAccountCharacter(player->szID, name)) {
        deleted = rsDeleteCharacter(RecordWork, player->szID, name);
        if (deleted)
            Logger::Instance()->Log(LOG_GAME, "server: ID( %s ) deleted the character %s", player->szID,
                                    name);
    }
    SendCharacterAnswer(player, request, deleted);
    rsSendCharacterList(RecordWork, player->szID, player->lpsmSock);
    return 1;
}

int TakeClientVersion(rsPLAYINFO* player, const MessageReader& m) {
    char name[LOGIN_TEXT_SIZE + 1];
    m.Text(offsetof(sCLIENT_VERSION, name), sizeof(sCLIENT_VERSION::name), name, sizeof name);
    if (player->szName[0]) {
        // Asked again for the same character: the same answers.
        if (strcasecmp(name, player->szName) == 0 && player->dwSerial) {
            SendEnterAnswers(player);
            return 1;
        }
        CloseForRequest(player, "a second character asked for on one login");
        return 1;
    }
    if (!IsAllowedCharName(name) || !rsIsAccountCharacter(player->szID, name)) {
        CloseForRequest(player, "a character not of the account asked for");
        return 1;
    }
    CloseOthers(player, [&](const rsPLAYINFO& other) { return strcasecmp(other.szName, name) == 0; });
    std::snprintf(player->szName, sizeof player->szName, "%.31s", name);
    player->dwSerial = static_cast<int32_t>(NewObjectSerial());
    if (rsLoadCharRecord(RecordWork, player, name, player->lpsmSock, RECORD_SOURCE_FILE)) {
        HoldLoadedRecord(player, reinterpret_cast<const sCHAR_RECORD*>(RecordWork));
    } else if (rsIsNewCharacter(name)) {
        HoldNewCharacter(player);
    } else {
        player->szName[0] = '\0';
        player->dwSerial = 0;
        CloseForRequest(player, "the character's record could not be loaded");
        return 1;
    }
    player->CharInfo.serial = player->dwSerial;
    // The game he enters gets its own key, which his client alone is given.
    IssueSessionKey(player);
    Logger::Instance()->Log(LOG_GAME, "server: slot %d: ID( %s ) Name( %s ) enters", PlayerSlotOf(player),
                            player->szID, player->szName);
    SendEnterAnswers(player);
    return 1;
}

int TakeGameStartAck(rsPLAYINFO* player, const MessageReader&) {
    if (!player->szName[0] || !player->dwSerial) return 0;
    if (!player->bInGame) {
        player->dwEnterTime = dwServerTick;
        // A character made on this login has no record to say its class until its first save: its
        // client is asked for its character information (a revision no info byte holds), which
        // names the class its new character's values are computed from.
        if (player->RecordState.bNewCharacter && !player->RecordState.bClassSeen) {
            const sCHAR_INFO_REQUEST ask = MakeCharInfoAsk(-1);
            Send(player, &ask, sizeof ask);
        }
        player->bInGame = 1;
        // A gift waiting for him is offered now: the client's gift window opens on the offer and
        // would otherwise wait for a claim it never makes.
        OfferWaitingGift(player);
    }
    player->bInGame = 1;
    return 1;
}

int TakeCharInfo(rsPLAYINFO* player, const MessageReader& m) {
    sCHAR_INFO message;
    if (!ReadMessage(m.data(), m.size(), &message)) return 0;
    smUNITINFO& info = message.info;
    // What the server holds stays: only the rest is the client's to say.
    const smUNITINFO& held = player->CharInfo;
    std::memcpy(info.szName, held.szName, sizeof info.szName);
    info.serial = held.serial;
    info.level = held.level;
    info.expLow = held.expLow;
    info.expHigh = held.expHigh;
    info.strength = held.strength;
    info.spirit = held.spirit;
    info.talent = held.talent;
    info.agility = held.agility;
    info.health = held.health;
    if (player->RecordState.bClassSeen) info.classCode = held.classCode;
    // A character made on this login is whatever class its client made it: its values are those of
    // that class's new character, computed once the class is named (again only when it changes).
    const bool classNamed = info.classCode != held.classCode;
    if (player->RecordState.bNewCharacter && !player->RecordState.bClassSeen && classNamed)
        TakeNewCharacterValues(player, info.classCode);
    player->CharInfo = info;
    player->x = message.x;
    player->y = message.y;
    player->z = message.z;
    // The class named, the new character gets its record file now, not at its first save.
    if (player->RecordState.bNewCharacter && !player->RecordState.bClassSeen && classNamed)
        rsStoreNewCharacterRecord(player);
    return 1;
}
