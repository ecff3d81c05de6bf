/*
 * Serves as the base for the clan windows and draws the main clan menu's loading and one-button
 * message boxes. One instance loads the textures and hands them on, and each window that receives
 * one holds its own reference until its Release. For input and drawing, the windows share the
 * module's dialog state, hit rectangles and hover marks: SetMenuLayout fills the rectangles for a
 * state, TakeButtonClick turns the mouse into hover marks and a clicked index, and Draw reads
 * both. The layout for a state therefore has to be in place before that state is drawn.
 */
#include "clan/clan_entity.h"

#include "base/input_state.h"
#include "clan/clan_module.h"
#include "clan/clan_text_draw.h"
#include "clan/clan_texts.h"
#include "d3d9.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"

#include <cstring>

CLANEntity ClanMainMenu;

// The position is the ClanImage value, so a new or moved entry needs the same change in the enum:
// CLAN_IMG_OK is 2 and names the third file. A missing entry would still compile, shifting the
// later files and leaving a null name at the end.
const char* const ClanImageFiles[CLAN_IMG_COUNT] = {
    "image\\clanimage\\chipbutton\\mark-box.bmp",
    "image\\clanimage\\chipbutton\\bt_help.bmp",
    "image\\Dovarada\\MessageBox\\Button_Ok_Glay.bmp",
    "image\\Dovarada\\MessageBox\\Button_Ok_Yellow.bmp",
    "image\\Dovarada\\MessageBox\\Button_Cancel_Glay.bmp",
    "image\\Dovarada\\MessageBox\\Button_Cancel_Yellow.bmp",
    "image\\Dovarada\\MessageBox\\Button_Yes_Glay.bmp",
    "image\\Dovarada\\MessageBox\\Button_Yes_Yellow.bmp",
    "image\\Dovarada\\MessageBox\\Button_No_Glay.bmp",
    "image\\Dovarada\\MessageBox\\Button_No_Yellow.bmp",
    "image\\Dovarada\\Help\\box-test-title.bmp",
    "image\\clanImage\\chipbutton\\whc.bmp",
    "image\\clanImage\\chipbutton\\whc1.bmp",
    "image\\clanImage\\chipbutton\\whr.bmp",
    "image\\clanImage\\chipbutton\\whr1.bmp",
    "image\\clanImage\\chipbutton\\m.bmp",
    "image\\clanImage\\chipbutton\\m1.bmp",
    "image\\clanImage\\chipbutton\\r.bmp",
    "image\\clanImage\\chipbutton\\r1.bmp",
    "image\\clanImage\\chipbutton\\cr.bmp",
    "image\\clanImage\\chipbutton\\cr1.bmp",
    "image\\clanImage\\chipbutton\\h.bmp",
    "image\\clanImage\\chipbutton\\h1.bmp",
    "image\\clanImage\\MessageBox\\o.bmp",
    "image\\clanImage\\MessageBox\\o1.bmp",
    "image\\clanImage\\chipbutton\\s.bmp",
    "image\\clanImage\\chipbutton\\s1.bmp",
    "image\\clanImage\\MessageBox\\c.bmp",
    "image\\clanImage\\MessageBox\\c1.bmp",
    "image\\party\\party_man_0.bmp",
    "image\\party\\party_man_1.bmp",
    "image\\party\\party_man_jang.bmp",
    "image\\Dovarada\\chipbutton\\help1.bmp",
    "image\\Dovarada\\Help\\box-test-title2.bmp",
    "image\\clanImage\\chipbutton\\title.bmp",
    "image\\clanImage\\MessageBox\\Button_deport_Glay.bmp",
    "image\\clanImage\\MessageBox\\Button_deport_Yellow.bmp",
    "image\\clanImage\\chipbutton\\scl_bar.bmp",
    "image\\clanImage\\chipbutton\\msBox.bmp",
    "image\\clanImage\\chipbutton\\clan_name.bmp",
    "image\\clanImage\\chipbutton\\txt_r_.bmp",
    "image\\clanImage\\chipbutton\\txt_r.bmp",
    "image\\clanImage\\chipbutton\\txt_cr_.bmp",
    "image\\clanImage\\chipbutton\\txt_cr.bmp",
    "image\\clanImage\\chipbutton\\txt_m_.bmp",
    "image\\clanImage\\chipbutton\\txt_m.bmp",
    "image\\clanImage\\chipbutton\\txt_h_.bmp",
    "image\\clanImage\\chipbutton\\txt_h.bmp",
    "image\\clanImage\\chipbutton\\txt_out_.bmp",
    "image\\clanImage\\chipbutton\\txt_out.bmp",
    "image\\clanImage\\chipbutton\\txt_lc_.bmp",
    "image\\clanImage\\chipbutton\\txt_lc.bmp",
    "image\\clanImage\\chipbutton\\txt_sub_.bmp",
    "image\\clanImage\\chipbutton\\txt_sub.bmp",
};

const char* const ClanScrollImageFiles[CLAN_SCROLL_IMAGE_COUNT] = {
    "image\\Dovarada\\help\\scl_bar.tga",
    "image\\Dovarada\\help\\scl_icon.tga",
    "image\\Dovarada\\help\\Box_Line.tga",
};

namespace {

// The images another window receives: all but the leader menu's own buttons.
bool IsSharedImage(int image) {
    // Relies on the leader buttons standing together in the enum, values 11 to 22; an image
    // inserted between them is not shared either.
    return image < CLAN_IMG_LEADER_WHC || image > CLAN_IMG_LEADER_H_LIT;
}

// A window that shares another's image holds a reference of its own, so that each window's Release
// gives back only what it holds: the chat window and the main menu are both released at the end.
void HoldImage(IDirect3DTexture9*& slot, IDirect3DTexture9* image) {
    // Sharing the same image again must not add a reference, since Release gives back only one per
    // slot.
    if (slot == image) return;
    // The new reference is taken before the old one is dropped; a null image simply empties the
    // slot.
    if (image) image->AddRef();
    if (slot) slot->Release();
    slot = image;
}

} // namespace

CLANEntity::CLANEntity() = default;
// The base destructor gives no texture back, so Release has to run while the textures' device is
// still usable.
CLANEntity::~CLANEntity() = default;

int CLANEntity::Init() {
    return 1;
}

int CLANEntity::Clear() {
    return 1;
}

void CLANEntity::Unused() {}

int CLANEntity::Release() {
    for (IDirect3DTexture9*& image : images) {
        if (image) image->Release();
        // The cleared slot makes a second Release harmless and lets LoadCommonImages start from
        // empty slots.
        image = nullptr;
    }
    for (ClanItemButton& button : itemButtons)
        for (IDirect3DTexture9*& image : button.images) {
            if (image) image->Release();
            image = nullptr;
        }
    return 1;
}

int CLANEntity::LoadCommonImages() {
    for (int i = 0; i < CLAN_SCROLL_IMAGE_COUNT; ++i)
        scrollImages[i] =
            RegisterImage(ClanScrollImageFiles[i], nullptr, 0, 0, 0, CLAN_INTERFACE_IMAGE_BLEND);
    // Loaded again on every module reset: what the window held goes first.
    Release();
    // Windows that shared the previous textures keep them alive through their own references until
    // ShareImages swaps in the new ones.
    for (int i = 0; i < CLAN_IMG_COUNT; ++i)
        images[i] = LoadImageTexture(ClanImageFiles[i]);
    return 1;
}

void CLANEntity::ShareImages(CLANEntity* target) const {
    if (!target || target == this) return;
    // The scroll images are plain indices, so they are copied without a reference. The bar's index
    // is not passed here; ShareScrollImages passes all three.
    target->scrollImages[CLAN_SCROLL_ICON] = scrollImages[CLAN_SCROLL_ICON];
    target->scrollImages[CLAN_BOX_LINE] = scrollImages[CLAN_BOX_LINE];
    for (int i = 0; i < CLAN_IMG_COUNT; ++i)
        if (IsSharedImage(i)) HoldImage(target->images[i], images[i]);
}

void CLANEntity::ShareScrollImages(CLANEntity* target) const {
    if (!target || target == this) return;
    std::memcpy(target->scrollImages, scrollImages, sizeof scrollImages);
    HoldImage(target->images[CLAN_IMG_CLAN_NAME], images[CLAN_IMG_CLAN_NAME]);
}

int CLANEntity::HitTest() {
    const int x = MousePosX, y = MousePosY;
    // The lowest index wins where rectangles overlap, which is why a button comes before its
    // plate. In state 1009, the box offset (150, 230) lies in both and gives 0, while (140, 222)
    // lies only in the plate and gives 2.
    for (int i = 0; i < hitCount && i < CLAN_HIT_RECT_COUNT; ++i) {
        const ClanRect& r = hitRects[i];
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;
    }
    return -1;
}

int CLANEntity::TakeButtonClick() {
    const int hovered = HitTest();
    // The marks are rebuilt on each call, before the click is looked at, so buttons light up
    // without a click and go grey once the mouse leaves.
    for (int& mark : hover)
        mark = -1;
    if (hovered >= 0) hover[hovered] = 1;
    if (!leftClickPending) return -1;
    // The click is used up even over nothing, so a later call in the same step does not act on it
    // again.
    leftClickPending = 0;
    return hovered;
}

void CLANEntity::DrawImage(IDirect3DTexture9* image, int x, int y, int width, int height) {
    // An image that is not loaded is skipped, so its slot may stay null.
    if (image) DrawClippedImage(x, y, image, 0, 0, width, height, 1);
}

void CLANEntity::DrawPlateButton(int button, int plate, ClanImage grey, ClanImage lit) const {
    // The plate goes first because the button image lies on top of it. Only the left and top of
    // both rectangles count here; the sizes are fixed.
    DrawImage(images[CLAN_IMG_BUTTON_PLATE], hitRects[plate].left, hitRects[plate].top, CLAN_PLATE_WIDTH,
              CLAN_PLATE_HEIGHT);
    DrawImage(images[hover[button] >= 1 ? lit : grey], hitRects[button].left, hitRects[button].top,
              CLAN_BUTTON_WIDTH, CLAN_BUTTON_HEIGHT);
}

int CLANEntity::Draw() {
    int text = -1;
    switch (C_menuN) {
    case 0:
    case 201:
        DrawClanText(ClanTexts[CLAN_TEXT_LOADING].text, hitRects[0].left, hitRects[0].top, CLAN_TEXT_PLAIN);
        return 1;
    case 1009:
        text = CLAN_TEXT_CLAN_SERVER_INSPECT;
        break;
    case 1029:
        text = CLAN_TEXT_NO_LEVEL;
        break;
    default:
        return 1;
    }
    // The message states share one rectangle order: 0 the OK button, 1 the text position, 2 the
    // plate. SetMenuLayout has to keep it.
    DrawPlateButton(0, 2, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
    DrawClanText(ClanTexts[text].text, hitRects[1].left, hitRects[1].top, CLAN_TEXT_PLAIN);
    return 1;
}

int CLANEntity::SetMenuLayout(int state) {
    const int x0 = boxX, y0 = boxY;
    // A text needs only a position, so its rectangle is a single point whose left and top Draw
    // reads.
    const auto point = [](int x, int y) { return ClanRect{x, y, x, y}; };
    switch (state) {
    case 0:
    case 201: {
        const ClanText& loading = ClanTexts[CLAN_TEXT_LOADING];
        hitRects[0] = point(x0 + loading.x, y0 + loading.y);
        break;
    }
    case 1009:
        hitRects[0] = {x0 + 148, y0 + 225, x0 + 212, y0 + 241};
        hitRects[1] = point(x0 + ClanTexts[CLAN_TEXT_CLAN_SERVER_INSPECT].x, y0 + 90);
        hitRects[2] = {x0 + 139, y0 + 221, x0 + 203, y0 + 237};
        hitCount = 3;
        break;
    case 1029: {
        const ClanText& noLevel = ClanTexts[CLAN_TEXT_NO_LEVEL];
        // The button sits 9 right of and 4 below its plate, which roughly centres 32 x 16 in 48 x
        // 23. With the box at (100, 50), the button starts at (213, 276) and the plate at (204,
        // 272).
        hitRects[0] = {x0 + 113, y0 + 226, x0 + 145, y0 + 242};
        hitRects[1] = point(x0 + noLevel.x, y0 + noLevel.y);
        hitRects[2] = {x0 + 104, y0 + 222, x0 + 168, y0 + 238};
        hitCount = 3;
        break;
    }
    default:
        break;
    }
    return 1;
}
