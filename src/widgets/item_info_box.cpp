// The item tooltip's pictures and texts, its rows, and its drawing: the held item above the older
// interface, the frame sized by the last measured width, the rows, the aging panel and the sockets.
#include "widgets/item_info_box.h"

#include "base/string_utils.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/dx/factories.h"
#include "engine/dx/graphics_device.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "widgets/input_objects.h"
#include "widgets/game_core.h"
#include "widgets/text.h"

#include "d3dx9.h"

#include <algorithm>

namespace UI {

namespace {

// Draws a floating two-column box for an item, sized one draw behind its content. Init loads the
// pictures and makes the reusable texts; AddText and AddRow then append to two parallel row lists,
// which must end up equally long or Render shows no text. Render draws the held item first, places
// the box from the item's position and the row count, and hands over to DrawFrame and DrawSockets.
// It ends by storing the measured width in boxWidth, which the next call uses for the frame.
constexpr const char* BOX_FOLDER = "Image\\DovArada\\Items\\ItemInfoBox\\";
constexpr int BACKGROUND_TARGET_ID = 5001;
constexpr int BACKGROUND_TARGET_SIZE = 600;
constexpr uint32_t SEPARATOR_COLOUR = 0xFFA08269;
// Socket types in the order of their frame pictures 1..5.
constexpr int32_t SocketFrameTypes[5] = {1005, 1004, 1001, 1002, 1003};

// A null picture measures 0, so the placement sums in DrawMaskedBackground and DrawFrame need no
// null tests of their own.
int WidthOf(const ImagePtr& image) {
    return image ? image->width : 0;
}
int HeightOf(const ImagePtr& image) {
    return image ? image->height : 0;
}

// The folder constant ends in a separator, so the name is appended as it is.
ImagePtr LoadBoxPiece(const char* name) {
    return ImageLoader::Load(std::string(BOX_FOLDER) + name);
}

// The rectangle starts empty, so a text made here shows nothing useful until SetRect places it;
// Render and DrawSockets do that before each draw.
std::shared_ptr<Text> MakeTahoma(int height, int bold, uint32_t colour) {
    auto text = std::make_shared<Text>(Base::Rect{0, 0, 0, 0}, bold, colour);
    text->SetFont("Tahoma", height, 0, 0, bold, colour);
    return text;
}

void DrawMark(const ImagePtr& image, int x, int y, int w, int h) {
    ImageRender::DrawImage(image, x, y, w, h, 0, 0, 0xFFFFFFFF, 1.0f, 0.0f, D3DXSPRITE_ALPHABLEND);
}

// Falls back to 0 while there is no game core or mouse, so a held item is then centred on the
// screen's left edge instead of a null pointer being read.
int MouseX() {
    return lpGameCore && lpGameCore->mouse ? lpGameCore->mouse->x : 0;
}
int MouseY() {
    return lpGameCore && lpGameCore->mouse ? lpGameCore->mouse->y : 0;
}

} // namespace

ItemInfoBox::ItemInfoBox() = default;

// The body lets go of the texts, rows, shader and target first; the pictures follow when the
// members themselves are destroyed. These are shared pointers, so an object that something else
// still holds lives on.
ItemInfoBox::~ItemInfoBox() {
    agingText.reset();
    for (std::shared_ptr<Text>& text : socketTexts)
        text.reset();
    leftRows.clear();
    rightRows.clear();
    boxEffect.reset();
    backgroundTarget.reset();
}

void ItemInfoBox::Init() {
    maskTopLeft = LoadBoxPiece("BoxTopLeft.tga");
    maskTopRight = LoadBoxPiece("BoxTopRight.tga");
    maskBottomLeft = LoadBoxPiece("BoxBottomLeft.tga");
    maskBottomRight = LoadBoxPiece("BoxBottomRight.tga");
    // The four corners come from the same files as the masks above. They have their own members
    // because the masks are drawn into the off-screen target and the frame pieces straight into
    // the box.
    frameTopLeft = LoadBoxPiece("BoxTopLeft.tga");
    frameTopRight = LoadBoxPiece("BoxTopRight.tga");
    frameTopCenter = LoadBoxPiece("BoxTopCenter.tga");
    frameBottomRight = LoadBoxPiece("BoxBottomRight.tga");
    frameBottomLeft = LoadBoxPiece("BoxBottomLeft.tga");
    frameBottomCenter = LoadBoxPiece("BoxBottomCenter.tga");
    frameLeft = LoadBoxPiece("BoxLeft.tga");
    frameRight = LoadBoxPiece("BoxRight.tga");
    frameCenter = LoadBoxPiece("BoxCenter.tga");
    knightIcon = ImageLoader::Load("Image\\DovArada\\Items\\Weapon_Knight.bmp");
    wizardIcon = ImageLoader::Load("Image\\DovArada\\Items\\Weapon_Wizard.bmp");
    oneHandIcon = ImageLoader::Load("Image\\DovArada\\Items\\Weapon_Onehand.bmp");
    twoHandIcon = ImageLoader::Load("Image\\DovArada\\Items\\Weapon_Twohand.bmp");
    agingBar = ImageLoader::Load("image\\Dovarada\\shopall\\Aging\\Bar.bmp");
    agingBarFill = ImageLoader::Load("image\\Dovarada\\shopall\\Aging\\Bar_.bmp");
    agingIcon = ImageLoader::Load("image\\Dovarada\\shopall\\Aging\\Aging.bmp");

    agingText = MakeTahoma(14, 0, 0xFF000000);
    gradientBottom = 0xF5091716;
    // The six texts form two groups of three, title, grade and bonus, so k % 3 == 0 picks the
    // titles at 0 and 3 for bold. DrawSockets reads them back as 3 * k + t.
    for (int k = 0; k < SOCKET_TEXTS; ++k)
        socketTexts[k] = MakeTahoma(16, k % 3 == 0 ? 1 : 0, WHITE);

    // Without a device both the target and the shader stay null; DrawMaskedBackground tests for
    // each, so the rest of the box still draws.
    if (const std::shared_ptr<DX::GraphicsDevice> device = DX::GetGraphicsDevice()) {
        backgroundTarget =
            device->GetRenderTarget(BACKGROUND_TARGET_ID, BACKGROUND_TARGET_SIZE, BACKGROUND_TARGET_SIZE);
        if (const std::shared_ptr<DX::EffectFactory> effects = device->GetEffectFactory())
            boxEffect = effects->GetEffect("Effect\\scripts\\shaders\\UI\\InfoBox.fx");
    }

    socketBackground = ImageLoader::Load("image\\Dovarada\\Inven\\InfoBox\\socketbg.png");
    // The order matters: DrawSockets takes picture j + 1 for entry j of SocketFrameTypes, so names
    // 1 to 5 must stay in step with that table. Entry 0 has no socket type there.
    const char* frames[SOCKET_FRAMES] = {"soket", "vsoket", "bsoket", "rsoket", "ysoket", "gsoket"};
    for (int k = 0; k < SOCKET_FRAMES; ++k)
        socketFrames[k] = ImageLoader::Load(std::string("image\\Dovarada\\shopall\\") + frames[k] + ".bmp");
    // File numbers start at 1 while the array starts at 0: gemImages[0] is itPR501.bmp and
    // gemImages[19] is itPR520.bmp.
    for (int k = 0; k < GEM_IMAGES; ++k)
        gemImages[k] = ImageLoader::Load<int>("image\\Dovarada\\Items\\Event\\itPR5%02d.bmp", k + 1);
}

// A column other than 0 or 1 adds nothing.
void ItemInfoBox::AddText(int column, const std::string& text, uint32_t colour, int bold) {
    // The 180 x 20 rectangle is provisional, since Render sets each row's rectangle again from its
    // index and the measured width of the left text.
    auto make = [&](const std::string& value) {
        auto row = std::make_shared<Text>(value, Base::Rect{0, 0, 180, 20}, bold, colour);
        row->SetFont("Tahoma", 14, 0, 0, bold, colour);
        row->Layout();
        return row;
    };
    if (column == 0) {
        if (text.find('\n') == std::string::npos) {
            leftRows.push_back(make(text));
            return;
        }
        // A left text of three pieces adds three left rows but two empty right ones. The caller's
        // next column 1 text becomes the third, which puts it beside the last piece and makes the
        // lists equal again. A left text added without its right partner leaves them uneven.
        const std::vector<std::string> pieces = SplitString(text, '\n');
        for (size_t i = 0; i < pieces.size(); ++i) {
            leftRows.push_back(make(pieces[i]));
            if (i + 1 < pieces.size()) rightRows.push_back(make(""));
        }
        return;
    }
    if (column == 1) rightRows.push_back(make(text));
}

// Left goes in before right, because a left text with line feeds first pads the right column up to
// its last piece. Calling it this way keeps both lists the same length, whatever the number of
// pieces.
void ItemInfoBox::AddRow(const std::string& left, uint32_t leftColour, const std::string& right,
                         uint32_t rightColour) {
    AddText(0, left, leftColour, 0);
    AddText(1, right, rightColour, 0);
}

void ItemInfoBox::SetLineColour(uint32_t colour, int column, int row) {
    // The last row is counted on the left list even when the right column is the one to colour.
    // With no rows this gives -1, which the next test turns away. Each column then checks its own
    // length, so a shorter right list is skipped.
    if (row == -1) row = static_cast<int>(leftRows.size()) - 1;
    if (row < 0) return;
    const size_t at = static_cast<size_t>(row);
    if ((column == 0 || column == -1) && at < leftRows.size() && leftRows[at]) leftRows[at]->colour = colour;
    if ((column == 1 || column == -1) && at < rightRows.size() && rightRows[at])
        rightRows[at]->colour = colour;
}

// Works in two passes: the gradient and four corner masks are painted into the off-screen target,
// then the whole target is drawn to the screen through the shader's "Mask" technique. Without a
// target or device nothing happens.
void ItemInfoBox::DrawMaskedBackground(int x, int y, int w, int h) {
    if (!backgroundTarget) return;
    const std::shared_ptr<DX::GraphicsDevice> device = DX::GetGraphicsDevice();
    if (!device) return;
    if (device->SetRenderTarget(backgroundTarget)) {
        // The target is shared by every call and is drawn back at its full size, so what an
        // earlier, larger box left outside w x h has to be wiped first.
        device->Clear(true, false, false);
        DrawGradientBox(0, 0, w, h, gradientTop, gradientBottom);
        const int rightX = w - WidthOf(maskTopRight), bottomY = h - HeightOf(maskBottomLeft);
        ImageRender::Draw(maskTopLeft, 0, 0, WidthOf(maskTopLeft), HeightOf(maskTopLeft), WHITE);
        ImageRender::Draw(maskTopRight, rightX, 0, WidthOf(maskTopRight), HeightOf(maskTopRight), WHITE);
        ImageRender::Draw(maskBottomLeft, 0, bottomY, WidthOf(maskBottomLeft), HeightOf(maskBottomLeft),
                          WHITE);
        ImageRender::Draw(maskBottomRight, rightX, bottomY, WidthOf(maskBottomRight),
                          HeightOf(maskBottomRight), WHITE);
        // Must be paired with the successful SetRenderTarget above; otherwise the pass below, and
        // all later drawing, would still go into the target.
        device->RestoreRenderTarget();
    }
    if (!boxEffect) return;
    ImageRender::SetEffect(boxEffect);
    boxEffect->SetTechnique("Mask");
    // A negative result means the effect did not start, so neither the draw nor End may run. The
    // effect is taken off again below in both cases, so that later pictures are not drawn through
    // it.
    if (boxEffect->Begin() >= 0) {
        ImageRender::DrawTexture(backgroundTarget->GetTexture(), x, y - 10,
                                 static_cast<int>(backgroundTarget->GetWidth()),
                                 static_cast<int>(backgroundTarget->GetHeight()), 0, 0, WHITE, 0);
        boxEffect->End();
    }
    ImageRender::SetEffect(nullptr);
}

// The frame starts 10 pixels above y, which leaves a margin over the first text row. Corners keep
// their own size and the edges and centre take what remains: with a width of 200 and top corners
// of 10, the top edge is 180 wide. boxWidth must already be measured.
void ItemInfoBox::DrawFrame(int x, int y, int h) {
    const int top = y - 10, w = boxWidth;
    // A piece whose picture is missing counts as 0 x 0: its neighbours still line up.
    const int tlW = WidthOf(frameTopLeft), tlH = HeightOf(frameTopLeft), trW = WidthOf(frameTopRight),
              tcH = HeightOf(frameTopCenter), leftW = WidthOf(frameLeft), rightW = WidthOf(frameRight),
              blW = WidthOf(frameBottomLeft), blH = HeightOf(frameBottomLeft),
              brW = WidthOf(frameBottomRight), brH = HeightOf(frameBottomRight),
              bcH = HeightOf(frameBottomCenter);
    ImageRender::Draw(frameTopLeft, x, top, tlW, tlH, WHITE);
    ImageRender::Draw(frameTopCenter, x + tlW, top, w - trW - tlW, tcH, WHITE);
    ImageRender::Draw(frameTopRight, x + w - trW, top, trW, HeightOf(frameTopRight), WHITE);
    // The side edges run from under the top corner to the very bottom of the box, so the bottom
    // corners have to be drawn after them to lie on top.
    ImageRender::Draw(frameLeft, x, top + tlH, leftW, h - tlH, WHITE);
    ImageRender::Draw(frameCenter, x + leftW, top + tcH, w - rightW - leftW, h - tcH, WHITE);
    ImageRender::Draw(frameRight, x + w - rightW, top + tlH, rightW, h - tlH, WHITE);
    ImageRender::Draw(frameBottomLeft, x, top + h - blH, blW, blH, WHITE);
    ImageRender::Draw(frameBottomRight, x + w - brW, top + h - brH, brW, brH, WHITE);
    ImageRender::Draw(frameBottomCenter, x + blW, top + h - bcH, w - trW - tlW, bcH, WHITE);
    // The array is indexed by weaponKindIcon itself, with slot 0 left null for no mark. The mark
    // is 18 wide and starts 30 from the right edge, so 12 pixels stay free beside it.
    const ImagePtr marks[5] = {nullptr, oneHandIcon, twoHandIcon, knightIcon, wizardIcon};
    if (weaponKindIcon >= 1 && weaponKindIcon <= 4 && marks[weaponKindIcon])
        DrawMark(marks[weaponKindIcon], x + w - 30, y, 18, 16);
}

// rowArea is the height of the text rows, so the panels hang below the last one. Each panel sits
// 38 pixels under the one before, and no more than two are drawn, whatever socketCount says,
// because the per-socket arrays hold two.
void ItemInfoBox::DrawSockets(int x, int y, int rowArea, int screenWidth, int screenHeight) {
    DrawLineBox(x + 15, y + rowArea - 30, 150, 1, SEPARATOR_COLOUR);
    for (int k = 0; k < socketCount && k < 2; ++k) {
        const int base = y + rowArea - 15 + 38 * k;
        const int offsets[3] = {-7, 7, 21};
        for (int t = 0; t < 3; ++t) {
            const std::shared_ptr<Text>& text = socketTexts[3 * k + t];
            if (!text) continue;
            text->noClip = 1;
            text->horizontalAlign = 0;
            // base is a screen position, but Render adds y again as the parent's offset, so y is
            // taken off here. For the first socket's title with rowArea 140 the text top is 140 -
            // 15 - 7 = 118 inside the box.
            text->SetRect(56, base + offsets[t] - y, 120, 18);
            text->Render(x, y, screenWidth, screenHeight, 0, 0);
        }
        ImageRender::Draw(socketBackground, x + 17, base - 3, 27, 27, WHITE);
        // A type that is not in the table draws no frame picture; the background and the gem do
        // not depend on it.
        const int32_t type = item.info.socketStat[k];
        for (int j = 0; j < 5; ++j)
            if (SocketFrameTypes[j] == type)
                ImageRender::Draw(socketFrames[j + 1], x + 10, base - 10, 29, 29, WHITE);
        // Mend: the index is checked against the twenty pictures before one is read.
        const int gem = gemImageIndex[k];
        if (item.info.socketStone[k] && gem >= 0 && gem < GEM_IMAGES)
            ImageRender::Draw(gemImages[gem], x + 19, base, 22, 22, WHITE);
    }
}

// The held item is drawn before the mode test, so it shows even with no tooltip open.
void ItemInfoBox::Render(int, int, int, int clipHeight, int, int) {
    const int screenWidth = ScreenWidth, screenHeight = ScreenHeight;
    // The held item, drawn here so that it lies above the older interface.
    if (HeldItem.inUse) {
        const sITEM& held = HeldItem;
        if (!held.image) DrawMaskedBackground(held.x, held.y, held.pixelWidth, held.pixelHeight);
        DrawOffsetFlags = 0;
        // Half the size is taken off so that the pointer stays at the middle of the picture.
        const int hx = MouseX() - held.pixelWidth / 2, hy = MouseY() - held.pixelHeight / 2;
        if (held.image)
            DrawIndexedImage(static_cast<int>(held.image), hx, hy, held.pixelWidth, held.pixelHeight, 255, 0);
        const uint32_t family = held.itemCode & 0xFFFF0000u;
        // These two code families get an overlay when the count is 2, chosen by the picture's
        // width: 44 takes the 44 x 22 overlay, 22 the 22 x 44 one. Other widths get none.
        if ((family == 0x08060000u || family == 0x08070000u) && held.info.count == 2) {
            if (held.pixelWidth == 44 && InventoryOverlayImages[0])
                DrawIndexedImage(InventoryOverlayImages[0], hx, hy, 44, 22, 255, 0);
            else if (held.pixelWidth == 22 && InventoryOverlayImages[1])
                DrawIndexedImage(InventoryOverlayImages[1], hx, hy, 22, 44, 255, 0);
        }
        if (PersonalShopWindow::isOpen) DrawMaskedBackground(hx, hy, held.pixelWidth, held.pixelHeight);
    }

    const int mode = ItemInfoWindow::tooltipMode;
    if (mode == 0) return;
    const int n = static_cast<int>(leftRows.size());
    // Room for the socket panels: 12 for the first, 48 for the second, 60 for both. It stays 0
    // without sockets, which is also the test for calling DrawSockets.
    int extra = 0;
    if (item.info.socketState[0]) extra += 12;
    if (item.info.socketState[1]) extra += 48;
    // Centres a 180-wide box on the item and keeps it off the left edge. An item at x 400 and 44
    // wide gives 400 + 22 - 90 = 332.
    int x = std::max(item.x + item.pixelWidth / 2 - 90, 0);
    // Puts the box above the item, one spare row included: ten rows lift it by 154 pixels. If that
    // passes the top of the screen it starts at 16, which leaves 6 pixels over the frame's raised
    // top.
    int y = item.y - (n + 1) * ROW_HEIGHT;
    if (y < 0) y = 16;
    if (boxWidth + x > screenWidth) x = screenWidth - boxWidth - 16;
    // Mode 2 moves the box down by the screen height beyond 600, less the socket space: at height
    // 768 with one socket, 768 - 12 - 600 = 156.
    if (mode == 2) y += screenHeight - extra - 600;
    const int h = extra + 20 + n * ROW_HEIGHT;
    int widest = 10;
    DrawOffsetFlags = mode == 1 ? 0 : 2;
    // The first draw only measures, since no width is known yet; frame and text appear from the
    // second one on.
    const bool measured = boxWidth != -1;

    if (measured) DrawFrame(x, y, h);

    // Rows are paired by index, so lists of unequal length are not drawn or measured at all, and
    // the width falls back to MIN_WIDTH.
    if (!leftRows.empty() && leftRows.size() == rightRows.size()) {
        for (int i = 0; i < n; ++i) {
            Text* left = leftRows[static_cast<size_t>(i)].get();
            Text* right = rightRows[static_cast<size_t>(i)].get();
            if (!left || !right) continue;
            const int top = ROW_HEIGHT * i;
            left->multiLine = 1;
            left->noClip = 1;
            left->horizontalAlign = 0;
            left->SetRect(15, top, 180, clipHeight);
            const int leftWidth = left->GetTextWidth();
            // The right text starts 5 pixels after the left one ends: 15 + leftWidth against
            // leftWidth + 20. Columns are therefore not aligned between rows.
            right->noClip = 1;
            right->horizontalAlign = 0;
            right->SetRect(leftWidth + 20, top, 180, clipHeight);
            widest = std::max(widest, leftWidth + right->GetTextWidth() + 20);
            if (measured) {
                left->Render(x, y, screenWidth, screenHeight, 0, 0);
                right->Render(x, y, screenWidth, screenHeight, 0, 0);
            }
        }
    }

    if (measured && item.info.specialKind == 2) {
        const int count = item.info.maturingCount, maximum = item.info.maturingMax;
        if (maximum != 0) {
            // The division is done in float because whole numbers would give 0 below the maximum.
            // 50 of 100 fills 62 pixels (62.5 cut off); a count over the maximum stops at 130, the
            // bar's own width. A maximum of 0 takes the other branch, which avoids dividing by it.
            const int fill = std::min(static_cast<int>(static_cast<float>(count) / maximum * 125.0f), 130);
            DrawMark(agingBar, x + 25, y + 26, 130, 19);
            DrawMark(agingBarFill, x + 27, y + 33, fill, 4);
        } else {
            DrawMark(agingIcon, x + 77, y + 26, 23, 19);
        }
        if (agingText) {
            agingText->noClip = 1;
            agingText->horizontalAlign = 1;
            agingText->verticalAlign = 1;
            agingText->SetText<int>("+%d", item.info.agingLevel);
            agingText->SetRect(79, 26, 23, 18);
            agingText->Render(x, y, screenWidth, screenHeight, 0, 0);
        }
    }

    if (extra && measured) DrawSockets(x, y, n * ROW_HEIGHT, screenWidth, screenHeight);

    // Stored for the next call, so after the rows change the frame keeps the old width for one
    // draw. A widest row of 150 gives 184, one of 200 gives 222.
    boxWidth = widest < MIN_WIDTH ? MIN_WIDTH : widest + 22;
}

} // namespace UI
