// The premium item window's icons down the right edge, the time gauge over each icon, the blink
// of the last seconds and the tooltip of the hovered item.
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/premium_state.h"

#include <cstdio>
#include <string>

namespace {

struct PremiumKindLook {
    const char* icon;
    // The tooltip's effect line: before, the value (when shown), "%" (when shown), after.
    const char* before;
    bool showValue;
    bool showPercent;
    const char* after;
};

constexpr PremiumKindLook PremiumKindLooks[PREMIUM_KIND_MAX] = {
    {nullptr, "", false, false, ""},
    {"ThirdEyes.tga", "Tỉ lệ rơi đồ tăng thêm ", true, true, ""},
    {"ExpUpPotion.tga", "Tỉ lệ XP tăng thêm ", true, true, ""},
    {"Vampiric.tga", "Hấp thu máu của đối thủ ", false, false, ""},
    {"M_Rechar.tga", "Hấp thu Mana của đối thủ ", false, false, ""},
    {"M_Might.tga", "Tăng cân nặng thêm ", true, false, ""},
    {"M_Reduce.tga", "Giảm MP khi dùng kỹ năng ", true, true, ""},
    {"M_Phoenix.TGA", "Tăng 50% drop, 20% kinh nghiệm", false, false, ""},
    {"Pet_terry-pose.tga", "Phượng hoàng lửa Rion", false, false, ""},
    {"Pet_nepsys-pose.tga", "Phượng hoàng nước Nepsys", false, false, ""},
    {"Pet_io-pose.tga", "KazeRyu của Lo", false, false, ""},
    {"Pet-mute-pose.tga", "Tôi là Chiru của Mute", false, false, ""},
    {"Vampiric_EX.tga", "Hấp thu HP của quái vật", false, false, ""},
    {"S_Reduce.tga", "Giảm STM khi dùng kỹ năng ", true, true, ""},
    {"Wingofbabel_1.tga", "Giảm ", true, true, " delay skill bảng 1"},
    {"Wingofbabel_2.tga", "Giảm ", true, true, " delay skill bảng 2"},
    {"Wingofbabel_3.tga", "Giảm ", true, true, " delay skill bảng 3"},
    {"Wingofbabel_4.tga", "Giảm ", true, true, " delay skill bảng 4"},
    {"Warehouse_A.tga", "Mở rộng thủ kho A", false, false, ""},
    {"Warehouse_B.tga", "Mở rộng thủ kho B", false, false, ""},
    {"Warehouse_C.tga", "Mở rộng thủ kho C", false, false, ""},
    {"Warehouse_D.tga", "Mở rộng thủ kho D", false, false, ""},
};

int32_t PremiumIcons[PREMIUM_KIND_MAX] = {};
int32_t PremiumIconBacks[PREMIUM_KIND_MAX] = {};

constexpr int BLINK_SECONDS = 10;
constexpr DWORD TOOLTIP_TEXT = 0xFFFFFFFF;

// The field list's arrows, the left and the right, each plain and pressed (shown while the pointer
// is on it): the pictures of the level-100 reward's arrows, drawn at the same places.
IDirect3DTexture9* TeleportArrowImages[2][2] = {};
constexpr const char* TeleportArrowFiles[2][2] = {
    {"image\\Dovarada\\shopall\\LeftArrow.bmp", "image\\Dovarada\\Inven\\LeftArrow.bmp"},
    {"image\\Dovarada\\shopall\\RightArrow.bmp", "image\\Dovarada\\Inven\\RightArrow.bmp"},
};
constexpr int TeleportArrowX[2] = {100, 330};
constexpr int TELEPORT_ARROW_Y = 365, TELEPORT_ARROW_SIZE = 20;

void DrawTeleportArrows() {
    if (PremiumState.subState != PREMIUM_TELEPORT_CHOICE) return;
    for (int side = 0; side < 2; ++side) {
        IDirect3DTexture9* image = TeleportArrowImages[side][PremiumState.arrowHover[side] ? 1 : 0];
        DrawClippedImage(TeleportArrowX[side], TELEPORT_ARROW_Y, image, 0, 0, TELEPORT_ARROW_SIZE,
                         TELEPORT_ARROW_SIZE, 1);
    }
}

// "name.tga" -> "name_back.tga": the picture that covers the spent part of the icon.
std::string BackName(const char* icon) {
    std::string name(icon);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + "_back";
    return name.substr(0, dot) + "_back" + name.substr(dot);
}

void StepAlpha(TimedItemSlot& s, int32_t left) {
    if (left <= BLINK_SECONDS) {
        if (s.blinkUp) {
            s.alpha = static_cast<int16_t>(s.alpha + 5 > 255 ? 255 : s.alpha + 5);
            if (s.alpha >= 255) s.blinkUp = 0;
        } else {
            s.alpha = static_cast<int16_t>(s.alpha - 5 < 50 ? 50 : s.alpha - 5);
            if (s.alpha <= 50) s.blinkUp = 1;
        }
        return;
    }
    if (s.alpha < 255) ++s.alpha;
}

} // namespace

std::string PremiumEffectText(int kind, int value) {
    if (kind < 1 || kind >= PREMIUM_KIND_MAX) return {};
    const PremiumKindLook& look = PremiumKindLooks[kind];
    std::string text = look.before;
    if (look.showValue) text += std::to_string(value);
    if (look.showPercent) text += "%";
    return text + look.after;
}

int PremiumItemWindow::Init() {
    char file[128];
    for (int kind = 1; kind < PREMIUM_KIND_MAX; ++kind) {
        std::snprintf(file, sizeof file, "image\\Dovarada\\Premium\\%s", PremiumKindLooks[kind].icon);
        PremiumIcons[kind] = RegisterImage(file, nullptr, 0, 0, 0, 1);
        std::snprintf(file, sizeof file, "image\\Dovarada\\Premium\\%s",
                      BackName(PremiumKindLooks[kind].icon).c_str());
        PremiumIconBacks[kind] = RegisterImage(file, nullptr, 0, 0, 0, 1);
    }
    // A new game's device takes new pictures; the old ones go first.
    for (int side = 0; side < 2; ++side)
        for (int pressed = 0; pressed < 2; ++pressed) {
            IDirect3DTexture9*& image = TeleportArrowImages[side][pressed];
            if (image) image->Release();
            image = LoadImageTexture(TeleportArrowFiles[side][pressed]);
        }
    return 1;
}

// Nothing of this window lies under the skill window: the field list's arrows sit on the help box,
// so they are drawn after it, with the icons.
int PremiumItemWindow::DrawBack() {
    return 1;
}

int PremiumItemWindow::Draw() {
    DrawTeleportArrows();
    for (TimedItemSlot& s : PremiumState.slots) {
        if (!s.active || s.kind < 1 || s.kind >= PREMIUM_KIND_MAX) continue;
        const int32_t left = static_cast<int32_t>(s.time[1] - s.time[0]);
        StepAlpha(s, left);
        DrawIndexedImage(PremiumIcons[s.kind], s.iconX, s.iconY, 32, 32, static_cast<DWORD>(s.alpha), 0);
        if (left <= BLINK_SECONDS) continue;
        const int covered = PremiumGaugeHeight(s.kind, left);
        if (covered <= 0) continue;
        const int top = 32 - covered;
        int x = s.iconX, y = s.iconY + top;
        ApplyDrawOffset(&x, &y);
        DrawIndexedImagePart(PremiumIconBacks[s.kind], static_cast<float>(x), static_cast<float>(y), 32.0f,
                             static_cast<float>(covered), 32.0f, 32.0f, 0.0f, static_cast<float>(top), 31.0f,
                             31.0f, s.alpha);
    }
    return 1;
}

int PremiumItemWindow::DrawText() {
    // An open help box sits where the tooltip would go; the item windows want the mouse.
    if (!CanUsePremiumNow()) return 1;
    for (const TimedItemSlot& s : PremiumState.slots) {
        if (!s.active || !s.hovered) continue;
        const int x = s.iconX - 158, y = s.iconY;
        DrawTooltipBox(x, y, 10, 6, 255);
        DrawDefaultFontText(s.iconX - 148, y + 20, s.name, TOOLTIP_TEXT, 0);
        DrawDefaultFontText(s.iconX - 148, y + 50, PremiumEffectText(s.kind, s.value).c_str(), TOOLTIP_TEXT,
                            0);
        const int32_t left = static_cast<int32_t>(s.time[1] - s.time[0]);
        char line[64];
        std::snprintf(line, sizeof line, "Còn lại : %d:%02d:%02d", left / 3600, left / 60 % 60, left % 60);
        DrawDefaultFontText(s.iconX - 148, y + 66, line, TOOLTIP_TEXT, 0);
        break;
    }
    return 1;
}
