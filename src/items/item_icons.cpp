#include "items/item_icons.h"

#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/texture_list.h"
#include "items/item_presentation.h"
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

namespace {

// The inventory's rules load the icons of the items they take in through these; without a device
// none loads, which says nothing about the item.
[[maybe_unused]] const bool ItemIconHooksSet = [] {
    ItemPresentationHooks.loadIcon = [](int row) { return LoadItemIcon(row) ? 1 : 0; };
    ItemPresentationHooks.iconsCanLoad = [] { return lpD3DDevice ? 1 : 0; };
    return true;
}();

} // namespace
