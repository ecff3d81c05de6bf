// The character's progress and record: the start of play and its answer, the character's id, the
// answer to a save, the experience a kill or a grant gives, the codes of the recovery another
// unit's skill gives, the client's report of its own death, and the bodiless signals (save now, the boosters'
// end, the notice that the link closes).
#pragma once

#include "protocol/combat_relays.h" // MSG_RECOVERY_1 and the recovery layout all six codes share
#include "protocol/link_messages.h" // SESSION_KEY_SIZE
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_EXP_GAIN = 0x48470029;
constexpr uint32_t MSG_EXP_GAIN_QUEST = 0x48470031; // the kill also counts for the hunting quest
constexpr uint32_t MSG_BOOSTER_END = 0x48470078;
constexpr uint32_t MSG_GAME_START = 0x48470080;
constexpr uint32_t MSG_CHAR_ID = 0x48470083;
constexpr uint32_t MSG_SAVE_ACK = 0x48470084;
// The recoveries a unit's skill gives (sRECOVERY, as MSG_RECOVERY_1; applied a second later). Which
// value carries what goes by the code: _1 mana a, life b, stamina c; _2, _4, _5 life b (_2 names the
// healed unit in c); _3 life a around the source within c whole units, the skill's level from 1 in
// b; _6 mana b.
constexpr uint32_t MSG_RECOVERY_2 = 0x484700D2;
constexpr uint32_t MSG_RECOVERY_3 = 0x484700D4;
constexpr uint32_t MSG_RECOVERY_4 = 0x484700D6;
constexpr uint32_t MSG_RECOVERY_5 = 0x484700D7;
constexpr uint32_t MSG_RECOVERY_6 = 0x484700D8;
constexpr uint32_t MSG_DISCONNECT_NOTICE = 0x484700E6;
constexpr uint32_t MSG_SAVE_NOW = 0x484700E8;
constexpr uint32_t MSG_DEATH_REPORT = 0x50320E00;
constexpr uint32_t MSG_GAME_START_ACK = 0x50326070;
constexpr uint32_t MSG_EXP_GAIN_CHECKED = 0x6A6A0009;
constexpr uint32_t MSG_MONEY_CHANGE = 0x6A6A000D;

// MSG_GAME_START: play starts on the link; the client sets its game clock from the server's time.
struct sGAME_START {
    smPACKET_HEADER head;
    uint32_t serverTime; // +8 the server's time word (game minutes x 800)
    int32_t unused;
};
constexpr int GAME_START_SIZE = 16;
static_assert(sizeof(sGAME_START) == GAME_START_SIZE);
static_assert(offsetof(sGAME_START, serverTime) == 8);
// The client reads the words up to the time.
constexpr int GAME_START_READ_SIZE = static_cast<int>(offsetof(sGAME_START, unused));

sGAME_START MakeGameStart(uint32_t serverTime);

// MSG_GAME_START_ACK: the client's answer to each game start, on the Main link.
struct sGAME_START_ACK {
    smPACKET_HEADER head;
    int32_t charId; // +8 the player's character id
    int32_t unused[3];
};
constexpr int GAME_START_ACK_SIZE = 24;
static_assert(sizeof(sGAME_START_ACK) == GAME_START_ACK_SIZE);
static_assert(offsetof(sGAME_START_ACK, charId) == 8);

sGAME_START_ACK MakeGameStartAck(int32_t charId);

// MSG_CHAR_ID: the character the server knows the player by, and the session key his link check
// proves the session with. Mend: the key is a field of its own after the 16 bytes of the id, which
// gave the client nothing a stranger could not know.
struct sCHAR_ID {
    smPACKET_HEADER head;
    int32_t accountValue;                 // +8 the account's number
    int32_t charId;                       // +12 the character's id, which the unit's id takes
    uint8_t sessionKey[SESSION_KEY_SIZE]; // +16
};
constexpr int CHAR_ID_SIZE = 32;
// The client reads the id from a message of this size on; the key only from a whole one.
constexpr int CHAR_ID_READ_SIZE = 16;
static_assert(sizeof(sCHAR_ID) == CHAR_ID_SIZE);
static_assert(offsetof(sCHAR_ID, accountValue) == 8 && offsetof(sCHAR_ID, charId) == 12 &&
              offsetof(sCHAR_ID, sessionKey) == CHAR_ID_READ_SIZE);

// The key is copied whole; null leaves it zero.
sCHAR_ID MakeCharId(int32_t accountValue, int32_t charId, const uint8_t* sessionKey = nullptr);

// MSG_SAVE_ACK: the answer to the last part of a saved record.
struct sSAVE_ACK {
    smPACKET_HEADER head;
    int32_t unused;     // +8
    int32_t result;     // +12 1 stored, 0 refused
    int32_t taxPercent; // +16 the castle's tax
    int32_t ownerClan;  // +20 the clan that holds the castle
};
constexpr int SAVE_ACK_SIZE = 24;
static_assert(sizeof(sSAVE_ACK) == SAVE_ACK_SIZE);
static_assert(offsetof(sSAVE_ACK, result) == 12 && offsetof(sSAVE_ACK, taxPercent) == 16 &&
              offsetof(sSAVE_ACK, ownerClan) == 20);

sSAVE_ACK MakeSaveAck(int32_t result, int32_t taxPercent, int32_t ownerClan);

// MSG_EXP_GAIN, MSG_EXP_GAIN_QUEST (a monster's kill, shared by a party) and MSG_EXP_GAIN_CHECKED
// (a grant): a 64-bit amount with a 64-bit check over the words the form covers. The client reads
// the first 32 bytes; the kill's form carries the server's own check of the party's total at +32.
struct sEXP_GAIN {
    smPACKET_HEADER head;
    int32_t monsterId;   // +8 the monster killed; 0 in a grant
    int32_t value;       // +12
    uint32_t amountLow;  // +16 the experience, low word
    uint32_t amountHigh; // +20 high word
    uint64_t check;      // +24 over +8..+23 (a kill) or +16..+23 (a grant); 0 in a relayed grant
    uint64_t totalCheck; // +32 the server's check of the party's total; 0 in a grant
};
constexpr int EXP_GAIN_SIZE = 40;
constexpr int EXP_GAIN_READ_SIZE = 32;
static_assert(sizeof(sEXP_GAIN) == EXP_GAIN_SIZE);
static_assert(offsetof(sEXP_GAIN, monsterId) == 8 && offsetof(sEXP_GAIN, value) == 12 &&
              offsetof(sEXP_GAIN, amountLow) == 16 && offsetof(sEXP_GAIN, amountHigh) == 20 &&
              offsetof(sEXP_GAIN, check) == 24 && offsetof(sEXP_GAIN, totalCheck) == EXP_GAIN_READ_SIZE);

// The message with the amount, its check words left 0 for the sender's own check.
sEXP_GAIN MakeExpGain(uint32_t code, int32_t monsterId, int64_t amount);
int64_t ExpGainAmount(const sEXP_GAIN& m);

// MSG_MONEY_CHANGE: the server moves the client's gold: adds the amount, or spends it untaxed
// (only the flag's low byte counts); the client then reports its gold.
struct sMONEY_CHANGE {
    smPACKET_HEADER head;
    int32_t amount; // +8
    int32_t add;    // +12 low byte set: add; else spend
};
constexpr int MONEY_CHANGE_SIZE = 16;
static_assert(sizeof(sMONEY_CHANGE) == MONEY_CHANGE_SIZE);
static_assert(offsetof(sMONEY_CHANGE, amount) == 8 && offsetof(sMONEY_CHANGE, add) == 12);

sMONEY_CHANGE MakeMoneyChange(int32_t amount, bool add);
inline bool MoneyChangeAdds(const sMONEY_CHANGE& m) {
    return (m.add & 0xFF) != 0;
}

// MSG_DEATH_REPORT: the client's report of its own death (to the area and data links) and of its
// revival in place.
enum {
    DEATH_REPORT_DIED = 0,      // on the area link: the killer and its monster code
    DEATH_REPORT_DATA_COPY = 1, // the same on the data link
    DEATH_REPORT_REVIVED = 2,   // the own unit, the experience lost
};
struct sDEATH_REPORT {
    smPACKET_HEADER head;
    int32_t kind;   // +8 DEATH_REPORT_...
    int32_t unitId; // +12 the killer, or the own unit when revived
    int32_t value;  // +16 the killer's monster code, or the experience lost
    int32_t unused;
};
constexpr int DEATH_REPORT_SIZE = 24;
static_assert(sizeof(sDEATH_REPORT) == DEATH_REPORT_SIZE);
static_assert(offsetof(sDEATH_REPORT, kind) == 8 && offsetof(sDEATH_REPORT, unitId) == 12 &&
              offsetof(sDEATH_REPORT, value) == 16);

sDEATH_REPORT MakeDeathReport(int32_t kind, int32_t unitId, int32_t value);

// MSG_SAVE_NOW, MSG_BOOSTER_END and MSG_DISCONNECT_NOTICE carry nothing past their code; the
// server sends them 24 bytes long.
struct sPROGRESS_SIGNAL {
    smPACKET_HEADER head;
    int32_t unused[4];
};
constexpr int PROGRESS_SIGNAL_SIZE = 24;
static_assert(sizeof(sPROGRESS_SIGNAL) == PROGRESS_SIGNAL_SIZE);

sPROGRESS_SIGNAL MakeProgressSignal(uint32_t code);
