// The world tests' bench: a game folder in which the field-table set-up runs (a model file in each
// folder it checks), with the sample fields copied in on request, and guards for the globals the
// tests change.
#pragma once

#include "support/temp_dir.h"
#include "units/unit_fixture.h"
#include "world/field_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace world_test {

class WorldFixture : public ::testing::Test {
  protected:
    testing_support::ScopedGameDir game;
    unit_test::SavedList saved;

    void SetUp() override {
        for (const char* folder :
             {"field/zorodive/", "image/dovarada/items/dropitem/", "effect/sky/skyrain/"})
            game.dir().write(std::string(folder) + "sample.smd", "x");
        plat::ForgetPathCache();
        Keep(FieldTable);
        Keep(FieldCount);
    }
    void TearDown() override { saved.clear(); }

    template <class T> void Keep(T& value) { saved.push_back(unit_test::Save(value)); }

    // Copies folders of the project's sample game folder into the test's.
    void CopySample(std::initializer_list<const char*> folders) {
        namespace fs = std::filesystem;
        for (const char* folder : folders) {
            fs::create_directories(game.dir().file(folder));
            fs::copy(fs::path(GAME_DATA_DIR) / folder, game.dir().file(folder),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        plat::ForgetPathCache();
    }
};

} // namespace world_test
