// Gates, border links, field loading and the warps. Positions are world units (256 per map unit)
// unless a name says map units.
#include "world/field_warps.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "effects/objects/effect_services.h"
#include "engine/camera_state.h"
#include "engine/engine_config.h"
#include "engine/engine_math.h"
#include "engine/stage.h"
#include "interface/interface_states.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/play_state.h"
#include "world/warp_links.h"
#include "world/world_events.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <cstdlib>
#include <cstring>

// Moves the player between fields and keeps the stage pair filled with the field underfoot and a
// neighbour. CheckGates drives gate travel in two passes: the first marks the warp pending and
// starts an effect or opens the window, and a later one, once the quiet time has passed, carries
// it out. UseWarpGate records the window's choice between those passes. The passes share
// bWarpPending, dwWarpTime, WarpGateField and lpGateField, so these must change together. Direct
// warps skip that state: they load a field first, then place the player or hand the position to
// the caller. Border links load a neighbour without moving anyone.
sWARP_LOG WarpLog = {};

int bWarpPending = 0;
// GameClock value from which the gates' quiet time runs; 0 means no quiet time. It is shifted back
// or set far ahead to shorten or prolong the wait.
DWORD dwWarpTime = 0;
// Field chosen in the warp window, or -1 to let the gate use its own destinations.
int WarpGateField = -1;
// Field whose gate was hit last. UseWarpGate measures the player's distance from its arrival
// point.
sFIELD* lpGateField = nullptr;
DWORD dwLinkCheckCount = 0;

// Map units, x then z; WarpToCastleField multiplies by 256, so the first point becomes 8686336,
// -7964160.
const int32_t CastleRevivePoints[CASTLE_REVIVE_POINT_COUNT][2] = {
    {33931, -31110}, {33931, -31553}, {33931, -31996}, {33973, -32440}, {33863, -32685}, {34561, -32342},
    {35242, -32685}, {35203, -32440}, {35167, -31993}, {35169, -31553}, {35175, -31106}};

namespace {

// Near the top of the DWORD range, yet adding WARP_GATE_QUIET gives 0xFFFF0BB8 without wrapping.
// The sum stays above GameClock, so gates rest until UseWarpGate sets another time.
constexpr DWORD WINDOW_OPEN_WARP_TIME = 0xFFFF0000;
// With the 3000 ms quiet time this ends at clock 8000, so after that a refused choice delays the
// gate test no further.
constexpr DWORD REFUSED_WARP_TIME = 5000;
// Backdating by 1000 ms leaves 2000 of the 3000 ms quiet time: that is how long the effect runs
// before the warp.
constexpr DWORD EFFECT_LEAD = 1000;
// Checked before squaring: two offsets of at most 1023 give a sum of 2093058, which fits an int.
constexpr int GATE_AXIS_LIMIT = 1024;
constexpr int LINK_AXIS_LIMIT = 16384;
constexpr int WARP_EFFECT = 3500;
constexpr int WARP_SOUND = 4096;
constexpr int WARP_EFFECT_HEIGHT = 12288;
constexpr int WINDOW_GATE_REACH = 3276801;
constexpr int CHAT_WARP_BOX = 25600;
// Equals 446976, -5057536, the hand-over position InitStartField compares with to choose
// LoadTownAtEntryPoint. Change both together.
constexpr int32_t TownEntryPoint[2] = {1746 * 256, -19756 * 256};
constexpr int32_t ChatWarpSpots[3][2] = {
    {16046 * 256, -62546 * 256}, {12799 * 256, -62229 * 256}, {9552 * 256, -62534 * 256}};
constexpr int32_t ChatWarpTarget[2] = {12773 * 256, -59855 * 256};

// An empty stage file name marks a row that is not configured; it is refused like an index out of
// range.
sFIELD* FieldAt(int index) {
    if (index < 0 || index >= FIELD_TABLE_SIZE || !FieldTable[index].szStageFile[0]) return nullptr;
    return &FieldTable[index];
}

// The field and its first linked field as its partner.
void LoadFieldWithPartner(sFIELD* field) {
    // The order matters: without a partner the field goes into slot 0 unless it is already loaded,
    // and the linked field then takes the other slot because this one is named as its partner.
    LoadFieldStage(field, nullptr);
    if (field->LinkCount > 0 && field->Link[0].lpField) LoadFieldStage(field->Link[0].lpField, field);
}

void ClearHeldMouse() {
    LeftButtonHeld = 0;
    RightButtonHeld = 0;
    MiddleButtonHeld = 0;
}

void StartWarpEffect(int x, int y, int z) {
    StartEffectObject(x, y + WARP_EFFECT_HEIGHT, z, WARP_EFFECT, 1);
    PlayEffectSound(WARP_SOUND, x, y, z, 0);
}

void PlacePlayer(int x, int z) {
    if (!PlayerUnit) return;
    // Height is given as 0. The position must be set before settling, which reads it for the
    // camera and the stage slot.
    PlayerUnit->SetPosition(x, 0, z, 0, 0, 0);
    SettlePlayerAfterWarp();
}

// The gate's warp: to the field chosen in the window, or to a random destination of the gate.
int WarpThroughGate(sFIELD* field, const sFIELD_GATE& gate) {
    // CheckGates has already made sure that there is a player and that DestCount is above 0, which
    // the modulo below needs.
    smUNIT* player = PlayerUnit;
    if (WarpGateField >= 0) {
        int x = 0, z = 0;
        if (LoadFieldDefault(WarpGateField, &x, &z)) {
            // The window's choice lands on the field's arrival point; the default start in x and z
            // is not used here.
            const sFIELD_POINT3& arrival = FieldTable[WarpGateField].ArrivalPoint;
            player->SetPosition(arrival.x, arrival.y, arrival.z, player->angleX, player->angleY,
                                player->angleZ);
        }
    } else {
        const sFIELD_GATE_DEST& dest = gate.Dest[std::rand() % gate.DestCount];
        // The field being left is the partner, so its stage keeps its slot while the destination
        // takes the other.
        if (dest.lpField) LoadFieldStage(dest.lpField, field);
        player->SetPosition(dest.x, dest.y, dest.z, player->angleX, player->angleY, player->angleZ);
        if (gate.GateKind == FIELD_GATE_AT_ONCE) AttackLockSteps = WARP_LOCK_STEPS;
    }
    EasedCameraPoint = {player->pX, player->pY, player->pZ};
    EasedCameraTarget = EasedCameraPoint;
    // Starts a full quiet time, so a gate at the landing place cannot fire for 3000 ms.
    dwWarpTime = GameClock;
    player->movingFlag = 0;
    ClearPlayerTarget();
    ClearHeldMouse();
    SettlePlayerAfterWarp();
    bWarpPending = 0;
    WarpGateField = -1;
    player->SetMotion(MOTION_STAND);
    return 1;
}

} // namespace

int IsFieldChanging() {
    return bWarpPending;
}

int GetHomeTownField(int classCode) {
    const bool second = (classCode >= 5 && classCode <= 8) || classCode == 10;
    return second && FieldTable[TOWN_FIELD_B].szStageFile[0] ? TOWN_FIELD_B : TOWN_FIELD;
}

void SettlePlayerAfterWarp() {
    smUNIT* player = PlayerUnit;
    if (!player) return;
    EasedCameraPoint = {player->pX, player->pY, player->pZ};
    EasedCameraTarget = EasedCameraPoint;
    player->FindStageSlot();
}

// Returns 1 when a gate was hit and handled, 0 otherwise. The first matching gate in table order
// wins, not the nearest, and gates above the player's level are passed over.
int sFIELD::CheckGates(int x, int y, int z) {
    smUNIT* player = PlayerUnit;
    if (!player) return 0;
    // Also the wait between the two passes: while the effect runs or the window is open, the test
    // ends here.
    if (dwWarpTime && dwWarpTime + WARP_GATE_QUIET > GameClock) return 0;
    const sFIELD_GATE* hit = nullptr;
    for (int i = 0; i < GateCount && i < FIELD_GATE_MAX; ++i) {
        const sFIELD_GATE& gate = Gate[i];
        if (player->smCharInfo.level < gate.MinLevel || gate.DestCount <= 0) continue;
        const int dx = (gate.x - x) >> 8;
        const int dz = (gate.z - z) >> 8;
        const int r = gate.Radius >> 8;
        // A gate at height 0 ignores the player's height. Otherwise the difference is compared in
        // world units, unlike the radius, which is compared in map units.
        const int dy = gate.y == 0 ? 0 : std::abs(y - gate.y);
        if (std::abs(dx) < GATE_AXIS_LIMIT && std::abs(dz) < GATE_AXIS_LIMIT && dx * dx + dz * dz < r * r &&
            dy < gate.HeightRange) {
            hit = &gate;
            break;
        }
    }
    if (!hit) return 0;
    lpGateField = this;
    // First pass for gates that do not warp at once. The player is stopped at the gate's centre,
    // and the pending flag makes a later hit fall through to WarpThroughGate.
    if (hit->GateKind != FIELD_GATE_AT_ONCE && !bWarpPending) {
        bWarpPending = 1;
        player->pX = hit->x;
        player->pY = hit->y;
        player->pZ = hit->z;
        player->movingFlag = 0;
        ClearPlayerTarget();
        ClearHeldMouse();
        if (hit->GateKind == FIELD_GATE_WINDOW) {
            WarpGateWindow::Open();
            dwWarpTime = WINDOW_OPEN_WARP_TIME;
            return 1;
        }
        StartWarpEffect(x, y, z);
        dwWarpTime = GameClock - EFFECT_LEAD;
        return 1;
    }
    return WarpThroughGate(this, *hit);
}

// Takes the window's choice. The refused state is set first, so each early return leaves it in
// place: still pending, with no chosen field, so the next gate hit uses the gate's own
// destinations. Only a choice that passes the level and distance tests overwrites it.
int UseWarpGate(int destination) {
    ++WarpLog.gates;
    WarpLog.lastGate = destination;
    bWarpPending = 1;
    dwWarpTime = REFUSED_WARP_TIME;
    WarpGateField = -1;
    if (!lpGateField || destination < 0 || !PlayerUnit) return 0;
    // Mend: the level table holds the configured fields only; a choice past it was read beyond
    // the table. It is refused (no field there can be loaded anyway).
    if (destination >= FIELD_CONFIGURED || PlayerUnit->smCharInfo.level < FieldLevelTable[destination])
        return 0;
    const sFIELD_POINT3& arrival = lpGateField->ArrivalPoint;
    // Map units in 64 bits, so the squares cannot overflow. The largest accepted sum, 3276800, is
    // a distance of about 1810 map units.
    const int64_t dx = (PlayerUnit->pX - arrival.x) >> 8;
    const int64_t dy = (PlayerUnit->pY - arrival.y) >> 8;
    const int64_t dz = (PlayerUnit->pZ - arrival.z) >> 8;
    if (dx * dx + dy * dy + dz * dz >= WINDOW_GATE_REACH) return 0;
    StartWarpEffect(PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ);
    WarpGateField = destination;
    // The warp itself happens in CheckGates, about 2000 ms later.
    dwWarpTime = GameClock - EFFECT_LEAD;
    bWarpPending = 1;
    return 1;
}

int CheckBorderLinks(int x, int y, int z) {
    // Only one call in 64 does the search.
    if (++dwLinkCheckCount % BORDER_LINK_CHECK_PERIOD == 0)
        LoadBorderLinkField(PlayStagePair.field[0], PlayStagePair.field[1], x, y, z);
    return 1;
}

// Both sides share one best distance, with fieldA searched first. If A has a link at 90000
// (squared) and B one at 160000, B's is not nearer and A's field is returned; with B's at 40000
// both sides have a candidate and the result is null.
sFIELD* PickBorderLinkField(sFIELD* fieldA, sFIELD* fieldB, int x, int z, sFIELD** owner) {
    int64_t best = BORDER_LINK_REACH;
    sFIELD* candidate[2] = {nullptr, nullptr};
    sFIELD* owners[2] = {fieldA, fieldB};
    for (int side = 0; side < 2; ++side) {
        // This local hides the out parameter of the same name, which is written only after the
        // loop.
        sFIELD* owner = owners[side];
        if (!owner) continue;
        for (int i = 0; i < owner->LinkCount && i < FIELD_LINK_MAX; ++i) {
            const sFIELD_LINK& link = owner->Link[i];
            // A link to the other loaded field needs no loading.
            if (link.lpField == owners[1 - side]) continue;
            // The position is in world units and the link in map units: x 25600 becomes 100, and a
            // link at 400 is then 300 away.
            const int64_t dx = (x >> 8) - link.x;
            const int64_t dz = (z >> 8) - link.z;
            const int64_t d = dx * dx + dz * dz;
            if (d < best && std::llabs(dx) < LINK_AXIS_LIMIT && std::llabs(dz) < LINK_AXIS_LIMIT) {
                candidate[side] = link.lpField;
                best = d;
            }
        }
    }
    // Equal means neither side or both sides have a candidate; in both cases nothing is picked.
    if ((candidate[0] != nullptr) == (candidate[1] != nullptr)) return nullptr;
    const int side = candidate[0] ? 0 : 1;
    if (owner) *owner = owners[side];
    return candidate[side];
}

int LoadBorderLinkField(sFIELD* fieldA, sFIELD* fieldB, int x, int /*y*/, int z) {
    sFIELD* owner = nullptr;
    sFIELD* field = PickBorderLinkField(fieldA, fieldB, x, z, &owner);
    if (!field) return 0;
    // With the owner as partner, the neighbour replaces the stage in the other slot and the
    // owner's stage stays.
    LoadFieldStage(field, owner);
    return 1;
}

// Loads the field and gives its default start in world units. A refused index leaves the outputs
// untouched, and the player is not moved.
int LoadFieldDefault(int index, int* outX, int* outZ) {
    sFIELD* field = FieldAt(index);
    if (!field) return 0;
    LoadFieldWithPartner(field);
    if (outX) *outX = field->DefaultStartX * 256;
    if (outZ) *outZ = field->DefaultStartZ * 256;
    return 1;
}

int LoadFieldAt(int index, int x, int z, int* outX, int* outZ) {
    // Field numbers come from server messages too: an unknown field is refused like the default
    // loader refuses it, and the caller leaves the player where it is.
    sFIELD* field = FieldAt(index);
    if (!field) return 0;
    LoadFieldWithPartner(field);
    // Preset to the requested position, which stands if the search leaves them unchanged.
    int sx = x, sz = z;
    field->GetNearestStartPoint(x, z, &sx, &sz);
    if (outX) *outX = sx;
    if (outZ) *outZ = sz;
    // Loading may have put the field into either slot, so the player's slot is set to match. The
    // position is left to the caller.
    if (PlayerUnit && PlayerUnit->bodyModel) {
        if (PlayStagePair.field[0] == field) PlayerUnit->stageSlot = 0;
        if (PlayStagePair.field[1] == field) PlayerUnit->stageSlot = 1;
    }
    return 1;
}

int WarpToField(int index) {
    ++WarpLog.warps;
    WarpLog.lastField = index;
    int x = 0, z = 0;
    if (!LoadFieldDefault(index, &x, &z)) return 0;
    const sFIELD& field = FieldTable[index];
    // Castle fields spread arrivals over their start points; other types keep the default start.
    if (field.FieldType == FIELD_TYPE_CASTLE && field.StartPointCount > 0) {
        const sFIELD_START& start = field.StartPoint[std::rand() % field.StartPointCount];
        x = start.x * 256;
        z = start.z * 256;
    }
    PlacePlayer(x, z);
    return 1;
}

int WarpToCastleField(int useRevivePoint, int* outX, int* outZ) {
    int x = 0, z = 0;
    if (!LoadFieldDefault(CASTLE_FIELD_NUMBER, &x, &z)) return 0;
    const sFIELD& field = FieldTable[CASTLE_FIELD_NUMBER];
    // A revive point comes before the castle's start points; the default start remains when
    // neither applies.
    if (useRevivePoint) {
        const int32_t* point = CastleRevivePoints[std::rand() % CASTLE_REVIVE_POINT_COUNT];
        x = point[0] * 256;
        z = point[1] * 256;
    } else if (field.FieldType == FIELD_TYPE_CASTLE && field.StartPointCount > 0) {
        const sFIELD_START& start = field.StartPoint[std::rand() % field.StartPointCount];
        x = start.x * 256;
        z = start.z * 256;
    }
    // Written only when both pointers are given.
    if (outX && outZ) {
        *outX = x;
        *outZ = z;
    }
    PlacePlayer(x, z);
    return 1;
}

// Despite the name it only loads: the caller must place the player at the returned position.
// Without start points, the search in LoadFieldAt begins from 0, 0.
int WarpToFieldRandomStart(int index, int* outX, int* outZ) {
    sFIELD* field = FieldAt(index);
    if (!field) return 0;
    int x = 0, z = 0;
    if (field->StartPointCount > 0) {
        const sFIELD_START& start = field->StartPoint[std::rand() % field->StartPointCount];
        x = start.x * 256;
        z = start.z * 256;
    }
    return LoadFieldAt(index, x, z, outX, outZ);
}

int WarpToHomeTown(int* outX, int* outZ) {
    const int town = GetHomeTownField(PlayerUnit ? PlayerUnit->smCharInfo.classCode : 0);
    if (FieldTable[town].StartPointCount > 0) return WarpToFieldRandomStart(town, outX, outZ);
    return LoadFieldDefault(town, outX, outZ);
}

int LoadHomeTownAtStart() {
    int classCode = PlayerUnit ? PlayerUnit->smCharInfo.classCode : 0;
    // The unit may have no class yet, so it is looked up by character name in the selection list.
    // If still 0, GetHomeTownField gives TOWN_FIELD.
    if (!classCode) {
        for (int i = 0; i < CharListCount && i < CHAR_LIST_MAX; ++i)
            if (!std::strcmp(CharListRows[i].name, szCharName)) classCode = CharListRows[i].jobCode;
    }
    int x = 0, z = 0;
    const int result = LoadFieldAt(GetHomeTownField(classCode), 0, 0, &x, &z);
    // InitGamePlay reads this start position to place the player's unit, so this must run before
    // it.
    smConfig.startX = x;
    smConfig.startZ = z;
    return result;
}

int LoadTownAtEntryPoint(int* outX, int* outZ) {
    if (sFIELD* town = FieldAt(TOWN_FIELD)) LoadFieldWithPartner(town);
    if (outX) *outX = TownEntryPoint[0];
    if (outZ) *outZ = TownEntryPoint[1];
    return 1;
}

int WarpToFieldPoint(int index, int x, int z) {
    ClearPortrait();
    LoadFieldAt(index, x, z, nullptr, nullptr);
    // Uses the exact point given, not the nearest start point that LoadFieldAt works out.
    PlacePlayer(x, z);
    return 1;
}

// Returns 0 only for a null text; the 1 does not tell whether a warp took place. The whole text
// must equal the phrase, on channel 0, with the player in the given field.
int CheckWarpChatPhrase(int fieldNumber, const char* text, int channel) {
    if (!text) return 0;
    if (channel != 0 || !PlayerUnit) return 1;
    const sFIELD* field = GetUnitField(PlayerUnit);
    if (!field || field->FieldNumber != fieldNumber || std::strcmp(text, CHAT_WARP_PHRASE) != 0) return 1;
    for (const auto& spot : ChatWarpSpots) {
        // A square of 100 map units to each side: the first spot, at x 16046, accepts 15946 to
        // 16146.
        if (std::abs(PlayerUnit->pX - spot[0]) <= CHAT_WARP_BOX &&
            std::abs(PlayerUnit->pZ - spot[1]) <= CHAT_WARP_BOX) {
            WarpToFieldPoint(fieldNumber, ChatWarpTarget[0], ChatWarpTarget[1]);
            break;
        }
    }
    return 1;
}
