// The server's ways of making an item for a command or a gift: by display name, by code text, or
// from a stored item file; and the roll settings an administrator's item command sets for them.
#pragma once

#include <cstdint>

struct ItemHolder;
struct sITEMINFO;

struct ItemRollSettings {
    int32_t classSpecialisation; // 0: none, else the job argument of the item roll
    int32_t middleHalf;
    uint8_t table[32];
    int32_t upgrade; // cleared by the item command, set by nothing
};
extern ItemRollSettings ItemRolls;
void ResetItemRollSettings();

// 1 when made, else 0.
int MakeItemByName(ItemHolder* holder, const char* name);
int MakeItemByCodeText(ItemHolder* holder, const char* text);
// 1 when the item file of that name was read into the item, else 0.
int ReadItemRecordFile(sITEMINFO* item, const char* name);
int WriteItemRecordFile(const sITEMINFO* item);
