// The member list over the local clan web service and drawn into the back buffer.
#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"
#include "clan_module_fixture.h"
#include "clan_web_fixture.h"

#include "base/process_globals.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_services.h"
#include "clan/voice/voice_chat_bridge.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_states.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace clan_test {
namespace {

// Steps the clan member list through its states against a local web service and draws it into a
// real back buffer. The images are single flat colours, so one pixel tells which of them was drawn
// at a place. Reading goes from 903, through 910 when the mark's file is missing and back to 903,
// then to 904 for the slide and on to the open list. In 903 and 910 one call starts the request
// and a later one takes the result, so a test waits for the web result in between.
constexpr uint32_t PANEL = 0x3060A0, MEMBER_ICON = 0x20C040, TARGET_ICON = 0xE0A020;

class ClanChatListDrawTest : public ClanModuleFixture, protected ClanWebSetup {
  protected:
    testing_support::ScopedDeviceGlobals deviceGlobals;
    ScopedValue<int32_t> offsetFlags_{DrawOffsetFlags, 0};
    std::unique_ptr<d3d9test::TestDevice> device;

    // The images must be on disk before the path cache is dropped, or an earlier failed lookup
    // could hide them. The device has to exist before the textures are loaded.
    void SetUp() override {
        game.dir().write("image/party/party_win.tga", image_files::SolidTga(16, 16, 0xFF000000u | PANEL));
        game.dir().write("image/party/title-clan.tga", image_files::SolidTga(16, 16, 0xFF000000u | PANEL));
        game.dir().write("image/party/quest_win.tga", image_files::SolidTga(16, 16, 0xFF000000u | PANEL));
        game.dir().write("image/party/party_man_0.bmp", image_files::SolidBmp(13, 17, MEMBER_ICON));
        game.dir().write("image/party/chattng-icon-c.bmp", image_files::SolidBmp(16, 16, TARGET_ICON));
        plat::ForgetPathCache();
        device = std::make_unique<d3d9test::TestDevice>(800, 600, false);
        lpD3DDevice = device->dev;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        ClanChatWindow.ready = 1;
        ClanChatWindow.LoadImages();
        ClanChatWindow.RegisterPanelImages();
        LoadPendingTextures();
        voiceConnected = 0;
        chatTargetRow = pendingRow = voicePanelOpen = 0;
    }
    // The worker is closed first, then the images and textures are let go while the device is
    // still there. The global pointer is cleared before the device is destroyed, so it never
    // points to a dead one.
    void TearDown() override {
        ClanAuthWorker.AUTH_close();
        ClanChatWindow.Release();
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
    }
    // The pixel shows the colour (drawn at full or nearly full strength over black).
    bool Shows(int x, int y, uint32_t rgb) {
        const uint32_t c = device->Pixel(x, y) & 0xFFFFFF;
        for (int shift : {0, 8, 16}) {
            const int want = (rgb >> shift) & 0xFF, got = (c >> shift) & 0xFF;
            if (std::abs(want * 250 / 255 - got) > 8 && std::abs(want - got) > 8) return false;
        }
        return true;
    }
    ScopedValue<int> voice_{voiceConnected};
    // The chief of a clan whose mark file is not on disk yet, over the local web service.
    void ChiefWithoutMarkFile() {
        SetClanWebHosts(service.host().c_str(), service.port(), service.host().c_str(), service.port(),
                        TICKET);
        InitClanWebService();
        SetClanIds(USER, CHIEF, SERVER);
        CreateClanDataFolders();
        cldata.myPos = CLAN_POS_CHIEF;
        std::snprintf(cldata.clanZang, sizeof cldata.clanZang, "%s", CHIEF);
        std::snprintf(cldata.name, sizeof cldata.name, "%s", CLAN);
        std::snprintf(cldata.markNumText, sizeof cldata.markNumText, "%s", MARK);
    }
};

// After the download the members are read a second time, since the mark can be loaded only once
// its file exists. The list then shows the member and not the chief.
TEST_F(ClanChatListDrawTest, TheMembersAreReadTheMissingMarkDownloadedAndTheListSlidesIn) {
    ChiefWithoutMarkFile();
    chatListState = 903;
    chatListStep = 0;
    RunClanChatList();
    EXPECT_EQ(chatListFetched, 1);
    EXPECT_EQ(sideBoxCapture, 1);
    ASSERT_TRUE(WaitForWebResult());
    RunClanChatList();
    EXPECT_EQ(chatListState, 910) << "the mark's file is not there yet";
    EXPECT_EQ(memberListCount, 1);
    RunClanChatList();
    ASSERT_TRUE(WaitForWebResult());
    RunClanChatList();
    EXPECT_EQ(chatListState, 903) << "downloaded: the list is read again";
    RunClanChatList();
    ASSERT_TRUE(WaitForWebResult());
    RunClanChatList();
    EXPECT_EQ(chatListState, 904);
    EXPECT_NE(ClanChatWindow.markTexture, nullptr);
    EXPECT_STREQ(chatDisplayList[0], MEMBER);
    // The bound of 40 calls turns a slide that never ends into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 40 && chatListState == 904; ++i)
        RunClanChatList();
    EXPECT_EQ(chatListState, CLAN_STATE_CHAT_LIST_OPEN);
    EXPECT_EQ(ClanChatWindow.panelX, 539);
}

// Opened this way, the first read is finished inside the call itself, so the state is already 910
// on return. The loop then takes the download back to 903 and the second read on to 904.
TEST_F(ClanChatListDrawTest, TheClanPageOpenedAtOnceFetchesAMissingMarkAndStaysAtItsPlace) {
    ChiefWithoutMarkFile();
    clanServiceEnabled = 1;
    chatListOpen = 0;
    // The party window selects its clan page.
    ASSERT_EQ(OpenClanChatList(1), 1);
    EXPECT_EQ(chatListState, 910) << "the mark's file is not there yet";
    for (int expected : {903, 904}) {
        RunClanChatList();
        ASSERT_TRUE(WaitForWebResult());
        RunClanChatList();
        ASSERT_EQ(chatListState, expected);
    }
    EXPECT_NE(ClanChatWindow.markTexture, nullptr);
    // The panel never left x 539: the slide is already at its end.
    RunClanChatList();
    EXPECT_EQ(chatListState, CLAN_STATE_CHAT_LIST_OPEN);
    EXPECT_EQ(ClanChatWindow.panelX, 539);
    // The slide's last step, so the one call after 904 is enough to reach the open state.
    EXPECT_EQ(ClanChatWindow.slideStep, 28);
    EXPECT_EQ(chatListOpen, 1);
}

// The record and state are filled by hand, so no web request is involved. Rows are 20 pixels
// apart, with row 0 at y 207, and each checked pixel lies where a row's icon would be.
TEST_F(ClanChatListDrawTest, TheOpenListIsDrawnIntoTheBackBuffer) {
    cldata.myPos = CLAN_POS_MEMBER;
    std::snprintf(cldata.clanZang, sizeof cldata.clanZang, "%s", "Chief");
    std::snprintf(cldata.name, sizeof cldata.name, "%s", "Wolves");
    std::snprintf(cldata.clanWon[0], CLAN_MEMBER_NAME_SIZE, "%s", "Chief");
    std::snprintf(cldata.clanWon[1], CLAN_MEMBER_NAME_SIZE, "%s", "Ann");
    std::snprintf(cldata.clanWon[2], CLAN_MEMBER_NAME_SIZE, "%s", "Bo");
    memberListCount = 3;
    chatListState = CLAN_STATE_CHAT_LIST_OPEN;
    ClanChatWindow.SkipSlide();
    ClanChatWindow.SetMenuLayout(CLAN_STATE_CHAT_LIST_OPEN);
    // The target is stored as the row number plus a base, so row 1 must not be written as a plain
    // 1.
    chatTargetRow = 1 + CHAT_ROW_BASE; // "Ann"
    // Cleared to black, which the colour comparison counts on for icons drawn at slightly less
    // than full strength.
    device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->dev->BeginScene();
    DrawClanChatList();
    device->dev->EndScene();
    EXPECT_TRUE(Shows(545, 300, PANEL)) << "the panel at x 539";
    EXPECT_FALSE(Shows(530, 300, PANEL));
    EXPECT_FALSE(Shows(623, 207, MEMBER_ICON)) << "row 0, the chief: no mark loaded, no icon";
    EXPECT_FALSE(Shows(623, 207, TARGET_ICON));
    EXPECT_TRUE(Shows(623, 227, TARGET_ICON)) << "row 1, the whisper target";
    EXPECT_TRUE(Shows(623, 247, MEMBER_ICON)) << "row 2, a member";
    EXPECT_FALSE(Shows(623, 267, MEMBER_ICON)) << "no fourth row";
    EXPECT_FALSE(Shows(500, 300, PANEL)) << "no voice panel";
}

} // namespace
} // namespace clan_test
