// The stand-in start field: until the field loaders exist, entering the game builds the field
// table, loads the home town's stage into the first slot of the stage pair with its placed
// models, and its first linked field into the second slot, and stands the player at the town's
// start point nearest the world's origin, so that the game view shows a world to walk in.
#include <cstdio>

#include "engine/ase_stage.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/stage_objects.h"
#include "engine/texture_list.h"
#include "units/unit_services.h"
#include "world/field_record.h"
#include "world/world_services.h"

namespace {

constexpr int kHomeTown = 3;

smSTAGE* LoadedStages[2] = {}; // the stages this stand-in loaded and owns

smSTAGE* LoadFieldInto(int slot, sFIELD* field) {
    smSTAGE* stage = LoadAseStage(field->szStageFile, nullptr);
    if (!stage) return nullptr;
    stage->ready = 1; // the loading code marks a stage it filled
    char path[FIELD_OBJECT_PATH_SIZE];
    for (int i = 0; i < field->ObjectCount; ++i) {
        const int animated = field->GetObjectPath(i, path);
        if (path[0] && stage->props) stage->props->AddProp(path, animated ? path : nullptr);
    }
    LoadedStages[slot] = stage;
    PlayStagePair.stage[slot] = stage;
    PlayStagePair.field[slot] = field;
    snprintf(PlayStagePair.fileName[slot], sizeof(PlayStagePair.fileName[slot]), "%s", field->szStageFile);
    return stage;
}

} // namespace

// PLACEHOLDER: waits for the start field of the play logic (home town by class, saved fields,
// the minimap); loads the home town and its first linked field.
int InitStartField() {
    InitFieldTable();
    CloseStagePair();
    sFIELD* town = &FieldTable[kHomeTown];
    if (!LoadFieldInto(0, town)) return 0;
    if (town->LinkCount > 0 && town->Link[0].lpField) LoadFieldInto(1, town->Link[0].lpField);
    LoadPendingTextures(); // the stages' and the models' textures
    if (PlayerUnit) {
        int x = 0, z = 0;
        town->GetNearestStartPoint(0, 0, &x, &z);
        PlayerUnit->stageSlot = 0;
        PlayerUnit->SetPosition(x, 0, z, 0, 0, 0);
    }
    return 1;
}

// PLACEHOLDER: waits for the pair of loaded stages; frees what the stand-in loaded (slot 1, then
// slot 0) and empties the pair.
int CloseStagePair() {
    for (int i = 1; i >= 0; --i) {
        delete LoadedStages[i];
        LoadedStages[i] = nullptr;
        PlayStagePair.stage[i] = nullptr;
        PlayStagePair.field[i] = nullptr;
        PlayStagePair.fileName[i][0] = 0;
    }
    if (PlayerUnit) PlayerUnit->stageSlot = -1;
    return 1;
}

// PLACEHOLDER: waits for the world drawing of the loaded stages; draws them with their models.
int DrawStagePair(int x, int y, int z, int ax, int ay, int az) {
    int drawn = 0;
    for (smSTAGE* stage : PlayStagePair.stage)
        if (stage) drawn += stage->DrawWithProps(x, y, z, ax, ay, az);
    return drawn;
}

// PLACEHOLDER: waits for the sky override of the play logic; the sky of the field under the
// player.
int ResetSky() {
    return SelectSkyForCode(0);
}
