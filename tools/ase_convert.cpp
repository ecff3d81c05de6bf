// Turns the ASE models and stages of a game folder into the binary model (.smd), skeleton (.smb)
// and stage (.smd) files the game reads, through the game's own importers and writers.
//
//   ase_convert <game folder>                      the sample models and fields of the project's data/
//   ase_convert <game folder> model <file.ase>     one rigid model
//   ase_convert <game folder> skinned <skeleton.smb> <file.ase>
//                                                  one model skinned over a skeleton file
//   ase_convert <game folder> motion <out.ase> <animation.ase>...
//                                                  animation files merged into <out>.smb
//   ase_convert <game folder> stage <file.ase>     one terrain stage, read back to check it
//
// Paths are relative to the game folder, with backslashes or slashes.
#include "base/logger.h"
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/ase_stage.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/stage.h"
#include "base/text_helpers.h"

namespace {

std::string GamePath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Whether the binary file the conversion was to leave beside the text is there.
bool Written(const std::string& file, const char* extension) {
    std::string binary = ReplaceFileExt(GamePath(file).c_str(), extension);
    if (FindCurrentCacheFile(binary.c_str(), nullptr, nullptr)) return true;
    std::fprintf(stderr, "ase_convert: %s was not written\n", binary.c_str());
    return false;
}

bool ConvertModel(const std::string& file) {
    smMODEL* model = LoadAseModel(GamePath(file).c_str(), nullptr);
    if (!model) {
        std::fprintf(stderr, "ase_convert: cannot convert %s\n", file.c_str());
        return false;
    }
    std::printf("ase_convert: %s: %d meshes\n", file.c_str(), model->meshCount);
    delete model;
    return Written(file, "smd");
}

bool ConvertSkinned(const std::string& skeletonFile, const std::string& file) {
    smMODEL* skeleton = LoadSmdSkeleton(GamePath(skeletonFile).c_str());
    if (!skeleton) {
        std::fprintf(stderr, "ase_convert: cannot read the skeleton %s\n", skeletonFile.c_str());
        return false;
    }
    SetCurrentSkeleton(skeleton);
    bool ok = ConvertModel(file);
    SetCurrentSkeleton(nullptr);
    delete skeleton;
    return ok;
}

// The skeleton stays current for the skinned models converted after it.
smMODEL* MergeMotions(const std::string& out, const std::vector<std::string>& files) {
    std::vector<std::string> paths;
    std::vector<const char*> names;
    for (const std::string& f : files)
        paths.push_back(GamePath(f));
    for (const std::string& p : paths)
        names.push_back(p.c_str());
    smMODEL* skeleton = BuildMotionModel(GamePath(out).c_str(), names.data(), (int)names.size(), 1);
    if (!skeleton) {
        std::fprintf(stderr, "ase_convert: cannot merge the motions of %s\n", out.c_str());
        return nullptr;
    }
    std::printf("ase_convert: %s: %d bones, %d motions, %d frames\n", out.c_str(), skeleton->meshCount,
                skeleton->animRangeCount, skeleton->lastFrame);
    if (!Written(out, "smb")) {
        delete skeleton;
        return nullptr;
    }
    return skeleton;
}

bool ConvertStage(const std::string& file) {
    const std::string path = GamePath(file);
    std::unique_ptr<smSTAGE> stage(LoadAseStage(path.c_str(), nullptr));
    if (!stage) {
        std::fprintf(stderr, "ase_convert: cannot convert %s\n", file.c_str());
        return false;
    }
    const std::string smd = ReplaceFileExt(path.c_str(), "smd");
    std::unique_ptr<smSTAGE> back(LoadSmdStage(smd.c_str(), nullptr));
    if (!back || back->vertexCount != stage->vertexCount || back->faceCount != stage->faceCount ||
        back->texLinkCount != stage->texLinkCount || back->lightCount != stage->lightCount) {
        std::fprintf(stderr, "ase_convert: %s does not read back as written\n", file.c_str());
        return false;
    }
    std::printf("ase_convert: %s: %d vertices, %d faces, %d materials, %d lights\n", file.c_str(),
                stage->vertexCount, stage->faceCount, stage->materialSet ? stage->materialSet->count : 0,
                stage->lightCount);
    return true;
}

// The sample fields: the home town with the models placed on it, the forest it links to, the
// forest west of that with its model, and the two event areas.
bool ConvertFields() {
    static const char* const kTownModels[] = {
        "mill",      "well",      "lamp-01",  "lamp-02",  "lamp-03",  "lamp-04", "crates-01",
        "crates-02", "crates-03", "stall-01", "stall-02", "fence-01", "sign-01", "cart-01",
    };
    bool ok = ConvertStage("field/zorodive/village-2.ase");
    for (const char* name : kTownModels)
        ok = ConvertModel(std::string("field/zorodive/greenhollow_") + name + ".ase") && ok;
    ok = ConvertStage("field/forest/fore-1.ase") && ok;
    ok = ConvertStage("field/forest/fore-2.ase") && ok;
    ok = ConvertStage("field/dungeon/dun-5.ase") && ok;
    ok = ConvertStage("field/sod/sod-1.ase") && ok;
    return ConvertModel("field/forest/2ani-01.ase") && ok;
}

// Merges a character's motion files into its skeleton, then converts its model skinned over it.
bool ConvertCharacter(const std::string& skeletonName, const std::vector<std::string>& motions,
                      const std::string& model) {
    smMODEL* skeleton = MergeMotions(skeletonName, motions);
    if (!skeleton) return false;
    SetCurrentSkeleton(skeleton);
    bool ok = ConvertModel(model);
    SetCurrentSkeleton(nullptr);
    delete skeleton;
    return ok;
}

// A skeleton read from its animated bones, then models skinned over it, as the pet managers load
// them.
bool ConvertSkeletonWithModels(const std::string& skeletonName, const std::vector<std::string>& models) {
    smMODEL* skeleton = LoadAseSkeleton(GamePath(skeletonName).c_str());
    if (!skeleton) {
        std::fprintf(stderr, "ase_convert: cannot read the skeleton %s\n", skeletonName.c_str());
        return false;
    }
    std::printf("ase_convert: %s: %d bones, %d frames\n", skeletonName.c_str(), skeleton->meshCount,
                skeleton->lastFrame);
    bool ok = Written(skeletonName, "smb");
    SetCurrentSkeleton(skeleton);
    for (const std::string& model : models)
        ok = ConvertModel(model) && ok;
    SetCurrentSkeleton(nullptr);
    delete skeleton;
    return ok;
}

bool ConvertSamples() {
    bool ok = ConvertCharacter("char/sample/hero_motion.ase",
                               {"char/sample/hero_stand.ase", "char/sample/hero_walk.ase",
                                "char/sample/hero_run.ase", "char/sample/hero_attack.ase"},
                               "char/sample/hero.ase");
    ok = ConvertCharacter("char/monster/mirecrawler/mirecrawler_motion.ase",
                          {"char/monster/mirecrawler/mirecrawler_motions.ase"},
                          "char/monster/mirecrawler/mirecrawler.ase") &&
         ok;
    // The models units hold in their hands.
    ok = ConvertModel("image/dovarada/items/dropitem/itws201.ase") && ok;
    ok = ConvertModel("image/dovarada/items/dropitem/itds101.ase") && ok;
    ok = ConvertModel("image/dovarada/items/dropitem/itwa101.ase") && ok;
    ok = ConvertModel("image/dovarada/items/dropitem/itws101.ase") && ok;
    ok = ConvertModel("image/dovarada/items/dropitem/itwt101.ase") && ok;
    // The weapons Garth the Weaponsmith sells for the other classes' first skills.
    for (const char* stem : {"itwp102", "itws202", "itwd101", "itwv101", "itwn101"})
        ok = ConvertModel(std::string("image/dovarada/items/dropitem/") + stem + ".ase") && ok;
    ok = ConvertModel("object/sample/crate.ase") && ok;
    ok = ConvertModel("effect/objanimationdata/gamestart/gamestart1.ase") && ok;
    ok = ConvertSkeletonWithModels("effect/lowlevelpet/pet_motion.ase",
                                   {"effect/lowlevelpet/pet_terry.ase", "effect/lowlevelpet/pet_nepsys.ase",
                                    "effect/lowlevelpet/pet_io.ase", "effect/lowlevelpet/pet_mute.ase"}) &&
         ok;
    ok = ConvertSkeletonWithModels("effect/pcbangpet/pet_phoenimin/phoenix.ase",
                                   {"effect/pcbangpet/pet_phoenimin/phoenix.ase"}) &&
         ok;
    return ConvertFields() && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: ase_convert <game folder> [model|skinned|motion|stage ...]\n");
        return 2;
    }
    InitSinCosTables();
    // Every run converts: the build copies the sources afresh, so their dates say nothing.
    UseSmdFiles = 0;
    ForceStageSmdWrite = 1;
    bool ok = false;
    std::string command = argc > 2 ? argv[2] : "";
    if (command.empty()) {
        ok = ConvertSamples();
    } else if (command == "stage" && argc == 4) {
        ok = ConvertStage(argv[3]);
    } else if (command == "model" && argc == 4) {
        ok = ConvertModel(argv[3]);
    } else if (command == "skinned" && argc == 5) {
        ok = ConvertSkinned(argv[3], argv[4]);
    } else if (command == "motion" && argc >= 5) {
        std::vector<std::string> files(argv + 4, argv + argc);
        smMODEL* skeleton = MergeMotions(argv[3], files);
        ok = skeleton != nullptr;
        SetCurrentSkeleton(nullptr);
        delete skeleton;
    } else {
        std::fprintf(stderr, "usage: ase_convert <game folder> [model|skinned|motion|stage ...]\n");
        return 2;
    }
    // An error the importer logged without failing the step still marks a broken sample.
    if (Logger::Instance()->ErrorsLogged() > 0) {
        std::fprintf(stderr, "ase_convert: %d error(s) logged\n", Logger::Instance()->ErrorsLogged());
        ok = false;
    }
    return ok ? 0 : 1;
}
