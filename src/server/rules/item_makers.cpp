/*
 * Makes an item in the caller's holder from a display name or a code text, rolled by the shared
 * ItemRolls, then writes its record file.
 */
#include "server/rules/item_makers.h"

#include "gamedata/item_definitions.h"
#include "gamedata/item_short_codes.h"
#include "server/world/server_world.h"

#include <cstring>
#include <strings.h>

ItemRollSettings ItemRolls = {};

void ResetItemRollSettings() {
    ItemRolls = {};
}

int MakeItemByName(ItemHolder* holder, const char* name) {
    if (!holder || !name) return 0;
    for (int i = 0; i < nItemDefs; ++i) {
        const sDEF_ITEMINFO& def = ItemDefs[i];
        // Case is ignored and at most the field's size is compared; the first matching definition
        // wins.
        if (strncasecmp(def.item.name, name, sizeof def.item.name) != 0) continue;
        MakeItemFromDefinitionEx(&holder->item, &def, ItemRolls.classSpecialisation, ItemRolls.middleHalf);
        // The write's result is dropped, so 1 is returned even when no file was written.
        WriteItemRecordFile(&holder->item);
        return 1;
    }
    return 0;
}

int MakeItemByCodeText(ItemHolder* holder, const char* text) {
    if (!holder || !text) return 0;
    uint32_t code = 0;
    if (LookUpItemShortCode(text, &code) < 0) return 0;
    // A known text may still name a code without a definition; either miss leaves the holder
    // untouched.
    const sDEF_ITEMINFO* def = FindItemDefinitionByCode(code);
    if (!def) return 0;
    MakeItemFromDefinitionBasic(&holder->item, def, ItemRolls.classSpecialisation, ItemRolls.middleHalf);
    // The item command only ever clears the upgrade value, so an item made from its code is not
    // upgraded.
    WriteItemRecordFile(&holder->item);
    return 1;
}
