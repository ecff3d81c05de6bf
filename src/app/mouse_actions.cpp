#include "app/mouse_actions.h"

#include "app/shell_services.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "engine/camera_state.h"
#include "engine/draw_2d.h"
#include "engine/engine_math.h"
#include "gamedata/motion_states.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/quest_services.h"
#include "items/item_input.h"
#include "messages/chat_input.h"
#include "messages/net_services.h"
#include "messages/unit_finders.h"
#include "skills/skill_services.h"
#include "units/unit_services.h"
#include "world/play_state.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <cstdio>

sDOUBLE_CLICK_REQUEST DoubleClickPending = {};
int ClickCounter = 0;

namespace {

constexpr int GUIDE_MAP_BLOCKED_FIELD = 47;
constexpr int GUIDE_MAP_LEVEL_LIMIT = 20;

constexpr int ZOOM_NEAR = 100;
constexpr int ZOOM_NEAR_FLAT = 40;
constexpr int ZOOM_FAR = 440;
constexpr int FLAT_PITCH = 40;
constexpr int YAW_DRAG_LIMIT = 256;

bool HasSelectedTarget() {
    return lpTargetChar || lpTargetItem;
}

bool HasHoveredTarget() {
    return lpHoverChar || lpHoverItem;
}

// A released button stops the walk it held, unless the pointer lies on the unit or ground item
// the player is going for. Mend: any unit under the pointer kept the walk going, so a press on the
// ground let go while a passer-by crossed the pointer walked the player on, with nothing to reach
// and no button held, until the next click (off the field's edge, when nothing stood in the way).
bool KeepsWalkingOnRelease() {
    return bTargetAction &&
           ((lpHoverChar && lpHoverChar == lpTargetChar) || (lpHoverItem && lpHoverItem == lpTargetItem));
}

bool IsChatInputOpenAndEmpty() {
    return ActiveChatEdit && GetWindowTextLengthA(ActiveChatEdit) == 0;
}

void CloseChatInput() {
    ActiveChatEdit = nullptr;
    SetImeOpen(0);
    ChatHistoryScroll = 0;
}

// Portrait button 2: whisper to the unit from the party window.
void StartPortraitWhisper(const char* name) {
    PartyWindow::AddWhisperName(name);
    PartyTabWindow::AddListName(3, name);
    SelectPartyWindowTab(2);
    MarkWhisperList(1);
    if (PartyWindow::slideState == PARTY_SLIDE_HIDDEN) PartyWindow::slideState = PARTY_SLIDE_IN;
}

// The target portrait's buttons: 1 when a button took the click.
bool PortraitButtonClick() {
    smUNIT* unit = PortraitState.source;
    if (!PortraitState.shown || !unit) return false;
    int button = GetPortraitButtonAt(MouseViewX, MouseViewY);
    if (button < 0 || button > 3) return false;
    ClearPortrait();
    const smUNITINFO& info = unit->smCharInfo;
    switch (button) {
    case 0:
        if (IsPlayerNearby(info.serial)) SendTradeRequest(info.serial, 0);
        break;
    case 1: {
        char line[64];
        snprintf(line, sizeof line, "//party %.*s", (int)sizeof info.szName, info.szName);
        ProcessChatInput(line);
        break;
    }
    case 2: {
        char name[sizeof info.szName + 1];
        snprintf(name, sizeof name, "%.*s", (int)sizeof info.szName, info.szName);
        StartPortraitWhisper(name);
        break;
    }
    case 3:
        InviteToClan(unit);
        break;
    }
    return true;
}

void MiddleDragCamera() {
    int dy = MouseDeltaY * 4;
    int dx = MouseDeltaX * 8;
    if (dy != 0) {
        int d = (CameraZoomGoal ? CameraZoomGoal : CameraDistance) - dy;
        if (d >= ZOOM_NEAR)
            CameraZoomGoal = d < ZOOM_FAR ? d : ZOOM_FAR;
        else if (CameraPitch > FLAT_PITCH)
            CameraZoomGoal = ZOOM_NEAR;
        else
            CameraZoomGoal = d < ZOOM_NEAR_FLAT ? ZOOM_NEAR_FLAT : (d > ZOOM_FAR ? ZOOM_FAR : d);
    }
    if (dx != 0) {
        if (CameraInverted) dx = -dx;
        if (dx < -YAW_DRAG_LIMIT) dx = -YAW_DRAG_LIMIT;
        if (dx > YAW_DRAG_LIMIT) dx = YAW_DRAG_LIMIT;
        CameraYawMomentum += dx;
    }
}

// Turns a moving player toward its target or the cursor; 0 while its motion holds the heading.
int TurnPlayer(smUNIT* player) {
    int motion = player->motion->stateCode;
    if (motion == MOTION_STATE_ATTACK || motion == MOTION_STATE_SKILL || motion == MOTION_STATE_CHEER)
        return 0;
    if (player->movingFlag) {
        if (HasSelectedTarget()) {
            int angle = GetAngleToTarget();
            if (angle >= 0) player->angleY = angle;
        } else {
            player->angleY = SideViewActive ? GetSideViewDirection() : GetClickDirection();
        }
    }
    return 1;
}

} // namespace

void DoubleClickRequest(int x, int y) {
    DoubleClickPending.pending = 1;
    DoubleClickPending.x = x;
    DoubleClickPending.y = y;
}

int GetSideViewDirection() {
    int sx = PlayerUnit ? PlayerUnit->screenX : WinSizeX / 2;
    int sy = PlayerUnit ? PlayerUnit->screenY : WinSizeY / 2;
    return smHeadingTo(0, 0, MouseViewX - sx, sy - MouseViewY) & ANGLE_MASK;
}

int WorldMouseAction(int code) {
    if (GameMode != 2) return 1;
    smUNIT* player = PlayerUnit;
    if (!player || !player->motion || IsFieldChanging()) return 0;
    for (int blocked : player->actionBlock)
        if (blocked) return 0;
    if (player->motion->stateCode == MOTION_STATE_DIE) return 0;

    if (GuideMapState <= 0) {
        MapMouseToInterface(&MousePosX, &MousePosY, 2);
        if (CheckInterfaceClick(MousePosX, MousePosY)) {
            int motion = player->motion->stateCode;
            if (motion < MOTION_STATE_ATTACK && motion != MOTION_STATE_STAND) {
                player->SetMotion(MOTION_STATE_STAND);
                player->movingFlag = 0;
            }
            code = MOUSE_ACTION_LEFT_UP;
        }
        MapMouseToInterface(&MousePosX, &MousePosY, 0);
    }

    switch (code) {
    case MOUSE_ACTION_LEFT_UP:
        if (DoubleClickPending.pending) {
            player->forcedMove = 1;
            DoubleClickPending.pending = 0;
            player->movingFlag = 1;
            player->moveKind = 2;
            return 1;
        }
        if (!KeepsWalkingOnRelease()) player->movingFlag = 0;
        return 1;

    case MOUSE_ACTION_LEFT_DOWN:
        // Mend: the walk a double click starts was never ended: after the next click had stopped
        // the player, the pointer alone (no button held) steered every later walk for good. A
        // press ends it.
        player->forcedMove = 0;
        if (PortraitButtonClick()) return 1;
        if (GetPlayerFieldNumber() != GUIDE_MAP_BLOCKED_FIELD && IsMouseOnMiniMap() &&
            InterfaceMainBar::minimapShown) {
            if (player->smCharInfo.level < GUIDE_MAP_LEVEL_LIMIT) TryOpenGuideMap();
            break;
        }
        PickTargetUnderMouse();
        ClickCounter++;
        if (IsQuestNoticeShown()) DismissQuestNotice();
        player->movingFlag = 1;
        PortraitState.mode = 0;
        if (IsChatInputOpenAndEmpty()) {
            WhisperTarget[0] = 0;
            WhisperTargetLength = 0;
            ClearPartyWindow();
            SetClanChatInputOn(0);
            CloseChatInput();
        }
        break;

    case MOUSE_ACTION_LEFT_DRAG:
        break;

    case MOUSE_ACTION_MIDDLE_DRAG:
        MiddleDragCamera();
        return 1;

    case MOUSE_ACTION_RIGHT_DRAG:
        return 1;

    case MOUSE_ACTION_RIGHT_UP:
        if (!KeepsWalkingOnRelease()) player->movingFlag = 0;
        break;

    case MOUSE_ACTION_RIGHT_DOWN: {
        if (IsChatInputOpenAndEmpty()) CloseChatInput();
        int motion = player->motion->stateCode;
        if (SelectedRightSkill && motion != MOTION_STATE_ATTACK && motion != MOTION_STATE_EAT &&
            motion != MOTION_STATE_SKILL && UsePlayerSkill(SelectedRightSkill))
            break;
        if (SideViewActive) {
            player->sideViewRightClick = 1;
        } else if (HasSelectedTarget() || HasHoveredTarget()) {
            // Mend: asked only of the target chosen before, a right press on a monster that no
            // left click had chosen started nothing, so the right button's skill could not be
            // aimed at a new unit; a unit or item under the cursor, which SelectHoveredTarget
            // makes the target, counts as well.
            player->actionKind = 2;
            // Mend: the play loop acts on the target with the skill of the hand TargetSkillHand
            // names, and nothing here set it: the right press on a unit acted with the left
            // button's skill (or none). It names the right hand, as the Ctrl key's does, when the
            // press makes a new target; a press on nothing leaves the target and its hand alone.
            if (HasHoveredTarget()) TargetSkillHand = 2;
            SelectHoveredTarget();
            CameraAutoFollow = 0;
            player->movingFlag = 1;
            PortraitState.mode = 0;
        }
        ClickCounter++;
        break;
    }

    default:
        break;
    }
    return TurnPlayer(player);
}
