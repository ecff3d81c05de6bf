// The clan windows against the local clan web service in a temporary game folder: the module
// idle with the service started, the record's identity set to the chief, and the clan-mark cache
// empty; all put back after the test.
#pragma once

#include "../platform/d3d9_fixture.h"
#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_mark_cache.h"
#include "clan/clan_record.h"
#include "clan_module_fixture.h"
#include "clan_web_fixture.h"
#include "engine/d3d_device.h"
#include "gamedata/unit_info.h"
#include "support/clan_module_guard.h"
#include "support/player_pointer.h"

#include <chrono>
#include <functional>

namespace clan_test {

class ClanMenuFixture : public ClanWebFixture {
  protected:
    ClanMenuFixture() {
        ResetClanModule();
        mainFrameCount = 100;
        player.level = 30;
        player.money = 4321;
        PlayerInfo = &player;
        SetClanWebHosts(service.host().c_str(), service.port(), service.host().c_str(), service.port(),
                        TICKET);
        InitClanWebService();
        SetClanIds(USER, CHIEF, SERVER);
        ClanMarks.Reset();
        lpD3DDevice = device_.dev;
    }
    ~ClanMenuFixture() override {
        ClanAuthWorker.AUTH_close();
        ClanMarks.Reset();
        ReleaseImages(cldata);
        for (sCLAN_DATA& record : charClanCache)
            ReleaseImages(record);
    }

    static void ReleaseImages(sCLAN_DATA& record) {
        for (IDirect3DTexture9** image : {&record.markImage, &record.markImage16}) {
            if (*image) (*image)->Release();
            *image = nullptr;
        }
    }

    // One step of the clan module: the completions, then the windows.
    void Step() {
        if (menusOnly) {
            // The windows built here alone, so that a hand-over to another window is seen.
            ClanAuthWorker.AUTH_complete();
            ClanMainMenu.Main();
            ClanMembershipWindow.Main();
            ClanReportWindow.Main();
        } else {
            RunClanMenus(CLAN_RUN_WINDOWS);
        }
    }
    // The player's mouse over the clan windows, a step after each message.
    testing_support::PlayerPointer pointer{[this] { Step(); }};
    void ClickAt(int x, int y) { pointer.Click(x, y); }

    // Runs the clan module's steps until done() holds, at most ms of real time; each step that
    // waits on the worker waits for its next completion.
    bool StepUntil(const std::function<bool()>& done, int ms = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            if (done()) break;
            if (C_menuN2 == 1 && webResult == -1) ClanAuthWorker.WaitForDone(50);
        }
        return true;
    }
    bool StepUntilState(int state) {
        return StepUntil([state] { return C_menuN == state; });
    }
    bool StepUntilClosed() {
        return StepUntil([] { return menuOpen == 0; });
    }

    // The own clan's mark number as the service gives it, and its files in the game folder.
    std::string MarkFile(const char* tail) const {
        return std::string("savedata/clanDATA/") + SERVER + "/10_000777" + tail;
    }

    testing_support::ClanModuleGuard clan_;
    testing_support::ScopedBytes<ClanInfoEntry[CLAN_INFO_COUNT]> cacheGuard_{ClanInfo};
    testing_support::ScopedBytes<ClanMarkCache> marksGuard_{ClanMarks};
    testing_support::ScopedValue<smUNITINFO*> playerGuard_{PlayerInfo};
    testing_support::ScopedValue<int> mouseX_{MousePosX}, mouseY_{MousePosY};
    smUNITINFO player{};
    bool menusOnly = false;
    // The name the clan's record keeps: the reply's first word.
    static constexpr char CLAN_WORD[] = "Harbor";
    d3d9test::TestDevice device_;
    testing_support::ScopedValue<IDirect3DDevice9*> deviceGuard_{lpD3DDevice};
};

} // namespace clan_test
