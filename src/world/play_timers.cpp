// The timed tasks of play that run every few steps: the help box's refresh, the clan record's
// sync, the revive countdown, the skies and background loops by field and hour, the scene
// lights, the weather, the end of an alternative appearance, the saves and the ambient sounds.
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "effects/objects/effect_services.h"
#include "engine/engine_config.h"
#include "engine/fog_lights.h"
#include "engine/sky.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "messages/game_save.h"
#include "messages/request_senders.h"
#include "protocol/request_layouts.h"
#include "sound/game_sound.h"
#include "sound/sound_buffers.h"
#include "units/unit.h"
#include "world/char_appearance.h"
#include "world/event_arena_areas.h"
#include "world/field_record.h"
#include "world/field_warps.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/world_events.h"
#include "world/world_services.h"

namespace {

constexpr DWORD HELP_REFRESH_GAP = 12000;
constexpr int CASTLE_ZONE_FIELD = 30;
constexpr int SIEGE_SKY = 34;
constexpr int SIEGE_LOOP = 11;
constexpr int KEEP_LOOP = -2;
constexpr int REVIVE_EFFECT = 500;
constexpr int FOREST_NIGHT_EFFECT = 1300;
constexpr int APPEARANCE_END_EFFECT = 6500;
constexpr int APPEARANCE_END_SOUND = 4096;
constexpr int APPEARANCE_END_LOCK = 350;
constexpr int RAIN_SOUND_SLOT = 1;
constexpr int AMBIENT_STOP_DISTANCE = 800;

// The clan states that keep the clan code: member, chief, sub-chief.
bool KeepsClanCode(int state) {
    return state == 100 || state == 101 || state == 104;
}

int StepToward(int value, int target) {
    return value < target ? value + 1 : value > target ? value - 1 : value;
}

void RefreshHelpBox() {
    if (dwHelpRefreshTime > dwPlayTime) return;
    dwHelpRefreshTime = dwPlayTime + HELP_REFRESH_GAP;
    // A timed box (the ranking board) is shown: the server refreshes its contents.
    if (HelpBoxWindow::HasTimedBox()) SendAreaCommand(MSG_RANKING_REFRESH, 0, 0, 0, 0);
}

void SyncClanRecord(smUNIT* player) {
    smUNITINFO& info = player->smCharInfo;
    if (!cldata.myPos || cldata.markNum == info.clanCode) return;
    if (KeepsClanCode(cldata.myPos)) {
        // The clan code is the clan's mark number; the mark's cache slot is looked up from it.
        info.clanCode = cldata.markNum;
        player->clanMarkSlot = -1;
        player->clanFlag = cldata.NFlag;
    } else {
        cldata.markNum = 0;
        info.clanCode = 0;
        player->clanFlag = 0;
    }
    ++info.infoRevision;
    SendCharStatus();
}

void StepReviveCountdown(smUNIT* player) {
    int16_t& countdown = player->smCharInfo.reviveCountdown;
    if (!countdown || --countdown) return;
    player->movingFlag = 0;
    int x = 0, z = 0;
    WarpToHomeTown(&x, &z);
    player->SetPosition(x, 0, z, 0, 0, 0);
    player->SetMotion(MOTION_REVIVE);
    StartEffectObject(player->pX, player->pY, player->pZ, REVIVE_EFFECT, 1);
    StartFadingLight(player->pX, player->pY, player->pZ, 100, 100, 100, 0, 200, 10);
    PlayUnitMotionSound(player);
    SettlePlayerAfterWarp(); // both camera points and the stage slot, as after a warp
}

// The castle field's sky and loop by the zone of the castle the player is in.
void SelectCastleSky(const smUNIT* player) {
    int sky = -1, loop = 3;
    switch (GetArenaRoom(player->pX, player->pY, player->pZ)) {
    case 0:
    case 1:
    case 3:
        sky = 33;
        break;
    case 2:
        sky = 33;
        loop = 4;
        break;
    case 4:
        sky = 32;
        break;
    case 5:
        sky = 25;
        break;
    case 6:
        sky = 24;
        break;
    default:
        break;
    }
    PlayAmbientLoop(loop);
    if (sky >= 0) SelectSkyForCode(sky);
}

void SelectFieldSky(const smUNIT* player, const sFIELD* field) {
    if (field->FieldNumber == CASTLE_ZONE_FIELD) {
        SelectCastleSky(player);
        return;
    }
    if (SiegeWindow::deadline[0] && GameClock < SiegeWindow::deadline[0] &&
        field->FieldNumber == SiegeWindow::value[0]) {
        PlayAmbientLoop(SIEGE_LOOP);
        SelectSkyForCode(SIEGE_SKY);
        return;
    }
    if (WeatherState) {
        PlayAmbientLoop(-1);
    } else {
        const int sky = field->SkyCode[GetSkyDayPart(GameHour)];
        if (sky >= 0) SelectSkyForCode(sky);
        const int loop = GetFieldAmbientLoop(field->FieldType, field->FieldNumber, GameHour);
        if (loop != KEEP_LOOP) PlayAmbientLoop(loop);
    }
    if (field->BgmCode) ChangeBgm(field->BgmCode);
}

// The scene darkness moves one step to its target every 4 steps, the light colour every 8.
void FadeSceneLights() {
    DarknessLevel = StepToward(DarknessLevel, DarknessTarget);
    if (dwPlayStep & 7) return;
    for (int i = 0; i < 3; ++i)
        AreaLightColor[i] = StepToward(AreaLightColor[i], AreaLightTarget[i]);
}

void StepWeather(const sFIELD* field) {
    if (!smConfig.rainSwitch) return;
    const int state = GetWeatherForMinute(GameMinute & 0x1FFF);
    if (state == 0) {
        WeatherState = 0;
    } else if (state == 1) {
        if (WeatherState == 0) SelectSkyForCode(0);
        if (WeatherState == 2) StopWav(RAIN_SOUND_SLOT);
        WeatherState = 1;
    } else if (WeatherState != 2) {
        const bool dry =
            field && (field->FieldType == FIELD_TYPE_DUNGEON || field->FieldNumber == CASTLE_ZONE_FIELD ||
                      field->FieldType == FIELD_TYPE_ICE);
        if (!dry) {
            PlayWavIfStopped(RAIN_SOUND_SLOT, 1, 400, 2205);
            WeatherState = 2;
            SelectSkyForCode(0);
        }
    }
}

void EndAlternativeAppearance(smUNIT* player) {
    const int32_t expiry = player->smCharInfo.stateEndTime;
    if (!expiry || GetServerTime() <= static_cast<DWORD>(expiry)) return;
    SetCharAppearanceMode(0, 0);
    StartSkillEffectObject(player->pX, player->pY, player->pZ, 0, 0, 0, APPEARANCE_END_EFFECT, 0);
    PlayEffectSound(APPEARANCE_END_SOUND, player->pX, player->pY, player->pZ, 0);
    const int column = PlayerArmourColumn;
    PlayerArmourColumn = -1; // forgotten, so the body of the same column loads again
    SetArmourModel(column, PlayerArmourFamily);
    InventoryWindow::SetAttackPowerBonus(0, 0);
    if (AttackLockSteps < APPEARANCE_END_LOCK) AttackLockSteps = APPEARANCE_END_LOCK;
}

void StartForestNightEffect(const smUNIT* player, const sFIELD* field) {
    const bool night = GameHour <= 3 || GameHour == 23;
    if (field && field->FieldType == FIELD_TYPE_FOREST && night && (dwPlayStep & 511) == 0 &&
        !(GameClock & 8))
        StartEffectObject(player->pX, player->pY, player->pZ, FOREST_NIGHT_EFFECT, 1);
}

void PlayFieldAmbience(sFIELD* field) {
    if (field) {
        field->PlayAmbientSounds();
    } else if (ResetAmbientDistance() > AMBIENT_STOP_DISTANCE) {
        PlayAmbientSound(-1, 0, 0, 0, 0);
    }
}

} // namespace

int GetSkyDayPart(int hour) {
    if (WeatherState) return 0;
    if (hour >= 4 && hour <= 21) return 0;
    return hour >= 22 ? 1 : 2;
}

int GetFieldAmbientLoop(int fieldType, int fieldNumber, int hour) {
    switch (fieldType) {
    case FIELD_TYPE_TOWN:
        return 0;
    case FIELD_TYPE_FOREST:
        return hour >= 4 && hour <= 22 ? 1 : 2;
    case FIELD_TYPE_DESERT:
        return 4;
    case FIELD_TYPE_RUIN:
        return 3;
    case FIELD_TYPE_DUNGEON:
        if (fieldNumber <= 16 || fieldNumber == 32) return 5;
        if (fieldNumber <= 23) return 6;
        if (fieldNumber <= 25) return 7;
        if (fieldNumber == 26) return 8;
        return KEEP_LOOP;
    case FIELD_TYPE_IRON:
        return 9;
    case FIELD_TYPE_ROOM:
        return -1;
    case FIELD_TYPE_ICE:
        return 12;
    default:
        return KEEP_LOOP;
    }
}

void RunPlayTimers(smUNIT* player) {
    sFIELD* field = GetUnitField(player);
    if ((dwPlayStep & 255) == 0 && player->serverId) {
        RefreshHelpBox();
        SyncClanRecord(player);
        StepReviveCountdown(player);
        field = GetUnitField(player); // the revive may have moved the player to another field
        if (field) SelectFieldSky(player, field);
    }
    if (dwPlayStep & 3) return;
    if (field && field->FieldType == FIELD_TYPE_ROOM)
        bNightLight = 0;
    else
        bNightLight = GameHour < 4 || GameHour > 22 || (field && field->FieldType == FIELD_TYPE_DUNGEON);
    FadeSceneLights();
    if ((dwPlayStep & 255) == 0) {
        StepWeather(field);
        EndAlternativeAppearance(player);
        // The save code owns the autosave and its retry (never after the quit save).
        CheckAutoSave();
        StartForestNightEffect(player, field);
    }
    PlayFieldAmbience(field);
}
