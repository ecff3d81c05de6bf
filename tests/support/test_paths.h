// Where the tests find the source tree, its sample data and the build folder. The paths are
// compiled into one object only (test_paths.cpp), so every other test object is the same in
// any clone and the compiler cache can share it. Every test source sees these names (the test
// targets include this header first).
#pragma once

namespace testing_support {
const char* SourceDir();
const char* DataDir();
const char* BuildDir();
} // namespace testing_support

#define GAME_SOURCE_DIR (::testing_support::SourceDir())
#define GAME_DATA_DIR (::testing_support::DataDir())
#define GAME_BUILD_DIR (::testing_support::BuildDir())
