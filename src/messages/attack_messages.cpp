/*
 * Picks the units an attack strikes and sends the attack to the server, to one target or to a
 * list. A picker empties the shared target list and fills it from the other units by distance,
 * height and, where asked, an accuracy roll; the area send then completes that same message, sends
 * it and frees the list. The list holds server ids for the message and unit pointers for local
 * marks, so the units must stay valid from picking to sending. Both sends take the next attack
 * serial, make the check word after the other fields are set, and note the quest codes of struck
 * monsters in a ring that can be searched later.
 */
#include "messages/attack_messages.h"

#include "base/process_globals.h"
#include "base/random_range.h"
#include "engine/engine_math.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "items/stat_bonus.h"
#include "net/protocol.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/play_rules.h"
#include "world/play_state.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

sATTACK_TARGETS AttackTargets = {};
sFIRST_HIT_RECORD FirstHitRecord = {};
int AttackAgingPending = 0;
uint32_t AttackSerial = 0;

namespace {

constexpr int CHAIN_HEIGHT = 69;
constexpr int AREA_HEIGHT = 65;
// Keeps the upper half of an item code: 0x01040300 becomes 0x01040000, so the weapons of one
// family compare equal whatever their number.
constexpr uint32_t WEAPON_FAMILY_MASK = 0xFFFF0000;
constexpr uint32_t WEAPON_FAMILY_NO_CRITICAL = 0x01040000;
constexpr int BOX_HEIGHT = 256;
constexpr int CLASS_ARCHER = 3;
constexpr int32_t ARCHER_AREA_SKILL = 0x04010001;

// A life below 1 is dead. Summoned units are monsters by kind too, so the subtype has to be tested
// as well to keep them off the lists.
bool IsLivingMonster(const smUNIT& unit) {
    return unit.inUse && unit.serverId && unit.smCharInfo.kind == UNIT_KIND_MONSTER &&
           unit.smCharInfo.unitSubtype != UNIT_SUBTYPE_SUMMONED && unit.smCharInfo.life >= 1;
}

int ListedCount() {
    return AttackTargets.message ? AttackTargets.message->count : 0;
}

bool IsReferenced(const smUNIT* unit) {
    for (int i = 0; i < AttackTargets.unitCount; ++i)
        if (AttackTargets.units[i] == unit) return true;
    return false;
}

// Appends the id and the reference; the mirrored id too when asked. False when full.
bool Append(smUNIT* unit, bool mirror) {
    // The message must exist by now, since it is written without a null test; the pickers call
    // ClearAttackTargets first. The message's count and unitCount advance together here, so the
    // same index names one unit in both arrays.
    const int n = ListedCount();
    if (n >= ATTACK_TARGET_MAX) return false;
    AttackTargets.message->targets[n] = static_cast<int32_t>(unit->serverId);
    AttackTargets.message->count = n + 1;
    AttackTargets.units[AttackTargets.unitCount++] = unit;
    if (mirror && AttackTargets.mirrorCount < ATTACK_MIRROR_MAX)
        AttackTargets.mirror[AttackTargets.mirrorCount++] = unit->serverId;
    return true;
}

// Code 0 is not stored. Only a direct repeat is dropped: A, A, B, A is kept as A, B, A.
void PushFirstHit(int code) {
    if (!code) return;
    // writeCount keeps growing and the remainder gives the slot: at 130 the last code lies in slot
    // 129 % 128 = 1 and the next one overwrites slot 2.
    const int last = FirstHitRecord.writeCount > 0
                         ? FirstHitRecord.codes[(FirstHitRecord.writeCount - 1) % FIRST_HIT_RING_SIZE]
                         : 0;
    if (FirstHitRecord.writeCount > 0 && last == code) return;
    FirstHitRecord.codes[FirstHitRecord.writeCount % FIRST_HIT_RING_SIZE] = code;
    ++FirstHitRecord.writeCount;
}

// The accuracy roll: false on a miss. It draws from the game's own sequence, as every other roll
// does: the C library's sequence is one nothing seeds or puts back, so a roll on it came out by
// whatever had drawn from it before.
bool RollHit(const smUNIT& target) {
    const int chance = CalcHitRate(target.smCharInfo.level, target.smCharInfo.defence);
    // An equal value hits: with a chance of 60 the values 0 to 60 pass and 61 to 99 miss.
    return win_rand() % 100 <= chance;
}

// The roll of a single attack: an archer's area skill raises the player's rating for it.
bool RollSingleHit(smUNIT* player, smUNIT& target) {
    int32_t& rating = player->smCharInfo.attackRating;
    // RollHit is not handed the rating, so the raise is written into the player's own record and
    // must be undone right after the roll, or it would build up with each attack. With a rating of
    // 200 and a bonus of 15 the roll runs at 230.
    const int32_t kept = rating;
    if (player->smCharInfo.classCode == CLASS_ARCHER && player->areaSkillCode == ARCHER_AREA_SKILL)
        rating += rating * GetAreaSkillBonus(player, &target) / 100;
    const bool hit = RollHit(target);
    rating = kept;
    return hit;
}

int PlayerFieldNumber() {
    const sFIELD* field = PlayerUnit ? GetUnitField(PlayerUnit) : nullptr;
    return field ? field->FieldNumber : -1;
}

// Works in 64 bits because a distance of 50000 squared is 2,500,000,000, more than a signed 32-bit
// number holds.
int64_t Square(int64_t v) {
    return v * v;
}

} // namespace

void WornWeaponAttack(const smUNIT* player, int* low, int* high) {
    *low = *high = 0;
    if (!player->weaponCode) return;
    for (const sITEM& item : InventoryWindow::page1) {
        // The code alone is not enough: a second weapon of the same code may lie unworn on the
        // page, so the item must also have an equip position. Without a match both outputs stay 0.
        if (item.inUse && item.equipPos && item.info.code == static_cast<uint32_t>(player->weaponCode)) {
            *low = item.info.attackMin;
            *high = item.info.attackMax;
            return;
        }
    }
}

// Works on a copy, so the message is left untouched and whatever its check field held before has
// no effect on the result.
uint32_t MakeAttackCheck(const void* message) {
    sATTACK copy;
    std::memcpy(&copy, message, sizeof copy);
    copy.check = 0;
    return MakeCheckWord(&copy, sizeof copy);
}

uint32_t MakeAreaAttackCheck(const void* message, int size) {
    // The size must reach past the check word, which is counted as 0, and may not exceed the
    // largest message; otherwise the result is 0.
    if (size < static_cast<int>(offsetof(sAREA_ATTACK, check) + 4) || size > AREA_ATTACK_MAX_SIZE) return 0;
    sAREA_ATTACK copy{};
    std::memcpy(&copy, message, static_cast<size_t>(size));
    copy.check = 0;
    return MakeCheckWord(&copy, size);
}

// The class picks strength, spirit or agility, and the socket bonus that belongs to it. The flag
// matters only to the agility classes: the single attack passes false and leaves the bonus count
// out, the area attack passes true and adds it. An unknown class gives 0.
int GetAttackClassStat(const smUNIT* player, bool fourthWithBonus) {
    const smUNITINFO& info = player->smCharInfo;
    const int bonusCount = CountBonusFlags();
    switch (info.classCode) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 11:
        return HardTrainingStrength(info.strength + CharacterBonus.socketBonus[0] + bonusCount);
    case 7:
    case 8:
    case 10:
        return HardTrainingSpirit(info.spirit + CharacterBonus.socketBonus[3] + bonusCount);
    case 3:
    case 5:
    case 9:
        return HardTrainingAgility(info.agility + CharacterBonus.socketBonus[4] +
                                   (fourthWithBonus ? bonusCount : 0));
    default:
        return 0;
    }
}

int ClearAttackTargets() {
    // The message is allocated once and reused until ReleaseAttackTargets frees it. The accuracy
    // mark and the mirror are not reset here.
    if (!AttackTargets.message) AttackTargets.message = new sAREA_ATTACK;
    *AttackTargets.message = MakeAreaAttack();
    AttackTargets.unitCount = 0;
    return 1;
}

void ReleaseAttackTargets() {
    delete AttackTargets.message;
    // The null lets ListedCount read 0 and makes the next ClearAttackTargets allocate again.
    AttackTargets.message = nullptr;
    AttackTargets.unitCount = 0;
}

// Adds to the list as it stands, without emptying it. A unit whose id is already listed is not
// added twice, and the unchanged count comes back; a null unit, a missing message or a full list
// gives 0.
int AddAttackTarget(smUNIT* unit) {
    if (!unit || !AttackTargets.message || ListedCount() >= ATTACK_TARGET_MAX) return 0;
    const int n = ListedCount();
    for (int i = 0; i < n; ++i)
        if (AttackTargets.message->targets[i] == static_cast<int32_t>(unit->serverId))
            return AttackTargets.unitCount;
    Append(unit, false);
    return AttackTargets.unitCount;
}

// Builds a chain in which each new link is the nearest living monster to the one before, not to
// the first. With a radius of 100 each hop is shorter than 100, so a third link can stand almost
// 200 from the first. The first unit is taken as given, without the living monster test, and
// counts towards the length.
int SelectChainTargets(smUNIT* excluded, smUNIT* first, int length, int radius) {
    ClearAttackTargets();
    AttackTargets.accuracy = 0;
    AttackTargets.mirrorCount = 0;
    if (!first) return 0;
    Append(first, true);
    smUNIT* last = first;
    for (int round = 1; round < length; ++round) {
        int64_t best = Square(radius);
        smUNIT* found = nullptr;
        for (smUNIT& unit : OtherUnits) {
            if (!IsLivingMonster(unit) || &unit == excluded || &unit == last || IsReferenced(&unit)) continue;
            // Positions carry 8 fraction bits, so a difference of 2560 is 10 map units. The
            // distance is flat; height is judged separately against the last link. Of two units
            // equally near, the earlier slot wins.
            const int64_t d = Square((unit.pX - last->pX) >> 8) + Square((unit.pZ - last->pZ) >> 8);
            if (std::abs((unit.pY - last->pY) >> 8) > CHAIN_HEIGHT || d >= best) continue;
            best = d;
            found = &unit;
        }
        if (!found || !Append(found, true)) continue;
        last = found;
    }
    AttackTargets.mirrorCount = AttackTargets.unitCount;
    return AttackTargets.unitCount;
}

// Takes up to count monsters around the own character, starting at a remembered slot instead of
// slot 0, so that a crowd is not served from the front of the array each time.
int SelectTargetsAroundPlayer(smUNIT* player, int count, int radius) {
    if (!player || player != PlayerUnit) return 0;
    if (count > ATTACK_MIRROR_MAX) count = ATTACK_MIRROR_MAX;
    ClearAttackTargets();
    AttackTargets.mirrorCount = 0;
    const int64_t r2 = Square(radius);
    int slot = AttackTargets.mirrorStart % OTHER_UNIT_MAX;
    if (slot < 0) slot = 0;
    for (int i = 0; i < OTHER_UNIT_MAX && AttackTargets.unitCount < count;
         ++i, slot = (slot + 1) % OTHER_UNIT_MAX) {
        smUNIT& unit = OtherUnits[slot];
        if (!IsLivingMonster(unit) || &unit == player) continue;
        const int dy = (unit.pY - player->pY) >> 8;
        const int64_t d =
            Square((unit.pX - player->pX) >> 8) + Square(dy) + Square((unit.pZ - player->pZ) >> 8);
        if (d >= r2 || std::abs(dy) >= AREA_HEIGHT) continue;
        Append(&unit, true);
        if (AttackTargets.unitCount >= count) {
            // Kept only when the count was reached. The slot is that of the last unit taken, and
            // the next call tests it first.
            AttackTargets.mirrorStart = slot;
            break;
        }
    }
    AttackTargets.mirrorCount = AttackTargets.unitCount;
    return AttackTargets.unitCount;
}

int SelectAreaTargetsMax(int x, int y, int z, int radius, int accuracy, int limit) {
    ClearAttackTargets();
    AttackTargets.accuracy = accuracy;
    const int64_t r2 = Square(radius);
    int candidates = 0;
    for (smUNIT& unit : OtherUnits) {
        if (ListedCount() >= ATTACK_TARGET_MAX) break;
        if (!IsLivingMonster(unit)) continue;
        const int dy = (unit.pY - y) >> 8;
        const int64_t d = Square((unit.pX - x) >> 8) + Square(dy) + Square((unit.pZ - z) >> 8);
        if (d >= r2 || std::abs(dy) >= AREA_HEIGHT) continue;
        // The limit counts units in range before their roll, so a miss uses up a place: with a
        // limit of 5 and two misses, 3 are listed. A limit of 0 means none.
        if (limit && candidates >= limit) continue;
        ++candidates;
        // Accuracy is only a switch here; the chance itself comes from the target's level and
        // defence through RollHit.
        if (accuracy && !RollHit(unit)) continue;
        Append(&unit, false);
    }
    return AttackTargets.unitCount;
}

int SelectAreaTargets(int x, int y, int z, int radius, int accuracy) {
    return SelectAreaTargetsMax(x, y, z, radius, accuracy, 0);
}

int SelectTargetsInBox(smUNIT* attacker, int x0, int z0, int x1, int z1, int accuracy) {
    ClearAttackTargets();
    AttackTargets.accuracy = accuracy;
    if (!attacker) return 0;
    for (smUNIT& unit : OtherUnits) {
        if (ListedCount() >= ATTACK_TARGET_MAX) break;
        if (!IsLivingMonster(unit)) continue;
        const int dx = (unit.pX - attacker->pX) >> 8;
        const int dy = (unit.pY - attacker->pY) >> 8;
        const int dz = (unit.pZ - attacker->pZ) >> 8;
        // Into the attacker's frame: x across, z ahead.
        smRotatePoint(dx, dy, dz, 0, (-attacker->angleY) & ANGLE_MASK, 0);
        // The rotation leaves its result in a shared variable, so it must be read before anything
        // else rotates a point. The height test below uses the unrotated difference.
        const int rx = TransformResult.x, rz = TransformResult.z;
        if (rx <= x0 || rx >= x1 || rz <= z0 || rz >= z1 || std::abs(dy) >= BOX_HEIGHT) continue;
        if (accuracy && !RollHit(unit)) continue;
        Append(&unit, false);
    }
    return AttackTargets.unitCount;
}

int SendSingleAttackOn(smUNIT* target, int value1, int value2, int powerP, int powerQ, int skill,
                       int accuracy, smCONNECTION* link) {
    smUNIT* player = PlayerUnit;
    if (!target || !player) return 0;
    // While the attack lock runs, an attack goes out only if this bonus timer is still running.
    if (AttackLockSteps > 0 && player->bonusTimers[1] <= 0) return 0;
    ++AttackSerial;
    sATTACK m = MakeAttack();
    int power = powerP;
    if (accuracy) {
        if (target->smCharInfo.kind == UNIT_KIND_NPC) {
            // A character is not talked to while an item rides on the cursor.
            if (HeldItem.inUse) return 0;
            power = powerQ;
        } else if (target->smCharInfo.kind == UNIT_KIND_MONSTER) {
            LastFightTime = GameClock;
            // A miss ends here with nothing sent, yet the serial has moved on and the fight time
            // is already set.
            if (!RollSingleHit(player, *target)) return 0;
        }
    }
    // Noted before the link is known, so the code stays in the record even if the send fails.
    PushFirstHit(target->smCharInfo.questCode);
    const smUNITINFO& info = player->smCharInfo;
    m.attacker = static_cast<int32_t>(player->serverId);
    m.target = static_cast<int32_t>(target->serverId);
    m.x = target->pX;
    m.y = target->pY;
    m.z = target->pZ;
    m.power = power;
    m.attackMin = static_cast<int16_t>(info.attackMin);
    m.attackMax = static_cast<int16_t>(info.attackMax);
    // Given values go out as they are, even if one of them is 0. Without them a plain attack sends
    // the character's range less the worn weapon's share: 30 to 50 with a weapon of 10 to 20 gives
    // 20 and 30. A skill without values keeps what MakeAttack set.
    if (value1 || value2) {
        m.damage[0] = static_cast<int16_t>(value1);
        m.damage[1] = static_cast<int16_t>(value2);
    } else if (!skill) {
        int weaponLow = 0, weaponHigh = 0;
        WornWeaponAttack(player, &weaponLow, &weaponHigh);
        m.damage[0] = static_cast<int16_t>(info.attackMin - weaponLow);
        m.damage[1] = static_cast<int16_t>(info.attackMax - weaponHigh);
    }
    if ((static_cast<uint32_t>(player->weaponCode) & WEAPON_FAMILY_MASK) != WEAPON_FAMILY_NO_CRITICAL)
        m.critical = static_cast<int16_t>(info.critical);
    m.classStat = static_cast<int16_t>(GetAttackClassStat(player, false));
    m.skill = skill;
    m.clock = static_cast<int32_t>(GameClock);
    m.serial = static_cast<int32_t>(AttackSerial);
    m.skillMode = static_cast<int16_t>(player->skillMode);
    m.weaponCode = player->weaponCode;
    m.field = static_cast<int16_t>(target->smCharInfo.kind == UNIT_KIND_MONSTER ? PlayerFieldNumber() : -1);
    ++target->hitsSent;
    // Must follow the last change to the message, since the word is computed over all of its
    // fields.
    m.check = static_cast<int32_t>(MakeAttackCheck(&m));
    if (!link) link = target == player ? lpConnUser : GetConnectionByType(target->linkKind);
    if (!link) return 0;
    // This roll is for the caller only and is not part of the message. It is drawn before the
    // send, so a failed send also uses up a random number.
    const int damage =
        RandomRange(static_cast<int16_t>(info.attackMin), static_cast<int16_t>(info.attackMax));
    if (!LinkSend(link, &m, sizeof m, 1)) return 0;
    AttackAgingPending = 1;
    target->lastAttackedTime = GameClock;
    // Full life means nobody has hurt the monster yet. The lifeMax test keeps a unit with 0 of 0
    // life from counting as unhurt.
    if (target->smCharInfo.kind == UNIT_KIND_MONSTER && target->smCharInfo.lifeMax &&
        target->smCharInfo.life == target->smCharInfo.lifeMax)
        target->firstHitFlag = 1;
    return damage;
}

int SendSingleAttack(smUNIT* target, int value1, int value2, int powerP, int powerQ, int skill,
                     int accuracy) {
    return SendSingleAttackOn(target, value1, value2, powerP, powerQ, skill, accuracy, nullptr);
}

int SendAreaAttack(int x, int y, int z, smUNIT* primary, int valueA, int valueB, int valueC, int /*ignored*/,
                   int attackCode) {
    smUNIT* player = PlayerUnit;
    sAREA_ATTACK* m = AttackTargets.message;
    if (!m || !player) return 0;
    const int n = ListedCount();
    if (n == 0 && !primary) return 0;
    ++AttackSerial;
    const smUNITINFO& info = player->smCharInfo;
    const int size = AreaAttackSize(n);
    // The head is made anew; the ids and their count stay.
    sAREA_ATTACK head = MakeAreaAttack();
    // Copies only the bytes in front of primaryTarget, because a whole fresh message would wipe
    // the list the picker built.
    std::memcpy(m, &head, offsetof(sAREA_ATTACK, primaryTarget));
    m->primaryTarget = 0;
    m->head.size = size;
    m->attacker = static_cast<int32_t>(player->serverId);
    m->x = x;
    m->y = y;
    m->z = z;
    m->valueC = valueC;
    m->attackMin = static_cast<int16_t>(info.attackMin);
    m->attackMax = static_cast<int16_t>(info.attackMax);
    m->valueA = static_cast<int16_t>(valueA);
    m->valueB = static_cast<int16_t>(valueB);
    m->critical = static_cast<int16_t>(info.critical);
    m->classStat = static_cast<int16_t>(GetAttackClassStat(player, true));
    m->attackCode = attackCode;
    m->clock = static_cast<int32_t>(GameClock);
    m->serial = static_cast<int32_t>(AttackSerial);
    m->weaponCode = player->weaponCode;
    const int field = PlayerFieldNumber();
    m->field = static_cast<int16_t>(field < 0 ? 0 : field);
    if (primary) {
        // A list built without rolls accepts the primary target unsearched. After rolls it is
        // named only if its own roll put it on the list; otherwise the field stays 0.
        bool listed = !AttackTargets.accuracy;
        for (int i = 0; i < n && !listed; ++i)
            listed = m->targets[i] == static_cast<int32_t>(primary->serverId);
        if (listed) m->primaryTarget = static_cast<int32_t>(primary->serverId);
        ++primary->hitsSent;
    }
    // Clears the bytes behind the last id, and does so before the check word is made.
    std::memset(&m->targets[n], 0, AREA_ATTACK_TAIL);
    // Under the lock nothing is sent and the list is kept, not released; the next picker empties
    // it.
    if (AttackLockSteps > 0) return 0;
    smCONNECTION* link = GetAreaConnection();
    if (link && n >= 1) {
        m->check = static_cast<int32_t>(MakeAreaAttackCheck(m, size));
        if (LinkSend(link, m, size, 1)) AttackAgingPending = 1;
        // The marks are set whether or not LinkSend succeeded. The low byte decides: 0x012C has
        // the low byte 44 and so skips them.
        if ((attackCode & 0xFF) != ATTACK_CODE_NO_FIRST_HIT) {
            for (int i = 0; i < AttackTargets.unitCount; ++i) {
                smUNIT* unit = AttackTargets.units[i];
                unit->lastAttackedTime = GameClock;
                if (unit->smCharInfo.kind == UNIT_KIND_MONSTER && unit->smCharInfo.lifeMax &&
                    unit->smCharInfo.life == unit->smCharInfo.lifeMax) {
                    unit->firstHitFlag = 1;
                    PushFirstHit(unit->smCharInfo.questCode);
                }
            }
        }
    }
    // From here the result is 1 even if there was no link or no listed target, and another area
    // attack needs a newly built list.
    ReleaseAttackTargets();
    return 1;
}

int IsInFirstHitRecord(int questCode) {
    // Before the ring has filled, only the written slots are searched, so the zeros in the unused
    // ones cannot match a quest code of 0.
    const int n =
        FirstHitRecord.writeCount < FIRST_HIT_RING_SIZE ? FirstHitRecord.writeCount : FIRST_HIT_RING_SIZE;
    for (int i = 0; i < n; ++i)
        if (FirstHitRecord.codes[i] == questCode) return 1;
    return 0;
}
