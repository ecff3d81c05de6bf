// The unit tests' bench: a game folder made once per process from the project's sample models
// (with their model-information caches and merged skeletons), fresh model caches per test, and
// guards that put back every global a test changes.
#pragma once

#include "base/process_globals.h"
#include "base/shell_state.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "items/item_services.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "win32.h"
#include "world/model_release.h"
#include "world/world_services.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace unit_test {

namespace fs = std::filesystem;

// Puts a global's bytes back when the test ends.
class SavedBytes {
  public:
    SavedBytes(void* at, size_t size)
        : at_(at), bytes_(static_cast<uint8_t*>(at), static_cast<uint8_t*>(at) + size) {}
    ~SavedBytes() { std::memcpy(at_, bytes_.data(), bytes_.size()); }
    SavedBytes(const SavedBytes&) = delete;
    SavedBytes& operator=(const SavedBytes&) = delete;

  private:
    void* at_;
    std::vector<uint8_t> bytes_;
};

// Saved values put back newest first, so that a value saved twice ends with the bytes it had
// before the first save.
class SavedList {
  public:
    SavedList() = default;
    SavedList(const SavedList&) = delete;
    SavedList& operator=(const SavedList&) = delete;
    ~SavedList() { clear(); }
    void push_back(std::unique_ptr<SavedBytes> saved) { list_.push_back(std::move(saved)); }
    void clear() {
        while (!list_.empty())
            list_.pop_back();
    }

  private:
    std::vector<std::unique_ptr<SavedBytes>> list_;
};

template <class T> std::unique_ptr<SavedBytes> Save(T& value) {
    return std::make_unique<SavedBytes>(static_cast<void*>(&value), sizeof(value));
}

// The current directory for the life of the object.
class ScopedCwd {
  public:
    explicit ScopedCwd(const std::string& dir) {
        char buffer[4096];
        if (getcwd(buffer, sizeof(buffer))) previous_ = buffer;
        EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
        plat::ForgetPathCache();
    }
    ~ScopedCwd() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << previous_;
        plat::ForgetPathCache();
    }

  private:
    std::string previous_;
};

// The sample models' and fields' game folder (with a model file in each folder the field-table
// set-up checks), made on first use and removed when the process ends.
inline const std::string& SampleGameDir() {
    static std::unique_ptr<testing_support::TempDir> dir;
    if (!dir) {
        dir = std::make_unique<testing_support::TempDir>();
        for (const char* folder : {"char/sample", "char/monster/mirecrawler", "image/dovarada/items/dropitem",
                                   "object/sample", "field/zorodive", "field/forest", "effect/sky/skyrain",
                                   "char/tmabcd", "char/flag", "effect/lowlevelpet", "effect/pcbangpet"}) {
            fs::create_directories(dir->file(folder));
            fs::copy(fs::path(GAME_DATA_DIR) / folder, dir->file(folder), fs::copy_options::recursive);
        }
        ScopedCwd in(dir->path());
        InitSinCosTables();
        auto def = std::make_unique<smMODELDEF>();
        for (const char* text : {"char\\sample\\hero.inf", "char\\monster\\mirecrawler\\mirecrawler.inf",
                                 "char\\tmABCD\\B002.ini", "char\\flag\\flag.ini"})
            EXPECT_EQ(MakeModelInfoCache(text, def.get()), 1) << text;
    }
    return dir->path();
}

// Writes a file of the current game folder, named as the game names it.
inline void WriteGameFile(const std::string& name, const std::string& text) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    plat::ForgetPathCache();
}

// Writes a model-information text into the current game folder and makes its cache.
inline void MakeModelText(const std::string& name, const std::string& text) {
    WriteGameFile(name, text);
    auto def = std::make_unique<smMODELDEF>();
    ASSERT_EQ(MakeModelInfoCache(name.c_str(), def.get()), 1) << name;
}

constexpr const char* kHero = "char\\sample\\hero.inf";
constexpr const char* kCrawler = "char\\monster\\mirecrawler\\mirecrawler.inf";
constexpr const char* kCrate = "object\\sample\\crate.ase";

// Item codes of the sample's held models and the definition rows the tests fill. The rows are
// those the model information's weapon names read.
constexpr int kAxe = 0x01010100;
constexpr int kBow = 0x01060100;
constexpr int kSword = 0x01070100;
constexpr int kShield = 0x02040100;
constexpr int kAxeRow = 0, kBowRow = 2, kSwordRow = 3, kShieldRow = 6;

class UnitFixture : public ::testing::Test {
  protected:
    SavedList saved;
    std::unique_ptr<ScopedCwd> cwd;

    void SetUp() override {
        const std::string& dir = SampleGameDir();
        Keep(ItemDefTable);
        Keep(GameMode);
        Keep(GameClock);
        Keep(PlayStagePair);
        Keep(PlayerUnit);
        Keep(LastFailedUnitLoadTime);
        Keep(DefaultUnitStage);
        Keep(UnitDrawCamera);
        Keep(WinSizeX);
        Keep(WinSizeY);
        Keep(ScreenFocal);
        Keep(ScreenCentreX);
        Keep(ScreenCentreY);
        Keep(QuitRequested);
        cwd = std::make_unique<ScopedCwd>(dir);
        InitSinCosTables();
        InitModelCaches();
        GameMode = 2;
        FillItemRow(kAxeRow, kAxe, "wa101", 4);
        FillItemRow(kBowRow, kBow, "ws101", 6);
        FillItemRow(kSwordRow, kSword, "ws201", 6);
        FillItemRow(kShieldRow, kShield, "ds101", 2);
    }

    void TearDown() override {
        FreeModelCaches();
        InitModelCaches();
        cwd.reset();
        saved.clear();
    }

    template <class T> void Keep(T& value) { saved.push_back(Save(value)); }

    static void FillItemRow(int row, int code, const char* model, int slotMask) {
        sITEM& it = ItemDefTable[row];
        it = sITEM{};
        it.itemCode = (uint32_t)code;
        it.slotMask = slotMask;
        std::strncpy(it.modelName, model, sizeof(it.modelName) - 1);
    }

    // A unit of the test's own with the file's body model, ready and standing.
    static std::unique_ptr<smUNIT> MakeUnit(const char* body, int classCode = 1,
                                            int kind = UNIT_KIND_PLAYER) {
        auto unit = std::make_unique<smUNIT>();
        unit->smCharInfo.classCode = classCode;
        if (!LoadUnitModel(unit.get(), body, nullptr, nullptr, nullptr)) return nullptr;
        unit->smCharInfo.kind = kind;
        return unit;
    }

    // The motions of a definition with a state code, in order.
    static std::vector<int> MotionsOf(const smMODELDEF* def, int state) {
        std::vector<int> out;
        for (int i = 0; i < def->motionCount && i < MODEL_MOTION_MAX; ++i)
            if (def->motions[i].stateCode == state) out.push_back(i);
        return out;
    }
};

} // namespace unit_test
