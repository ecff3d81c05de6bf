#include "items/item_icons.h"

#include "d3d9.h"
#include "engine/texture_list.h"
#include "items/item_services.h"

#include <cstdio>

namespace {
IDirect3DTexture9* ItemIconCache[ITEM_DEF_COUNT] = {};
} // namespace

IDirect3DTexture9* LoadItemIcon(int row) {
    if (row < 0 || row >= ITEM_DEF_COUNT) return nullptr;
    IDirect3DTexture9*& icon = ItemIconCache[row];
    if (icon) return icon;
    const sITEM& def = ItemDefTable[row];
    char file[160];
    std::snprintf(file, sizeof file, "Image\\dovArada\\Items\\%.63s\\it%.15s.bmp", def.imageFolder,
                  def.shortCode);
    icon = LoadImageTexture(file);
    return icon;
}

void ReleaseItemIcons() {
    for (IDirect3DTexture9*& icon : ItemIconCache) {
        if (!icon) continue;
        icon->Release();
        icon = nullptr;
    }
}
