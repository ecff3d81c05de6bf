#include "world/char_restore.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "clan/web/clan_web_client.h"
#include "effects/master/effect_master.h"
#include "interface/progress_services.h"
#include "interface/quest_list.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "net/chat_log.h"
#include "messages/progress_senders.h"
#include "messages/timed_items.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/item_serial.h"
#include "world/play_rules.h"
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
constexpr uint32_t FORCE_ORB_FAMILY = 0x03060000;
constexpr uint16_t BOOSTER_LATE_CODE = 0x2E00; // added after the others
constexpr uint32_t GUARD_BOOSTER_CODE = 0x080A3400;
constexpr int GUARD_BOOSTER_SLOT = 4;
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

void RestoreBoosters(const sRECORD_GAME& game) {
    smUNIT* player = PlayerUnit;
    auto keep = [&](int pair, uint32_t code, int minutes) {
        if (!player) return;
        player->timedItems[pair][0] = static_cast<int32_t>(code);
        // The stored time is in minutes, as the booster's own running time (minutes x 60 s) reads
        // it: the unit's end tick is that many minutes on, so it does not end sixty times sooner.
        player->timedItems[pair][1] = static_cast<int32_t>(GameClock + static_cast<DWORD>(minutes) * 60000u);
    };
    for (int i = 0; i < 4; ++i) {
        const sRECORD_BOOSTER& b = game.booster[i];
        if (!b.code || !b.minutes) continue;
        if (i == 2 && b.code == BOOSTER_LATE_CODE) continue;
        const uint32_t code = BOOSTER_FAMILY + b.code;
        if (i == 3)
            SkillWindow::RestoreSkillDelayBooster(b.code, b.minutes * 60);
        else
            SkillWindow::RestoreBooster(b.code, b.minutes * 60);
        keep(i, code, b.minutes);
    }
    const sRECORD_BOOSTER& late = game.booster[2];
    if (late.code == BOOSTER_LATE_CODE && late.minutes) {
        SkillWindow::RestoreBooster(late.code, late.minutes * 60);
        keep(2, BOOSTER_FAMILY + late.code, late.minutes);
        const sRECORD_BOOSTER& second = game.booster[1];
        if (second.code && second.minutes) keep(1, BOOSTER_FAMILY + second.code, second.minutes);
    }
    if (game.guardBoosterMinutes) {
        SkillWindow::RestoreBooster(GUARD_BOOSTER_CODE & 0xFFFF, game.guardBoosterMinutes * 60);
        keep(GUARD_BOOSTER_SLOT, GUARD_BOOSTER_CODE, game.guardBoosterMinutes);
    }
}

void RestoreForceOrbState(const sRECORD_GAME& game) {
    const uint16_t code = game.forceOrbCode;
    const int seconds = game.forceOrbSeconds;
    if (!code || !seconds) return;
    int series = 0;
    if (code >= 0x0100 && code <= 0x0C00)
        series = 1;
    else if (code >= 0x1500 && code <= 0x3000)
        series = 2;
    else if (code >= 0x3300 && code <= 0x3500)
        series = 3;
    if (series) RestoreForceOrb(series, FORCE_ORB_FAMILY + code, seconds);
    if (!PlayerUnit) return;
    PlayerUnit->orbCode = static_cast<int32_t>(FORCE_ORB_FAMILY + code);
    PlayerUnit->orbEndTime = GameClock + static_cast<DWORD>(seconds) * 1000u;
    StartShelltomWeaponEffect(PlayerUnit, seconds * 70, (code >> 8) - 1);
}

int ThirdEyesStrength(int grade) {
    switch (grade) {
    case 1:
        return 20;
    case 2:
        return 30;
    case 3:
        return 40;
    default:
        return 50;
    }
}

int ExpPotionStrength(int grade) {
    static const int Strength[11] = {30, 10, 20, 30, 50, 10, 20, 30, 40, 50, 100};
    return grade >= 0 && grade <= 10 ? Strength[grade] : 0;
}

int ManaReduceStrength(int grade) {
    switch (grade) {
    case 5:
        return 10;
    case 6:
        return 20;
    case 8:
        return 40;
    default:
        return 30;
    }
}

const char* const GuidePetNames[5] = {"", "Rion (Rion)", "Nepushisu (Nepsys)", "Io (Io)", "Mutu (Mute)"};

void RestoreTimedItems(const sRECORD_GAME& game) {
    const int32_t now = static_cast<int32_t>(GetServerTime());
    const int grade = game.timedItemGrade;
    const int page =
        game.extraWarehousePage >= 1 && game.extraWarehousePage <= 4 ? game.extraWarehousePage : 0;
    const int petKind = GuidePet::kind;
    struct Row {
        int32_t end;
        int kind;
        const char* name;
        int strength;
    };
    const Row rows[] = {
        {game.thirdEyesEnd, 1, "Third Eyes", ThirdEyesStrength(grade)},
        {game.expPotionEnd, 2, "EXP Increase Potion", ExpPotionStrength(grade)},
        {game.vampiricCuspidEnd, 3, "Vampiric Cuspid", 0},
        {game.manaRechargeEnd, 4, "Mana Recharging Potion", 0},
        {game.draculaCuspidEnd, 12, "Dracula's Cuspid", 0},
        {game.manaReduceEnd, 6, "Mana Reduce Potion", ManaReduceStrength(grade)},
        {game.might300End, 5, "Might of awell", 300},
        {game.might500End, 5, "Might of awell", 500},
        {game.phoenixPetEnd, 7, "Phoenix Pet", 500},
        {game.guidePetItemEnd, 7 + petKind, petKind >= 1 && petKind <= 4 ? GuidePetNames[petKind] : "", 500},
        {game.staminaReduceEnd, 13, "Stamina Reduce potion", 30},
        {game.wingEnd[0], 14, "Wing of Babel ( 1st )", 30},
        {game.wingEnd[1], 15, "Wing of Babel ( 2st )", 30},
        {game.wingEnd[2], 16, "Wing of Babel ( 3st )", 30},
        {game.wingEnd[3], 17, "Wing of Babel ( 4st )", 30},
        {game.extraWarehouseEnd, 17 + page, "WareHouse Page", 0},
    };
    for (const Row& row : rows) {
        const bool phoenix = &row.end == &rows[8].end;
        const bool guidePet = &row.end == &rows[9].end;
        if (!row.end) {
            if (guidePet) {
                GuidePet::shown = 0;
                GuidePet::Hide();
            }
            continue;
        }
        const int32_t left =
            static_cast<int32_t>(static_cast<uint32_t>(row.end) - static_cast<uint32_t>(now));
        if (left > 0) {
            PremiumItemWindow::AddTimedItem(row.kind, left, 1, row.name, row.strength, 0);
            if (&row.end == &rows[5].end) PremiumItemWindow::manaReduceValue = row.strength;
        }
        if (phoenix) {
            if (left > 0) {
                PcBangGuidePet::shown = 1;
                PcBangGuidePet::SpawnPet();
            } else if (left < 0) {
                PcBangGuidePet::shown = 0;
                PcBangGuidePet::Hide();
            }
        } else if (guidePet) {
            if (left > 0) {
                if (PremiumItemWindow::HasRunningKind(8)) GuidePet::shown = 1;
                GuidePet::SpawnPet();
            } else {
                GuidePet::shown = 0;
                GuidePet::Hide();
            }
        }
    }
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

int RestoreRecordGame(const sRECORD_GAME* game) {
    InterfaceMainBar::cameraMode = game->cameraMode;
    if (game->activeQuest != 0) RestoreQuest(game->activeQuest, &game->questProgress);
    CompletedQuestRing = game->completedQuests;
    RefreshQuestList();
    if (CharStateWords) {
        CharStateWords->word[0] = game->stateWord0;
        CharStateWords->word[1] = game->stateWord1;
        CharStateWords->word[2] = game->stateWord2;
    }
    GuidePet::kind = game->guidePetKind;
    GuidePet::on = game->guidePetOn;
    QuestRewardFlags = game->questRewardFlags;
    QuestRewardFlags2 = game->questRewardFlags2;
    LevelQuestFlags = game->levelQuestFlags;
    ServerQuestValues[0] = game->serverQuestValues[0];
    ServerQuestValues[1] = game->serverQuestValues[1];
    // The one day-long quest timer is the repeat quest's: its restore above (the active quest's
    // record) has shown its icon already when the quest runs, so it is not started twice here.
    CastleTax::SetPercent(game->castleTaxPercent);
    SetActiveClanCode(game->activeClanCode, 0);
    return 1;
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
        // The record is the server's copy of what the client saved: values the client never writes
        // are held to the ranges the skills index and count with.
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
    settle(1, 12, 10, GetQuestSkillPointBonus(level, rewardFlags), &SkillWindow::freePoints[0]);
    settle(13, 20, 60, GetQuestTier4SkillPointBonus(level, LevelQuestFlags), &SkillWindow::freePoints[1]);
    InventoryWindow::RecalcCharacterStats(0);
    SkillWindow::OnSkillPointsChanged();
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

int RestoreCharRecord(const sCHAR_RECORD* record, smUNITINFO* info, sITEM* page1, sITEM* page2, sITEM* held) {
    *info = record->info;
    info->infoRevision = 0;
    const sRECORD_GAME& game = record->game;
    sRECORD_ITEM_DROPS drops;
    PlaceRecordItems(record, page1, page2, held, &drops);
    for (const std::string& name : drops.expired) {
        char line[128];
        std::snprintf(line, sizeof(line), "Món đồ đã bị xoá ( %s ) vượt quá thời hạn sử dụng cho phép",
                      name.c_str());
        AddChatLineEx(line, 0);
    }
    const int duplicates = drops.duplicates;

    RestoreRecordGame(&game);
    if (game.moneyPlusOne > 0) info->money = GetRecordMoney(&game, info->money);
    RestoredDuplicateCount = duplicates;
    if (duplicates) SendRemovedItemCount(duplicates);
    // The inventory's own pages are rebuilt and checked; other pages get their client parts only.
    if (page1 == InventoryWindow::page1 && page2 == InventoryWindow::page2) RebuildFromRecord();
    InventoryWindow::ReloadItems();
    sRECORD_SKILLS skills = game.skills;
    RestoreRecordSkills(&skills, game.questRewardFlags);
    PlayerSkillList[0].nHotKey = game.attackKeys & 0xF;
    PlayerSkillList[0].nHotKeyHand = (game.attackKeys >> 4) & 0xF;

    char reply[2048] = {};
    WebDBClient client;
    char name[sizeof(info->szName) + 1] = {};
    std::memcpy(name, info->szName, sizeof(info->szName));
    // Only a membership answer (0 to 5) carries the flag; a failed request, a missing key or one
    // without a number is no flag, not a buff of that code.
    const int membership =
        client.isClanMemberOnSavedHost(LoginAccount, ServerGroupName, name, reply, sizeof(reply));
    const int flag = membership >= 0 && membership <= 5 ? WebDBClient::ReadNumber("CNFlag=", reply) : 0;
    RestoredClanFlag = flag == WEB_KEY_MISSING || flag == WEB_NO_NUMBER ? 0 : flag;
    if (RestoredClanFlag) SetZezovuroCrown(RestoredClanFlag);

    RestoreBoosters(game);
    RestoreForceOrbState(game);
    RestoreTimedItems(game);
    InventoryWindow::displayValues[0] = game.inventoryDisplay[0];
    InventoryWindow::displayValues[1] = game.inventoryDisplay[1];
    return 1;
}
