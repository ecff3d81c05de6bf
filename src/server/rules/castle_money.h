// The castle's money: the treasury the castle's tax fills and the owner clan draws from, the server
// fund players give to, and the castle file that keeps them (with the owner and the stored settings)
// across a restart, written as the records are: a crash or a full disk leaves the old file or the
// new one whole.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
class MessageReader;

// The castle treasury, gold; the server fund as its units (FUND_UNIT gold each) and as the gold
// given for it.
extern int64_t CastleTreasury;
extern int32_t ServerFundTotal;
extern int64_t ServerFundGold;

// The last move of gold between a player and the castle (castle_moves.h) the castle file holds.
extern int32_t CastleLastMove;

constexpr int FUND_UNIT = 100000;
constexpr int TREASURY_MONEY_REASON = 630;
constexpr int FUND_MONEY_REASON = 620;
// The administrator level a treasury withdrawal needs beside the owner clan (the server knows no
// clan's leader: the operator gives the leader this level).
constexpr int TREASURY_ADMIN_LEVEL = 1;

// "DataServer\Castle.dat": the treasury, the fund, the owner clan, the taxes and the stored settings.
extern const char CASTLE_FILE[];
// Writes the castle file from the state in memory: 1 when the new file is in place.
// A failure of the castle's files or journal, into the error log (the record hook writes nothing:
// these must be seen, as the money they guard is real).
void ReportCastleError(const char* text);
int SaveCastleFile();
// Reads the castle file into the state (the server's start, after the state is reset), then
// settles a move of gold the crash of a running server left half done: 1 when a whole file of this
// version was read; 0 leaves the state as it was (no file yet, or a damaged one, reported in
// error.log).
int LoadCastleFile();

// The tax part of what a player pays an NPC goes to the treasury whole, before his gold moves: 1
// when it is in the castle file and his record (or there is no tax); 0 when refused, nothing
// changed, and the payment must be refused with it.
int DepositCastleTax(rsPLAYINFO* player, int64_t tax);

// 1 when the clan web's board offers the player the treasury's withdrawal: a member of the owner
// clan whom the operator gave an administrator level (the server has no clan service to name the
// clan's leader). The requests themselves are the clan service's hook's to allow.
int MayTakeCastleTreasury(const rsPLAYINFO* player);

int WithdrawCastleTreasury(rsPLAYINFO* player, const uint8_t* message);
int DonateToServerFund(rsPLAYINFO* player, const uint8_t* message);
int WriteClanMoneyLog(rsPLAYINFO* player, int amount, int64_t rest);

// The clan that owns the castle becomes `code` (kept normalised; 0 none): 1 when the castle file
// holds it, 0 when it could not be written and the owner stays as it was.
int SetCastleOwnerClan(int32_t code);

// The console line "castle owner CODE": the operator names the clan that owns the castle (0: none).
// A siege won is the only other way to the castle, and a game folder without the castle field runs
// none. 1 when the line was a castle line (answered in game.log, or error.log when refused).
int CastleConsoleLine(const char* line);

// The rows of the client intake.
int TakeCastleTreasuryRequest(rsPLAYINFO* player, const MessageReader& m);
int TakeServerFundRequest(rsPLAYINFO* player, const MessageReader& m);
