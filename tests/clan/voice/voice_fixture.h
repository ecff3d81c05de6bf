// The voice-chat bridge's tests: the clan module's state kept, a game folder of their own, shared
// memory names of this test process only, and a game window on the test thread whose procedure
// hands message 1027 to the bridge, as the window procedure does.
#pragma once

#include "base/process_globals.h"
#include "clan/voice/voice_chat_bridge.h"
#include "net/chat_log.h"
#include "platform/file_mapping.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "support/clan_module_guard.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace testing_support {

// The process's shared memory names kept apart from other test programs for the life of the object.
class ScopedSharedMemoryScope {
  public:
    ScopedSharedMemoryScope() {
        plat::SetSharedMemoryScope(("voicetest-" + std::to_string(getpid())).c_str());
    }
    ~ScopedSharedMemoryScope() { plat::SetSharedMemoryScope(""); }
};

class VoiceBridgeTest : public ::testing::Test {
  protected:
    static LRESULT CALLBACK GameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == VOICE_CHAT_MESSAGE) {
            OnVoiceChatMessage();
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    void SetUp() override {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = GameProc;
        wc.lpszClassName = "VoiceTestGame";
        RegisterClassA(&wc);
        MainWindow =
            CreateWindowExA(0, "VoiceTestGame", "game", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(MainWindow, nullptr);
        VoiceBridge = {};
        VoiceBridge.pendingRequest = VOICE_REQUEST_NONE;
        voiceServerIp[0] = 0;
        voiceServerPort = voiceConnected = pushToTalk = clanInfoSent = 0;
        std::memset(recentSpeakers, 0, sizeof recentSpeakers);
        voiceStatusText[0] = 0;
        clanHostMissing = 0;
        std::snprintf(LoginAccount, sizeof LoginAccount, "%s", "account1");
        std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", "Forest");
    }
    void TearDown() override {
        VoiceBridge.memory.Close();
        DestroyWindow(MainWindow);
        UnregisterClassA("VoiceTestGame", nullptr);
    }
    // Serves the game window's queue until nothing is left in it.
    static void PumpGame() {
        MSG msg;
        while (PeekMessageA(&msg, MainWindow, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    // The chat lines added since the test began, oldest first.
    std::vector<std::string> NewChatLines() const {
        std::vector<std::string> lines;
        for (int i = chatStart_; i < ChatLogRing.writeCount; ++i)
            lines.emplace_back(ChatLogRing.lines[i % CHAT_LOG_LINES].text);
        return lines;
    }

    ClanModuleGuard clan_;
    ScopedSharedMemoryScope scope_;
    ScopedGameDir dir_;
    ScopedValue<HWND> mainWindow_{MainWindow};
    ScopedBytes<smCHAT_LOG_RING> chatLog_{ChatLogRing};
    ScopedValue<int> chatShow_{ChatShowCounter};
    // A stand-in that is merely slow under load still answers; the test of one that stops serving
    // puts the game's own timeout back.
    ScopedValue<UINT> sendTimeout_{voiceSendTimeoutMs, 60000u};
    ScopedBytes<decltype(LoginAccount)> account_{LoginAccount};
    ScopedBytes<decltype(ServerGroupName)> server_{ServerGroupName};
    int chatStart_ = ChatLogRing.writeCount;
};

} // namespace testing_support
