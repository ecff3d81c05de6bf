/*
 * Builds the skill, party, clan, siege and castle messages, hands them to the Data, User or area
 * link, and starts area skill effects on the units it picks. The senders fill a fixed layout and
 * pass it to the send path. Companion and pet strikes share one route that reads the weapon hand's
 * range and records the result on the target. The spear and beam starters share one target picker,
 * which reuses the last area attack's target list or scans the other units from a remembered slot.
 * Static initialization also plugs two of the senders into the skill report hooks.
 */
#include "messages/skill_requests.h"

#include "protocol/combat_relays.h"
#include "skills/skill_reports.h"
#include "base/process_globals.h"
#include "base/string_utils.h"
#include "clan/castle_tax.h"
#include "clan/clan_services.h"
#include "effects/master/effect_master.h"
#include "effects/master/shot_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/starters/monster_shots.h"
#include "engine/engine_math.h"
#include "items/item_services.h"
#include "messages/attack_messages.h"
#include "messages/box_requests.h"
#include "messages/net_services.h"
#include "messages/progress_senders.h"
#include "net/protocol.h"
#include "messages/request_senders.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "messages/unit_finders.h"
#include "screens/start_screens.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_record.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

DWORD StatBlockTime = 0;
int32_t ClanInviteSenderId = 0;
int32_t ActiveClanCode = 0;

namespace {

constexpr int CLAN_CASTLE_FIELD = 33;
constexpr int CLAN_CHIEF = 101;
constexpr int CLAN_SUB_CHIEF = 104;
// Seven 32-bit words: size, code, a, b, two zeros and the name count. The first entry follows at
// byte 28.
constexpr int NAME_LIST_HEADER = 28;
constexpr int WEAPON_HAND_POSITION = 1;
// The first of two neighbouring sounds; a random bit picks 14145 or 14146.
constexpr int COMPANION_HIT_SOUND = 14145;
constexpr int SKY_BEAM_RADIUS = 160;
constexpr int OWN_BEAM_RADIUS = 160;
// In whole units; positions carry 8 fractional bits, so it is multiplied by 256 before the
// comparison.
constexpr int SKILL_BOX_HEIGHT = 256;
constexpr int AREA_SKILL_CLASS = 5;
constexpr int AREA_SKILL_NUMBER = 44;
// The most targets per skill level, indexed by LevelRow: level 1 reads 3, level 4 reads 4, level
// 10 reads 6.
constexpr int BeamCounts[10] = {3, 3, 3, 4, 4, 4, 5, 5, 5, 6};

// Copies bytes instead of storing through an int pointer, because name list entries vary in length
// and can start at unaligned offsets.
void PutWord(BYTE* m, int offset, int32_t v) {
    std::memcpy(m + offset, &v, 4);
}

int OwnId() {
    return PlayerUnit ? static_cast<int>(PlayerUnit->serverId) : 0;
}

// The words land at bytes 0, 4, 8, 12, 16 and 20, so the parameter names give the offsets of the
// last four.
int Send24(smCONNECTION* link, uint32_t code, int32_t w8, int32_t w12, int32_t w16, int32_t w20) {
    const int32_t message[6] = {REQUEST_SIZE, static_cast<int32_t>(code), w8, w12, w16, w20};
    return LinkSend(link, message, sizeof message, 1);
}

// Works in 64 bits: a distance of 50000 whole units squares to 2500000000, which a signed 32-bit
// int cannot hold.
int64_t SquareOf(int64_t v) {
    return v * v;
}

// Whole-unit squared distance of two units in three dimensions.
int64_t UnitDistance2(const smUNIT* a, const smUNIT* b) {
    // The shift drops the 8 fractional bits before squaring, so a position difference of 2560
    // counts as 10 units and adds 100.
    return SquareOf((a->pX - b->pX) >> 8) + SquareOf((a->pY - b->pY) >> 8) + SquareOf((a->pZ - b->pZ) >> 8);
}

// Compares squares to avoid a root. The test is strict: a unit at exactly the radius is outside,
// and radius 0 matches nothing.
bool Within(const smUNIT* a, const smUNIT* b, int radius) {
    return UnitDistance2(a, b) < SquareOf(radius);
}

// The attack range of the item in the weapon hand; 0, 0 with nothing there.
void WeaponHandRange(int* low, int* high) {
    *low = *high = 0;
    // Both the hand position and the stored item index count from 1, hence the two subtractions;
    // an index outside the page means there is no item to read.
    const int index = EquipSlotTable[WEAPON_HAND_POSITION - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return;
    const sITEM& item = InventoryWindow::page1[index - 1];
    if (!item.inUse) return;
    *low = item.info.attackMin;
    *high = item.info.attackMax;
}

// An empty weapon hand does not stop the strike; it goes out with the range 0 to 0. The attack's
// result is stored on the target and also returned, so callers see what the attack sender gave.
int CompanionAttack(smUNIT* target, int kind, bool sound) {
    if (!target) return 0;
    int low, high;
    WeaponHandRange(&low, &high);
    const int result = SendSingleAttack(target, low, high, 0, 0, kind, 0);
    SetHitExpValue(target, result);
    if (sound) PlayEffectSound(COMPANION_HIT_SOUND + (win_rand() & 1), target->pX, target->pY, target->pZ, 0);
    return result;
}

// Excludes the unit given as self, units with no server id and those whose life is below 1.
bool LiveUnitOfKind(const smUNIT& unit, int kind, const smUNIT* self) {
    return unit.inUse && unit.serverId && &unit != self && unit.smCharInfo.kind == kind &&
           unit.smCharInfo.life >= 1;
}

using UnitEffect = int (*)(smUNIT*);

// The effect on the own hit targets of the last area attack, or on up to count monsters around
// the centre, scanning on from where the last scan stopped.
int StartOnTargets(smUNIT* centre, int count, int radius, UnitEffect effect, bool beamOnPlayer) {
    if (!centre) return 0;
    int started = 0;
    if (centre == PlayerUnit) {
        // The clamp keeps the loop inside the mirror array whatever count is stored. In this
        // branch count, radius and beamOnPlayer play no part: the attack has already chosen its
        // targets, and ids that no longer resolve to a unit are skipped.
        const int n = std::clamp(AttackTargets.mirrorCount, 0, ATTACK_MIRROR_MAX);
        for (int i = 0; i < n; ++i)
            if (smUNIT* unit = FindCharacterById(static_cast<int>(AttackTargets.mirror[i]))) {
                effect(unit);
                ++started;
            }
        return started;
    }
    // The stored slot is checked before use as an index; one out of range restarts the scan at 0.
    // The loop then visits each slot once, wrapping at the end of the array.
    int slot = AttackTargets.mirrorStart;
    if (slot < 0 || slot >= OTHER_UNIT_MAX) slot = 0;
    for (int i = 0; i < OTHER_UNIT_MAX; ++i, slot = (slot + 1) % OTHER_UNIT_MAX) {
        smUNIT& unit = OtherUnits[slot];
        if (!LiveUnitOfKind(unit, UNIT_KIND_MONSTER, centre) ||
            unit.smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED || !Within(&unit, centre, radius))
            continue;
        effect(&unit);
        if (++started >= count) {
            // Stores the slot of the last unit served, so the next scan looks at that unit first.
            // A scan that ends with fewer than count leaves the stored slot as it was.
            AttackTargets.mirrorStart = slot;
            return started;
        }
    }
    // Reached only when the scan left room under count. The own unit is tested against its own
    // beam radius, not the radius passed in.
    if (beamOnPlayer && centre->smCharInfo.kind == UNIT_KIND_MONSTER && PlayerUnit &&
        Within(PlayerUnit, centre, OWN_BEAM_RADIUS)) {
        effect(PlayerUnit);
        ++started;
    }
    return started;
}

// Turns a level into a table row from 0 to 9: level 0 gives row 0 and level 15 gives row 9, so
// BeamCounts is never read outside its ten entries.
int LevelRow(int level) {
    return std::clamp(level, 1, 10) - 1;
}

// A recomputation of the character's values and the running skills report through these.
[[maybe_unused]] const bool SkillReportHooksSet = [] {
    // The constant exists only so that this lambda runs during static initialization; its value is
    // not used.
    SkillReportHooks.skillCast = SendSkillCast;
    SkillReportHooks.itemEffect = SendItemEffectUse;
    return true;
}();

} // namespace

// Works on a copy, so the caller's message stays unchanged and whatever it holds at byte 8 has no
// influence on the result. The message must have at least REQUEST_SIZE readable bytes.
uint32_t MakeSkillMsgCheck(const void* message, int ownId) {
    BYTE copy[REQUEST_SIZE];
    std::memcpy(copy, message, sizeof copy);
    PutWord(copy, 8, ownId);
    return MakeCheckWord(copy, sizeof copy);
}

int SendSkillCast(int number, int code, int target, int value) {
    sSKILL_USE m = MakeSkillUse(MSG_SKILL_CAST, 0, SkillCastWord(number, code), target, value);
    // Must come after all the other fields are final: the check covers them, so a later change
    // would no longer match it.
    m.selector = static_cast<int32_t>(MakeSkillMsgCheck(&m, OwnId()));
    LinkSend(GetAreaConnection(), &m, sizeof m, 1);
    return 1;
}

int SendItemEffectUse(int number, int value, int a, int b) {
    const sITEM_EFFECT m = MakeItemEffect(number, value, a, b);
    LinkSend(GetAreaConnection(), &m, sizeof m, 1);
    return 1;
}

int SendAreaPartyList(int number, int level, int radius, int a, int b, int c, int d) {
    int32_t ids[AREA_PLAYERS_MAX_IDS];
    int n = 0;
    // The own id goes in first, so the list is never empty and one place fewer is left for party
    // members.
    ids[n++] = OwnId();
    for (smUNIT& unit : OtherUnits) {
        // Mend: the ids were written with no bound, trusting that only party members (six at
        // most) carry the flag; flags the server set on more units ran past the message's eight.
        if (n >= AREA_PLAYERS_MAX_IDS) break;
        if (unit.inUse && unit.serverId && unit.partyFlag && PlayerUnit && Within(&unit, PlayerUnit, radius))
            ids[n++] = static_cast<int32_t>(unit.serverId);
    }
    const sAREA_PLAYERS m = MakeAreaPlayers(number, level, a, b, c, d, ids, n);
    // Sends the length written in the head, not the size of the whole structure.
    LinkSend(GetAreaConnection(), &m, m.head.size, 1);
    return 1;
}

int SendPromptAccept(int value) {
    const sPROMPT_ACCEPT message = MakePromptAccept(value);
    return LinkTransmit(lpConnUser, &message, sizeof message, 1);
}

int SendCharStatBlock() {
    // Set before the link is tested, so a missing link or player also restarts the resend interval
    // instead of causing a new try at once.
    StatBlockTime = GameClock;
    smCONNECTION* area = GetAreaConnection();
    if (!area || !PlayerUnit) return 0;
    // The resistances are passed as raw bytes, so both arrays must have the same size; a change to
    // either one stops the build here.
    static_assert(sizeof PlayerUnit->smCharInfo.resist == sizeof(sCHAR_STAT_BLOCK::resist));
    const sCHAR_STAT_BLOCK m = MakeCharStatBlock(reinterpret_cast<const BYTE*>(PlayerUnit->smCharInfo.resist),
                                                 PlayerUnit->smCharInfo.absorb);
    return LinkSend(area, &m, sizeof m, 1);
}

int SendWindowOpenReport(int kind, int value) {
    int field = 0;
    // Only kind 100 reports a field and needs a player with a valid stage slot; other kinds send
    // field 0. A player whose field is not found also sends 0.
    if (kind == 100) {
        if (!PlayerUnit || PlayerUnit->stageSlot < 0) return 0;
        const sFIELD* f = GetUnitField(PlayerUnit);
        field = f ? f->FieldNumber : 0;
    }
    Send24(lpConnData, MSG_WINDOW_OPEN_REPORT, value, kind, field, 0);
    return 1;
}

namespace {

// The text is read up to its terminator or textLimit bytes, whichever comes first.
int SendClanEvent(int target, int kind, const char* text, size_t textLimit) {
    const sCLAN_EVENT m = MakeClanEvent(target, kind, OwnId(), LoginAccount, text, textLimit);
    return LinkSend(lpConnUser, &m, sizeof m, 1);
}

} // namespace

// Only the two clan positions tested here may invite. The target is the unit's server id and the
// text is the clan's name.
int SendClanInvite(int kind, smUNIT* unit) {
    if (!unit || (cldata.myPos != CLAN_CHIEF && cldata.myPos != CLAN_SUB_CHIEF)) return 0;
    return SendClanEvent(static_cast<int>(unit->serverId), kind, cldata.name, sizeof cldata.name);
}

int SendClanInviteAccept() {
    if (!ClanInviteSenderId || !PlayerUnit) return 0;
    return SendClanEvent(ClanInviteSenderId, 2, PlayerUnit->smCharInfo.szName,
                         sizeof PlayerUnit->smCharInfo.szName);
}

// Each entry is a 4-byte hash, the name and its terminator, packed without padding. Names of 5 and
// 3 letters take 10 and 8 bytes: the entries start at 28 and 38, used ends at 18 and taken at 2.
int BuildNameList(BYTE* m, uint32_t code, int a, int b, const char* names, int count) {
    if (!m || !names || count <= 0) return 0;
    std::memset(m, 0, NAME_LIST_OVERHEAD + NAME_LIST_AREA);
    int used = 0, taken = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = names + static_cast<size_t>(i) * NAME_LIST_ROW;
        // Reads at most 29 bytes, so a row with no terminator is cut there and the zeroed 30-byte
        // text still ends in a zero.
        const int length = static_cast<int>(strnlen(name, NAME_LIST_ROW - 1));
        const int entry = 4 + length + 1;
        if (used + entry > NAME_LIST_AREA) break; // the rest does not fit: the list is cut here
        char text[NAME_LIST_ROW] = {};
        std::memcpy(text, name, static_cast<size_t>(length));
        // The hash is taken from the cut text, so it always belongs to the name that follows it in
        // the message.
        PutWord(m, NAME_LIST_HEADER + used, static_cast<int32_t>(GetNameHash(text)));
        std::memcpy(m + NAME_LIST_HEADER + used + 4, text, static_cast<size_t>(length) + 1);
        used += entry;
        ++taken;
    }
    const int size = used + NAME_LIST_OVERHEAD;
    // Written last because the size and the count are known only once the loop has ended. The
    // count is of names taken, which can be lower than the count asked for.
    const int32_t head[7] = {size, static_cast<int32_t>(code), a, b, 0, 0, taken};
    std::memcpy(m, head, sizeof head);
    return size;
}

int SendNameList(smCONNECTION* connection, uint32_t code, int a, int b, const char* names, int count) {
    if (!connection || !names || count <= 0) return 0;
    BYTE m[NAME_LIST_OVERHEAD + NAME_LIST_AREA];
    const int size = BuildNameList(m, code, a, b, names, count);
    LinkSend(connection, m, size, 1);
    return 1;
}

int SendSiegeRequest(int a, int b) {
    return SendSiegeRequestEx(a, b, 0);
}

int SendSiegeRequestEx(int a, int b, int c) {
    if (!lpConnData) return 0;
    const sTREASURY_MESSAGE m = MakeTreasuryRequest(a, b, c);
    return LinkSend(lpConnData, &m, sizeof m, 1);
}

// Fills the caller's own structure in place, so its head, value, kind and query are changed after
// the call; the remaining settings go out as the caller set them.
int SendCastleSettings(sCASTLE_SETTINGS_MESSAGE* settings, int value) {
    if (!settings) return 0;
    settings->head = {CASTLE_SETTINGS_SIZE, MSG_CASTLE_SETTINGS};
    settings->value = value;
    settings->kind = CASTLE_SETTINGS_MENU;
    settings->query = 0;
    settings->unused20 = 0;
    return LinkSend(GetAreaConnection(), settings, CASTLE_SETTINGS_SIZE, 1);
}

int SendCastleTax() {
    if (!lpConnData) return 0;
    const sCASTLE_TAX_QUERY m = MakeCastleTaxQuery(CastleTax::GetPercent());
    return LinkSend(lpConnData, &m, sizeof m, 1);
}

int SetActiveClanCode(int code, int force) {
    // On the castle field an unforced change is dropped, not kept for later, and the result is
    // still 1.
    if (!force && GetPlayerFieldNumber() == CLAN_CASTLE_FIELD) return 1;
    if (code != ActiveClanCode) {
        // The same-clan flags are set from the code that was active until now, then the new code
        // is kept.
        UpdateClanFlags(ActiveClanCode);
        ActiveClanCode = code;
    }
    return 1;
}

// This and the next three differ only in the attack kind they pass; all play the hit sound.
int SendCompanionAttack317(smUNIT* target) {
    return CompanionAttack(target, 317, true);
}
int SendCompanionAttack332(smUNIT* target) {
    return CompanionAttack(target, 332, true);
}
int SendCompanionAttack333(smUNIT* target) {
    return CompanionAttack(target, 333, true);
}
int SendCompanionAttack348(smUNIT* target) {
    return CompanionAttack(target, 348, true);
}
int SendPetAttack448(smUNIT* target, int value) {
    // The value is cut to 24 bits and the sum is done unsigned, so a large or negative value
    // causes no signed overflow. Value 3 gives 3 * 256 + 448 = 1216.
    return CompanionAttack(target, static_cast<int>((static_cast<uint32_t>(value) & 0xFFFFFF) * 256 + 448),
                           false);
}
int SendPetAttack449(smUNIT* target, int value) {
    return CompanionAttack(target, static_cast<int>((static_cast<uint32_t>(value) & 0xFFFFFF) * 256 + 449),
                           false);
}
// Accepts only the own unit and strikes its current action target. The skill level sits above the
// low byte that holds 42: level 5 gives 5 * 256 + 42 = 1322.
int SendCompanionAttack42(smUNIT* unit) {
    if (!unit || unit != PlayerUnit || !unit->actionTarget) return 0;
    return CompanionAttack(unit->actionTarget, (LastSkill42Level << 8) | 42, false);
}

int ApplyAreaSkillHit(int skillNumber, smUNIT* caster, smUNIT* target) {
    if (!caster || !target || caster->smCharInfo.classCode != AREA_SKILL_CLASS ||
        skillNumber != AREA_SKILL_NUMBER)
        return 0;
    const smUNITINFO& info = target->smCharInfo;
    // The target must have more than half its life: with a maximum of 1000, 500 is refused and 501
    // accepted. This also turns away dead units, which HitUnitsInSkillBox does not filter itself.
    if (info.unitSubtype == UNIT_SUBTYPE_UNDEAD || info.life <= info.lifeMax * 50 / 100) return 0;
    StartTargetSparkleEffect(caster, target);
    return 1;
}

// The box holds the lower x, lower z, upper x and upper z in whole units, relative to the caster
// and its heading. Units on an edge are outside.
int HitUnitsInSkillBox(smUNIT* caster, const int box[4], int skillNumber) {
    if (!caster || !box) return 0;
    const int heading = caster->angleY & ANGLE_MASK;
    const int64_t sn = SinTable[heading], cs = CosTable[heading];
    int hits = 0;
    for (smUNIT& unit : OtherUnits) {
        // Tested before each unit, so no effect starts beyond the limit. Only accepted hits count
        // towards it, not units that merely stand in the box.
        if (hits >= AREA_SKILL_BOX_HITS_MAX) break;
        if (!unit.inUse || &unit == caster || unit.smCharInfo.kind != UNIT_KIND_MONSTER) continue;
        if (std::abs(unit.pY - caster->pY) >= SKILL_BOX_HEIGHT * 256) continue;
        // Kept in 64 bits because the products with the sine and cosine values would outgrow 32.
        // The shift by 16 removes the tables' scale and the division by 256 the position fraction:
        // with sine 0 and cosine 65536, a dx of 2560 gives x = 10.
        const int64_t dx = unit.pX - caster->pX, dz = unit.pZ - caster->pZ;
        // Into the caster's frame: x across, z ahead (whole units).
        const int64_t x = ((dx * cs - dz * sn) >> 16) / 256;
        const int64_t z = ((dx * sn + dz * cs) >> 16) / 256;
        if (x <= box[0] || x >= box[2] || z <= box[1] || z >= box[3]) continue;
        if (ApplyAreaSkillHit(skillNumber, caster, &unit) == 1) ++hits;
    }
    return hits;
}

// Level 4 serves up to 4 targets within 160 units; for a monster centre the own player may be one
// of them.
int StartBeamOnTargets(smUNIT* centre, int level) {
    return StartOnTargets(centre, BeamCounts[LevelRow(level)], SKY_BEAM_RADIUS, StartFallingSpark, true);
}

// The count stays at 6 while the radius grows by 10 a level, from 120 at level 1 to 210 at level
// 10.
int StartFinalSpearOnTargets(smUNIT* centre, int level) {
    return StartOnTargets(centre, 6, 120 + 10 * (LevelRow(level)), StartFinalSpearHit, false);
}

// Both values grow with the level: 3 targets within 90 units at level 1, 6 within 126 at level 10.
int StartVenomSpearOnTargets(smUNIT* centre, int level) {
    return StartOnTargets(centre, BeamCounts[LevelRow(level)], 90 + 4 * LevelRow(level), StartVenomSpearHit,
                          false);
}

// The second parameter is ignored. There is no cap on targets, and the own player is tested
// separately by distance alone, without the life test applied to the others.
int StartMonsterAreaEffectAround(smUNIT* monster, int, int radius) {
    if (!monster) return 0;
    int started = 0;
    if (PlayerUnit && PlayerUnit != monster && Within(PlayerUnit, monster, radius)) {
        StartMonsterAreaEffect(PlayerUnit);
        ++started;
    }
    for (smUNIT& unit : OtherUnits)
        if (LiveUnitOfKind(unit, UNIT_KIND_PLAYER, monster) && Within(&unit, monster, radius)) {
            StartMonsterAreaEffect(&unit);
            ++started;
        }
    return started;
}

int StartSkyBeamAroundMonster(smUNIT* monster, int radius) {
    if (!monster) return 0;
    int started = 0;
    const bool summoned = monster->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED;
    // A summoned monster's beams fall on monsters, any other caster's on players. For the same
    // reason the own player is left out below when the caster is summoned.
    const int kind = summoned ? UNIT_KIND_MONSTER : UNIT_KIND_PLAYER;
    for (smUNIT& unit : OtherUnits)
        if (LiveUnitOfKind(unit, kind, monster) && Within(&unit, monster, radius)) {
            StartSkySparkShot(&unit);
            ++started;
        }
    if (!summoned && monster->smCharInfo.kind == UNIT_KIND_MONSTER && PlayerUnit &&
        Within(PlayerUnit, monster, radius)) {
        StartSkySparkShot(PlayerUnit);
        ++started;
    }
    return started;
}
