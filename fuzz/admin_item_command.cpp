// Feeds arbitrary text to the administrator's item command: quoted names, item file names and
// item code texts.
#include "gamedata/item_definitions.h"
#include "server/core/player_info.h"
#include "server/world/server_world.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static rsPLAYINFO* requester = [] {
        static rsPLAYINFO p{};
        p.nAdminLevel = 4;
        sDEF_ITEMINFO& def = ItemDefs[0];
        def.item.code = 0x01010100;
        std::snprintf(def.item.name, sizeof def.item.name, "Oak Axe");
        nItemDefs = 1;
        return &p;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    CreateItemForAdmin(requester, nullptr, text.c_str());
    return 0;
}
