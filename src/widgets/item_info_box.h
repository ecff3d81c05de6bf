// The item tooltip of the widget layer: a skinned box listing an item's name and attributes in two
// columns of text rows, with an aging bar and up to two socket panels. Every item window fills the
// one box the hub owns; its drawing also draws the item held on the mouse above the older
// interface.
#pragma once

#include "items/item_record.h"
#include "widgets/element.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DX {
class RenderTarget;
class Effect;
} // namespace DX

namespace UI {

class Text;

class ItemInfoBox : public Element {
  public:
    static constexpr int ROW_HEIGHT = 14;
    static constexpr int GEM_IMAGES = 20;
    static constexpr int SOCKET_FRAMES = 6;
    static constexpr int SOCKET_TEXTS = 6;
    static constexpr int MIN_WIDTH = 184;
    static constexpr uint32_t WHITE = 0xFFFFFFFF;

    ItemInfoBox();
    ~ItemInfoBox() override;

    // Loads the pictures, makes the texts, takes the background's render target and the shader.
    void Init();
    // Rebuilds the rows for an item; mode 1 a shop's goods, 2 the player's own items, 3 a personal
    // shop's items, 0 an item grid, -1 the socket window. Always 1.
    int SetItem(sITEM* item, int mode, int slotIndex);
    // Column 0 splits the text at line feeds, one row per piece (the right column gets empty texts
    // for all but the last piece); column 1 takes the text whole.
    void AddText(int column, const std::string& text, uint32_t colour, int bold);
    // Row -1 is the last left row; column 0 left, 1 right, -1 both.
    void SetLineColour(uint32_t colour, int column, int row);
    static int IsQuestItem(const sITEM*) { return 0; }
    void DrawMaskedBackground(int x, int y, int w, int h);
    // The rows that depend on the item's kind: after the name, and after the set block.
    int AddHeaderLines(const sITEM* shown);
    int AddTimeLines(const sITEM* shown);

    void Release() override {}
    void Update(float) override {}
    // Only the clip height is used.
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;

    // A row (left, right), both in normal weight.
    void AddRow(const std::string& left, uint32_t leftColour, const std::string& right, uint32_t rightColour);
    void AddBlankRow() { AddRow("", WHITE, "", WHITE); }
    // The left text in its colour with an empty white right text.
    void AddPlainRow(const std::string& left, uint32_t colour) { AddRow(left, colour, "", WHITE); }

    ImagePtr maskTopLeft, maskTopRight, maskBottomLeft, maskBottomRight;
    ImagePtr frameTopLeft, frameTopRight, frameTopCenter, frameBottomLeft, frameBottomRight,
        frameBottomCenter, frameLeft, frameRight, frameCenter;
    ImagePtr agingBar, agingBarFill, agingIcon;
    ImagePtr knightIcon, wizardIcon, oneHandIcon, twoHandIcon;
    ImagePtr socketBackground;
    ImagePtr socketFrames[SOCKET_FRAMES];
    ImagePtr gemImages[GEM_IMAGES];
    std::shared_ptr<DX::RenderTarget> backgroundTarget;
    std::shared_ptr<DX::Effect> boxEffect;
    // Per socket: the gem's picture, -1 for none.
    int32_t gemImageIndex[2] = {-1, -1};
    int32_t socketCount = 0;
    std::vector<std::shared_ptr<Text>> leftRows;
    std::vector<std::shared_ptr<Text>> rightRows;
    std::shared_ptr<Text> agingText;
    // Per socket: title, grade, bonus.
    std::shared_ptr<Text> socketTexts[SOCKET_TEXTS];
    // As measured by the last draw; -1 before the first.
    int32_t boxWidth = -1;
    int32_t weaponKindIcon = 0; // 0 none, 1 one-hand, 2 two-hand, 3 knight, 4 wizard
    sITEM item = {};
    uint32_t gradientTop = 0xFFFFFFFF, gradientBottom = 0xFFFFFFFF;

  private:
    void AddAttributeRows(const sITEMINFO& a);
    void AddSetRows(sITEMINFO& a);
    void AddRequirementRows(const sITEMINFO& a, uint32_t callerCode);
    void AddSpecialisationRows(const sITEMINFO& a);
    void AddPriceRows(sITEM* caller, int mode, int slotIndex);
    void AddSocketRows(const sITEMINFO& a);
    void DrawFrame(int x, int y, int h);
    void DrawSockets(int x, int y, int rowArea, int screenWidth, int screenHeight);
};

// A row's text from a printf format (at most 511 bytes).
std::string FormatRow(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The force orbs' second table of indexes (the first is 0x0100 .. 0x0C00, the third 0x3300 ..
// 0x3500).
extern const uint32_t ForceOrbSecondTable[12];
// The position 0..11 of an orb index (the low 16 bits of its code) in the first, second or third
// table, tested in that order at each position; the table (0..2) goes to *table. -1 when none.
int ForceOrbPosition(uint32_t index, int* table);

} // namespace UI

// The lifetime in seconds of a time-limited item code, 0 for a code without one.
int32_t GetItemLifetime(int32_t code);
