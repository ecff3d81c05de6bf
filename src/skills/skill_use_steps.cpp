/*
 * Gathers the steps from which skill uses are put together: one Use holding record, player,
 * target, level and weapon range, then effects, motion, speed and attacks working on it. The steps
 * communicate through the player's motionEvent: the effect and motion steps write the event word
 * there, and the attack steps send what they find. The word must therefore be set before an
 * attack. Area attacks first select their targets, then send to that selection.
 */
#include "skills/skill_use_steps.h"

#include "gamedata/model_info.h"
#include "items/item_services.h"
#include "messages/attack_messages.h"
#include "skills/skill_services.h"
#include "skills/skill_use_handlers.h"
#include "units/player_skill_state.h"
#include "units/unit.h"
#include "world/play_rules.h"
#include "world/play_state.h"

namespace skill_use {

namespace {

constexpr int EQUIP_WEAPON_HAND = 1;

} // namespace

Use MakeUse(SkillRecord* record, smUNIT* target) {
    // The weapon range starts at 0 and is filled by the next call; a null record gives level 0.
    Use use{record, PlayerUnit, target, record ? record->nLevel : 0, 0, 0};
    WornWeaponRange(&use.weaponMin, &use.weaponMax);
    return use;
}

void WornWeaponRange(int* minimum, int* maximum) {
    *minimum = *maximum = 0;
    // The slot holds a place counted from 1, hence the subtraction below. A place out of range or
    // an unused item leaves both values 0.
    const int index = EquipSlotTable[EQUIP_WEAPON_HAND - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return;
    const sITEM& item = InventoryWindow::page1[index - 1];
    if (!item.inUse) return;
    *minimum = item.info.attackMin;
    *maximum = item.info.attackMax;
}

// The handler works on lpCurrentSkill, so the caller must have set it to this record.
int RunUseHandler(SkillRecord* record) {
    return record ? RunShapeHandler(*record) : 0;
}

int MotionState(const smUNIT* unit) {
    return unit && unit->motion ? unit->motion->stateCode : 0;
}

// Compares pointers, not codes: a copy of the selected record does not count.
bool IsLeftSkill(const SkillRecord* record) {
    return record && record == SelectedLeftSkill;
}

int ByLevel(const SkillColumn& column, int level) {
    return SkillColumnAt(column, level);
}

void StartEffects(const Use& use, int word, smUNIT* effectTarget) {
    use.player->motionEvent = word;
    use.player->StartSkillEffect(word, 0, effectTarget, 0, 0, 0);
}

void SetSkillMotion(const Use& use, int word) {
    use.player->motionEvent = word;
    use.player->SetMotion(MOTION_SKILL);
    // Written again so that the word stands whatever SetMotion left there.
    use.player->motionEvent = word;
}

// Lets one event choose the motion while another word remains for the attack.
void SetSkillMotionAs(const Use& use, int chooseEvent, int word) {
    use.player->motionEvent = chooseEvent;
    use.player->SetMotion(MOTION_SKILL);
    use.player->motionEvent = word;
}

void SkillMotion(const Use& use, int word) {
    StartEffects(use, word, use.target);
    SetSkillMotion(use, word);
}

// Reverses the order of SkillMotion: the motion is set before the word is written.
void AttackMotion(const Use& use, int word) {
    use.player->SetMotion(MOTION_ATTACK);
    StartEffects(use, word, use.target);
}

void SetMotionSpeed(smUNIT* unit, int value, int flag) {
    unit->motionRepeatSpeed = value;
    unit->motionRepeatCount = flag;
}

int PlayerMotionSpeed(const Use& use) {
    return GetSkillMotionSpeed(use.player->smCharInfo.attackSpeed);
}

int MotionSpeedOf(int speed) {
    return GetSkillMotionSpeed(speed);
}

int PlayerMotionSpeedBonus(const Use& use, int steps) {
    return GetSkillMotionSpeedBonus(use.player->smCharInfo.attackSpeed, steps);
}

int Single(const Use& use, bool roll, After after, int value1, int value2) {
    const int damage =
        SendSingleAttack(use.target, value1, value2, 0, 0, use.player->motionEvent, roll ? 1 : 0);
    // AFTER_EXP_OR_STOP serves both outcomes: damage notes the experience, none sets attackResult
    // to -1.
    if (damage && (after == AFTER_EXP || after == AFTER_EXP_OR_STOP)) SetHitExpValue(use.target, damage);
    if (!damage && (after == AFTER_STOP || after == AFTER_EXP_OR_STOP)) use.player->attackResult = -1;
    return damage;
}

void Area(const Use& use, int x, int y, int z, int radius, smUNIT* primary, bool roll, int valueA,
          int valueB) {
    // The selection must directly precede the sending, which takes no list as an argument.
    SelectAreaTargets(x, y, z, radius, roll ? 1 : 0);
    SendListed(use, x, y, z, primary, valueA, valueB);
}

void Box(const Use& use, int halfWidth, int length, smUNIT* primary, bool roll, int valueA, int valueB) {
    SelectTargetsInBox(use.player, -halfWidth, 0, halfWidth, length, roll ? 1 : 0);
    SendListed(use, use.player->pX, use.player->pY, use.player->pZ, primary, valueA, valueB);
}

void SendListed(const Use& use, int x, int y, int z, smUNIT* primary, int valueA, int valueB) {
    SendAreaAttack(x, y, z, primary, valueA, valueB, 0, 0, use.player->motionEvent);
}

// Raises the rating for the object's lifetime: 800 with 120 added is 920, then 800 again.
RatingRaise::RatingRaise(const Use& use, int amount)
    : player_(use.player), saved_(use.player->smCharInfo.attackRating) {
    player_->smCharInfo.attackRating += amount;
}

RatingRaise::~RatingRaise() {
    // Restores the saved value, so other changes made meanwhile are lost.
    player_->smCharInfo.attackRating = saved_;
}

int RatingRaise::Percent(const Use& use, int percent) {
    // Truncates: 15 percent of 805 is 120.
    return use.player->smCharInfo.attackRating * percent / 100;
}

// On false the player already stands and the attack is marked failed, so the caller only has to
// leave.
bool LineToTarget(const Use& use) {
    if (use.player->HasLineToTarget(use.target) == 1) return true;
    use.player->attackResult = -1;
    use.player->SetMotion(MOTION_STAND);
    return false;
}

void ClearTarget() {
    ClearPlayerTarget();
}

void MarkSkillObject() {
    PlayerSkillState.skillObjectFlag = 1;
}

} // namespace skill_use
