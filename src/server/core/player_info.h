// The server's record of one connection, a player's game client or a link to another game server,
// and the table of them. A slot is in use while its connection field is set; the slot index is the
// record's position in the table.
#pragma once

#include "gamedata/unit_info.h"

#include <cstddef>
#include <cstdint>

struct smCONNECTION;
struct smUNIT;

// The table grows in blocks of this many slots; passes that serve one slot per step serve that
// slot of every block.
constexpr int PLAYER_BLOCK_SIZE = 64;
constexpr int DEFAULT_PLAYER_CAPACITY = 64;
constexpr int MAX_PLAYER_CAPACITY = 4096;

constexpr int PLAYER_STREAM_RING = 4;
constexpr int PLAYER_STREAM_SIZE = 4096;
constexpr int PLAYER_HELD_ITEMS = 64;
constexpr int PLAYER_TRACKED_ITEMS = 300;
constexpr int PLAYER_TRACKED_WAREHOUSE_ITEMS = 405;
constexpr int PLAYER_TRADE_OFFERS = 32;
constexpr int PLAYER_PARTY_MEMBERS = 6;
constexpr int PLAYER_RECORD_SIZE = 34408;
// The cached record of a player: the start of a character record.
constexpr int PLAYER_RECORD_BUFFER_SIZE = 24832;
constexpr int PLAYER_RULES_PAIRS = 8;
constexpr int PLAYER_RULES_TEXT_SIZE = 64;

// Clan confirmation states of nClanCheck.
enum { CLAN_CHECK_NOT_ASKED = 0, CLAN_CHECK_CONFIRMED = 1, CLAN_CHECK_REFUSED = -1 };
// Link states of nLinkKind.
enum { LINK_KIND_CLIENT = 0, LINK_KIND_SERVER = 1, LINK_KIND_TRUSTED = 2 };

struct rsITEM_KEY {
    int32_t code, key1, key2;
};
struct rsTRADE_OFFER {
    int32_t code, key1, key2, amount;
};

constexpr int RECORD_SKILL_LEVELS = 21;
constexpr int RECORD_GRANT_SLOTS = 8;
constexpr int RECORD_HANDED_BACK_ITEMS = 16;
// What the record module holds of a player between saves: the values a saved record must agree
// with, kept by the server rather than taken from the client.
struct rsRECORD_STATE {
    uint8_t skillLevels[24]; // the first RECORD_SKILL_LEVELS of the last accepted record
    int32_t classCode;       // the class first seen, while bClassSeen
    int32_t bClassSeen;
    int64_t nExpBase;                        // experience of the last accepted record
    int64_t nExpGranted[RECORD_GRANT_SLOTS]; // experience the server granted since then
    int32_t bSkipExpCheck;                   // the next save's experience is not weighed
    int32_t nSuspiciousSaves;
    int32_t dwSuspiciousExp; // low half of the experience of the last suspicious save
    uint32_t dwExpCheckTime;
    uint32_t dwPenaltyTime; // set when the character woke below its field's level
    int32_t bNewCharacter;  // no record stored yet
    // The items handed back after a refused processing request, kept in each accepted save until
    // one carries them (server/rules/processed_items.h).
    rsITEM_KEY handedBack[RECORD_HANDED_BACK_ITEMS];
    int32_t nHandedBack;
    // Gold the server handed over while the parts of a save were arriving: the client built that
    // save before it sent the first part, so the gold is not in it.
    int32_t bSaveArriving;
    int32_t nGoldInFlight;
};
static_assert(sizeof(rsRECORD_STATE) == 336);

constexpr int PLAYER_POTION_COUNTERS = 12;
// Potion codes outside the twelve counters (a fifth grade, another kind) the server counts beside
// them: the codes a player may hold at once.
constexpr int PLAYER_OTHER_POTION_CODES = 8;
struct rsPOTION_COUNT {
    int32_t code; // 0: free
    int32_t count;
};
constexpr int PLAYER_TIMED_ITEMS = 5;   // four boosters and the guard booster
constexpr int PLAYER_TIMED_ENDS = 16;   // the record's expiry times, in the record module's order
constexpr int PLAYER_DAY_COUNTERS = 16; // the record's calendar counters, byte for byte
// What the record module keeps of a player beside its record: the server's own view of the timed
// effects and potions, and the player's open warehouse.
struct rsSTORE_STATE {
    int32_t orbCode;
    uint32_t dwOrbEnd; // tick count
    int32_t itemCode[PLAYER_TIMED_ITEMS];
    uint32_t dwItemEnd[PLAYER_TIMED_ITEMS]; // tick count
    int32_t timedEnds[PLAYER_TIMED_ENDS];   // calendar seconds
    int32_t timedGrade;
    int32_t extraPage;
    uint8_t counters[PLAYER_DAY_COUNTERS];
    int32_t potionCounts[PLAYER_POTION_COUNTERS];
    rsPOTION_COUNT otherPotions[PLAYER_OTHER_POTION_CODES];
    int32_t bPotionExempt;
    int32_t bGuidePet; // the PC-room guide pet is out
    // The warehouse: the parts the client is sending back, and what the server knew when it sent.
    uint8_t* pWareHouseRecv;
    int32_t nWareHouseParts;
    int32_t bWareHouseChecked; // checked since the player connected
    int32_t bWareHouseSent;
    int32_t nWareHouseMoney;
    int32_t nSentGold;
    int32_t nSentWareHouseMoney;
    // The level gift: the level the character entered at and the level of its next money gift.
    int32_t nEntryLevel;
    int32_t nNextGiftLevel;
    // nMoney holds the warehouse money (nWareHouseMoney) too once the warehouse was opened.
    int32_t bWareHouseCounted;
    // The warehouse keeper's window is open: from the warehouse sent until the window's close note
    // or the warehouse itself comes back, or the player leaves. No trade runs beside it.
    int32_t bWareHouseOpen;
    // Per slot of the character's tracked items, two bits: the accepted saves in a row that did not
    // carry the item.
    uint8_t trackMisses[(PLAYER_TRACKED_ITEMS + 3) / 4];
};

constexpr int QUEST_RING_SIZE = 32;
// What the quest rules keep of a player: the ring of the quests whose rewards were given, the last
// low quest command taken, the weapon quest's stage, and the one living monster its quest commands
// made (its unit and the id it had, so that a unit taken again for another monster is not it).
struct rsQUEST_STATE {
    int16_t ring[QUEST_RING_SIZE];
    int32_t ringCount; // entry ringCount % QUEST_RING_SIZE is written next
    int32_t lastCommand;
    int16_t weaponStage, weaponValue;
    int32_t bExpChanged;
    int32_t accountFlags; // bit 0: the first row set of the weapon quest
    smUNIT* pQuestMonster;
    uint32_t dwQuestMonsterId;
    // The fifth class quest's stage the server moved it to: 8 from the stage message that sends the
    // player to the last hunt until he gives it up; 0 otherwise (kept for the session only).
    int32_t classQuestStage;
    // The quests' item steps given this session, a bit each (the quest rules' list).
    uint32_t giftsGiven;
};

struct rsPLAYINFO {
    char szServerID[32]; // the server that holds the record file; empty: this one
    char szID[32];       // account id
    char szName[32];     // character name
    uint32_t dwIDHash;   // GetNameHash of szID
    int32_t rulesValue0;
    int32_t rulesValue1; // cleared at attach
    int32_t dwDataError; // bit 0: the warehouse failed its checksum
    int32_t bInGame;
    int32_t nNoticeRead; // next entry of the notice ring to send
    int32_t nLinkKind;   // LINK_KIND_*
    int32_t attachValue0;
    int32_t nField; // -1 until the character enters
    int32_t x, y, z;
    // An outside slot that refers to this player; zeroed with this field on disconnect.
    int32_t* pBackRef;
    int32_t rulesBlock0[5];
    smUNITINFO CharInfo;
    int32_t attachValue1;
    int32_t nNoticeSerial;
    uint8_t StreamRing[PLAYER_STREAM_RING][PLAYER_STREAM_SIZE];
    uint8_t StandStream[PLAYER_STREAM_SIZE];
    int32_t bStanding;
    rsITEM_KEY HeldItems[PLAYER_HELD_ITEMS];
    rsITEM_KEY ItemTrack[PLAYER_TRACKED_ITEMS + PLAYER_TRACKED_WAREHOUSE_ITEMS];
    rsTRADE_OFFER TradeOffers[PLAYER_TRADE_OFFERS];
    int32_t nTradeOffers;
    uint32_t dwTradeNext;
    int32_t nHeldItems;
    int32_t nMoneyMark; // -1 none
    // The most gold the player may hold: carried, and in the warehouse once its money is counted
    // (StoreState.bWareHouseCounted).
    int32_t nMoney;
    int32_t nStreamSeq;
    int32_t dwSerial; // 0 while not in the game
    int32_t bShout;
    char szChat[256];
    smCONNECTION* lpsmSock; // the slot is in use while set
    uint32_t dwLastRecv;
    uint32_t dwLastStream;
    void* TransRecordData;
    void* pGiftList;
    int32_t nGiftKeyErrors;
    int32_t nAdminLevel;
    int32_t bHidden;
    int32_t bTrusted;
    int32_t nNextPlayer, nNextUnit;
    int32_t nStreamsSent;
    smUNIT* pFocus;
    int32_t dwFocusSerial;
    int32_t nStreamPoints, nStreamPointsLast;
    uint32_t dwGiftTime;
    int32_t nGiftStage;
    uint32_t dwEventStart, dwEventMark, dwEventBase;
    int32_t eventValue; // with the three above, the 16 bytes cleared together
    uint8_t* lpRecordDataBuff;
    uint32_t dwRecordTime; // when the cached record was last touched
    int64_t nExp64;
    int64_t nPartyExp64;
    int32_t nGoldShared;
    int32_t nGoldGranted;     // gold the rules gave, which the gold grant's check value carries
    uint32_t dwKickTime;      // when set, the player is disconnected at this time
    int32_t nPartyRole;       // PARTY_ROLE_* (server/players/party.h)
    rsPLAYINFO* pPartyLeader; // the leader points to itself
    rsPLAYINFO* PartyMembers[PLAYER_PARTY_MEMBERS]; // on the leader only
    int32_t PartyMemberSerials[PLAYER_PARTY_MEMBERS];
    int32_t bPartyRefresh; // the leader's member positions are to be sent
    int32_t dwPartyLeaderSerial;
    int32_t nPartyAvgLevel;
    int32_t nPartyCount;
    int32_t nClanCode;
    int32_t bLeaveReportFlag; // nothing sets it
    int32_t nClanCheck;       // CLAN_CHECK_*
    char szPremiumCode[32];
    int64_t nPremiumAmount;
    int32_t nPremiumMinutes;
    int32_t dwPremiumExpiry; // calendar seconds
    int32_t nPremiumKind;
    int32_t nPremiumFlags;
    // What the billing commands set beside them.
    char szPremiumName[52];
    int32_t nPremiumSeconds;
    int32_t nBillingResult; // the premium code reader's answer
    int32_t nBillingValue2;
    // The member bonus of a party share: its kind counts while dwBonusExpiry (calendar seconds)
    // lies ahead; the double-bonus mark adds to it and triples one level band's percent.
    int32_t nBonusKind;
    int32_t dwBonusExpiry;
    int32_t bDoubleBonus;
    uint32_t dwPlayTime, dwPlayTimeLast;
    int32_t nPlayTimeMinutes; // the whole minutes seen at the last upkeep
    uint32_t dwAreaTime, dwAreaTimeLast;
    int16_t nDailyCount1, nDailyCount2;
    uint32_t dwTownTime, dwTownTimeLast, dwTownReport;
    int32_t attachValue2;
    void* pTransWareHouseSend;
    void* pWareHouseBlock;
    uint32_t dwEnterTime;
    int32_t rulesValue2[4];
    uint32_t dwRulesTimer;
    int32_t nRulesUnitRef[2];
    int32_t bRulesFlag;
    int32_t nConnectionSeq;
    int32_t RulesPairs[PLAYER_RULES_PAIRS][2];
    char RulesTexts[PLAYER_RULES_PAIRS][PLAYER_RULES_TEXT_SIZE];
    rsRECORD_STATE RecordState;
    rsSTORE_STATE StoreState;
    rsQUEST_STATE QuestState;
    // Owned by the server rules.
    uint8_t rulesArea[PLAYER_RECORD_SIZE - 32240 - sizeof(rsRECORD_STATE) - sizeof(rsSTORE_STATE) -
                      sizeof(rsQUEST_STATE)];
};
static_assert(sizeof(rsPLAYINFO) == PLAYER_RECORD_SIZE);
static_assert(sizeof(smUNITINFO) == 464);

extern rsPLAYINFO* PlayerTable;
extern int PlayerCapacity;

// The table's capacity for the next start: DEFAULT_PLAYER_CAPACITY, raised in blocks of
// PLAYER_BLOCK_SIZE up to MAX_PLAYER_CAPACITY. 1 when taken; 0 for another value or while the
// table is allocated.
int SetPlayerCapacity(int capacity);
// Per slot, the stream sequence last sent to it of every other slot (PlayerCapacity entries).
int32_t* SeenSeq(int slot);
// The slot of a record of the table, -1 for none.
int PlayerSlotOf(const rsPLAYINFO* player);
// Frees the SeenSeq entries (the server's shutdown).
void FreeSeenSeq();
