// The target portrait: the unit the player targets or points at, copied and animated on its own so
// that the view does not disturb the unit in the world, drawn as a head close-up in a small box with
// its name, its clan mark or monster-kind icon and its boss bar; a reached player gets the row of
// action buttons under the box. The selection screen draws the same view large as its preview.
#include "world/world_services.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "clan/clan_services.h"
#include "clan/clan_windows.h"
#include "engine/draw_2d.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "messages/unit_finders.h"
#include "sound/game_sound.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "units/unit_bars.h"
#include "world/field_record.h"
#include "world/play_models.h"
#include "world/world_input.h"

#include <cstdio>
#include <cstring>

sPORTRAIT_STATE PortraitState = {};
smUNIT PortraitChar;
smUNIT PortraitModelChar;

namespace {

constexpr const char* PORTRAIT_HEAD_BONE = "Bip01 Head";
constexpr int HEAD_FALLBACK_DROP = 2560; // without a head bone, 10 units below the model's top
constexpr int PORTRAIT_DYING_STEPS = 81;
constexpr uint32_t PORTRAIT_SILENCE_MS = 7000;

// The camera sits below the view height and back from it by these (1/256 units).
constexpr int PREVIEW_CAMERA_DROP = 2304, PREVIEW_CAMERA_BACK = 40960;
constexpr int SMALL_CAMERA_DROP = 1280, SMALL_CAMERA_BACK = 58880;
constexpr int CAMERA_HEADING = 2048;

constexpr int BUTTON_SIZE = 20;
constexpr int BUTTON_STEP = 25;
constexpr int BUTTON_COUNT = 4;
constexpr int CLAN_ROW_SHIFT = -10; // with the clan button the row starts further left
constexpr int BUTTON_WINDOW_FROM_CENTRE = -46;
constexpr int BUTTON_WINDOW_NO_CLAN = 10;
constexpr int BAR_WIDTH_CLAN = 120, BAR_WIDTH = 100, BAR_HEIGHT = 50;
constexpr int LABEL_LEFT = -60, LABEL_DOWN = 18, LABEL_WIDTH = 70, LABEL_HEIGHT = 28;
constexpr int MARK_SIZE = 16;
constexpr int TITLE_SHOWN = 35;
constexpr int LINE_HEIGHT = 14;

// The large boss bar below the box in its small style, or left of it (wide screens) or at a fixed
// place in its large style.
constexpr int SMALL_BAR_INSET = 5, SMALL_BAR_GAP = 2;
constexpr int LARGE_BAR_TOP = 32, LARGE_BAR_FROM_RIGHT = 380;
constexpr int WIDE_SCREEN_X = 1600, WIDE_SCREEN_Y = 900;

constexpr DWORD NPC_NAME_COLOUR = RGB(255, 255, 180);
constexpr DWORD MONSTER_NAME_COLOUR = RGB(255, 160, 120);
constexpr DWORD NAME_COLOUR = RGB(255, 255, 255);
constexpr DWORD SHADOW_COLOUR = RGB(0, 0, 0);

int MotionStateOf(const smUNIT& unit) {
    return unit.motion ? unit.motion->stateCode : 0;
}

// The source is still the unit the copy was made of: the copy borrows its models, so a source that
// left or changed its body would leave the copy pointing at models no one holds.
bool SourceStillCopied(const smUNIT* source) {
    return source && source->inUse && source->serverId == PortraitChar.serverId &&
           source->bodyModel == PortraitChar.bodyModel;
}

int ButtonCount() {
    return PortraitState.clanButton ? BUTTON_COUNT : BUTTON_COUNT - 1;
}

int ButtonLeft(int index) {
    return PortraitState.buttonX + index * BUTTON_STEP + (PortraitState.clanButton ? CLAN_ROW_SHIFT : 0);
}

bool InsideButton(int index, int x, int y) {
    const int left = ButtonLeft(index), top = PortraitState.buttonY;
    return x > left && x < left + BUTTON_SIZE && y > top && y < top + BUTTON_SIZE;
}

// The monster-kind icon of a monster without a clan; 0 for the kind that shows none.
int MonsterKindIcon(int subtype) {
    switch (subtype) {
    case UNIT_SUBTYPE_UNDEAD:
        return PlayImages.mapMark[2];
    case UNIT_SUBTYPE_MUTANT:
        return PlayImages.mapMark[1];
    case UNIT_SUBTYPE_DEMON:
        return PlayImages.mapMark[3];
    case UNIT_SUBTYPE_MECHANIC:
        return PlayImages.mapMark[4];
    case UNIT_SUBTYPE_SUMMONED:
        return 0;
    default:
        return PlayImages.mapMark[0];
    }
}

int TextWidth(const char* text) {
    SIZE size{};
    MeasureDefaultFontText(text, -1, &size);
    return size.cx;
}

void DrawShadowedText(int x, int y, const char* text, DWORD colour) {
    DrawDefaultFontText(x + 1, y + 1, text, SHADOW_COLOUR, 0);
    DrawDefaultFontText(x, y, text, colour, 0);
}

DWORD NameColour(const smUNIT& unit) {
    if (unit.smCharInfo.kind == UNIT_KIND_NPC) return NPC_NAME_COLOUR;
    if (unit.smCharInfo.kind == UNIT_KIND_MONSTER) return MONSTER_NAME_COLOUR;
    return NAME_COLOUR;
}

struct PortraitBox {
    int centreX, centreY, left, top, width, height;
};

PortraitBox BoxAt(float fx, float fy, int preview) {
    const int h = WinSizeY;
    PortraitBox b{};
    b.centreX = int(float(WinSizeX) * fx);
    b.centreY = int(float(h) * fy);
    b.height = preview ? 20 + h / 2 : 10 + h / 6;
    b.width = preview ? 20 + int(0.335f * float(h)) : 10 + int(0.1675f * float(h));
    b.left = b.centreX - b.width / 2;
    b.top = b.centreY - b.height / 2;
    return b;
}

// The bar under the box fixes where the buttons are.
void PlaceButtonBar(const PortraitBox& b) {
    const int barWidth = PortraitState.clanButton ? BAR_WIDTH_CLAN : BAR_WIDTH;
    DrawIndexedImage(PlayImages.portraitBack[1], b.centreX - barWidth / 2, b.top + b.height, barWidth,
                     BAR_HEIGHT, 255, 0);
    PortraitState.buttonX =
        b.centreX + BUTTON_WINDOW_FROM_CENTRE + (PortraitState.clanButton ? 0 : BUTTON_WINDOW_NO_CLAN);
    PortraitState.buttonY = b.top + b.height;
    PortraitState.buttonsPlaced = 1;
}

// The live source is drawn while it acts (its attacks and hits show at once), the copy otherwise.
smUNIT* UnitToDraw(smUNIT* source) {
    const int state = MotionStateOf(*source);
    if (state < MOTION_STATE_ATTACK) return nullptr;
    if (source->smCharInfo.kind == UNIT_KIND_NPC && state != MOTION_STATE_ATTACK &&
        MotionStateOf(PortraitChar) == MOTION_STATE_ATTACK)
        return nullptr;
    return source;
}

void DrawBossBar(smUNIT* source, const PortraitBox& b) {
    int x, y;
    if (!UsesLargeLifeBar()) {
        x = b.left + SMALL_BAR_INSET;
        y = b.top + b.height + SMALL_BAR_GAP;
    } else {
        y = b.top + LARGE_BAR_TOP;
        x = WinSizeX >= WIDE_SCREEN_X && WinSizeY >= WIDE_SCREEN_Y ? b.centreX - 2 * b.width - b.width / 2
                                                                   : WinSizeX - LARGE_BAR_FROM_RIGHT;
    }
    source->DrawLargeHpBar(x, y);
}

// The name at the bottom of the box, with the clan mark and clan name or the monster-kind icon
// beside it, and in the preview the unit's title above it.
void DrawNameLines(smUNIT* source, const PortraitBox& b, int preview) {
    const char* name = source->smCharInfo.szName;
    char shown[sizeof source->smCharInfo.szName + 1];
    std::snprintf(shown, sizeof shown, "%.*s", int(sizeof source->smCharInfo.szName), name);
    const int nameX = b.centreX - TextWidth(shown) / 2;
    const int nameY = b.top + b.height - LINE_HEIGHT - 4;

    const int slot = source->clanMarkSlot;
    IDirect3DTexture9* const clanMark =
        source->smCharInfo.clanCode && slot >= 0 ? GetClanSlotMark(slot) : nullptr;
    if (clanMark) {
        DrawImageTexture(clanMark, nameX - MARK_SIZE - 2, nameY, MARK_SIZE, MARK_SIZE);
        const char* clanName = GetClanSlotName(slot);
        DrawShadowedText(b.centreX - TextWidth(clanName) / 2, nameY - LINE_HEIGHT, clanName, NAME_COLOUR);
        const int mx = MousePosX, my = MousePosY;
        const char* note = GetClanSlotNote(slot);
        if (note[0] && mx >= b.left && mx < b.left + b.width && my >= b.top && my < b.top + b.height)
            DrawShadowedText(mx + 16, my + 16, note, NAME_COLOUR);
    } else if (source->smCharInfo.kind == UNIT_KIND_MONSTER && !source->smCharInfo.clanCode) {
        if (const int icon = MonsterKindIcon(source->smCharInfo.unitSubtype))
            DrawIndexedImage(icon, nameX - MARK_SIZE - 2, nameY, MARK_SIZE, MARK_SIZE, 255, 0);
    }

    if (preview) {
        DrawShadowedText(nameX, nameY, shown, NPC_NAME_COLOUR);
        char title[TITLE_SHOWN + 1];
        std::snprintf(title, sizeof title, "%s", source->speechText);
        if (title[0])
            DrawShadowedText(b.centreX - TextWidth(title) / 2, nameY - LINE_HEIGHT, title, NPC_NAME_COLOUR);
    } else {
        DrawShadowedText(nameX, nameY, shown, NameColour(*source));
    }
}

// The portrait follows the selected unit, or the hovered one while nothing is selected.
void FollowTarget() {
    sPORTRAIT_STATE& s = PortraitState;
    if (!lpTargetChar) {
        if (lpHoverChar && lpHoverChar != s.source && !s.npcMark) {
            SetPortraitChar(lpHoverChar);
            s.npcMark = 0;
        }
    } else if (lpTargetChar != s.source) {
        s.playerButtons = 0;
        SetPortraitChar(lpTargetChar);
        s.npcMark = 0;
    }
    if (s.playerButtons && (!s.source || FindCharacterById(int(s.source->serverId)) != s.source))
        s.playerButtons = 0;
}

// A player's battle points: the own character's as the castle status counts them, another
// player's as its stream's siege values carry them.
int BattlePointsOf(const smUNIT* unit) {
    return unit == PlayerUnit ? SiegeWindow::counters[1] : unit->siegeValues[1];
}

} // namespace

int ClearPortrait() {
    PortraitState.shown = 0;
    PortraitState.source = nullptr;
    PortraitState.playerButtons = 0;
    PortraitState.buttonsPlaced = 0;
    return 1;
}

int SetPortraitChar(smUNIT* unit) {
    sPORTRAIT_STATE& s = PortraitState;
    if (!unit || !unit->inUse || !unit->ready || s.playerButtons) return 0;
    if (unit != &PortraitChar) PortraitChar = *unit;
    PortraitChar.SetMotion(MOTION_STATE_STAND);
    PortraitChar.controller = UNIT_CONTROL_PORTRAIT;
    s.source = unit;
    s.shown = 1;

    int x = 0, y = 0, z = 0;
    if (!FindBoneOffsets(PortraitChar.skeletonModel, PORTRAIT_HEAD_BONE, PortraitChar.frame, &x, &y, &z)) {
        x = z = 0;
        y = PortraitChar.height - HEAD_FALLBACK_DROP;
    }
    const int kind = unit->smCharInfo.kind;
    if (kind == UNIT_KIND_MONSTER || kind == UNIT_KIND_NPC) {
        y += unit->smCharInfo.screenOffsetX * 256;
        z += unit->smCharInfo.screenOffsetY * 256;
    }
    s.headX = x;
    s.viewHeight = y;
    s.viewDepth = z;
    return 1;
}

int UpdatePortraitChar() {
    sPORTRAIT_STATE& s = PortraitState;
    smUNIT* source = s.source;
    if (!s.shown || !source) return 0;
    if (!SourceStillCopied(source)) {
        ClearPortrait();
        return 0;
    }
    if (s.npcMark) {
        // The lips move while the voice plays; the face idles otherwise.
        if (PortraitChar.faceModel && !PortraitChar.expression)
            PortraitChar.PickRandomExpression(IsTalkPlaying() ? 0 : 1);
    } else if (IsTalkPlaying()) {
        StopNpcVoice();
    }
    PortraitChar.Main();
    if (source->smCharInfo.kind == UNIT_KIND_NPC && MotionStateOf(*source) == MOTION_STATE_ATTACK &&
        MotionStateOf(PortraitChar) == MOTION_STATE_STAND)
        PortraitChar.SetMotion(MOTION_STATE_ATTACK);
    if (MotionStateOf(*source) == MOTION_STATE_DIE && source->motionStepCounter >= PORTRAIT_DYING_STEPS) {
        ClearPortrait();
        return 0;
    }
    return 1;
}

int DrawCharPortrait(float fx, float fy, int preview) {
    sPORTRAIT_STATE& s = PortraitState;
    s.buttonsPlaced = 0;
    smUNIT* source = s.source;
    if (s.shown && SourceStillCopied(source)) {
        const PortraitBox b = BoxAt(fx, fy, preview);
        DrawIndexedImage(PlayImages.portraitBack[0], b.left, b.top, b.width, b.height, 255, 0);
        if (!preview && s.playerButtons) PlaceButtonBar(b);

        const smUNIT_DRAW_CAMERA camera{s.headX,
                                        s.viewHeight - (preview ? PREVIEW_CAMERA_DROP : SMALL_CAMERA_DROP),
                                        s.viewDepth + s.viewHeight +
                                            (preview ? PREVIEW_CAMERA_BACK : SMALL_CAMERA_BACK),
                                        0,
                                        CAMERA_HEADING,
                                        0};
        if (smUNIT* live = UnitToDraw(source)) {
            DrawUnitInBox(live, b.left, b.top, b.width, b.height, camera);
        } else {
            PortraitChar.redFlash = source->redFlash;
            PortraitChar.greenFlash = source->greenFlash;
            DrawUnitInBox(&PortraitChar, b.left, b.top, b.width, b.height, camera);
        }

        if (!preview && source->smCharInfo.kind != UNIT_KIND_NPC && !s.playerButtons) DrawBossBar(source, b);
        if (source->smCharInfo.kind == UNIT_KIND_PLAYER && GetPlayerFieldType() == FIELD_TYPE_CASTLE &&
            SiegeWindow::castle.state == CASTLE_SIEGE_ON)
            SiegeWindow::DrawBattlePoint(b.centreX - MARK_SIZE / 2, b.top + b.height, BattlePointsOf(source));
        DrawNameLines(source, b, preview);

        if (source->controller == UNIT_CONTROL_NETWORK &&
            GameClock - source->lastUpdateTime >= PORTRAIT_SILENCE_MS)
            ClearPortrait();
    } else if (s.shown && source) {
        ClearPortrait();
    }
    FollowTarget();
    return 0;
}

int GetPortraitButtonAt(int x, int y) {
    if (!PortraitState.buttonsPlaced) return -1;
    for (int i = 0; i < ButtonCount(); ++i)
        if (InsideButton(i, x, y)) return i;
    return -1;
}

int DrawPortraitButtons() {
    if (!PortraitState.buttonsPlaced) return 0;
    const int hovered = GetPortraitButtonAt(MousePosX, MousePosY);
    for (int i = 0; i < ButtonCount(); ++i) {
        const int left = ButtonLeft(i);
        DrawIndexedImage(PlayImages.partyIcon[i][i == hovered ? 1 : 0], left, PortraitState.buttonY,
                         BUTTON_SIZE, BUTTON_SIZE, 255, 0);
    }
    if (hovered >= 0)
        DrawIndexedImage(PlayImages.portraitButton[hovered], ButtonLeft(hovered) + LABEL_LEFT,
                         PortraitState.buttonY + LABEL_DOWN, LABEL_WIDTH, LABEL_HEIGHT, 255, 0);
    return 1;
}

int ShowModelPortrait(const char* name, const char* bodyFile, const char* headFile) {
    smUNIT& unit = PortraitModelChar;
    unit.smCharInfo.kind = UNIT_KIND_PLAYER;
    unit.serverId = 0;
    QueueUnitModelLoad(&unit, bodyFile, headFile);
    unit.SetMotion(MOTION_STATE_STAND);
    unit.inUse = 1;
    unit.controller = UNIT_CONTROL_PORTRAIT;
    unit.stageSlot = PlayerUnit ? PlayerUnit->stageSlot : -1;
    std::snprintf(unit.smCharInfo.szName, sizeof unit.smCharInfo.szName, "%s", name ? name : "");
    SetPortraitChar(&unit);
    return 1;
}
