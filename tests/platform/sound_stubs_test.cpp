/*
 * Checks how the movie and mixer calls fail where no such object or device exists: an error code
 * comes back and the caller's output pointer is cleared, so code that tests only the pointer also
 * sees the failure.
 */
#include "dshow.h"
#include "mmsystem.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundMovieTest, CreatingAFilterGraphFailsWithANullObject) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    IGraphBuilder* graph = reinterpret_cast<IGraphBuilder*>(&graph); // garbage that must be cleared
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(graph, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, nullptr),
              E_POINTER);
    // The second initialization returned S_FALSE but still counts, so two calls are needed before
    // S_OK can come again.
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK); // balanced again
    CoUninitialize();
}

TEST(SoundMicMixerTest, DeviceZeroCannotBeOpened) {
    MIXERCAPSA caps{};
    EXPECT_EQ(mixerGetDevCapsA(0, &caps, sizeof caps), (MMRESULT)MMSYSERR_BADDEVICEID);
    // Starts non-null, so the null check below proves that the failed open wrote to it.
    HMIXER mixer = reinterpret_cast<HMIXER>(&caps);
    EXPECT_EQ(mixerOpen(&mixer, 0, 0, 0, 0), (MMRESULT)MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mixer, nullptr);
    EXPECT_EQ(mixerGetNumDevs(), 0u);
}

} // namespace
