// The data server's gift files: per account a text file of waiting presents that players claim in
// the game, the template "Present.dat" appended to it at a configured level, the marker files of
// the one-time event gifts, and the level-gift schedule of money vouchers.
#pragma once

#include <cstddef>
#include <cstdint>

struct rsPLAYINFO;
struct sCHAR_RECORD;
struct sITEMINFO;
struct smUNITINFO;

constexpr int GIFT_LIST_ENTRIES = 1000;
constexpr int GIFT_LINE_MAX = 500;
constexpr int PRESENT_FILE_MAX = 16384;
constexpr char PRESENT_FILE[] = "Present.dat";
constexpr char EVENT_GIFT_FOLDER[] = "EventGift";
constexpr int EVENT_GIFTS = 3;
constexpr uint32_t GIFT_CODE_MONEY = 0x05010100;
constexpr uint32_t GIFT_CODE_EXP = 0x05010200;
constexpr uint32_t GIFT_CODE_BACKUP = 0x05010300;
constexpr int LEVEL_GIFT_MARKER = 300;

// One waiting gift: the six words of its line as read, and what they mean.
struct sGIFT_ENTRY {
    int32_t inUse;
    char target[32]; // a character name, or "*" for any character of the account
    char what[32];   // "MONEY", "EXP", "@..." or an item's short code
    char amount[32];
    char text[128]; // for "@" gifts the name of the stored item's file
    char extra[64];
    char key[16]; // up to 16 characters: not terminated when it fills the field
    uint32_t code;
    int32_t amountValue;
    int32_t extraValue;
    uint32_t keyHash;
    int32_t hasKey;
    int32_t spare[3];
};
static_assert(sizeof(sGIFT_ENTRY) == 340);
static_assert(offsetof(sGIFT_ENTRY, code) == 308);
static_assert(offsetof(sGIFT_ENTRY, keyHash) == 320);

struct sGIFT_LIST {
    int32_t reserved0;
    int32_t count; // entries read
    sGIFT_ENTRY entries[GIFT_LIST_ENTRIES];
};
static_assert(sizeof(sGIFT_LIST) == 340008);

// Reads gift lines from text into a zeroed list: the entries read.
int rsParseGiftList(const char* text, size_t size, sGIFT_LIST* list);
// The player's gift list (pGiftList) read anew from the account's gift file: 1, or 0 when the
// account id is empty or not allowed or the file is missing.
int rsLoadGiftList(rsPLAYINFO* player);
// The entries in use written back to the account's gift file through the one writer, in the
// file's own form: a line of words apart by a tab, the text in quotes (and any other word that
// holds a blank, or is empty before a word that follows), ended as the file read ended its lines.
// 1, or 0 without an account id or a list, or when the file could not be written (the old file
// stays).
int rsSaveGiftList(rsPLAYINFO* player);
// Appends "Present.dat" (made empty when missing) to the account's gift file: 1, or 0 for an
// empty id, a template above PRESENT_FILE_MAX bytes or a file that cannot be written.
int rsAddPresentFile(rsPLAYINFO* player);

// The marker file of an event gift (0..2) given to the character: 1 when it exists; making it.
int rsHasEventGift(const char* name, int gift);
int rsMarkEventGift(const char* name, int gift);

// The level gift (RecordSettings.levelGift is the level below which it runs).
int rsStoreLevelGiftLevel(rsPLAYINFO* player, sCHAR_RECORD* record);
int rsSetNextGiftLevel(rsPLAYINFO* player, smUNITINFO* info);
int rsGiveLevelMoneyGift(rsPLAYINFO* player);
// The money voucher's value for a level.
int LevelGiftMoney(int level);

// Clears the item's socket state and stones and stamps it anew.
void ResetItemTimedFields(sITEMINFO* item);
