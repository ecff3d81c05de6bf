// The client's restore of its own character from the record the server sends: the record's game
// part (quests, state words, guide pet, quest bits, castle tax, clan), the inventory and skills,
// the clan flag from the clan web service, the boosters, the force orb and the timed items.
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
#include "messages/progress_senders.h"
#include "net/chat_log.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/play_rules.h"
#include "world/quest_flags.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The family fills the high half of an item code and the record's own code the low half:
// 0x080A0000 + 0x2E00 gives 0x080A2E00.
constexpr uint32_t BOOSTER_FAMILY = 0x080A0000;
constexpr uint32_t FORCE_ORB_FAMILY = 0x03060000;
constexpr uint16_t BOOSTER_LATE_CODE = 0x2E00; // added after the others
constexpr uint32_t GUARD_BOOSTER_CODE = 0x080A3400;
constexpr int GUARD_BOOSTER_SLOT = 4;

// Each booster goes two ways: its short code and its seconds to the skill window, its full code
// and end tick to the player's timedItems pair of the same number. Ten minutes become 600 seconds
// for the window and GameClock + 600000 for the unit. A slot without a code or without minutes is
// passed over.
void RestoreBoosters(const sRECORD_GAME& game) {
    smUNIT* player = PlayerUnit;
    // Without a player unit the skill window still gets the booster; only the unit's entry is left
    // out.
    auto keep = [&](int pair, uint32_t code, int minutes) {
        if (!player) return;
        player->timedItems[pair][0] = static_cast<int32_t>(code);
        // Mend: the stored time is in minutes, as the booster's own running time (minutes x 60 s)
        // reads it: the unit's end tick is that many minutes on, not minutes x 1000 ms, which
        // would end it sixty times sooner than the booster it stands for.
        player->timedItems[pair][1] = static_cast<int32_t>(GameClock + static_cast<DWORD>(minutes) * 60000u);
    };
    for (int i = 0; i < 4; ++i) {
        const sRECORD_BOOSTER& b = game.booster[i];
        if (!b.code || !b.minutes) continue;
        // The late code in slot 2 is left to the block after the loop, so it is restored once and
        // after slot 3.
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
    // The guard booster has no code in the record, only minutes. The window gets the low half of
    // its fixed code, 0x3400, the unit the whole of it, in pair 4, just behind the pairs 0 to 3 of
    // the loop.
    if (game.guardBoosterMinutes) {
        SkillWindow::RestoreBooster(GUARD_BOOSTER_CODE & 0xFFFF, game.guardBoosterMinutes * 60);
        keep(GUARD_BOOSTER_SLOT, GUARD_BOOSTER_CODE, game.guardBoosterMinutes);
    }
}

// The orb's code range picks its series: 0x1700 lies in the second range, so series 2 is restored
// with the full code 0x03061700. A code outside the three ranges keeps series 0, and
// RestoreForceOrb is not called. The unit's own fields are set after that and need a player unit.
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
    // The unit's end time is a game-clock tick in milliseconds, while RestoreForceOrb above takes
    // the plain seconds.
    PlayerUnit->orbEndTime = GameClock + static_cast<DWORD>(seconds) * 1000u;
    // The high byte less one makes an index from zero: 0x0100 gives 0 and 0x1500 gives 20.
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

// The grade is the index into the table: 4 gives 50 and 10 gives 100. A grade outside 0 to 10
// gives 0 rather than a read past the eleven entries.
int ExpPotionStrength(int grade) {
    static const int Strength[11] = {30, 10, 20, 30, 50, 10, 20, 30, 40, 50, 100};
    return grade >= 0 && grade <= 10 ? Strength[grade] : 0;
}

// Only grades 5, 6 and 8 differ from the default; 7 and every other number give 30.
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

// Builds one row for each timed item and hands those still running to the premium item window with
// the time left. The single timedItemGrade sets the strength of three different potions.
// GuidePet::kind is read here, so RestoreRecordGame must have stored the record's pet kind before.
void RestoreTimedItems(const sRECORD_GAME& game) {
    const int32_t now = static_cast<int32_t>(GetServerTime());
    const int grade = game.timedItemGrade;
    // A page outside 1 to 4 counts as 0; pages 1 to 4 give the window kinds 18 to 21.
    const int page =
        game.extraWarehousePage >= 1 && game.extraWarehousePage <= 4 ? game.extraWarehousePage : 0;
    const int petKind = GuidePet::kind;
    struct Row {
        int32_t end;
        int kind;
        const char* name;
        int strength;
    };
    // The order of the rows matters: the loop knows the mana reduce potion, the Phoenix pet and
    // the guide pet by their places 5, 8 and 9. A row put in above them means changing those
    // numbers too. Guide pets 1 to 4 take the kinds 8 to 11, between the Phoenix pet's 7 and
    // Dracula's Cuspid's 12.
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
        // An end of 0 means the item is not there. The guide pet must still be hidden then, as one
        // may be showing from before the restore.
        if (!row.end) {
            if (guidePet) {
                GuidePet::shown = 0;
                GuidePet::Hide();
            }
            continue;
        }
        // Subtracting as unsigned avoids signed overflow, and reading the result as signed tells
        // running from ended: with now at 400, an end of 1000 leaves 600 and an end of 300 leaves
        // -100.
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

// Overwrites the client's globals with the record's game part. The record must not be null,
// whereas CharStateWords may be, and its three words are then skipped.
int RestoreRecordGame(const sRECORD_GAME* game) {
    InterfaceMainBar::cameraMode = game->cameraMode;
    // Quest number 0 means none is active, so there is no progress to restore.
    if (game->activeQuest != 0) RestoreQuest(game->activeQuest, &game->questProgress);
    CompletedQuestRing = game->completedQuests;
    RefreshQuestList();
    if (CharStateWords) {
        CharStateWords->word[0] = game->stateWord0;
        CharStateWords->word[1] = game->stateWord1;
        CharStateWords->word[2] = game->stateWord2;
    }
    // RestoreTimedItems reads this kind later to choose the guide pet's row and name.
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

// Copies the character's info, places the items, then restores the game part, the skills, the clan
// flag and the timed things in that order. The record is only read; info, both pages and the held
// item are the caller's and are written. The result is 1 even when items were dropped or the clan
// lookup gave no flag.
int RestoreCharRecord(const sCHAR_RECORD* record, smUNITINFO* info, sITEM* page1, sITEM* page2, sITEM* held) {
    *info = record->info;
    info->infoRevision = 0;
    const sRECORD_GAME& game = record->game;
    sRECORD_ITEM_DROPS drops;
    PlaceRecordItems(record, page1, page2, held, &drops);
    for (const std::string& name : drops.expired) {
        // snprintf cuts a long item name to fit the 128 bytes and still ends the line with a zero.
        char line[128];
        std::snprintf(line, sizeof(line), "Món đồ đã bị xoá ( %s ) vượt quá thời hạn sử dụng cho phép",
                      name.c_str());
        AddChatLineEx(line, 0);
    }
    const int duplicates = drops.duplicates;

    RestoreRecordGame(&game);
    // The money copied with the info stands unless moneyPlusOne is above 0; GetRecordMoney then
    // gives the amount.
    if (game.moneyPlusOne > 0) info->money = GetRecordMoney(&game, info->money);
    RestoredDuplicateCount = duplicates;
    if (duplicates) SendRemovedItemCount(duplicates);
    // The inventory's own pages get their client parts from the definitions, are checked, and the
    // skill list is built with them.
    if (page1 == InventoryWindow::page1 && page2 == InventoryWindow::page2) RebuildFromRecord();
    // The skills are restored from a local copy, so the const record stays as it came.
    sRECORD_SKILLS skills = game.skills;
    RestoreRecordSkills(&skills, game.questRewardFlags);
    // One value packs two keys of four bits each: 0x21 gives hot key 1 and hand 2.
    PlayerSkillList[0].nHotKey = game.attackKeys & 0xF;
    PlayerSkillList[0].nHotKeyHand = (game.attackKeys >> 4) & 0xF;

    char reply[2048] = {};
    WebDBClient client;
    // One byte longer than szName and zeroed, so the name ends properly even when it fills the
    // whole field.
    char name[sizeof(info->szName) + 1] = {};
    std::memcpy(name, info->szName, sizeof(info->szName));
    // Only a membership answer (0 to 5) carries the flag. Mend: a missing key (1007) or a key
    // without a number (111111) is no flag, not a clan-flag buff of that code.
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
