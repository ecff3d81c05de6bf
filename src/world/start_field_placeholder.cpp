// The stand-in start field: until the field table and the field loaders exist, entering the game
// loads the sample field into the first slot of the stage pair, with its two placed models, and
// stands the player in its town square, so that the game view shows a world.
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

constexpr char kStageFile[] = "field\\zorodive\\greenhollow.ase";
constexpr const char* kPropFiles[] = {"field\\zorodive\\greenhollow_mill.ase",
                                      "field\\zorodive\\greenhollow_well.ase"};
constexpr int kFieldTypeOpen = 512;

sFIELD StartField = {1, kFieldTypeOpen, 0, 0, 0, 0, 0, 0, 1, 1}; // served by Main; area index = number
smSTAGE* LoadedStage = nullptr; // the stage this stand-in loaded and owns

} // namespace

// PLACEHOLDER: waits for the field table and the start field; loads the sample field.
int InitStartField() {
    InitFieldTable();
    CloseStagePair();
    smSTAGE* stage = LoadAseStage(kStageFile, nullptr);
    if (!stage) return 0;
    stage->ready = 1; // the loading code marks a stage it filled
    if (stage->props)
        for (const char* prop : kPropFiles)
            stage->props->AddProp(prop, nullptr);
    LoadedStage = stage;
    LoadPendingTextures(); // the stage's and the models' textures
    PlayStagePair.stage[0] = stage;
    PlayStagePair.field[0] = &StartField;
    snprintf(PlayStagePair.fileName[0], sizeof(PlayStagePair.fileName[0]), "%s", kStageFile);
    if (PlayerUnit) {
        PlayerUnit->stageSlot = 0;
        PlayerUnit->pX = 0;
        PlayerUnit->pZ = -120 * 256;
        PlayerUnit->pY = stage->TopHeight(PlayerUnit->pX, PlayerUnit->pZ);
        PlayerUnit->angleY = 0;
    }
    return 1;
}

// PLACEHOLDER: waits for the pair of loaded stages; frees what the stand-in loaded and empties
// the pair.
int CloseStagePair() {
    delete LoadedStage;
    LoadedStage = nullptr;
    for (int i = 0; i < 2; ++i) {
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
