// The older interface's item information window: the door to the widget layer's item box, the
// shown item, the refusal lists, and the item data's start-up duties (the definition rows' codes,
// the timed-item list, the box's images).
#include "base/input_state.h"
#include "d3d9.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/timed_item_list.h"
#include "widgets/game_core.h"
#include "widgets/item_info_box.h"

#include <cstdio>
#include <initializer_list>

int32_t ItemInfoWindow::tooltipMode = 0;
sITEMINFO ItemInfoWindow::tooltipInfo = {};
int32_t ItemInfoWindow::priceValues[3] = {};
int32_t ItemInfoWindow::setLines[3] = {};
sITEM ItemInfoWindow::shownItem = {};
sITEM* ItemInfoWindow::shownItemPointer = nullptr;
int32_t ItemInfoWindow::socketViewShown = 0;
int32_t ItemInfoWindow::frameImages[FRAME_IMAGES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
IDirect3DTexture9* ItemInfoWindow::bitmaps[BITMAPS] = {};
IDirect3DTexture9* ItemInfoWindow::stonePictures[STONE_PICTURES] = {};

namespace {

// Quest items that no shop buys, nobody throws and no trade takes, and the upgraded quest
// weapons (special kind 7).
constexpr uint32_t RefusedCodes[] = {0x07010700, 0x07010800, 0};
constexpr uint32_t RefusedFamilies[] = {0};
constexpr int32_t RefusedKinds[] = {7, 0};

constexpr const char* FrameImageFiles[ItemInfoWindow::FRAME_IMAGES] = {
    "Image\\DovArada\\Items\\ItemInfoBox.tga",
    "Image\\DovArada\\Items\\ItemInfoBox\\BoxTopLeft.tga",
    "Image\\DovArada\\Items\\ItemInfoBox\\BoxTopRight.tga",
    "Image\\DovArada\\Items\\ItemInfoBox\\BoxTopCenter.tga",
    "Image\\DovArada\\Items\\ItemInfoBox\\BoxBottomLeft.tga",
    "Image\\DovArada\\Items\\ItemInfoBox\\BoxBottomRight.tga",
    "Image\\DovArada\\Items\\ItemInfoBox\\BoxBottomCenter.tga",
    "Image\\DovArada\\Items\\ItemInfoBox\\BoxLeft.tga",
    "Image\\DovArada\\Items\\ItemInfoBox\\BoxRight.tga",
    "Image\\DovArada\\Items\\ItemInfoBox\\BoxCenter.tga",
};
constexpr const char* BitmapFiles[ItemInfoWindow::BITMAPS] = {
    "image\\Dovarada\\shopall\\Aging\\Bar.bmp",   "image\\Dovarada\\shopall\\Aging\\Bar_.bmp",
    "image\\Dovarada\\shopall\\Aging\\Aging.bmp", "image\\Dovarada\\shopall\\soket.bmp",
    "image\\Dovarada\\shopall\\vsoket.bmp",       "image\\Dovarada\\shopall\\bsoket.bmp",
    "image\\Dovarada\\shopall\\rsoket.bmp",       "image\\Dovarada\\shopall\\ysoket.bmp",
    "image\\Dovarada\\shopall\\gsoket.bmp",
};

// The timed items with their lifetimes (1, 7 or 30 days) and their gender and robe flags.
constexpr sItemTime TimedItems[] = {
    {0x02062F00, 86400, 0, 0, {}},  {0x02063100, 86400, 1, 0, {}},  {0x02063300, 604800, 0, 0, {}},
    {0x02063500, 604800, 1, 0, {}}, {0x02063B00, 604800, 0, 0, {}}, {0x02063D00, 604800, 1, 0, {}},
    {0x02073000, 86400, 0, 1, {}},  {0x02073200, 86400, 1, 1, {}},  {0x02073300, 604800, 0, 1, {}},
    {0x02073500, 604800, 1, 1, {}}, {0x02073B00, 604800, 0, 1, {}}, {0x02073D00, 604800, 1, 1, {}},
    {0x02100100, 86400, 0, 0, {}},  {0x02100200, 86400, 1, 0, {}},  {0x02110100, 86400, 0, 0, {}},
    {0x02110200, 86400, 1, 0, {}},  {0x02110300, 86400, 0, 1, {}},  {0x02110500, 86400, 1, 1, {}},
    {0x030A0100, 86400, 0, 0, {}},  {0x030A0200, 604800, 0, 0, {}}, {0x030A0300, 2592000, 0, 0, {}},
};

template <typename T> int32_t CountToZero(const T* list) {
    int32_t n = 0;
    while (list[n])
        ++n;
    return n;
}

} // namespace

sITEM_REFUSAL_LIST SaleRefusalList = {RefusedCodes, RefusedFamilies, RefusedKinds, 0, 0, 0};
sITEM_REFUSAL_LIST ThrowRefusalList = {RefusedCodes, RefusedFamilies, RefusedKinds, 0, 0, 0};
sITEM_REFUSAL_LIST TradeRefusalList = {RefusedCodes, RefusedFamilies, RefusedKinds, 0, 0, 0};

bool IsRefusedBy(const sITEM_REFUSAL_LIST& list, const sITEMINFO& info) {
    for (int i = 0; i < list.codeCount; ++i)
        if (list.codes[i] == info.code) return true;
    for (int i = 0; i < list.familyCount; ++i)
        if (list.families[i] == (info.code & 0xFFFF0000u)) return true;
    for (int i = 0; i < list.kindCount; ++i)
        if (list.kinds[i] == info.specialKind) return true;
    return false;
}

int ItemInfoWindow::Init() {
    for (sITEM& row : ItemDefTable)
        row.info.code = row.itemCode;
    LoadImages();
    for (sITEM_REFUSAL_LIST* list : {&SaleRefusalList, &ThrowRefusalList, &TradeRefusalList}) {
        list->codeCount = CountToZero(list->codes);
        list->familyCount = CountToZero(list->families);
        list->kindCount = CountToZero(list->kinds);
    }
    TimedItemList.clear();
    for (const sItemTime& entry : TimedItems)
        AddTimedItemEntry(entry.code, entry.seconds, entry.genderFlag, entry.robeFlag);
    return 1;
}

int ItemInfoWindow::LoadImages() {
    for (int i = 0; i < FRAME_IMAGES; ++i)
        frameImages[i] = RegisterImage(FrameImageFiles[i], nullptr, 0, 0, 0, 1);
    for (int i = 0; i < BITMAPS; ++i)
        if (!bitmaps[i]) bitmaps[i] = LoadImageTexture(BitmapFiles[i]);
    for (int i = 0; i < STONE_PICTURES; ++i) {
        if (stonePictures[i]) continue;
        char file[64];
        std::snprintf(file, sizeof file, "image\\Dovarada\\items\\Event\\itPR%d.bmp", 501 + i);
        stonePictures[i] = LoadImageTexture(file);
    }
    return 1;
}

int ItemInfoWindow::ReleaseImages() {
    for (IDirect3DTexture9*& image : bitmaps) {
        if (image) image->Release();
        image = nullptr;
    }
    for (IDirect3DTexture9*& image : stonePictures) {
        if (image) image->Release();
        image = nullptr;
    }
    return 1;
}

int ItemInfoWindow::Main() {
    tooltipMode = TOOLTIP_HIDDEN;
    socketViewShown = 0;
    // The held item is drawn under the pointer while no amount or confirm box waits; the item
    // picked for the own shop follows it until it is dropped or let go, button down or not.
    if (HeldItem.inUse && !MessageBoxWindow::boxOpen) {
        HeldItem.x = MousePosX - HeldItem.pixelWidth / 2;
        HeldItem.y = MousePosY - HeldItem.pixelHeight / 2;
    }
    if (ShopRegisterItem.item.inUse) {
        sITEM& picked = ShopRegisterItem.item;
        picked.x = MousePosX - picked.pixelWidth / 2;
        picked.y = MousePosY - picked.pixelHeight / 2;
    }
    return 1;
}

int ItemInfoWindow::Close() {
    return 1;
}

int ItemInfoWindow::LButtonDown(int, int) {
    return 1;
}

int ItemInfoWindow::RButtonDown(int, int) {
    if (!HeldItem.inUse) ShopCursorMode = 1;
    return 1;
}

int ItemInfoWindow::ShowItemTooltip(sITEM* item, int kind, int value) {
    if (!lpGameCore || !item) return 1;
    if (const std::shared_ptr<UI::ItemInfoBox> box = lpGameCore->GetItemInfoBox())
        box->SetItem(item, kind, value);
    return 1;
}

int ItemInfoWindow::SetShownItem(const sITEM* item) {
    if (!item) {
        shownItem = sITEM{};
        shownItemPointer = nullptr;
        return 1;
    }
    shownItem = *item;
    shownItemPointer = &shownItem;
    return 1;
}

int ItemInfoWindow::CanShow(const sITEM*) {
    return 1;
}

sITEM* ItemInfoWindow::FindItemDef(uint32_t code) {
    const int row = FindItemTableIndex(code);
    return row >= 0 ? &ItemDefTable[row] : nullptr;
}
