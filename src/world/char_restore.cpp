#include "world/char_restore.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "items/inventory.h"
#include "items/inventory_pages.h"
#include "messages/timed_items.h"
#include "skills/player_skills.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/item_serial.h"
#include "world/play_rules.h"
#include "world/quest_flags.h"
#include "world/quest_allowances.h"
#include "world/run_length.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

sPOTION_ALLOWANCE PotionAllowanceTable = {};
int32_t RestoredClanFlag = 0;
int32_t RestoredDuplicateCount = 0;

namespace {

constexpr uint32_t BOOSTER_FAMILY = 0x080A0000;
constexpr int BAG_SLOTS_PAGE1 = 84; // slots above hold quest items
constexpr int BAG_SLOTS_PAGE2 = 80; // slots above hold the spare weapon set

int PotionRow(uint32_t code) {
    switch (code >> 16) {
    case 0x0402:
        return 0;
    case 0x0401:
        return 1;
    case 0x0403:
        return 2;
    default:
        return -1;
    }
}

int PotionColumn(uint32_t code) {
    const uint32_t grade = code & 0xFFFF;
    if (grade == 0x0100) return 0;
    if (grade == 0x0200) return 1;
    if (grade == 0x0300) return 2;
    if (grade == 0x0400) return 3;
    return -1;
}

bool IsPotion(uint32_t code) {
    return (code >> 24) == 0x04;
}

// The first free bag slot of page 1, else of page 2; null when both are full.
sITEM* FindFreeBagSlot(sITEM* page1, sITEM* page2) {
    for (int i = 0; i < BAG_SLOTS_PAGE1; ++i)
        if (!page1[i].inUse) return &page1[i];
    for (int i = 0; i < BAG_SLOTS_PAGE2; ++i)
        if (!page2[i].inUse) return &page2[i];
    return nullptr;
}

void PlaceItem(sITEM* target, const sRECORD_ITEM& entry, int equipPos) {
    target->x = entry.x;
    target->y = entry.y;
    target->equipPos = equipPos;
    target->inUse = 1;
    target->info = entry.info;
}

// The button skill a stored word names: the word is the row's position word (its 1-based list
// place) plus one; 0 or a word naming no row leaves the normal attack.
// Mend: the save writes the position word plus one, so taking the word itself as the row index
// would put a skill two rows further on the button after every restore.
SkillRecord* ButtonSkill(int word) {
    const int position = word - 1;
    if (word != 0 && (position < 1 || position > PLAYER_SKILL_ROWS))
        Logger::Instance()->Log(LOG_ERROR, "record names no skill row by button word %d", word);
    if (position < 1 || position > PLAYER_SKILL_ROWS) return &PlayerSkillList[0];
    return &PlayerSkillList[position - 1];
}

struct RecordSkillRow {
    int level, mastery, key, hand;
};
constexpr int HOT_KEY_MAX = 8; // F1..F8
constexpr int HAND_MAX = 2;    // 1 left, 2 right

RecordSkillRow ClampSkillRow(const RecordSkillRow& row) {
    return {std::clamp(row.level, 0, SKILL_LEVEL_MAX), std::clamp(row.mastery, 0, SKILL_MASTERY_FULL),
            std::clamp(row.key, 0, HOT_KEY_MAX), std::clamp(row.hand, 0, HAND_MAX)};
}

} // namespace

int RestorePotionAllowance(const sRECORD_GAME* game) {
    if (!game->potionMarker || game->potionMarker != game->potionMarkerCopy) {
        PotionAllowanceTable.valid = 0;
        return 0;
    }
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            PotionAllowanceTable.count[row][column] = game->potionAllowance[row][column];
    PotionAllowanceTable.valid = 1;
    return 1;
}

int ConsumePotionAllowance(uint32_t code, int delta) {
    if (!PotionAllowanceTable.valid) return 0;
    const int row = PotionRow(code);
    const int column = PotionColumn(code);
    if (row < 0 || column < 0) return 0;
    int32_t& count = PotionAllowanceTable.count[row][column];
    count = static_cast<int32_t>(static_cast<int64_t>(count) + delta);
    return count;
}

int CheckStatPoints(smUNITINFO* info, int flagsA, int flagsB) {
    const int64_t points = info->questCode;
    const int level = info->level;
    const int64_t stats =
        std::llabs(static_cast<int64_t>(info->strength)) + std::llabs(static_cast<int64_t>(info->spirit)) +
        std::llabs(static_cast<int64_t>(info->talent)) + std::llabs(static_cast<int64_t>(info->agility)) +
        std::llabs(static_cast<int64_t>(info->health));
    const int64_t free = points - std::llabs(points) + 5LL * level + 94 +
                         GetExtraStatPointBonus(level, flagsA) + GetQuestStatPointBonus(level, flagsB) -
                         stats;
    if (free > -10) {
        info->questCode = free < 0 ? 0 : static_cast<int32_t>(free);
        return 1;
    }
    info->strength = 1;
    info->spirit = 8;
    info->talent = 1;
    info->agility = 1;
    info->health = 8;
    info->questCode = 0;
    return 0;
}

int RestoreRecordSkills(sRECORD_SKILLS* block, int rewardFlags) {
    // A basic attack with a level but no skill 15 is not a state a save makes: it is dropped.
    if (block->level[0] != 0 && block->level[15] == 0) {
        block->level[0] = 0;
        block->mastery[0] = 0;
        block->keys[0] = 0;
    }
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
        SkillRecord& skill = PlayerSkillList[row];
        // Mend: the record is the server's copy of what the client saved: values the client never
        // writes are held to the ranges the skills index and count with (a level past 10 would
        // read past the skill value tables).
        const RecordSkillRow saved = {block->level[row], block->mastery[row], block->keys[row] & 0xF,
                                      block->keys[row] >> 4};
        const RecordSkillRow held = ClampSkillRow(saved);
        if (held.level != saved.level || held.mastery != saved.mastery || held.key != saved.key ||
            held.hand != saved.hand)
            Logger::Instance()->Log(
                LOG_ERROR, "record skill row %d held to range: level %d, mastery %d, key %d, hand %d", row,
                saved.level, saved.mastery, saved.key, saved.hand);
        skill.nLevel = held.level;
        skill.nMastery = held.mastery;
        skill.nHotKey = held.key;
        skill.nHotKeyHand = held.hand;
        skill.nShownSlot = row + 1;
    }
    // Row 0 is the normal attack. It keeps level 1 and is never cleared with rows 1 to 12 below,
    // since a row at level 0 is not usable and the player would be left without an attack.
    PlayerSkillList[0].nLevel = 1;
    PlayerSkillList[0].nShownSlot = 1;
    SelectedLeftSkill = ButtonSkill(block->leftSkill);
    SelectedRightSkill = ButtonSkill(block->rightSkill);

    // The client's player unit, else the character information the stats are computed on (the
    // server's computation has no unit).
    const int level = PlayerUnit ? PlayerUnit->smCharInfo.level : PlayerInfo ? PlayerInfo->level : 0;
    auto settle = [&](int first, int last, int minLevel, int bonus, int32_t* freePoints) {
        if (level < minLevel) {
            *freePoints = 0;
            return;
        }
        int used = 0;
        for (int row = first; row <= last; ++row)
            used += PlayerSkillList[row].nLevel;
        const int points = (level - (minLevel - 2)) / 2 - used + bonus;
        if (points >= 0) {
            *freePoints = points;
            return;
        }
        for (int row = first; row <= last; ++row) {
            PlayerSkillList[row].nLevel = 0;
            PlayerSkillList[row].nMastery = 0;
        }
        *freePoints = 0;
    };
    settle(1, 12, 10, GetQuestSkillPointBonus(level, rewardFlags), &SkillFreePoints[0]);
    settle(13, 20, 60, GetQuestTier4SkillPointBonus(level, LevelQuestFlags), &SkillFreePoints[1]);
    InventoryPages::RecalcCharacterStats(0);
    SkillPointsSettled();
    return 1;
}

int PlaceRecordItems(const sCHAR_RECORD* record, sITEM* page1, sITEM* page2, sITEM* held,
                     sRECORD_ITEM_DROPS* drops) {
    const sRECORD_GAME& game = record->game;
    drops->duplicates = 0;
    drops->expired.clear();
    RestorePotionAllowance(&game);
    std::memset(static_cast<void*>(page1), 0, sizeof(sITEM) * INVENTORY_PAGE_SLOTS);
    std::memset(static_cast<void*>(page2), 0, sizeof(sITEM) * INVENTORY_PAGE_SLOTS);

    // At most one pointer per entry the pages can hold: no allocation once the walk has run.
    thread_local std::vector<const sITEMINFO*> restored;
    restored.clear();
    restored.reserve(INVENTORY_PAGE_SLOTS * 2);
    bool heldTaken = false;
    int offset = CHAR_RECORD_ITEMS_OFFSET;
    for (int n = 0; n < record->itemCount; ++n) {
        int length = 0;
        if (!GetRecordItemEntry(record, offset, &length)) {
            Logger::Instance()->Log(LOG_ERROR, "record item entry %d of %d is broken: the rest is left out",
                                    n, record->itemCount);
            break;
        }
        sRECORD_ITEM entry = {};
        DecodeRLELimit(reinterpret_cast<const uint8_t*>(record) + offset, length, &entry, sizeof(entry));
        offset += length;
        sITEMINFO& item = entry.info;

        bool rejected = IsInRecordDropList(record, &item);
        rejected = rejected || (entry.equipPos != 2 && !VerifyItemChecksum(&item));
        rejected = rejected || ((item.serial == 0 || item.checksum == 0) && item.name[0] != 0);
        rejected = rejected || (game.noBoosterRestore && (item.code & 0xFFFF0000) == BOOSTER_FAMILY);
        if (!rejected && IsPotion(item.code)) {
            if (item.count <= 0) {
                rejected = true;
            } else {
                const int left = ConsumePotionAllowance(item.code, -item.count);
                if (left < 0) item.count += left;
                rejected = item.count <= 0;
            }
        }
        if (IsTimedItemExpired(&item)) {
            drops->expired.emplace_back(item.name, strnlen(item.name, RECORD_EXPIRED_NAME_MAX));
            rejected = true;
        }
        const bool stackedPotion = PotionRow(item.code) >= 0;
        if (!rejected && !stackedPotion && item.name[0]) {
            for (const sITEMINFO* other : restored)
                if (IsSameItem(other, &item)) {
                    rejected = true;
                    ++drops->duplicates;
                    break;
                }
        }
        if (rejected) continue;

        if (item.reserved96 == 0)
            item.reserved96 = static_cast<int32_t>(static_cast<uint32_t>(item.checksum) + item.code);
        sITEM* target = nullptr;
        if (entry.equipPos == RECORD_ITEM_SPECIAL) {
            // The held-item record holds one item; further special entries go to the bag.
            if (held && !heldTaken) {
                target = held;
                heldTaken = true;
            } else if (!held && !page2[INVENTORY_PAGE_SLOTS - 1].inUse) {
                target = &page2[INVENTORY_PAGE_SLOTS - 1];
            } else {
                target = FindFreeBagSlot(page1, page2);
            }
            if (!target) {
                Logger::Instance()->Log(LOG_ERROR, "record item %d: no free bag slot for a held item", n);
                continue;
            }
            PlaceItem(target, entry, 0);
        } else {
            // Mend: a slot outside the page would be written past its end.
            if (entry.slot < 0 || entry.slot >= INVENTORY_PAGE_SLOTS) {
                Logger::Instance()->Log(LOG_ERROR, "record item %d names slot %d: left out", n, entry.slot);
                continue;
            }
            target = n < record->page1Count ? &page1[entry.slot] : &page2[entry.slot];
            PlaceItem(target, entry, entry.equipPos);
        }
        if (!stackedPotion) restored.push_back(&target->info);
    }
    return 1;
}
