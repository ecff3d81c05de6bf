// The player's unit moved by the arrow keys and made to act by Space and Ctrl (the side-view
// fields), and the world click that makes the hovered unit or ground item the target. Both leave
// the walking and attacking to the play loop.
#include "units/combat.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "engine/camera_state.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "skills/skill_services.h"
#include "units/drop_item.h"
#include "units/player_input.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdlib>

// Turns held arrow keys into direction bits and then a heading, and turns Space, Ctrl and clicks
// into a target. Keys and mouse meet in SelectHoveredTarget, which copies the hover pointers into
// the target globals; a key press first overwrites those pointers with its own search result.
// KeyboardControl and KeyboardControlRun carry tap, walking and latch state between calls, so
// PlayerKeyboardControl must also run on steps with no key down, or releases go unnoticed.
int KeyboardControlRun = 0;
sKEYBOARD_CONTROL KeyboardControl = {};

namespace {

constexpr int KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
constexpr int KEY_SPACE_BAR = 32, KEY_CTRL = 17, KEY_SHIFT_KEY = 16;
constexpr DWORD DOUBLE_TAP_MS = 500;
// Positions count 1/256 units, so the limits are scaled to match: a reach of 50 units is a
// difference of 12800.
constexpr int FINE_UNIT = 256;
constexpr int MONSTER_REACH = 50 * FINE_UNIT;
constexpr int HEIGHT_LIMIT = 32 * FINE_UNIT;
constexpr int ITEM_HEIGHT_LIMIT = 16 * FINE_UNIT;
constexpr int ITEM_REACH = 32 * FINE_UNIT;
constexpr int CHAIN_EVENT = 154;

// Skills that act on players and summoned allies.
constexpr uint32_t FriendlyRightSkills[] = {0x07010001, 0x08020003, 0x07040004, 0x06100001,
                                            0x08100004, 0x06040002, 0x05100004};

bool Held(int key) {
    return KeyDownTable[key] != 0;
}

int StateOfPlayer(const smUNIT* player) {
    return player->motion ? player->motion->stateCode : 0;
}

// Takes one arrow key of a pair as this step's sideways key, with the double-tap run.
void SideKey(int key, int* bits, int bit) {
    *bits |= bit;
    // currentKey is 0 only after a release, so holding a key cannot start a run. Released at clock
    // 1000 and pressed again at 1400, the same key runs; at 1500 the difference is 500 and it
    // walks. With Up or Down held, currentKey is already set and no run starts.
    if (KeyboardControl.currentKey == 0 && KeyboardControl.previousKey == key &&
        GameClock - KeyboardControl.releaseTime < DOUBLE_TAP_MS)
        KeyboardControlRun = 1;
    else if (KeyboardControlRun && KeyboardControl.previousKey != key)
        KeyboardControlRun = 0;
    KeyboardControl.currentKey = key;
}

// Bits are 1 up, 2 down, 4 right, 8 left; a full turn is 4096 and headings below 2048 face right.
// Up or Down alone stops one step short of the axis to keep the side faced: from 3072, Up gives
// 4095 and Down 2049, both still left. Opposite keys never arrive together, so 3 and 12 need no
// case.
int HeadingOf(int bits, int heading) {
    switch (bits) {
    case 1:
        return heading < 2048 ? 1 : 4095;
    case 2:
        return heading < 2048 ? 2047 : 2049;
    case 4:
        return 1024;
    case 5:
        return 512;
    case 6:
        return 1536;
    case 8:
        return 3072;
    case 9:
        return 3584;
    case 10:
        return 2560;
    default:
        return heading;
    }
}

// The nearest unit in front of the player, within the reach along x and close in height.
smUNIT* FindNearestInFront(bool friends) {
    smUNIT* player = PlayerUnit;
    if (!player) return nullptr;
    int reach = MONSTER_REACH;
    // A ranged weapon's attack range replaces the base reach, while another weapon's reach is
    // added to it.
    if (HoldsRangedWeapon(player))
        reach = player->smCharInfo.attackRange * FINE_UNIT;
    else if (player->weaponCode)
        reach += player->weaponReach;
    const bool facesRight = (player->angleY & 4095) < 2048;
    smUNIT* best = nullptr;
    int bestDistance = 0;
    for (smUNIT& unit : OtherUnits) {
        // The motion test must come before the state code is read through the pointer.
        if (!unit.inUse || !unit.motion || !GetUnitDrawnCount(&unit)) continue;
        if (unit.motion->stateCode == MOTION_STATE_DIE) continue;
        // Whatever is neither a player nor summoned falls on the monster side, whatever its kind.
        const bool friendly =
            unit.smCharInfo.kind == UNIT_KIND_PLAYER || unit.smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED;
        if (friendly != friends) continue;
        const int dx = unit.pX - player->pX;
        if (std::abs(unit.pZ - player->pZ) >= HEIGHT_LIMIT || std::abs(dx) >= reach) continue;
        // A unit at exactly the player's x is in front for neither facing and is passed over.
        if (facesRight ? dx <= 0 : dx >= 0) continue;
        // The strict comparison keeps the earlier table entry when two are equally near.
        if (!best || std::abs(dx) < bestDistance) {
            best = &unit;
            bestDistance = std::abs(dx);
        }
    }
    return best;
}

void SwingAtAir(smUNIT* player) {
    player->SetMotion(MOTION_STATE_ATTACK);
    player->actionTarget = nullptr;
    player->attackResult = -1;
}

bool IsFriendlyRightSkill(const SkillRecord* skill) {
    const uint32_t code = skill->dwCode;
    return std::find(std::begin(FriendlyRightSkills), std::end(FriendlyRightSkills), code) !=
           std::end(FriendlyRightSkills);
}

bool HasRightSkill() {
    return SelectedRightSkill && SelectedRightSkill->dwCode != SKILL_CODE_NORMAL_ATTACK;
}

// Both pointers are written, one of them null, because a unit left over from the mouse would win
// over the item in SelectHoveredTarget.
void Hover(smUNIT* unit, DropItem* item, int hand) {
    lpHoverChar = unit;
    lpHoverItem = item;
    TargetSkillHand = hand;
    SelectHoveredTarget();
}

void PressSpace(smUNIT* player, int state) {
    if (state == MOTION_STATE_ATTACK) return;
    if (smUNIT* monster = FindNearestMonster())
        Hover(monster, nullptr, 1);
    else if (DropItem* item = FindNearestGroundItem())
        Hover(nullptr, item, 1);
    else if (state < MOTION_STATE_ATTACK)
        SwingAtAir(player);
}

void PressCtrl(smUNIT* player, int state) {
    if (state == MOTION_STATE_ATTACK) return;
    const bool rightSkill = HasRightSkill();
    // The skill gets the first chance; only when UsePlayerSkill returns 0 does the press go on to
    // look for a target.
    if (rightSkill && state != MOTION_STATE_SKILL && state != MOTION_STATE_EAT &&
        UsePlayerSkill(SelectedRightSkill))
        return;
    smUNIT* unit =
        rightSkill && IsFriendlyRightSkill(SelectedRightSkill) ? FindNearestFriend() : FindNearestMonster();
    // Hand 2 marks the right-hand skill for a unit; an item is taken with hand 1, as with Space.
    if (unit)
        Hover(unit, nullptr, 2);
    else if (DropItem* item = FindNearestGroundItem())
        Hover(nullptr, item, 1);
    else if (state < MOTION_STATE_ATTACK)
        SwingAtAir(player);
}

} // namespace

smUNIT* FindNearestMonster() {
    return FindNearestInFront(false);
}

smUNIT* FindNearestFriend() {
    return FindNearestInFront(true);
}

// Unlike the unit search, this ignores facing, so an item behind the player or at the same x
// counts. The x difference must stay below 8192 (32 units) and the z difference below 4096.
DropItem* FindNearestGroundItem() {
    const smUNIT* player = PlayerUnit;
    if (!player) return nullptr;
    DropItem* best = nullptr;
    int bestDistance = 0;
    for (DropItem& item : DropItems) {
        if (!item.inUse) continue;
        const int dx = std::abs(item.x - player->pX);
        if (std::abs(item.z - player->pZ) >= ITEM_HEIGHT_LIMIT || dx >= ITEM_REACH) continue;
        if (!best || dx < bestDistance) {
            best = &item;
            bestDistance = dx;
        }
    }
    return best;
}

// A hovered unit wins over a hovered item. Returns 0 and leaves the old target alone when neither
// is set.
int SelectHoveredTarget() {
    if (!lpHoverChar) {
        if (!lpHoverItem) return 0;
        lpTargetItem = lpHoverItem;
        bTargetAction = 1;
        return 1;
    }
    bTargetAction = 1;
    lpTargetChar = lpHoverChar;
    // A new attack forgets that the last one found its target out of reach.
    bOutOfReach = 0;
    bAutoAttack = 1;
    // Evaluated anew for each unit chosen, so choosing one without Shift ends an earlier hold.
    bHoldAttack = Held(KEY_SHIFT_KEY) && lpHoverChar->smCharInfo.kind == UNIT_KIND_MONSTER ? 1 : 0;
    return 1;
}

int PickTargetUnderMouse() {
    smUNIT* player = PlayerUnit;
    if (lpHoverChar || lpHoverItem) {
        TargetSkillHand = 1;
        SelectHoveredTarget();
    } else if (bTargetAction) {
        const int state = player ? StateOfPlayer(player) : 0;
        if (player && state != MOTION_STATE_ATTACK && state != MOTION_STATE_SKILL) player->WalkTo(0, 0);
        ClearPlayerTarget();
    }
    CameraAutoFollow = 0;
    // The state is read again because WalkTo may have changed the motion.
    if (player && StateOfPlayer(player) == MOTION_STATE_SKILL &&
        EventCodeOf(player->motionEvent) == CHAIN_EVENT)
        KeyboardControl.spaceRequest = 1;
    return 1;
}

int PlayerKeyboardControl() {
    smUNIT* player = PlayerUnit;
    if (!player) return 1;
    const int state = StateOfPlayer(player);
    int bits = 0;
    // From the attack state upward the arrows are ignored and bits stays 0, which the code below
    // treats like letting go of the keys.
    if (state < MOTION_STATE_ATTACK) {
        if (Held(KEY_UP)) {
            bits |= 1;
            KeyboardControl.currentKey = KEY_UP;
        } else if (Held(KEY_DOWN)) {
            bits |= 2;
            KeyboardControl.currentKey = KEY_DOWN;
        }
        if (Held(KEY_RIGHT)) {
            SideKey(KEY_RIGHT, &bits, 4);
        } else if (Held(KEY_LEFT)) {
            SideKey(KEY_LEFT, &bits, 8);
        } else if (KeyboardControlRun) {
            KeyboardControlRun = 0;
            // Clearing the key here keeps the end of a run from being recorded as a release, so it
            // does not start a new double-tap window.
            KeyboardControl.currentKey = 0;
        }
    }
    if (!bits && KeyboardControl.currentKey) {
        KeyboardControl.previousKey = KeyboardControl.currentKey;
        KeyboardControl.releaseTime = GameClock;
        KeyboardControl.currentKey = 0;
    }
    if (bits) {
        player->angleY = HeadingOf(bits, player->angleY & 4095);
        player->movingFlag = 1;
        // Remembers that the arrows started this movement, so the branch below stops it once and
        // leaves a walk begun by a click alone.
        KeyboardControl.walking = 1;
    } else if (KeyboardControl.walking) {
        player->movingFlag = 0;
        KeyboardControl.walking = 0;
        // Runs before Space and Ctrl are handled, so a target they choose in this same step
        // survives.
        ClearPlayerTarget();
    }

    if (Held(KEY_SPACE_BAR) || KeyboardControl.spaceRequest == 2) {
        // The latch allows one press per hold, and it is set even if PressSpace refuses during an
        // attack, so the key must be released and pressed again. A request of 2 passes the latch.
        if (!KeyboardControl.spaceLatch || KeyboardControl.spaceRequest == 2) {
            PressSpace(player, state);
            KeyboardControl.spaceLatch = 1;
            KeyboardControl.spaceRequest = 0;
        }
    } else {
        KeyboardControl.spaceLatch = 0;
    }

    if (Held(KEY_CTRL) || KeyboardControl.ctrlRequest) {
        if (!KeyboardControl.ctrlLatch || KeyboardControl.ctrlRequest) {
            // Space may have just started a swing, so the state is read afresh; the older value
            // could let both keys act in one step.
            PressCtrl(player, StateOfPlayer(player));
            KeyboardControl.ctrlLatch = 1;
            KeyboardControl.ctrlRequest = 0;
        }
    } else {
        KeyboardControl.ctrlLatch = 0;
    }
    return 1;
}
