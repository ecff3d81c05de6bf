#include "server/rules/castle_money.h"

#include "base/file_replace.h"
#include "base/logger.h"
#include "gamedata/clan_code.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/event_messages.h"
#include "protocol/fund_messages.h"
#include "protocol/progress_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/log/server_logs.h"
#include "server/players/player_messages.h"
#include "server/players/server_messages.h"
#include "server/record/record_holdings.h"
#include "server/rules/castle_moves.h"
#include "server/rules/castle_siege.h"
#include "server/rules/item_lists.h"
#include "win32.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

int64_t CastleTreasury = 0;
int32_t ServerFundTotal = 0;
int64_t ServerFundGold = 0;
int32_t CastleLastMove = 0;

const char CASTLE_FILE[] = "DataServer\\Castle.dat";

namespace {

constexpr uint32_t FUND_GOLD_CODE = 0x05010100;
constexpr uint32_t FUND_ITEM_CODE = 0x08040100;
constexpr int FUND_LOG_REASON = 16;

constexpr uint32_t CASTLE_FILE_MAGIC = 0x4C545343; // "CSTL"
constexpr int32_t CASTLE_FILE_VERSION = 1;

// The castle file, as it lies on disk.
struct sCASTLE_FILE {
    uint32_t magic;
    int32_t version;
    int64_t treasury;
    int64_t fundGold;
    int32_t fundUnits;
    int32_t ownerClan;
    int32_t currentTax;
    int32_t pendingTax;
    int32_t ownerValue;
    int32_t lastMove;
    sCASTLE_SETTINGS_MESSAGE settings;
};
static_assert(sizeof(sCASTLE_FILE) == 136);

void SendMoneyAnswer(rsPLAYINFO* player, const void* message, int size) {
    if (player && player->lpsmSock) player->lpsmSock->Send(message, size, 1);
}

// Mend: the donation box's client spends the gold before it sends it, so a donation the server
// refuses (more than its copy holds, a castle file that cannot be written) left the client's gold
// short of the server's, and its next save lost the difference: the client is told to take back
// what it spent. The server's copy is unchanged; a client that spent nothing saves more than the
// server holds, which the save's check takes back. The refusal's result: 0.
int GiveBackDonation(rsPLAYINFO* player, int32_t amount) {
    const sMONEY_CHANGE back = MakeMoneyChange(amount, true);
    SendMoneyAnswer(player, &back, sizeof back);
    return 0;
}

int32_t Reported(int64_t gold) {
    return static_cast<int32_t>(std::clamp<int64_t>(gold, 0, INT32_MAX));
}

} // namespace

// The clan web's board offers the withdrawal to a member of the owner clan the operator made the
// clan's hand on it; the treasury's requests themselves are the clan service's to allow.
int MayTakeCastleTreasury(const rsPLAYINFO* player) {
    return IsCastleOwnerMember(player) && player->nAdminLevel >= TREASURY_ADMIN_LEVEL ? 1 : 0;
}

void ReportCastleError(const char* text) {
    if (!text) return;
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    Logger::Instance()->Log(LOG_ERROR, "castle: %.*s", static_cast<int>(length), text);
}

int SaveCastleFile() {
    sCASTLE_FILE f{};
    f.magic = CASTLE_FILE_MAGIC;
    f.version = CASTLE_FILE_VERSION;
    f.treasury = CastleTreasury;
    f.fundGold = ServerFundGold;
    f.fundUnits = ServerFundTotal;
    f.ownerClan = CastleSiege.ownerClan;
    f.currentTax = CastleSiege.currentTax;
    f.pendingTax = CastleSiege.pendingTax;
    f.ownerValue = CastleSiege.ownerValue;
    f.lastMove = CastleLastMove;
    f.settings = CastleSiege.settings;
    if (WriteFileReplacing(CASTLE_FILE, &f, sizeof f)) return 1;
    char text[128];
    std::snprintf(text, sizeof text, "%s not written: treasury %lld kept in memory only\r\n", CASTLE_FILE,
                  static_cast<long long>(CastleTreasury));
    ReportCastleError(text);
    return 0;
}

namespace {

int ReadCastleFile() {
    FILE* file = win_fopen(CASTLE_FILE, "rb");
    if (!file) return 0;
    sCASTLE_FILE f{};
    const size_t n = std::fread(&f, 1, sizeof f, file);
    const bool more = std::fgetc(file) != EOF;
    std::fclose(file);
    if (n != sizeof f || more || f.magic != CASTLE_FILE_MAGIC || f.version != CASTLE_FILE_VERSION ||
        f.treasury < 0 || f.fundGold < 0) {
        char text[128];
        std::snprintf(text, sizeof text, "%s refused: not a castle file of version %d\r\n", CASTLE_FILE,
                      CASTLE_FILE_VERSION);
        ReportCastleError(text);
        return 0;
    }
    CastleTreasury = f.treasury;
    ServerFundGold = f.fundGold;
    ServerFundTotal = f.fundUnits;
    CastleSiege.ownerClan = f.ownerClan;
    CastleSiege.currentTax = std::clamp(f.currentTax, 0, CASTLE_TAX_MAX);
    CastleSiege.pendingTax = std::clamp(f.pendingTax, 0, CASTLE_TAX_MAX);
    CastleSiege.ownerValue = f.ownerValue;
    CastleSiege.settings = f.settings;
    CastleLastMove = f.lastMove;
    return 1;
}

} // namespace

int LoadCastleFile() {
    const int read = ReadCastleFile();
    SettleCastleMoves();
    return read;
}

int DepositCastleTax(rsPLAYINFO* player, int64_t tax) {
    if (tax <= 0) return 1;
    if (tax > INT32_MAX) return 0;
    return MoveCastleGold(player, {CASTLE_MOVE_TAX, -static_cast<int32_t>(tax), tax, 0, 0});
}

int WithdrawCastleTreasury(rsPLAYINFO* player, const uint8_t* message) {
    if (!player || !message) return 0;
    sTREASURY_MESSAGE m;
    std::memcpy(&m, message, sizeof m);
    const int32_t asked = m.amount;
    // Who may see or take the clan's money is the clan service's to say (the server knows no
    // clan's leader): any answer but 0 ends the request without a reply.
    if (asked < 1) {
        if (CheckTreasuryRequest(player, 0, 0) != 0) return 0;
        m.amount = Reported(CastleTreasury);
        m.paid = 0;
        SendMoneyAnswer(player, &m, sizeof m);
        return 1;
    }
    if (CheckTreasuryRequest(player, asked, 1) != 0 || !player->nAdminLevel || CastleTreasury < asked)
        return 0;
    // The gold the player may carry must take it: what does not fit would leave the treasury for
    // nowhere.
    if (static_cast<int64_t>(player->nMoney) + asked > INT32_MAX) return 0;
    // The treasury's new sum and the player's record are on disk before the gold moves: a move
    // that cannot be written moves nothing, and a crash leaves it in both files or in neither.
    if (!MoveCastleGold(player, {CASTLE_MOVE_WITHDRAWAL, asked, -int64_t{asked}, 0, 0})) return 0;
    player->nMoney += asked;
    OnMoneyReceived(player, asked, TREASURY_MONEY_REASON);
    m.paid = asked;
    m.amount = Reported(CastleTreasury);
    WriteClanMoneyLog(player, asked, CastleTreasury);
    SendMoneyAnswer(player, &m, sizeof m);
    return 1;
}

int DonateToServerFund(rsPLAYINFO* player, const uint8_t* message) {
    sFUND_CONTRIBUTION m;
    if (!player || !ReadMessage(message, FUND_CONTRIBUTION_SIZE, &m)) return 0;
    const int32_t mode = m.mode, amount = m.amount;
    if (amount < 1) {
        if (CheckFundRequest(player, 0, mode) != 0) return 1;
        m.amount = ServerFundTotal;
        SendMoneyAnswer(player, &m, sizeof m);
        return 1;
    }
    const int units = amount / FUND_UNIT;
    if (mode) {
        if (GetCarriedGoldCeiling(player) < amount) return GiveBackDonation(player, amount);
    } else if (FindTrackedCode(player, FUND_ITEM_CODE) < 0) {
        return 0;
    }
    // The fund's units are the fund service's to count; the gold given is kept whole in the fund's
    // gold whatever it answers, so it leaves the player for a sum the castle file holds.
    const bool fundCounts = CheckFundRequest(player, units, mode) == 0;
    const int counted = fundCounts ? units : 0;
    if (mode) {
        // The gold given stays counted in the fund, to the last coin below a whole unit; it is in
        // the castle file and the player's record before it leaves him.
        if (!MoveCastleGold(player, {CASTLE_MOVE_DONATION, -amount, 0, amount, counted}))
            return GiveBackDonation(player, amount);
        player->nMoney -= amount;
        OnMoneyPaid(player, amount, FUND_MONEY_REASON);
        LogItemEvent(player, static_cast<int32_t>(FUND_GOLD_CODE), amount, 0, FUND_LOG_REASON);
    } else {
        for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i) {
            const rsITEM_KEY key = player->ItemTrack[i];
            if (static_cast<uint32_t>(key.code) != FUND_ITEM_CODE) continue;
            TakeTrackedItem(player, FUND_ITEM_CODE, key.key1, key.key2);
            LogItemEvent(player, key.code, key.key1, key.key2, FUND_LOG_REASON);
        }
        ServerFundTotal += counted;
        SaveCastleFile();
    }
    if (fundCounts) {
        m.amount = ServerFundTotal;
        SendMoneyAnswer(player, &m, sizeof m);
    }
    if (units > 0) SendPlayerTextFormat(player, ServerText(TEXT_FUND_THANKS), units);
    return 1;
}

int WriteClanMoneyLog(rsPLAYINFO* player, int amount, int64_t rest) {
    if (!player || !player->lpsmSock) return 0;
    return AppendDatedLogLine(
        SERVER_LOG_FOLDER, "ClanMoney", "ID( %s ) Name( %s ) IP( %s ) Money( %d ) RestMoney( %lld )\r\n",
        player->szID, player->szName, player->lpsmSock->peerText, amount, static_cast<long long>(rest));
}

int SetCastleOwnerClan(int32_t code) {
    // The siege's winner is kept as its code normalised: every other owner is kept the same way.
    const int32_t before = CastleSiege.ownerClan;
    CastleSiege.ownerClan = code ? NormalizeClanCode(code) : 0;
    if (SaveCastleFile()) return 1;
    CastleSiege.ownerClan = before;
    return 0;
}

int CastleConsoleLine(const char* line) {
    if (!line) return 0;
    char word[16] = "", verb[16] = "", code[24] = "", extra[2] = "";
    const int n = std::sscanf(line, " %15s %15s %23s %1s", word, verb, code, extra);
    if (n < 1 || strcasecmp(word, "castle") != 0) return 0;
    char* end = nullptr;
    errno = 0;
    const long long value = n == 3 ? std::strtoll(code, &end, 10) : -1;
    if (n != 3 || strcasecmp(verb, "owner") != 0 || errno || !end || *end || value < 0 || value > INT32_MAX) {
        Logger::Instance()->Log(LOG_GAME,
                                "castle: the line is \"castle owner CODE\" (a clan code, 0 for none)");
        return 1;
    }
    EnterServerUpdate();
    const int32_t before = CastleSiege.ownerClan;
    const int saved = SetCastleOwnerClan(static_cast<int32_t>(value));
    const int32_t owner = CastleSiege.ownerClan;
    LeaveServerUpdate();
    if (saved)
        Logger::Instance()->Log(LOG_GAME, "castle: the owner clan is %d (was %d)", owner, before);
    else
        Logger::Instance()->Log(LOG_ERROR, "castle: the owner clan stays %d: the castle file was not written",
                                before);
    return 1;
}

// A request the rules refuse is still a well-formed message.
int TakeCastleTreasuryRequest(rsPLAYINFO* player, const MessageReader& m) {
    uint8_t message[TREASURY_MESSAGE_SIZE];
    if (!m.Copy(0, TREASURY_MESSAGE_SIZE, message)) return 0;
    WithdrawCastleTreasury(player, message);
    return 1;
}

int TakeServerFundRequest(rsPLAYINFO* player, const MessageReader& m) {
    uint8_t message[FUND_CONTRIBUTION_SIZE];
    if (!m.Copy(0, FUND_CONTRIBUTION_SIZE, message)) return 0;
    DonateToServerFund(player, message);
    return 1;
}
