// The model names a character's look is made of and the rules that pick them: body by class and
// armour or costume, head by class and appearance code, the alternative look bought as an item,
// and the weapon models with the glow colours of aged and mixed items.
#include "world/char_appearance.h"

#include "effects/master/effect_master.h"
#include "effects/objects/effect_services.h"
#include "gamedata/model_info.h"
#include "items/item_services.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "sound/game_sound.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "world/equip_models.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/warp_links.h"
#include "world/world_events.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

int PlayerArmourIndex = -2;
// Starts at -1, which no clamped column equals, so the first request is queued even for column 0.
int PlayerArmourColumn = -1;
int PlayerArmourFamily = -1;

namespace {

constexpr int FAMILY_COSTUME_A1 = 0x0210, FAMILY_COSTUME_A2 = 0x0211;
constexpr int FAMILY_COSTUME_B1 = 0x0212, FAMILY_COSTUME_B2 = 0x0213;
constexpr int FAMILY_DAGGERS = 0x010A, FAMILY_BRACES = 0x010B;
// EQUIP_ values are slot kinds for SetEquipModel, POSITION_ values are places for EquippedItem;
// the right hand is 4 in one and 1 in the other.
constexpr int EQUIP_RIGHT = 4, EQUIP_LEFT = 2, EQUIP_ARMOUR = 8, EQUIP_COSTUME = 0x4000;
constexpr int POSITION_RIGHT = 1, POSITION_LEFT = 2, POSITION_COSTUME = 14;
constexpr int ITEM_AGED = 2, ITEM_MIXED = 1;
constexpr int GLOW_KIND_TABLE = 9;
constexpr int CHANGE_EFFECT = 6500;
constexpr int CHANGE_SOUND = 4096;
constexpr int ALT_LOOK_BLINK_STEPS = 350;

// The name after the last backslash (or slash).
const char* BareName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

bool SameName(const char* a, const char* b) {
    return a && b && strcasecmp(a, b) == 0;
}

int FindBodyColumn(const char* name, int row, bool alt) {
    for (int c = 0; c < BODY_TABLE_COLUMNS; ++c)
        if (SameName(alt ? AltBodyModelTable(row, c) : BodyModelTable(row, c), name)) return c;
    return -1;
}

// The armour's body column from its item code: the high byte of its index; no armour is column 0.
int ArmourColumn(int code) {
    if (code == -1) return 0;
    const int k = (code >> 8) & 0xFF;
    // From 26 up, 16 is taken off: 0x19 gives 25, 0x20 gives 32 - 16 = 16, and 0xFF gives 239,
    // which the cap brings down to 99.
    const int column = k < 26 ? k : k - 16;
    return column > 99 ? 99 : column;
}

// Queues the body of a table column with the unit's head: 1 when queued.
int QueueArmourBody(smUNIT* unit, int column, int codeFamily, int* applied) {
    // A repeat of the column already applied costs no load. While a load runs or the head is
    // unknown, the column is not recorded either, so the same request can succeed later.
    if (column == *applied || unit->loading || !unit->smCharInfo.headModelFile[0]) return 0;
    const int row = ClassModelGroup(unit->smCharInfo.classCode);
    const char* name;
    // A costume family wins over the alternative look, and that over the plain body; 4097 and 4098
    // are 4096 plus modes 1 and 2 of SetCharAppearanceMode.
    if (codeFamily == FAMILY_COSTUME_A1 || codeFamily == FAMILY_COSTUME_A2)
        name = CostumeModelTableA(row, column);
    else if (codeFamily == FAMILY_COSTUME_B1 || codeFamily == FAMILY_COSTUME_B2)
        name = CostumeModelTableB(row, column);
    else if (unit->smCharInfo.appearanceMode == 4097 || unit->smCharInfo.appearanceMode == 4098)
        name = AltBodyModelTable(row, column);
    else
        name = BodyModelTable(row, column);
    // An empty costume cell shows the plain body of that column.
    if (!name) name = BodyModelTable(row, column);
    if (!name) return 0;
    char body[MODEL_CACHE_NAME];
    std::snprintf(body, sizeof(body), "%s%s", CHAR_MODEL_FOLDER, name);
    *applied = column;
    return QueueUnitModelLoad(unit, body, unit->smCharInfo.headModelFile);
}

sITEM* EquippedItem(int position) {
    // position must be 1 or more. itemIndex counts from 1 as well, and a lower one yields no item.
    // The result points into the live inventory page and is not a copy.
    const int index = EquipSlotTable[position - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return nullptr;
    sITEM* item = &InventoryWindow::page1[index - 1];
    return item->inUse ? item : nullptr;
}

void SetGlowColours(smUNIT_HAND& hand, const int16_t* colours) {
    // (A, B, C, D) are red, green, blue and alpha: c2, c1, c0 and c3 of the item's words.
    hand.glow[0] = colours[0];
    hand.glow[1] = colours[1];
    hand.glow[2] = colours[2];
    hand.glow[3] = colours[3];
}

// Takes an item's glow into a hand and starts its effect: the aging glow or the class glow.
void TakeHandGlow(smUNIT* player, smUNIT_HAND& hand, const sITEMINFO& info, bool familyTest) {
    // The item's words run blue, green, red, so the first and third change places; the glow tables
    // already start with red and are copied straight by SetGlowColours.
    hand.glow[0] = info.glowColour[2];
    hand.glow[1] = info.glowColour[1];
    hand.glow[2] = info.glowColour[0];
    hand.glow[3] = info.glowColour[3];
    hand.glow[4] = info.glowParam;
    const int level = info.agingLevel;
    // The three words others see in the weapon's glow record: the glow flag, the grade (the aging
    // level of an aged item, by which they pick the class-up or the aging glow) and the value the
    // aging glow takes, as this player's own glow below takes them.
    hand.extra[0] = info.effectKind;
    hand.extra[1] = info.specialKind == ITEM_AGED ? int16_t(std::clamp(level, 0, 255)) : 0;
    hand.extra[2] = int16_t(std::clamp(info.reqLevel, 0, 255));
    if (info.specialKind == ITEM_AGED && level >= 4 && level <= 26) {
        // Levels 21 to 26 share the colours of level 20; an aged item below 4 or above 26 keeps
        // its own.
        const int row = level <= 20 ? level : 20;
        hand.glow[4] = GLOW_KIND_TABLE;
        SetGlowColours(hand, AgingGlowTable[row - AGING_GLOW_FIRST].colour);
        // From level 21 the glow is started even when the item's own effectKind is 0.
        if (level >= 21) hand.extra[0] = 1;
    } else if (info.specialKind == ITEM_MIXED) {
        // Level 0 is row 0 and levels 6 to 10 are rows 1 to 5: level 7 takes row 2, colours 13, 0,
        // 7, 0. Other levels give -1 and leave the item's own colours.
        const int row = level == 0 ? 0 : (level >= 6 && level <= 10 ? level - 5 : -1);
        if (row >= 0) {
            hand.glow[4] = GLOW_KIND_TABLE;
            SetGlowColours(hand, MixingGlowTable[row].colour);
        }
    }
    // Finds the row by the four colours, so it has to follow every change made to them above.
    FindWeaponGlow(&hand);
    if (!hand.extra[0]) return;
    if (info.specialKind == ITEM_AGED && level >= 21) {
        // SetEquipModel sets familyTest for the left hand only: with daggers or braces, the right
        // hand's call alone starts the aging glow.
        const int family = int(uint32_t(player->weaponCode) >> 16);
        if (!familyTest || (family != FAMILY_DAGGERS && family != FAMILY_BRACES))
            StartWeaponAgingGlow(player, level, info.reqLevel);
    } else {
        StartClassUpWeaponGlow(player);
    }
}

void AnnounceChange(smUNIT* player) {
    ++player->smCharInfo.infoRevision;
    SendCharInfo();
}

} // namespace

// The colours are the search key as well as the look: FindWeaponGlow goes by them alone, so of two
// rows with equal colours only the first is ever found. The index -1 of the first three rows is
// also the value for no row found.
const sWEAPON_GLOW_ROW AgingGlowTable[AGING_GLOW_LAST - AGING_GLOW_FIRST + 1] = {
    {{100, 40, 90, 0}, -1, 0},  {{120, 100, 10, 0}, -1, 0},  {{0, 110, 30, 0}, -1, 0},
    {{0, 50, 140, 0}, 0, 9},    {{100, 0, 90, 0}, 1, 10},    {{150, 60, 0, 0}, 2, 10},
    {{150, 10, 0, 0}, 3, 12},   {{20, 220, 190, 0}, 4, 12},  {{10, 220, 30, 0}, 4, 12},
    {{170, 40, 170, 0}, 4, 13}, {{250, 30, 160, 0}, 4, 13},  {{30, 190, 255, 0}, 4, 13},
    {{250, 130, 30, 0}, 4, 13}, {{120, 30, 30, 0}, 5, 14},   {{130, 0, 255, 0}, 5, 14},
    {{220, 240, 70, 0}, 5, 14}, {{240, 240, 240, 0}, 5, 14}, {{0, 0, 0, 0}, 0, 0},
    {{0, 0, 0, 0}, 0, 0},       {{0, 0, 0, 0}, 0, 0},        {{0, 0, 0, 0}, 0, 0},
    {{0, 0, 0, 0}, 0, 0},       {{0, 0, 0, 0}, 0, 0},        {{0, 0, 0, 0}, 0, 0},
    {{0, 0, 0, 0}, 0, 0},       {{0, 0, 0, 0}, 0, 0},
};

const sWEAPON_GLOW_ROW MixingGlowTable[MIXING_GLOW_ROWS] = {
    {{13, 0, 5, 0}, 9, 8}, {{13, 0, 6, 0}, 5, 8}, {{13, 0, 7, 0}, 6, 9},
    {{13, 0, 8, 0}, 7, 9}, {{13, 0, 9, 0}, 8, 9}, {{13, 0, 10, 0}, 9, 9},
};

// Scans row by row for the first head of the unit's class with this name and packs its place into
// one number, column in the low byte: row 2, column 5 is 0x0205. row and name may be null; name
// receives the table's own string.
int FindHeadModelRow(smUNIT* unit, const char* headFile, int* row, const char** name) {
    if (!unit || !headFile || !headFile[0]) return -1;
    const int cls = unit->smCharInfo.classCode;
    for (int r = 0; r < HEAD_TABLE_ROWS; ++r)
        for (int c = 0; c < HEAD_TABLE_COLUMNS; ++c) {
            const char* head = HeadModelTables(cls, r, c);
            if (!SameName(head, headFile)) continue;
            if (row) *row = r;
            if (name) *name = head;
            return c | (r << 8);
        }
    return -1;
}

// Keeps the columns of the body and head and changes only where they are taken from: body column 7
// and head column 3 become column 7 of the plain or alternative bodies and column 3 of headRow.
// Returns 0 with nothing queued when a name is empty, the head is not in the tables or the wanted
// head cell is empty.
int SelectCharModelFiles(smUNIT* unit, int alternative, int headRow, const char* bodyFile,
                         const char* headFile) {
    if (!unit) return 0;
    const char* body = BareName(bodyFile ? bodyFile : unit->smCharInfo.modelFile);
    const char* head = headFile ? headFile : unit->smCharInfo.headModelFile;
    if (!body[0] || !head || !head[0]) return 0;
    const int group = ClassModelGroup(unit->smCharInfo.classCode);
    int column = FindBodyColumn(body, group, false);
    // The unit may already wear the alternative body, so that table is tried as well; a body found
    // in neither keeps its name.
    if (column < 0) column = FindBodyColumn(body, group, true);
    char bodyName[MODEL_CACHE_NAME];
    const char* chosen = column < 0    ? body
                         : alternative ? AltBodyModelTable(group, column)
                                       : BodyModelTable(group, column);
    std::snprintf(bodyName, sizeof(bodyName), "%s", chosen ? chosen : body);
    const int found = FindHeadModelRow(unit, head, nullptr, nullptr);
    if (found < 0) return 0;
    const int headColumn = found & 0xFF;
    // Filled from the current head before headRow is applied, so that GetHeadModelByCode can lead
    // back to it when the look ends.
    if (!IsAppearanceCodeValid(unit->smCharInfo.appearanceCode))
        unit->smCharInfo.appearanceCode = MakeAppearanceCode(found >> 8, headColumn);
    const char* newHead = HeadModelTables(unit->smCharInfo.classCode, headRow, headColumn);
    if (!newHead) return 0;
    char bodyPath[MODEL_CACHE_NAME], headPath[MODEL_CACHE_NAME];
    std::snprintf(bodyPath, sizeof(bodyPath), "%s%s", CHAR_MODEL_FOLDER, bodyName);
    std::snprintf(headPath, sizeof(headPath), "%s", newHead);
    return QueueUnitModelLoad(unit, bodyPath, headPath);
}

const char* GetHeadModelByCode(smUNIT* unit) {
    if (!unit || !IsAppearanceCodeValid(unit->smCharInfo.appearanceCode)) return nullptr;
    const int32_t code = unit->smCharInfo.appearanceCode;
    return HeadModelTables(unit->smCharInfo.classCode, (code >> 8) & 0xFF, code & 0xFF);
}

int SetCharAppearanceMode(int mode, int seconds) {
    smUNIT* player = PlayerUnit;
    if (!player) return 0;
    smUNITINFO& info = player->smCharInfo;
    if (mode == 0) {
        info.appearanceMode = 1;
        info.stateEndTime = 0;
        // If GetHeadModelByCode gives null, SelectCharModelFiles starts from the head worn now.
        SelectCharModelFiles(player, 0, info.classTier, nullptr, GetHeadModelByCode(player));
    } else {
        // Mode 3 takes the plain body and a head from row 6; modes 1 and 2 take the alternative
        // body and heads from rows 4 and 5.
        if (mode == 3) {
            info.appearanceMode = 1;
            SelectCharModelFiles(player, 0, 6, nullptr, nullptr);
        } else {
            info.appearanceMode = 4096 + mode;
            SelectCharModelFiles(player, 1, mode + 3, nullptr, nullptr);
        }
        // The end time lives in the character information: the play loop ends the look by it and
        // the saved record carries it.
        const DWORD now = GetServerTime();
        // A server time of 0 counts as not known: the look then gets end time 0, the value mode 0
        // stores too.
        info.stateEndTime = now ? int32_t(now + DWORD(seconds)) : 0;
    }
    AnnounceChange(player);
    if (player->blinkSteps < ALT_LOOK_BLINK_STEPS) player->blinkSteps = ALT_LOOK_BLINK_STEPS;
    return 1;
}

int ChangeHeadModel(int column) {
    smUNIT* player = PlayerUnit;
    if (!player || column < 0 || column >= HEAD_TABLE_COLUMNS) return 0;
    smUNITINFO& info = player->smCharInfo;
    int row = 0;
    const int found = FindHeadModelRow(player, info.headModelFile, &row, nullptr);
    if (found < 0) return 0;
    const char* head = HeadModelTables(info.classCode, row, column);
    if (!head || SameName(head, info.headModelFile)) return 0;
    const int worn = found & 0xFF;
    std::snprintf(info.headModelName, sizeof(info.headModelName), "%s", head);
    // For columns 13 to 16 and from 22 up, the code's first part is the column worn until now
    // instead of the row: going from column 2 to 14 stores MakeAppearanceCode(2, 14).
    const bool keepsColumn = (column >= 13 && column <= 16) || column >= 22;
    info.appearanceCode = MakeAppearanceCode(keepsColumn ? worn : row, column);
    QueueUnitModelLoad(player, info.modelFile, info.headModelFile);
    AnnounceChange(player);
    SaveGame();
    StartSkillEffectObject(player->pX, player->pY, player->pZ, 0, 0, 0, CHANGE_EFFECT, 0);
    PlayEffectSound(CHANGE_SOUND, player->pX, player->pY, player->pZ, 0);
    return 1;
}

int ResetCharBodyModel() {
    smUNIT* player = PlayerUnit;
    if (!player) return 0;
    StartSkillEffectObject(player->pX, player->pY, player->pZ, 0, 0, 0, CHANGE_EFFECT, 0);
    PlayEffectSound(CHANGE_SOUND, player->pX, player->pY, player->pZ, 0);
    SelectCharModelFiles(player, 0, player->smCharInfo.classTier, nullptr, nullptr);
    AnnounceChange(player);
    return 0;
}

int SetArmourModel(int column, int codeFamily) {
    if (!PlayerUnit) return 0;
    if (column < 0) column = 0;
    if (column > 99) column = 99;
    const int queued = QueueArmourBody(PlayerUnit, column, codeFamily, &PlayerArmourColumn);
    // When the request was turned down, the old column is still in force and the old family must
    // stay with it.
    if (PlayerArmourColumn == column) PlayerArmourFamily = codeFamily;
    return queued;
}

// row counts into ItemDefTable; one outside it gives column 0 and family -1, the body without
// armour. Each unit remembers its own column, apart from PlayerArmourColumn.
int SetCharArmorModel(smUNIT* unit, int row) {
    if (!unit) return 0;
    const int column = row >= 0 && row < ITEM_DEF_COUNT ? ArmourColumn(int(ItemDefTable[row].itemCode)) : 0;
    const int family = row >= 0 && row < ITEM_DEF_COUNT ? int(ItemDefTable[row].itemCode >> 16) : -1;
    return QueueArmourBody(unit, column, family, &unit->armourColumn);
}

int SetEquipModel(int code, int slotKind, int on) {
    smUNIT* player = PlayerUnit;
    if (!player) return 0;
    if (slotKind == EQUIP_LEFT || slotKind == EQUIP_RIGHT) {
        const bool left = slotKind == EQUIP_LEFT;
        const int hand = left ? 2 : 1;
        if (!on) {
            player->SetWeaponModel(0, hand);
            return 1;
        }
        player->SetWeaponModel(code, hand);
        sITEM* item = EquippedItem(left ? POSITION_LEFT : POSITION_RIGHT);
        // A left hand with no named item of its own shows the glow of the right-hand item.
        if (left && (!item || !item->info.name[0])) item = EquippedItem(POSITION_RIGHT);
        if (item) TakeHandGlow(player, left ? player->leftHand : player->rightHand, item->info, left);
        return 1;
    }
    if (slotKind == EQUIP_COSTUME || slotKind == EQUIP_ARMOUR) {
        if (slotKind == EQUIP_COSTUME && EquippedItem(POSITION_COSTUME)) InventoryWindow::costumeView = 1;
        if (!code) {
            SetArmourModel(-1, -1);
            PlayerArmourIndex = -2;
        } else if (on) {
            // The code holds both parts: 0x02102000 gives family 0x0210, a costume, and byte 0x20,
            // which is column 16.
            SetArmourModel(ArmourColumn(code), int(uint32_t(code) >> 16));
            PlayerArmourIndex = FindItemTableIndex(uint32_t(code));
        } else {
            SetArmourModel(0, -1);
            PlayerArmourIndex = -2;
        }
        // A dying player gets the motion set again and put at its last frame, so that the new body
        // does not play the fall anew.
        if (player->motion && player->motion->stateCode == MOTION_DYING) {
            player->SetMotion(MOTION_DYING);
            player->frame = player->motion ? player->motion->endFrame * UNIT_TICKS_PER_FRAME : player->frame;
        }
    }
    return 1;
}

int FindWeaponGlow(smUNIT_HAND* hand) {
    if (!hand) return 0;
    // Cleared first, so that a miss does not leave the row of an earlier weapon.
    hand->glowIndex = -1;
    hand->glowParam = 0;
    auto matches = [hand](const sWEAPON_GLOW_ROW& row) {
        // Only the four colours count, not glow[4]: 0, 50, 140, 0 gives index 0 and param 9. Four
        // zeros match the blank rows that end the aging table and give 0 and 0, not a miss.
        for (int i = 0; i < 4; ++i)
            if (hand->glow[i] != row.colour[i]) return false;
        return true;
    };
    for (const sWEAPON_GLOW_ROW& row : AgingGlowTable)
        if (matches(row)) {
            hand->glowIndex = row.index;
            hand->glowParam = row.param;
            return 1;
        }
    for (const sWEAPON_GLOW_ROW& row : MixingGlowTable)
        if (matches(row)) {
            hand->glowIndex = row.index;
            hand->glowParam = row.param;
            return 1;
        }
    return 0;
}
