/*
 * Returns paths fixed by build macros; DataDir joins its suffix at compile time.
 */
#include "support/test_paths.h"

namespace testing_support {
const char* SourceDir() {
    return GAME_TEST_SOURCE_DIR;
}
const char* DataDir() {
    return GAME_TEST_SOURCE_DIR "/data";
}
const char* BuildDir() {
    return GAME_TEST_BUILD_DIR;
}
} // namespace testing_support
