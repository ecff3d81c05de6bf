// Entering and leaving play: the start field in the stage pair, the player's unit with its model
// and defaults, the other units' table and the play state; and their release at the end.
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_windows.h"
#include "effects/objects/effect_services.h"
#include "engine/engine_config.h"
#include "engine/fog_lights.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/stage_objects.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "messages/game_save.h"
#include "net/area_links.h"
#include "net/connection_table.h"
#include "net/link_hooks.h"
#include "net/server_links.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "units/drop_item.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "world/consumables.h"
#include "world/field_record.h"
#include "world/field_warps.h"
#include "world/model_release.h"
#include "world/play_models.h"
#include "world/play_state.h"
#include "world/world_events.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstring>

namespace {

// The server links find the area server and the link of the player's field here.
[[maybe_unused]] const bool LinkFieldHookSet = [] {
    LinkGameHooks.stageField = [](int slot, int* areaIndex, int* serverKind) {
        const sFIELD* field = slot >= 0 && slot < 2 ? PlayStagePair.field[slot] : nullptr;
        if (!field) return 0;
        *areaIndex = field->AreaIndex;
        *serverKind = field->ServerKind;
        return 1;
    };
    return true;
}();

// The sample folder's hero stands in when the engine configuration names no default model.
constexpr char DEFAULT_PLAYER_MODEL[] = "char\\sample\\hero.inf";
// Until the character record arrives the player carries a neutral name: the chosen character's
// when there is one, never the computer's.
constexpr char NEUTRAL_PLAYER_NAME[] = "Player";
constexpr int32_t TOWN_ENTRY_X = 446976;
constexpr int32_t TOWN_ENTRY_Z = -5057536;

void CopyStageNames() {
    for (int i = 0; i < 2; ++i) {
        const sFIELD* field = PlayStagePair.stage[i] ? PlayStagePair.field[i] : nullptr;
        std::snprintf(PlayStagePair.fileName[i], sizeof PlayStagePair.fileName[i], "%s",
                      field ? field->szStageFile : "");
    }
}

// The stages LoadFieldStage made: only those are freed here (a stage put into the pair by other
// code stays its owner's).
smSTAGE* LoadedStages[2] = {};

void PutIntoSlot(int slot, smSTAGE* stage, sFIELD* field) {
    if (PlayStagePair.stage[slot] == LoadedStages[slot]) delete LoadedStages[slot];
    LoadedStages[slot] = stage;
    PlayStagePair.stage[slot] = stage;
    PlayStagePair.field[slot] = field;
}

void SetPlayerDefaults(smUNIT* player) {
    smUNITINFO& info = player->smCharInfo;
    info.level = 1;
    info.attackMin = 5;
    info.attackMax = 10;
    std::snprintf(info.szName, sizeof info.szName, "%s", szCharName[0] ? szCharName : NEUTRAL_PLAYER_NAME);
    info.kind = UNIT_KIND_PLAYER;
    player->SetMotion(MOTION_REVIVE);
    info.appearanceMode = 1;
    info.attackRating = 100;
    info.nextLevelExp = 1000;
    info.life = 1000;
    info.lifeMax = 1000;
    player->runFlag = 1;
    bForceAttack = 0;
}

} // namespace

smSTAGE* LoadFieldStage(sFIELD* field, sFIELD* partner) {
    if (!field) return nullptr;
    for (int i = 0; i < 2; ++i)
        if (PlayStagePair.stage[i] && PlayStagePair.field[i] == field) return PlayStagePair.stage[i];
    smSTAGE* stage = new smSTAGE();
    // The terrain is shaded by the configured stage light as it loads.
    stage->shadeOffset = smConfig.stageLightBrightness;
    stage->shadeDivisor = smConfig.stageLightContrast;
    stage->lightDirX = smConfig.stageLightX;
    stage->lightDirY = smConfig.stageLightY;
    stage->lightDirZ = smConfig.stageLightZ;
    // Through the model-load queue: the loading lamp shows and the stage's textures load with it.
    QueueStageLoad(stage, field->szStageFile);
    if (!stage->ready || !stage->props) {
        Logger::Instance()->Log(LOG_GAME, "Stage Loading Error ( %s )", field->szStageFile);
        delete stage;
        return nullptr;
    }
    char path[FIELD_OBJECT_PATH_SIZE];
    for (int i = 0; i < field->ObjectCount; ++i) {
        const int animated = field->GetObjectPath(i, path);
        if (path[0]) stage->props->AddProp(path, animated ? path : nullptr);
    }
    // Mend: a stage loaded beside a partner that is in neither slot was returned unplaced, and no
    // caller keeps it: it was lost with its memory and the player stood on no stage. A partner that
    // is not loaded any more cannot keep its slot: the new field goes first.
    const int slot = partner && partner == PlayStagePair.field[0] && PlayStagePair.stage[0] ? 1 : 0;
    PutIntoSlot(slot, stage, field);
    SetMiniMapStage(slot, field, stage);
    CopyStageNames();
    if (field->ObjectCount > 0) LoadPendingTextures();
    // Loading took time that the links' silence timers must not count.
    const DWORD now = GetTickCount();
    for (DWORD& time : ServerLinks.recvTime)
        if (time) time = now;
    if (AreaConnTable.areaMode)
        for (smCONNECTION* area : AreaConnTable.link)
            if (area) area->lastRecvTime = now;
    return stage;
}

int InitStartField() {
    PlayStagePair.fileName[0][0] = 0;
    PlayStagePair.fileName[1][0] = 0;
    LoadMiniMapImages();
    InitFieldTable();
    // Where character selection handed the chosen character over: a new one has no saved field.
    if (HandOverStartField < 0) {
        LoadHomeTownAtStart();
    } else if (HandOverStartX == TOWN_ENTRY_X && HandOverStartZ == TOWN_ENTRY_Z) {
        LoadTownAtEntryPoint(&smConfig.startX, &smConfig.startZ);
    } else if (!LoadFieldAt(HandOverStartField, HandOverStartX, HandOverStartZ, &smConfig.startX,
                            &smConfig.startZ)) {
        LoadHomeTownAtStart(); // a saved field this client does not know
    }
    MainPipeline.colourOffsetR = MainPipeline.colourOffsetG = MainPipeline.colourOffsetB = 0;
    MainPipeline.colourOffsetA = 0;
    return SetMiniMapStage(0, PlayStagePair.field[0], PlayStagePair.stage[0]);
}

int InitGamePlay() {
    if (!EventCounterRecord) EventCounterRecord = new int32_t[3]();
    // Pinned for the whole game, so items dropped and picked up do not load their models again.
    PreloadCharModels();
    PreloadHeadModels();
    PreloadDropItemModels();
    ClearPartyWindow();
    dwSaveSentTime = 0;
    SaveOwedAfterAnswer = 0;
    dwAutoSaveTime = GameClock + PLAY_FIRST_AUTOSAVE;
    InterfaceMainBar::cameraMode = 2;
    InterfaceMainBar::minimapShown = 1;
    InterfaceMainBar::runFlag = 1;
    SaveRetryCount = 0;
    AttackLockSteps = 0;
    ClearPlayerTarget();
    lpHoverChar = nullptr;
    lpHoverItem = nullptr;
    bWarpPending = 0;
    dwWarpTime = 0;
    WarpGateField = -1;
    lpGateField = nullptr;

    smUNIT* player = PlayerUnit;
    if (player) {
        const int position[3] = {smConfig.startX, 0, smConfig.startZ};
        const int angles[3] = {0, 0, 0};
        int loaded = 0;
        // The hand-over of character selection, which also holds a character made just now: it
        // is in no list the server sent, and its class must be set before the server's answer to
        // the game start arrives (a player without a class is sent off).
        if (HandOverBodyFile[0]) {
            loaded = LoadUnitModel(player, HandOverBodyFile, HandOverHeadFile[0] ? HandOverHeadFile : nullptr,
                                   position, angles);
            player->smCharInfo.classCode = HandOverJob;
            if (HandOverNewValues[0]) {
                smUNITINFO& info = player->smCharInfo;
                int32_t* stats[5] = {&info.strength, &info.spirit, &info.talent, &info.agility, &info.health};
                for (int i = 0; i < 5; ++i)
                    *stats[i] = HandOverNewValues[i + 1];
            }
        } else {
            loaded =
                LoadUnitModel(player, smConfig.devModelFile[0] ? smConfig.devModelFile : DEFAULT_PLAYER_MODEL,
                              nullptr, position, angles);
        }
        if (!loaded) {
            player->Init();
            player->SetPosition(position[0], position[1], position[2], 0, 0, 0);
        }
        PlayerInfo = &player->smCharInfo;
        SetPlayerDefaults(player);
        SettlePlayerAfterWarp();
    }
    for (smUNIT& unit : OtherUnits)
        unit.Init();
    LoadPlayModels();
    LoadRainImages();
    ClearGlowSprites();
    InitFadingLights();
    ClearPendingRecovery();
    ClearDelayedEvents();
    UsedItemCode = 0;
    SiegeWindow::castle = {};
    SiegeWindow::previous = {};
    return 1;
}

int CloseGamePlay() {
    // The running effects hold material indexes of the set the shell frees after this and models
    // of the caches freed below: none outlives the play.
    ClearRunningEffects();
    ClearGlowSprites();
    // The ground items hold models of the caches freed below: the next play starts with none.
    for (DropItem& item : DropItems) {
        item.Close();
        item = DropItem{};
    }
    FreeModelCaches();
    FreePlayModels();
    delete[] EventCounterRecord;
    EventCounterRecord = nullptr;
    // The cached models are gone: no unit may point at them until the next game start.
    for (smUNIT& unit : OtherUnits) {
        unit.Init();
        unit.bodyModel = unit.headModel = nullptr;
    }
    if (PlayerUnit) {
        PlayerUnit->Init();
        PlayerUnit->bodyModel = PlayerUnit->headModel = nullptr;
    }
    ClearPlayerTarget();
    return 1;
}

int CloseStagePair() {
    for (int i = 1; i >= 0; --i)
        PutIntoSlot(i, nullptr, nullptr);
    CopyStageNames();
    if (PlayerUnit) PlayerUnit->stageSlot = -1;
    return 1;
}

int ResetSky() {
    WeatherState = 0;
    return SelectSkyForCode(0);
}

int CloseSky() {
    WeatherState = 0;
    return 1;
}
