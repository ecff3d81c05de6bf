/*
 * Draws the 2D layer over a rendered game frame. DrawHud sets the hover anchor, labels the ground
 * items, then has CollectLabels fill and sort LabelList before DrawUnitLabel runs through it; the
 * charge bar, portrait, interface windows and notices follow, so that later draws cover earlier
 * ones. DrawGuideMapHud draws just the notices and the mouse cursor. Both hold DarknessLevel at 0
 * while they draw and put the saved value back, so an early return added between those points must
 * restore it too.
 */
#include "app/hud_overlay.h"

#include <algorithm>
#include <cstdio>

#include "app/graphics_start.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "clan/clan_services.h"
#include "engine/camera_state.h"
#include "effects/objects/effect_services.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "interface/interface_services.h"
#include "net/server_links.h"
#include "screens/balloons.h"
#include "screens/screen_input.h"
#include "units/combat.h"
#include "units/drop_item.h"
#include "units/unit_services.h"
#include "world/world_services.h"

// Borrowed pointers to OtherUnits slots and PlayerUnit, rebuilt by each DrawHud. Entries at
// LabelCount and beyond are leftovers from earlier frames.
smUNIT* LabelList[LABEL_LIST_MAX];
int LabelCount = 0;
// Keeps its last value while nothing is hovered, so a reader may see the point of an earlier
// frame.
POINT HudAnchor = {0, 0};

// Indexed by DisconnectReason; DrawNotices turns a reason outside 0..4 into 0 before the lookup.
const char* const HudDisconnectTexts[5] = {
    "Kết nối với Server bị ngắt",     "Kết nối với Server bị ngắt (1)", "Kết nối với Server bị ngắt (2)",
    "Kết nối với Server bị ngắt (3)", "Kết nối với Server bị ngắt (4)",
};
const char HudQuittingText[] = "Đang thoát khỏi trò chơi";
const char HudCloseWindowText[] = "Vui lòng đóng cửa sổ này lại  trước khi thoát.";
const char HudFightingText[] = "Không thể thoát khỏi trò chơi   khi đang chiến đấu";

namespace {

constexpr DWORD kGroundItemColour = 0x6E6E6E;
constexpr DWORD kHoverItemColour = 0xB4B4B4;
constexpr DWORD kLifeBarColour = 0xA0FFDC;
constexpr DWORD kMonsterColour = 0xD2D2FF;
constexpr DWORD kNpcColour = 0xFFB4B4;
constexpr DWORD kCharacterColour = 0xC8FFFF;
constexpr DWORD kHoverColour = 0xFFFFFF;
constexpr DWORD kHoverMonsterColour = 0xC8E6FF;
constexpr DWORD kClanLineColour = 0xC8FF96;
constexpr DWORD kSummonerColour = 0xC8FFFF;
// Passed as the line width for speech and shop signs; plain names pass 0 instead.
constexpr int kChatLineWidth = 30;
constexpr int kChargeMotionEvent = 75;
// Serves two waits: from a lost connection to the quit request, and how long a refused quit stays
// on screen.
constexpr DWORD kNoticeLifeMs = 5000;

// The selected target's label anchor, kept beside the hovered one.
POINT TargetAnchor = {0, 0};

bool Speaks(smUNIT* unit) {
    return unit->speechText[0] != 0;
}

// A personal shop stands open under its sign: the title's hash the unit's stream carries, and the
// sign text made for it.
bool ShowsShopSign(const smUNIT* unit) {
    return unit->shopTitleHash != 0 && unit->shopSignText[0] != 0;
}

// Clears a speech text whose time is over; true while the unit still speaks.
bool KeepSpeech(smUNIT* unit) {
    if (!Speaks(unit)) return false;
    // Strictly later: the text still shows at the very tick of speechEndTime. Clearing it here is
    // what makes Speaks false when DrawUnitLabel asks later in the frame.
    if (GameClock > unit->speechEndTime) {
        unit->speechText[0] = 0;
        return false;
    }
    return true;
}

bool IsMonster(const smUNIT* unit) {
    return unit->smCharInfo.kind == UNIT_KIND_MONSTER;
}

bool IsSummon(const smUNIT* unit) {
    return IsMonster(unit) && unit->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED;
}

bool InPlayerClan(const smUNIT* unit) {
    // Without the zero test a player with no clan would match each unit whose clanCode is 0.
    return cldata.markNum != 0 && unit->smCharInfo.clanCode == cldata.markNum;
}

bool IsPlayerSummon(const smUNIT* unit) {
    // A summonerId of 0 means no summoner, so it must not be compared with a server id.
    return PlayerUnit && unit->summonerId != 0 && (uint32_t)unit->summonerId == PlayerUnit->serverId;
}

// Each unit is offered once a frame (the table's slots, then the player), so no search for a
// repeat is needed.
void AddLabel(smUNIT* unit) {
    // A full list drops further units silently; the player is offered last and so would be among
    // those dropped.
    if (LabelCount < LABEL_LIST_MAX) LabelList[LabelCount++] = unit;
}

// Two passes of tests per unit: speech, shop sign and the F2 and F3 flags count only within range,
// while most of the second group holds at any depth.
void CollectLabels(int range) {
    LabelCount = 0;
    const int balloonMode = GetBalloonBoxMode();
    for (int i = 0; i < OTHER_UNIT_MAX; ++i) {
        smUNIT* unit = &OtherUnits[i];
        // A unit with an empty name gets no label, even when hovered or selected.
        if (!unit->inUse || !unit->onScreen || !unit->smCharInfo.szName[0]) continue;
        bool listed = false;
        // Speech expires only for units within range; a farther one may keep an old text, which
        // DrawUnitLabel does not draw because it repeats the depth test.
        if (unit->screenDepth < range) {
            bool speaking = KeepSpeech(unit);
            // Mend: the sign is drawn for a listed unit only, and nothing listed one for its shop:
            // an open shop's sign showed to nobody but a player whose pointer was on its owner.
            // Within range it is listed as a speaking unit is.
            if ((speaking && unit->smCharInfo.kind != UNIT_KIND_NPC) || (unit->labelFlags & UNIT_LABEL_F2) ||
                (unit->labelFlags & UNIT_LABEL_F3) ||
                (unit->smCharInfo.kind != UNIT_KIND_NPC && ShowsShopSign(unit)))
                listed = true;
        }
        if (!listed) {
            // Of these reasons only the NPC one looks at range: the hovered and selected units,
            // living summons, clan members and flagged units are listed however far away they are.
            listed = unit == lpHoverChar || unit == lpTargetChar ||
                     (unit->smCharInfo.kind == UNIT_KIND_NPC && unit->screenDepth < range) ||
                     (IsSummon(unit) && unit->smCharInfo.life > 0) || InPlayerClan(unit) ||
                     (balloonMode && (unit->labelFlags & UNIT_LABEL_F4)) ||
                     (unit->labelFlags & UNIT_LABEL_F1);
        }
        if (listed) AddLabel(unit);
    }
    if (PlayerUnit) {
        // The player is listed for speech, a flag or a shop sign alone, since DrawUnitLabel draws
        // no plain name for him.
        bool speaking = KeepSpeech(PlayerUnit);
        if (speaking || (PlayerUnit->labelFlags & (UNIT_LABEL_F2 | UNIT_LABEL_F3)) ||
            ShowsShopSign(PlayerUnit))
            AddLabel(PlayerUnit);
    }
    // Farther labels first so nearer ones cover them; the hovered and selected units on top.
    std::stable_sort(LabelList, LabelList + LabelCount, [](const smUNIT* a, const smUNIT* b) {
        bool aTop = a == lpHoverChar || a == lpTargetChar;
        bool bTop = b == lpHoverChar || b == lpTargetChar;
        // True when only b is hovered or selected, which puts a first and b later, on top.
        // Otherwise depth decides: 9000 is drawn before 5000. Equal depths keep their table order,
        // so overlapping labels do not swap between frames.
        if (aTop != bTop) return bTop;
        return a->screenDepth > b->screenDepth;
    });
}

const char* SummonerName(const smUNIT* unit) {
    // The player is tested first, apart from the OtherUnits table. The result points into the
    // unit's own data, or is an empty string when the summoner is not found.
    if (IsPlayerSummon(unit)) return PlayerUnit->smCharInfo.szName;
    for (int i = 0; i < OTHER_UNIT_MAX; ++i)
        if (OtherUnits[i].inUse && OtherUnits[i].serverId == (uint32_t)unit->summonerId)
            return OtherUnits[i].smCharInfo.szName;
    return "";
}

// Settles colour, highlight and clan mark first, then draws one of speech, shop sign or name, in
// that order of preference, and last the life bar if one was chosen.
void DrawUnitLabel(smUNIT* unit, int range, int offsetY) {
    const int flags = unit->labelFlags;
    const bool hovered = unit == lpHoverChar;
    const bool selected = unit == lpTargetChar;
    const bool isPlayer = unit == PlayerUnit;
    bool lifeBar = false;
    DWORD colour;
    // The F1 flag wins over the unit's kind, so it is tested before summon, monster and NPC.
    if (flags & UNIT_LABEL_F1) {
        colour = kLifeBarColour;
        lifeBar = true;
    } else if (IsSummon(unit)) {
        colour = kLifeBarColour;
        // Another's summon shows a life bar only when it carries a clan code.
        lifeBar = IsPlayerSummon(unit) || unit->smCharInfo.clanCode != 0;
    } else if (IsMonster(unit)) {
        colour = kMonsterColour;
    } else if (unit->smCharInfo.kind == UNIT_KIND_NPC) {
        colour = kNpcColour;
    } else {
        colour = kCharacterColour;
    }
    int highlight = 0;
    if (hovered) {
        // Hovering replaces the colour chosen above but leaves lifeBar as it was.
        colour = IsMonster(unit) && !IsSummon(unit) ? kHoverMonsterColour : kHoverColour;
        highlight = 1;
    } else if (selected && Speaks(unit)) {
        highlight = 1;
    }

    IDirect3DTexture9* mark;
    const char* clanName;
    // The player's mark and clan name come from cldata, those of others from the slot number held
    // in the unit.
    if (isPlayer) {
        mark = cldata.markNum ? GetClanSlotMark(GetClanMarkSlot(cldata.markNum)) : nullptr;
        clanName = cldata.markNum ? cldata.name : "";
    } else {
        mark = GetClanSlotMark(unit->clanMarkSlot);
        clanName = GetClanSlotName(unit->clanMarkSlot);
    }
    // Blanking the name also steers the choice below: a stranger's clan line appears only while he
    // is hovered or selected.
    if (!(hovered || selected || isPlayer || InPlayerClan(unit))) clanName = "";

    const int x = unit->screenX;
    const int y = unit->screenRect[1] + offsetY;
    const int titleType = (flags & UNIT_LABEL_F3) ? unit->smCharInfo.classCode : 0;
    // An NPC's speech is never drawn, and a listed unit out of range falls back to its name. The
    // player counts at any depth.
    const bool speaks = (unit->smCharInfo.kind != UNIT_KIND_NPC && unit->screenDepth < range) || isPlayer;
    if (speaks && Speaks(unit)) {
        DrawChatBalloon(x, y, unit->speechText, kChatLineWidth, mark, clanName, colour, highlight, 0,
                        titleType);
    } else if (speaks && ShowsShopSign(unit)) {
        // Mend: another player's sign text outlives his shop (only his stream's hash goes), so a
        // closed shop's sign stood over him for as long as he was pointed at; it goes with the hash.
        DrawChatBalloonB(x, y, unit->shopSignText, kChatLineWidth, mark, colour, highlight);
    } else if (!isPlayer) {
        if (IsSummon(unit) && !IsPlayerSummon(unit) && unit->summonerId != 0) {
            char owner[48];
            // snprintf cuts an overlong name to fit the 48 bytes, terminator included.
            snprintf(owner, sizeof(owner), "(%s)", SummonerName(unit));
            DrawNamePlate(x, y, unit->smCharInfo.szName, owner, colour, kSummonerColour, 0, highlight, 0, -1);
        } else if (InPlayerClan(unit) || (clanName[0] && unit->smCharInfo.clanCode != 0)) {
            char clanLine[48];
            snprintf(clanLine, sizeof(clanLine), "[%s]", clanName);
            // DrawNamePlate is given -1 where there is no title, while the balloon calls take 0.
            DrawNamePlate(x, y, clanLine, unit->smCharInfo.szName, kClanLineColour, colour, mark, highlight,
                          0, titleType ? titleType : -1);
        } else if (GetBalloonBoxMode() && (flags & UNIT_LABEL_F4)) {
            DrawChatBalloon(x, y, unit->smCharInfo.szName, 0, mark, "", colour, highlight, 0, titleType);
        } else {
            DrawChatBalloonB(x, y, unit->smCharInfo.szName, 0, mark, colour, highlight);
        }
    }
    if (lifeBar) unit->DrawHpBarColored(x - 30, y - 14);
}

void DrawGroundItemLabels(int range) {
    // A hovered or selected unit suppresses the hovered item's label, and with it the change of
    // HudAnchor below.
    const bool unitFocused = lpHoverChar || lpTargetChar;
    if (KeyDownTable['A']) {
        for (int i = 0; i < DROP_ITEM_MAX; ++i) {
            DropItem* item = &DropItems[i];
            // The hovered item is left to the block below, which draws it in a brighter colour.
            if (!item->inUse || !item->visible || item == lpHoverItem || !IsGroundItemShown(item)) continue;
            // Shown from depth 8192 up to, but not including, range.
            if (item->screenDepth < 8192 || item->screenDepth >= range) continue;
            DrawChatBalloonB(item->screenX, item->screenY, item->name, 0, 0, kGroundItemColour, 0);
        }
    }
    if (lpHoverItem && !unitFocused) {
        DrawChatBalloonB(lpHoverItem->screenX, lpHoverItem->screenY, lpHoverItem->name, 0, 0,
                         kHoverItemColour, 0);
        HudAnchor = {lpHoverItem->screenX, lpHoverItem->screenY};
    }
}

void DrawChargeBar() {
    smUNIT* p = PlayerUnit;
    if (!p) return;
    const int job = p->smCharInfo.classCode;
    if ((job != 3 && job != 4) || EventCodeOf(p->motionEvent) != kChargeMotionEvent) return;
    // Past this test chargeEnd is greater than chargeStart, so the bar's maximum is never 0. With
    // start 100, end 140 and frame 110 it shows 10 of 40.
    if (p->frame < p->chargeStart || p->frame >= p->chargeEnd) return;
    p->DrawHpBar(p->screenX - 30, p->screenRect[1] - 14, p->frame - p->chargeStart,
                 p->chargeEnd - p->chargeStart);
}

void DrawCentredNotice(const char* text, int offsetX) {
    DrawTextBalloon(ScreenCentreX + offsetX, ScreenCentreY, text, 0, 0);
}

// The notices of a lost connection and of a refused or running quit; a lost connection ends
// the client five seconds after its notice first shows.
void DrawNotices() {
    if (DisconnectTime) { // stamped with the tick count when the link was lost
        int kind = DisconnectReason;
        if (kind < 0 || kind > 4) kind = 0;
        DrawCentredNotice(HudDisconnectTexts[kind], -64);
        // Raised once: stamped at 10000, the quit is requested on the first frame after tick
        // 15000.
        if (!QuitRequested && GetTickCount() - DisconnectTime > kNoticeLifeMs) QuitRequested = 1;
        return;
    }
    // Only one notice shows at a time: a running quit hides the close-window notice, which hides
    // the refusal.
    if (QuitRequested) {
        DrawCentredNotice(HudQuittingText, -40);
    } else if (WindowNoticeEndTime && GameClock < WindowNoticeEndTime) {
        DrawCentredNotice(HudCloseWindowText, -100);
    } else if (QuitRefusalTime) {
        if (GameClock - QuitRefusalTime < kNoticeLifeMs)
            DrawCentredNotice(HudFightingText, -40);
        else
            QuitRefusalTime = 0;
    }
}

} // namespace

int GetLabelRange() {
    // An unlisted value gets the shortest range, 0x30000 (196608); options 1 and 2 double and
    // quadruple it.
    switch (SettingsWindow::Applied(SET_VIEW_RANGE)) {
    case 1:
        return 0x60000;
    case 2:
        return 0xC0000;
    default:
        return 0x30000;
    }
}

int DrawHud() {
    MainPipeline.DropDynamicLights();
    const int savedDarkness = DarknessLevel;
    DarknessLevel = 0;
    ResetTextureStages();

    // An off-screen unit leaves the anchor alone.
    if (lpHoverChar && lpHoverChar->onScreen)
        HudAnchor = {lpHoverChar->screenX - 32, lpHoverChar->screenY - 12};
    if (lpTargetChar && lpTargetChar != lpHoverChar && lpTargetChar->onScreen)
        TargetAnchor = {lpTargetChar->screenX - 32, lpTargetChar->screenY - 12};

    const int range = GetLabelRange();
    DrawGroundItemLabels(range);
    CollectLabels(range);
    // Labels move down as the camera pitch grows: a pitch of 512 gives 8 + 8 = 16 pixels.
    const int offsetY = (CameraPitchDrawn >> 6) + 8;
    for (int i = 0; i < LabelCount; ++i)
        DrawUnitLabel(LabelList[i], range, offsetY);

    DrawChargeBar();

    if (PortraitState.mode == 1) {
        DrawCharPortrait(0.74f, 0.32f, 1);
    } else {
        DrawCharPortrait(0.92f, 0.1f, 0);
        // Shifts an 800x600 layout to the window's bottom right corner: 224 and 168 pixels at
        // 1024x768. The mouse is mapped to match before the party window draws and mapped back
        // after it.
        DrawOffsetX = WinSizeX - 800;
        DrawOffsetY = WinSizeY - 600;
        DrawOffsetFlags = 3;
        MapMouseToInterface(&MousePosX, &MousePosY, 3);
        DrawPartyWindow();
        MapMouseToInterface(&MousePosX, &MousePosY, 0);
        // Must be cleared before DrawPartyWindowTop, or the shift would carry over into it.
        DrawOffsetX = DrawOffsetY = 0;
        DrawOffsetFlags = 0;
        DrawPartyWindowTop();
    }
    if (PortraitState.shown && PortraitState.source) DrawPortraitButtons();
    DrawEventScoreBoard();

    // Gives the interface known texture stages whatever the drawing above left set.
    ResetTextureStages();
    DrawOffsetX = WinSizeX - 800;
    DrawOffsetY = WinSizeY - 600;
    DrawOffsetFlags = 3;
    DrawInterface();
    DrawScreenEffect(); // the falling strip lies over the interface
    DrawOffsetX = DrawOffsetY = 0;
    DrawOffsetFlags = 0;
    if (ZezovuroDataLoaded) DrawZezovuroAnims();

    // Last, so that no window covers a notice.
    DrawNotices();
    DarknessLevel = savedDarkness;
    return 1;
}

int DrawGuideMapHud() {
    MainPipeline.DropDynamicLights();
    const int savedDarkness = DarknessLevel;
    DarknessLevel = 0;
    ResetTextureStages();
    DrawNotices();
    DarknessLevel = savedDarkness;
    // Drawn after the darkness is restored, and only while a device exists.
    if (lpD3DDevice) DrawMouseCursor();
    return 1;
}
