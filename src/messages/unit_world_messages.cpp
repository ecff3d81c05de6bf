// Unit, world and field messages: units from the server's bundles and their streams, ground
// items, warps, effects at points and units, the castle state that rides with unit bundles.
#include "messages/unit_world_messages.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "clan/clan_services.h"
#include "effects/objects/effect_services.h"
#include "effects/starters/fireworks.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "gamedata/motion_states.h"
#include "interface/zezovuro_overlay.h"
#include "items/item_services.h"
#include "net/area_links.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "protocol/world_messages.h"
#include "net/message_reader.h"
#include "net/net_atomic.h"
#include "messages/net_services.h"
#include "net/protocol.h"
#include "messages/request_senders.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "messages/skill_requests.h"
#include "messages/unit_finders.h"
#include "gamedata/clan_code.h"
#include "sound/bgm_stream.h"
#include "sound/game_sound.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/event_arena.h"
#include "world/field_warps.h"
#include "world/delayed_events.h"
#include "world/play_state.h"
#include "world/play_rules.h"
#include "world/world_events.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

int32_t ClientFlagWord = 0;

namespace {

constexpr uint32_t STAT_BLOCK_RESEND_MS = 60000;
constexpr int CASTLE_FIELD = 33;
constexpr int CASTLE_TAKEN_LOCK_STEPS = 400;
constexpr int CASTLE_TAKEN_ANNOUNCEMENT = 14;
// The arena is field 30, entered from the town of field 9.
constexpr int ARENA_ENTRY_FIELD = 30;
constexpr int ARENA_TOWN_FIELD = 9;
constexpr int ARENA_ENTRY_ANIM = 1;
constexpr int ARENA_ENTRY_ROUND = -2;
constexpr DWORD ARENA_ENTRY_MS = 3000;
constexpr int APPEARANCE_EFFECT = 6500;
constexpr int EFFECT_SOUND = 4096;

// After a message the unit plays at most the last 70 of its records.
void LimitRingLag(smUNIT* unit) {
    if (unit->ringWriteIndex - unit->ringIndex > UNIT_RING_LAG_MAX)
        unit->ringIndex = unit->ringWriteIndex - UNIT_RING_LAG_MAX;
}

// The unit a message names at +8, as every unit message does.
smUNIT* FindUnitOfMessage(const MessageReader& m) {
    return FindCharacterById(m.Int32(offsetof(sUNIT_STATE, id)));
}

smUNIT* CreateNetworkUnit(int id, int linkKind) {
    smUNIT* unit = FindFreeUnitSlot();
    if (!unit) return nullptr;
    unit->Init();
    unit->inUse = 1;
    unit->smCharInfo.szName[0] = 0;
    unit->controller = UNIT_CONTROLLER_NETWORK;
    unit->bodyModel = nullptr;
    unit->motion = nullptr;
    unit->serverId = static_cast<uint32_t>(id);
    unit->linkKind = linkKind;
    return unit;
}

// The event record after a bundle's sub-messages, of at least its kind and target.
void ApplyCastleState(const MessageReader& m, int at) {
    const int kind = m.Int32(at + offsetof(sUNIT_EVENT, kind));
    if (kind == UNIT_EVENT_FIELD || kind == UNIT_EVENT_BATTLE) {
        if (!m.Fits(at, offsetof(sUNIT_EVENT, value) + 4)) return;
        const int i = kind == UNIT_EVENT_FIELD ? 0 : 1;
        SiegeWindow::deadline[i] = GameClock + (i == 0 ? 5000 : 10000);
        SiegeWindow::value[i] = m.Int32(at + offsetof(sUNIT_EVENT, value));
        return;
    }
    // The record's last word is not read: one that ends after the counters is taken.
    sCASTLE_STATE_EVENT e{};
    if (kind != UNIT_EVENT_SIEGE || !m.Copy(at, CASTLE_STATE_EVENT_READ, &e)) return;
    SiegeWindow::previous = SiegeWindow::castle;
    CastleSiegeStatus& c = SiegeWindow::castle;
    c.gateDown = e.gateDown;
    c.state = e.state;
    c.ownerClan = e.ownerClan;
    static_assert(sizeof c.soldierCounts == sizeof e.soldiers);
    std::memcpy(c.soldierCounts, e.soldiers, sizeof c.soldierCounts);
    c.elapsedSeconds = e.elapsedSeconds;
    c.totalSeconds = e.totalSeconds;
    SiegeWindow::SetSiegeTime(c.totalSeconds - c.elapsedSeconds);
    // The own character's siege and battle points grow by the deltas the record carries.
    SiegeWindow::counters[0] = static_cast<int16_t>(SiegeWindow::counters[0] + e.counterGains[0]);
    SiegeWindow::counters[1] = static_cast<int16_t>(SiegeWindow::counters[1] + e.counterGains[1]);
    const CastleSiegeStatus& p = SiegeWindow::previous;
    if (c.state == 3 && p.state == 1) {
        // The siege is decided: nobody attacks for a while, and the winners cheer.
        AttackLockSteps = CASTLE_TAKEN_LOCK_STEPS;
        StopBgm();
        QueueAnnounceSound(CASTLE_TAKEN_ANNOUNCEMENT);
        SiegeWindow::ShowSiegeResult();
        if (PlayerUnit && c.ownerClan && c.ownerClan == NormalizeClanCode(PlayerUnit->smCharInfo.clanCode))
            PlayerUnit->SetMotion(MOTION_STATE_CHEER);
    } else if (c.state == 0 && p.state != 0) {
        // The owner is named by its normalised code, as for the cheer above: the character's own
        // code may carry the server's digits, and compared whole it would send the owners away.
        const int32_t clan = PlayerUnit ? PlayerUnit->smCharInfo.clanCode : 0;
        if (!clan || NormalizeClanCode(clan) != c.ownerClan) WarpToField(CASTLE_FIELD);
    }
    if (GameClock - StatBlockTime > STAT_BLOCK_RESEND_MS) {
        StatBlockTime = GameClock;
        SendCharStatBlock();
    }
    if (c.ownerClan != p.ownerClan) UpdateClanFlags(c.ownerClan);
}

} // namespace

int GetLinkKind(const smCONNECTION* link, bool extendAsMain) {
    int kind = 1;
    if (link && link == lpConnUser)
        kind = 2;
    else if (link && link == lpConnExtend)
        kind = extendAsMain && lpConnExtend == lpConnMain ? 1 : 3;
    if (kind == 1 && AreaConnTable.areaMode && link) {
        if (link == AreaConnTable.current[0]) return 11;
        if (link == AreaConnTable.current[1]) return 12;
    }
    return kind;
}

int OnUnitStateMessage(const MessageReader& m) {
    smUNIT* unit = FindUnitOfMessage(m);
    if (!unit) return 1;
    if (!unit->ApplyStreamRecords(m.data(), m.size())) {
        LogDroppedMessage(m, "its records do not fit");
        return 0;
    }
    LimitRingLag(unit);
    return 1;
}

int OnAttackResult(const MessageReader& m) {
    if (m.UInt32(offsetof(sUNIT_HIT, check)) != MakeAttackResultCheck(m.data())) return 1;
    return OnUnitStateMessage(m);
}

int OnUnitInfoBundle(const MessageReader& m) {
    sUNIT_BUNDLE bundle;
    if (!ReadMessage(m.data(), m.size(), &bundle)) return 0;
    const int32_t count = bundle.count;
    // Every sub-message must lie inside the message before any is applied.
    if (count < 0 || count > UNIT_BUNDLE_COUNT_MAX) {
        LogDroppedMessage(m, "impossible sub-message count");
        return 0;
    }
    int end = UNIT_BUNDLE_HEADER;
    for (int i = 0; i < count; ++i) {
        const int32_t sub = m.Fits(end, UNIT_BUNDLE_SUB_MIN) ? m.Int32(end) : 0;
        if (sub < UNIT_BUNDLE_SUB_MIN || sub > m.size() - end) {
            LogDroppedMessage(m, "a sub-message does not fit");
            return 0;
        }
        end += sub;
    }
    const int linkKind = GetLinkKind(m.link(), false);
    int created = 0;
    int at = UNIT_BUNDLE_HEADER;
    for (int i = 0; i < count; ++i) {
        // Each sub-message starts with its size, its code and its unit's id, as a single position does.
        const int32_t sub = m.Int32(at);
        const BYTE* data = m.data() + at;
        const uint32_t code = m.UInt32(at + offsetof(sUNIT_STATE, head.code));
        const int id = m.Int32(at + offsetof(sUNIT_STATE, id));
        smUNIT* unit = FindCharacterById(id);
        if (unit) {
            unit->ApplyStreamPacket(data, sub);
            LimitRingLag(unit);
        } else if (created < UNIT_BUNDLE_CREATE_MAX ||
                   (code == MSG_UNIT_STATE_PACKED && created < UNIT_BUNDLE_CREATE_PACKED_MAX)) {
            unit = CreateNetworkUnit(id, linkKind);
            if (unit) {
                ++created;
                const TransUnitInfo* cached =
                    sub >= UNIT_STATE_SIZE || code != MSG_UNIT_STATE ? UpdateCachedUnitPos(data) : nullptr;
                if (cached) {
                    unit->RecvUnitInfo(cached, sizeof *cached);
                    UpdatePartyFlags(unit);
                } else {
                    // Its records ask again after a gap while no answer has come.
                    unit->infoAskTime = GameClock;
                    SendCharInfoRequest(m.link(), id);
                }
            }
        }
        at += sub;
    }
    // The castle state may follow the last sub-message.
    if (PlayerUnit && m.Fits(at, offsetof(sUNIT_EVENT, value)) &&
        m.UInt32(at + offsetof(sUNIT_EVENT, head.code)) == MSG_UNIT_EVENT &&
        m.Int32(at + offsetof(sUNIT_EVENT, targetId)) == static_cast<int32_t>(PlayerUnit->serverId))
        ApplyCastleState(m, at);
    return 1;
}

int OnUnitInfoFull(const MessageReader& m) {
    TransUnitInfo info;
    if (!ReadMessage(m.data(), m.size(), &info)) return 0;
    smUNIT* unit = FindCharacterById(info.id);
    if (unit) {
        unit->RecvUnitInfo(m.data(), m.size());
        UpdatePartyFlags(unit);
    }
    if (info.smCharInfo.kind == UNIT_KIND_MONSTER && info.smCharInfo.unitSubtype != UNIT_SUBTYPE_SUMMONED)
        AddCachedUnitInfo(&info);
    return 1;
}

int OnRequestCharInfo(const MessageReader& m) {
    const int32_t revision = m.Int32(offsetof(sCHAR_INFO_REQUEST, revision));
    if (PlayerUnit && revision != PlayerUnit->smCharInfo.infoRevision) SendCharInfo();
    return 1;
}

int OnShortUnitInfo(const MessageReader& m) {
    smUNIT* unit = FindUnitOfMessage(m);
    if (!unit) return 1;
    unit->RecvShortUnitInfo(m.data(), m.size());
    UpdatePartyFlags(unit);
    return 1;
}

int OnWarpField(const MessageReader& m) {
    const int z = m.Int32(offsetof(sWARP_FIELD, z));
    const int field = m.Int32(offsetof(sWARP_FIELD, field));
    const int x = m.Int32(offsetof(sWARP_FIELD, x));
    if (field < 0 || field > FIELD_NUMBER_MAX || field >= FieldCount || !FieldTable[field].szStageFile[0]) {
        LogDroppedMessage(m, "no such field");
        return 0;
    }
    // Entering the arena from its town starts the entry animation and a short round with no
    // number of its own, which ends by placing the player at the first arena point.
    if (field == ARENA_ENTRY_FIELD && GetPlayerFieldNumber() == ARENA_TOWN_FIELD) {
        LoadZezovuroData();
        if (!ZezovuroAnims[ARENA_ENTRY_ANIM].number) {
            StartZezovuroAnim(ARENA_ENTRY_ANIM, &EventAnnounceAnim, 0);
            EventArenaState.round = ARENA_ENTRY_ROUND;
            EventArenaState.roundEnd = GameClock + ARENA_ENTRY_MS;
            EventArenaState.returnTarget = 0;
            StopBgm();
        }
    }
    ClearPortrait();
    if (!LoadFieldAt(field, x, z)) return 1; // a field this client cannot load: the warp is ignored
    if (!PlayerUnit) return 1;
    PlayerUnit->SetPosition(x, 0, z, 0, PlayerUnit->angleY, 0);
    // Both camera positions follow at once, and the stage under the new position is found.
    SettlePlayerAfterWarp();
    return 1;
}

int OnGroundItems(const MessageReader& m) {
    const int32_t count = m.Int32(offsetof(sGROUND_ITEMS, count));
    if (!m.CountFits(GROUND_ITEMS_HEADER, count, GROUND_ITEM_ROW_SIZE)) {
        LogDroppedMessage(m, "the item rows do not fit");
        return 0;
    }
    const int linkKind = GetLinkKind(m.link(), true);
    for (int i = 0; i < count; ++i) {
        sGROUND_ITEM_ROW row;
        m.Copy(GROUND_ITEMS_HEADER + i * GROUND_ITEM_ROW_SIZE, sizeof row, &row);
        if (DropItem* item = FindGroundItem(row.x, row.z)) {
            item->dropTime = GameClock;
            continue;
        }
        DropItem* slot = FindFreeGroundItemSlot();
        if (!slot) continue;
        slot->Set(row);
        slot->linkKind = linkKind;
    }
    return 1;
}

int OnGroundItemGone(const MessageReader& m) {
    DropItem* item =
        FindGroundItem(m.Int32(offsetof(sGROUND_ITEM_GONE, x)), m.Int32(offsetof(sGROUND_ITEM_GONE, z)));
    if (!item) return 1;
    // The frame draws ground items under both locks, taken in this order.
    EnterCriticalSection(&RenderLock);
    LockTextureList();
    item->Close();
    UnlockTextureList();
    LeaveCriticalSection(&RenderLock);
    return 1;
}

int OnEffectAt(const MessageReader& m) {
    // The messages of some kinds end before the last words.
    sEFFECT_AT e{};
    m.Copy(0, std::min<int>(m.size(), sizeof e), &e);
    switch (e.kind) {
    case EFFECT_AT_PLACE:
        StartEffectObject(e.first, e.second, e.third, 3500, 1);
        PlayEffectSound(EFFECT_SOUND, e.first, e.second, e.third, 0);
        break;
    case EFFECT_AT_SUBMIT:
        if (smUNIT* u = FindUnitById(e.unitId)) {
            StartEffectObject(u->pX, u->pY, u->pZ, 5001, 1);
            PlayCommonSoundRate(7, GetDistanceVolume(u->pX, u->pY, u->pZ), 1600);
        }
        break;
    case EFFECT_AT_UNIT_A:
        if (smUNIT* u = FindUnitById(e.first)) StartUnitEventEffectA(u, e.second);
        break;
    case EFFECT_AT_UNIT_B:
        if (smUNIT* u = FindUnitById(e.first)) StartUnitEventEffectB(u);
        break;
    case EFFECT_AT_APPEARANCE:
        if (smUNIT* u = FindUnitById(e.unitId)) {
            StartSkillEffectObject(u->pX, u->pY, u->pZ, 0, 0, 0, APPEARANCE_EFFECT, 0);
            PlayEffectSound(EFFECT_SOUND, u->pX, u->pY, u->pZ, 0);
        }
        break;
    case EFFECT_AT_SPARKLE: {
        smUNIT* a = FindUnitById(e.first);
        smUNIT* b = FindUnitById(e.second);
        if (a && b) StartTargetSparkleEffect(a, b);
        break;
    }
    case EFFECT_AT_FIREWORKS: {
        smUNIT* u = FindUnitById(e.unitId);
        if (!u || u == PlayerUnit) break;
        // A number without four base-20 digits splits into 0xFF digits, which light no firework.
        const uint32_t split = SplitBase20Number(e.first);
        for (int i = 0; i < 4; ++i)
            AddDelayedCharEvent(DELAYED_FIREWORK, GameClock + 1000 + 500 * i, Base20Digit(split, i), 0, 0, u);
        break;
    }
    default:
        break;
    }
    return 1;
}

int OnUnitFlag(const MessageReader& m) {
    if (PlayerUnit && PlayerUnit->serverFlag >= 0) PlayerUnit->serverFlag = m.Int32(12);
    return 1;
}

int OnClientFlag(const MessageReader& m) {
    ClientFlagWord = m.Int32(offsetof(sCLIENT_FLAG, value));
    return 1;
}

int OnAppearance(const MessageReader& m) {
    if (!PlayerUnit || PlayerUnit->smCharInfo.stateEndTime) return 1;
    SetCharAppearanceMode(m.Int32(offsetof(sAPPEARANCE, mode)), m.Int32(offsetof(sAPPEARANCE, seconds)));
    StartSkillEffectObject(PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ, 0, 0, 0, APPEARANCE_EFFECT, 0);
    PlayEffectSound(EFFECT_SOUND, PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ, 0);
    if (m.Int32(offsetof(sAPPEARANCE, keepBonus)) == 0) InventoryWindow::SetAttackPowerBonus(15, 0);
    return 1;
}

int OnAreaServer(const MessageReader& m) {
    StartAreaServerThread(m.data());
    return 1;
}
