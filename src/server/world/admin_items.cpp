// Items that come into being on the ground or in a player's hands: an administrator's command and
// the drop of a defined item.
#include "server/world/server_world.h"

#include "gamedata/item_definitions.h"
#include "server/core/player_info.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_makers.h"
#include "win32.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int ADMIN_ITEM_LEVEL = 4;
constexpr int QUOTED_NAME_MAX = 31;
constexpr uint32_t POTION_KIND = 0x0401;

bool MakeCommandItem(ItemHolder* holder, const char* text) {
    if (text[0] == '"') {
        const char* end = std::strchr(text + 1, '"');
        if (!end || end - (text + 1) > QUOTED_NAME_MAX) return false;
        char name[QUOTED_NAME_MAX + 1];
        const size_t length = static_cast<size_t>(end - (text + 1));
        std::memcpy(name, text + 1, length);
        name[length] = '\0';
        return MakeItemByName(holder, name) != 0;
    }
    // The file reader takes only safe item file names.
    if (text[0] == '@') return ReadItemRecordFile(&holder->item, text + 1) != 0;
    return MakeItemByCodeText(holder, text) != 0;
}

} // namespace

int CreateItemForAdmin(rsPLAYINFO* requester, rsPLAYINFO* target, const char* text) {
    ResetItemRollSettings();
    // Mend: with "@" any player, whatever his level, made the item of a file: items out of nothing.
    // Every form needs an administrator.
    if (!requester || !text || requester->nAdminLevel < ADMIN_ITEM_LEVEL) return 0;
    ItemHolder* holder = static_cast<ItemHolder*>(std::calloc(1, sizeof(ItemHolder)));
    if (!holder) return 0;
    int result = 0;
    if (MakeCommandItem(holder, text)) {
        if (target) {
            // Delivered and tracked as any item the server gives.
            if (target->lpsmSock) {
                SendItemToPlayer(target, &holder->item);
                result = 1;
            }
        } else if (ServerArea* area = FindAreaAt(requester->x, requester->z)) {
            holder->state = 1;
            if (AddGroundItem(area, holder, requester->x >> 8, requester->y >> 8, requester->z >> 8, 1))
                result = 1;
        }
    }
    std::free(holder);
    return result;
}

int DropDefinedItem(uint32_t code, ServerArea* area, int x, int y, int z, int potionMax) {
    const sDEF_ITEMINFO* def = FindItemDefinitionByCode(code);
    if (!def) return 0;
    ItemHolder holder;
    std::memset(&holder, 0, sizeof holder);
    MakeItemFromDefinition(&holder.item, def, 0);
    holder.state = 1;
    // The rules' own 15-bit sequence, as every roll of the server.
    // Mend: a potion maximum of 0 or below divided by zero; it gives one potion.
    if ((holder.item.code >> 16) == POTION_KIND)
        holder.item.count = (potionMax > 0 ? win_rand() % potionMax : 0) + 1;
    // Mend: the definition's roll gives only gold and potions an identity; picked up without one,
    // the item was refused by the client and followed by no list.
    StampGivenItem(&holder.item);
    if (GroundItemSlot* slot = AddGroundItem(area, &holder, x >> 8, y >> 8, z >> 8, 1))
        slot->appearTime += GROUND_ITEM_SHOW_DELAY_MS;
    return 1;
}
