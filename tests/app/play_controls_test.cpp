// Every control the README lists, driven as the window system delivers it to the game window in
// the game view on the sample home town, with a device drawing each frame: a control that answers
// changes what the player sees, not only a value.
#include "play_session_fixture.h"

#include "engine/camera_state.h"
#include "app/graphics_start.h"
#include "base/input_state.h"
#include "base/settings.h"
#include "engine/d3d_device.h"
#include "interface/char_status.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "interface/party_window.h"
#include "items/item_windows.h"
#include "items/prize_box.h"
#include "net/chat_channels.h"
#include "net/chat_log.h"
#include "messages/trade_requests.h"
#include "net/message_families.h"
#include "protocol/gift_messages.h"
#include "protocol/trade_messages.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/character_vitals.h"
#include "items/item_table.h"
#include "interface/item_flow.h"
#include "world/item_serial.h"
#include "world/world_services.h"
#include "skills/skill_costs.h"
#include "skills/skill_services.h"
#include "skills/skill_window.h"
#include "support/sample_character.h"
#include "support/inventory_guard.h"
#include "support/recording_font.h"
#include "support/trade_guard.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace play_session {

namespace {

struct View {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The frame the window shows.
View Shown() {
    View f;
    if (!plat::ReadWindowImage(MainWindow, nullptr, 0, &f.width, &f.height)) return f;
    f.pixels.resize(size_t(f.width) * size_t(f.height));
    plat::ReadWindowImage(MainWindow, f.pixels.data(), f.pixels.size(), &f.width, &f.height);
    return f;
}

// The light of the hour changes every pixel a little from frame to frame; a pixel whose colour
// moved by more than this (the three channels' differences added) shows something else.
constexpr int kPixelNoise = 48;

// The share of pixels of a part of the frame that show something else, in per mille: by default
// the game view above the main bar.
struct Area {
    int left, top, right, bottom; // in 800 x 600
};
constexpr Area kGameView{0, 0, 800, 450};

int ChangedPerMille(const View& a, const View& b, Area area = kGameView) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 0;
    area.right = std::min(area.right, a.width);
    area.bottom = std::min(area.bottom, a.height);
    int changed = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const size_t i = size_t(y) * a.width + x;
            int d = 0;
            for (int shift = 0; shift < 24; shift += 8)
                d += std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
            changed += d > kPixelNoise;
        }
    return static_cast<int>(int64_t(changed) * 1000 /
                            (int64_t(area.bottom - area.top) * (area.right - area.left)));
}

} // namespace

class PlayControlsTest : public PlaySessionTest {
  public:
    using ShellFixture::Input;

  protected:
    ScopedValue<int> cameraMode{InterfaceMainBar::cameraMode};
    ScopedBytes<decltype(SettingsWindow::Options)> settings{SettingsWindow::Options};
    ScopedValue<DWORD> disconnect{DisconnectTime};
    ScopedValue<int> yaw{CameraYaw}, pitch{CameraPitch}, distance{CameraDistance};
    ScopedValue<int> mouseX{MousePosX}, mouseY{MousePosY};

    void SetUp() override {
        PlaySessionTest::SetUp();
        // The interface's images and the effects (the post-processing among them) as well as the
        // fields.
        for (const char* folder : {"image", "effect"})
            std::filesystem::copy(std::string(GAME_DATA_DIR) + "/" + folder, gameDir.dir().file(folder),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::skip_existing);
        plat::ForgetPathCache();
        // The settings a fresh game.ini gives.
        for (SettingOption& o : SettingsWindow::Options)
            o = SettingOption{};
        SettingsWindow::ResetToDefaults();
        for (SettingOption& o : SettingsWindow::Options)
            o.applied = o.edited;
        // The device as start-up makes it, with the render states and the texture list.
        ASSERT_TRUE(InitD3D(MainWindow));
        ApplyClientSize(1, 800, 600);
        // The game is entered from the start screens, which set up the drawing buffers.
        ASSERT_EQ(SetGameMode(1), 1);
        ASSERT_NO_FATAL_FAILURE(EnterGame());
        // The session's character id comes without the character's record, which reads as no
        // character and ends the game: the record is not what these tests are about.
        DisconnectTime = 0;
        // The game view settles: the camera's start goals reached, the fields' textures in.
        for (int i = 0; i < 100; ++i)
            Frame(20);
    }
    void TearDown() override {
        PlaySessionTest::TearDown();
        CloseD3d();
    }

  public:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Pump();
            Frame(20);
        }
    }
    // What the same frames change with no input: the view's own motion (the player's idle
    // motion, the sky).
    int IdleChange(int frames, Area area = kGameView) {
        const View before = Shown();
        Frames(frames);
        return ChangedPerMille(before, Shown(), area);
    }
    // The player as the sample Fighter, his skill list built afresh with nothing learned.
    static void MakeSampleFighter() {
        smUNITINFO& info = PlayerUnit->smCharInfo;
        info.classCode = 1;
        info.level = net_test::SAMPLE_LEVEL;
        std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
        SkillWindow::BuildSkillList();
    }
    void Key(WPARAM key, bool down) {
        Input(down ? WM_KEYDOWN : WM_KEYUP, key, down ? 1 : static_cast<LPARAM>(0xC0000001u));
    }
    // The pointer moved to (x, y), pressed and let go there, a frame after each.
    void ClickAt(int x, int y) {
        const LPARAM at = MAKELPARAM(x, y);
        Input(WM_MOUSEMOVE, 0, at);
        Frames(1);
        Input(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Frames(2);
        Input(WM_LBUTTONUP, 0, at);
        Frames(1);
    }
    void HoldKeys(std::initializer_list<WPARAM> keys, int frames) {
        for (WPARAM k : keys)
            Key(k, true);
        Frames(frames);
        for (auto k = std::rbegin(keys); k != std::rend(keys); ++k)
            Key(*k, false);
    }
};

// Each camera control against its value and the frame: the frames with the control held change
// well beyond what the same frames change on their own.
TEST_F(PlayControlsTest, CameraKeysAndTheWheelMoveTheView) {
    struct Case {
        const char* name;
        int mode; // the camera mode the control answers in
        std::function<void(PlayControlsTest&)> act;
        int* value;
        int sign; // the way the value moves
    } cases[] = {
        {"Left", CAMERA_MODE_FIXED, [](PlayControlsTest& t) { t.HoldKeys({VK_LEFT}, 10); }, &CameraYaw, +1},
        {"Right", CAMERA_MODE_FIXED, [](PlayControlsTest& t) { t.HoldKeys({VK_RIGHT}, 10); }, &CameraYaw, -1},
        {"Up", CAMERA_MODE_MANUAL, [](PlayControlsTest& t) { t.HoldKeys({VK_UP}, 20); }, &CameraDistance, -1},
        {"Down", CAMERA_MODE_MANUAL, [](PlayControlsTest& t) { t.HoldKeys({VK_DOWN}, 20); }, &CameraDistance,
         +1},
        {"Ctrl+Down", CAMERA_MODE_MANUAL,
         [](PlayControlsTest& t) {
             t.HoldKeys({VK_CONTROL, VK_DOWN}, 10);
         },
         &CameraPitch, +1},
        {"Ctrl+Up", CAMERA_MODE_MANUAL,
         [](PlayControlsTest& t) {
             t.HoldKeys({VK_CONTROL, VK_UP}, 10);
         },
         &CameraPitch, -1},
        {"Page Down", CAMERA_MODE_MANUAL, [](PlayControlsTest& t) { t.HoldKeys({VK_NEXT}, 10); },
         &CameraPitch, -1},
        {"Page Up", CAMERA_MODE_MANUAL, [](PlayControlsTest& t) { t.HoldKeys({VK_PRIOR}, 10); }, &CameraPitch,
         +1},
        {"wheel", CAMERA_MODE_MANUAL,
         [](PlayControlsTest& t) {
             // Over the game view: over the chat box the wheel scrolls its history instead.
             t.Input(WM_MOUSEMOVE, 0, MAKELPARAM(400, 200));
             for (int i = 0; i < 3; ++i)
                 t.Input(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(400, 200));
             t.Frames(20);
         },
         &CameraPitch, -1},
    };
    for (const Case& c : cases) {
        InterfaceMainBar::cameraMode = c.mode;
        // The camera eases to the mode's own goals, and the last case's values ease out.
        int idle = 0;
        for (int tries = 0; tries < 50 && (idle = IdleChange(20)) > 20; ++tries) {
        }
        const View before = Shown();
        const int value = *c.value;
        c.act(*this);
        const int changed = ChangedPerMille(before, Shown());
        EXPECT_EQ(*c.value > value   ? 1
                  : *c.value < value ? -1
                                     : 0,
                  c.sign)
            << c.name << ": " << value << " -> " << *c.value;
        EXPECT_GT(changed, idle + 50)
            << c.name << ": the view changed " << changed << " per mille, " << idle << " on its own";
    }
}

TEST_F(PlayControlsTest, ZTurnsThroughTheThreeCameraModes) {
    const int first = InterfaceMainBar::cameraMode;
    for (int i = 1; i <= 3; ++i) {
        Key('Z', true);
        Frames(2);
        Key('Z', false);
        Frames(2);
        EXPECT_EQ(InterfaceMainBar::cameraMode, (first + i) % 3) << i;
    }
}

TEST_F(PlayControlsTest, TheLeftButtonHeldOnTheGroundWalksThePlayer) {
    smUNIT* own = PlayerUnit;
    const int x = own->pX, z = own->pZ;
    const int idle = IdleChange(20);
    const View before = Shown();
    // Ahead of the player on the screen, above the main bar and clear of the windows.
    const LPARAM at = MAKELPARAM(400, 150);
    Input(WM_MOUSEMOVE, 0, at);
    Frames(1);
    Input(WM_LBUTTONDOWN, MK_LBUTTON, at);
    Frames(5); // 100 ms held
    Input(WM_LBUTTONUP, 0, at);
    Frames(15);
    EXPECT_TRUE(own->pX != x || own->pZ != z) << "the player stands where he stood";
    const int changed = ChangedPerMille(before, Shown());
    EXPECT_GT(changed, idle + 50) << changed << " per mille, " << idle << " on its own";
}

// The right button uses its skill: the sample Fighter's Roar, where skills act (the forest; the
// town refuses them).
TEST_F(PlayControlsTest, TheRightButtonUsesItsSkill) {
    std::unique_ptr<unit_test::SavedBytes> skills = unit_test::Save(PlayerSkillList);
    ScopedValue<SkillRecord*> right{SelectedRightSkill}, current{lpCurrentSkill};
    ScopedValue<uint32_t> group{SkillWindow::dwSkillGroup};
    ScopedBytes<decltype(ChargeStepCounter)> charge{ChargeStepCounter};
    smUNIT* own = PlayerUnit;
    // Into the forest by logic steps alone: drawing each frame of the walk would only take time.
    own->angleY = smHeadingTo(own->pX >> 8, own->pZ >> 8, 1700, -16400);
    own->movingFlag = 1;
    for (int i = 0; i < 20000 && (own->pX >> 8) < 1650; ++i)
        Steps(1);
    own->angleY = smHeadingTo(own->pX >> 8, own->pZ >> 8, own->pX >> 8, -13000);
    for (int i = 0; i < 20000 && GetUnitField(own) != &FieldTable[2]; ++i)
        Steps(1);
    own->movingFlag = 0;
    ASSERT_EQ(GetUnitField(own), &FieldTable[2])
        << "the player stands at " << (own->pX >> 8) << ", " << (own->pZ >> 8);
    MakeSampleFighter();
    smUNITINFO& info = own->smCharInfo;
    SkillRecord& roar = PlayerSkillList[net_test::SAMPLE_ROAR_ROW];
    ASSERT_NE(roar.dwCode, 0u);
    roar.nLevel = net_test::SAMPLE_SKILL_LEVEL;

    info.mana = info.manaMax = info.stamina = info.staminaMax = 1000;
    SelectedRightSkill = &roar;
    // Charged since its last use.
    roar.nChargeGauge = roar.nChargeTarget = SKILL_CHARGE_FULL;
    roar.nChargePeriod = 1;
    Frames(1);
    ASSERT_EQ(roar.bUsable, 1);
    const int mana = GetPlayerMana();
    const LPARAM at = MAKELPARAM(400, 150);
    Input(WM_MOUSEMOVE, 0, at);
    Input(WM_RBUTTONDOWN, MK_RBUTTON, at);
    Frames(1);
    Input(WM_RBUTTONUP, 0, at);
    // The skill is paid for as it starts (the test's model has no skill motion to show it).
    EXPECT_TRUE(FramesUntil([&] { return GetPlayerMana() == mana - SkillManaCost(&roar); }, 10))
        << "mana " << mana << " -> " << GetPlayerMana();
    EXPECT_EQ(roar.nChargeGauge, 0) << "the gauge starts again";
}

// S opens and closes the skill panel; F1..F8 pick the skills bound to them onto the buttons, and
// bind the row held in the open panel. A Fighter before his first class change sees his first five
// rows: Raving (row 3) goes on the left button by F1, Impact (row 4) on the right by F2.
TEST_F(PlayControlsTest, TheSkillKeysOpenThePanelAndBindAndSelectSkills) {
    constexpr int IMPACT_ROW = 4;
    std::unique_ptr<unit_test::SavedBytes> skills = unit_test::Save(PlayerSkillList);
    ScopedValue<SkillRecord*> left{SelectedLeftSkill}, right{SelectedRightSkill}, current{lpCurrentSkill};
    ScopedValue<uint32_t> group{SkillWindow::dwSkillGroup};
    ScopedValue<int32_t> open{SkillWindow::bOpen, 0}, train{bSkillTrainMode, 0};
    ScopedBytes<sSKILL_WINDOW_STATE> window{SkillWindowState};
    ScopedBytes<sMAIN_BAR_STATE> bar{MainBarState};
    MakeSampleFighter();
    SkillRecord& raving = PlayerSkillList[net_test::SAMPLE_RAVING_ROW];
    SkillRecord& impact = PlayerSkillList[IMPACT_ROW];
    ASSERT_NE(raving.dwCode, 0u);
    ASSERT_NE(impact.dwCode, 0u);
    struct Bound {
        SkillRecord* record;
        int key, hand;
    } bound[] = {{&raving, 1, 1}, {&impact, 2, 2}};
    for (const Bound& b : bound) {
        b.record->nLevel = net_test::SAMPLE_SKILL_LEVEL;
        b.record->nHotKey = b.key;
        b.record->nHotKeyHand = b.hand;
    }
    SelectedLeftSkill = SelectedRightSkill = nullptr;
    Frames(2);

    const Area whole{0, 0, 800, 600};
    const int idle = IdleChange(5, whole);
    const View closed = Shown();
    HoldKeys({'S'}, 2);
    Frames(5);
    ASSERT_EQ(SkillWindow::bOpen, 1);
    const int changed = ChangedPerMille(closed, Shown(), whole);
    EXPECT_GT(changed, idle + 50) << changed << " per mille, " << idle << " on its own";

    HoldKeys({VK_F2}, 2);
    EXPECT_EQ(SelectedRightSkill, &impact);
    HoldKeys({VK_F1}, 2);
    EXPECT_EQ(SelectedLeftSkill, &raving);

    // Impact held with the right button in the open panel takes F3 (and leaves F2), and F3 then
    // picks it.
    int32_t box[4];
    SkillRowScreenBox(IMPACT_ROW, box);
    const LPARAM at = MAKELPARAM((box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
    Input(WM_MOUSEMOVE, 0, at);
    Frames(2);
    Input(WM_RBUTTONDOWN, MK_RBUTTON, at);
    Frames(2);
    HoldKeys({VK_F3}, 2);
    Input(WM_RBUTTONUP, 0, at);
    Frames(2);
    EXPECT_EQ(impact.nHotKey, 3);
    EXPECT_EQ(impact.nHotKeyHand, 2);
    SelectedRightSkill = nullptr;
    HoldKeys({VK_F2}, 2);
    EXPECT_EQ(SelectedRightSkill, nullptr) << "F2 names nothing any more";
    HoldKeys({VK_F3}, 2);
    EXPECT_EQ(SelectedRightSkill, &impact);

    HoldKeys({'S'}, 2);
    Frames(2);
    EXPECT_EQ(SkillWindow::bOpen, 0);
}

// Ctrl+Enter pins the chat box, which then shows the chat history: a line said appears in it.
TEST_F(PlayControlsTest, CtrlEnterPinsTheChatBoxWhichShowsTheLinesSaid) {
    ScopedValue<int> pinned{InterfaceMainBar::chatPinned};
    HoldKeys({VK_CONTROL, VK_RETURN}, 1);
    Frames(2);
    ASSERT_EQ(InterfaceMainBar::chatPinned, 1);
    // The history's pane, left of the main bar and above the tabs.
    const Area pane{16, 420, 290, 564};
    const int idle = IdleChange(5, pane);
    const View before = Shown();
    Key(VK_RETURN, true);
    Key(VK_RETURN, false);
    for (char c : std::string("well met"))
        Input(WM_CHAR, static_cast<WPARAM>(c), 1);
    Key(VK_RETURN, true);
    Key(VK_RETURN, false);
    Frames(5);
    EXPECT_EQ(ChatLogRing.writeCount, 1);
    const int changed = ChangedPerMille(before, Shown(), pane);
    EXPECT_GT(changed, idle + 10) << changed << " per mille, " << idle << " on its own";
}

// A key tapped with no delay (its press and its release queued together before the next frame, as
// a tool that types keys sends them) acts once: the first tap opens or switches on what the key
// gives (or switches off what is on), a second tap undoes it.
TEST_F(PlayControlsTest, AKeyTappedWithinOneFrameActsOnce) {
    ScopedValue<int> pinned{InterfaceMainBar::chatPinned};
    ScopedValue<int> bag{InventoryWindow::isOpen};
    ScopedValue<int> status{CharStatusWindow::isOpen};
    const struct Case {
        const char* name;
        std::vector<WPARAM> keys; // pressed in this order, let go in the other
        std::function<bool()> on;
    } cases[] = {
        {"V: the bag", {'V'}, [] { return InventoryWindow::isOpen != 0; }},
        {"C: the character's status", {'C'}, [] { return CharStatusWindow::isOpen != 0; }},
        {"Enter: the chat input", {VK_RETURN}, [] { return ActiveChatEdit == ChatEdit; }},
        {"Ctrl+Enter: the pinned chat box",
         {VK_CONTROL, VK_RETURN},
         [] { return InterfaceMainBar::chatPinned != 0; }},
    };
    const auto tap = [](const std::vector<WPARAM>& keys) {
        for (WPARAM k : keys)
            plat::InjectInput(MainWindow, WM_KEYDOWN, k, 1);
        for (auto k = keys.rbegin(); k != keys.rend(); ++k)
            plat::InjectInput(MainWindow, WM_KEYUP, *k, static_cast<LPARAM>(0xC0000001u));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool before = c.on();
        tap(c.keys);
        Frames(2);
        EXPECT_NE(c.on(), before) << "the tap was lost";
        tap(c.keys);
        Frames(2);
        EXPECT_EQ(c.on(), before) << "the second tap did not undo the first";
        for (WPARAM k : c.keys)
            EXPECT_EQ(KeyDownTable[k], 0) << "key " << k << " left down";
        Frames(30); // the windows slid away
    }
}

// The chat box shows its history whenever it shows: opened for typing with Enter, left shown when
// an empty line closes the input, pinned with Ctrl+Enter; Escape takes it away with the input, or
// the pinned box alone.
TEST_F(PlayControlsTest, TheChatBoxShowsItsHistoryWheneverItShows) {
    ScopedValue<int> pinned{InterfaceMainBar::chatPinned};
    ScopedValue<HWND> edit{ActiveChatEdit};
    ScopedBytes<smCHAT_LOG_RING> log{ChatLogRing};
    ScopedBytes<sCHAT_CHANNEL_RINGS> channels{ChatChannelRings};
    ScopedValue<int> chatMode{ChatMode, 0}, chatScroll{ChatHistoryScroll, 0};
    std::memset(&ChatChannelRings, 0, sizeof ChatChannelRings);
    const std::string said = "a line of the log";
    AddChatLine(said.c_str());
    auto press = [](PlayControlsTest& t, std::initializer_list<WPARAM> keys) {
        t.HoldKeys(keys, 1);
        t.Frames(1);
    };
    struct Case {
        const char* name;
        std::function<void(PlayControlsTest&)> act;
        bool shown;
    } cases[] = {
        {"nothing pressed", [](PlayControlsTest&) {}, false},
        {"Enter opens the input", [&](PlayControlsTest& t) { press(t, {VK_RETURN}); }, true},
        {"an empty line sent closes the input",
         [&](PlayControlsTest& t) {
             press(t, {VK_RETURN});
             press(t, {VK_RETURN});
         },
         true},
        {"Escape closes the input",
         [&](PlayControlsTest& t) {
             press(t, {VK_RETURN});
             press(t, {VK_ESCAPE});
         },
         false},
        {"Ctrl+Enter pins the box",
         [&](PlayControlsTest& t) {
             press(t, {VK_CONTROL, VK_RETURN});
         },
         true},
        {"Escape unpins it",
         [&](PlayControlsTest& t) {
             press(t, {VK_CONTROL, VK_RETURN});
             press(t, {VK_ESCAPE});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveChatEdit = nullptr;
        InterfaceMainBar::chatPinned = 0;
        Frames(2);
        c.act(*this);
        testing_support::TextRecordingFont recorder;
        {
            ScopedValue<ID3DXFont*> font{TextFont, &recorder};
            Frames(1);
        }
        bool shown = false;
        for (const testing_support::TextRecordingFont::Row& row : recorder.rows)
            shown = shown || (row.x == 16 && row.text == said);
        EXPECT_EQ(shown, c.shown) << "input " << (ActiveChatEdit != nullptr) << ", pinned "
                                  << InterfaceMainBar::chatPinned;
    }
}

// 1, 2 and 3 drink the potion on that place of the belt; bought potions go onto the belt first (a
// new character's place holds two) and the rest into the bag; Shift with the key, the pointer on a
// potion stack of the open bag, fills that place from the stack.
TEST_F(PlayControlsTest, TheBeltKeysDrinkItsPotionsAndShiftFillsAPlaceFromTheBag) {
    testing_support::InventoryGuard inventory;
    // The tonic's icon is registered with this session's device: the registration goes with it,
    // as a fresh process has none, or a later session would draw a stale index.
    struct IconsReleased {
        ~IconsReleased() { ReleaseInventoryIcons(); }
    } icons;
    smUNIT* own = PlayerUnit;
    InventoryWindow::RecalcCharacterStats(0);
    ASSERT_EQ(own->smCharInfo.potionCapacity, 2) << "a new character's belt place";
    // Five tonics as a purchase brings them: the shop's item with this client's own part. Strong
    // ones, so that a drink shows on the gauge of the character's thousand points of life.
    uint32_t code = 0;
    ASSERT_GE(FindItemDefByShortCode("PL101", &code), 0);
    sITEMINFO info = {};
    info.code = code;
    info.count = 5;
    info.weight = 1;
    info.lifeGain[0] = 200, info.lifeGain[1] = 300;
    info.serial = 0x5150;
    info.checksum = GetItemChecksum(&info, info.serial);
    sITEM tonics = {};
    ASSERT_EQ(MakeItemSlot(&info, &tonics), 1);
    ASSERT_EQ(InventoryWindow::AddItem(&tonics, 0), 1);
    const sITEM* first = WornItem(11);
    ASSERT_NE(first, nullptr) << "the tonics did not go onto the belt";
    EXPECT_EQ(first->info.count, 2);
    const sITEM* bag = nullptr;
    for (const sITEM& item : InventoryWindow::page1)
        if (item.inUse && !item.equipPos && item.info.code == code) bag = &item;
    ASSERT_NE(bag, nullptr) << "the rest did not go into the bag";
    EXPECT_EQ(bag->info.count, 3);

    // Hurt, he drinks from the first place: his life rises, the life gauge with it.
    const int hurt = PlayerInfo->lifeMax / 2;
    SetPlayerLife(hurt);
    Frames(5);
    const Area lifeGauge{316, 500, 336, 594};
    const int idle = IdleChange(20, lifeGauge);
    const View before = Shown();
    Key('1', true);
    Frames(1);
    Key('1', false);
    EXPECT_TRUE(FramesUntil([&] { return GetPlayerLife() >= hurt + 200; }, 200))
        << "life " << GetPlayerLife() << " of " << PlayerInfo->lifeMax;
    Frames(5);
    ASSERT_NE(WornItem(11), nullptr);
    EXPECT_EQ(WornItem(11)->info.count, 1);
    EXPECT_GT(ChangedPerMille(before, Shown(), lifeGauge), idle + 50)
        << "life " << hurt << " -> " << GetPlayerLife() << " of " << PlayerInfo->lifeMax;

    // The bag opened (V), the pointer on its stack, Shift and 2: the second place takes two of it.
    Key('V', true);
    Frames(1);
    Key('V', false);
    Frames(30);
    ASSERT_TRUE(InventoryWindow::isOpen);
    const int x = bag->x + bag->pixelWidth / 2, y = bag->y + bag->pixelHeight / 2;
    Input(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Frames(2);
    const Area secondPlace{521, 565, 547, 591};
    const View empty = Shown();
    Key(VK_SHIFT, true);
    Key('2', true);
    Frames(1);
    Key('2', false);
    Key(VK_SHIFT, false);
    Frames(2);
    ASSERT_NE(WornItem(12), nullptr) << "the second place took nothing from the stack at " << x << ", " << y;
    EXPECT_EQ(WornItem(12)->info.count, 2);
    EXPECT_EQ(bag->info.count, 1);
    EXPECT_GT(ChangedPerMille(empty, Shown(), secondPlace), 100) << "the second place shows no tonic";
}

// A player standing beside ours asks for a trade (his request as the server relays it): the
// request box shows with its buttons.
static void AskForATrade(PlayControlsTest&) {
    constexpr int kAskerId = 77;
    smUNIT& asker = OtherUnits[0];
    std::memset(static_cast<void*>(&asker.smCharInfo), 0, sizeof asker.smCharInfo);
    asker.inUse = asker.ready = 1;
    asker.serverId = kAskerId;
    asker.pX = PlayerUnit->pX + 100 * 256;
    asker.pY = PlayerUnit->pY;
    asker.pZ = PlayerUnit->pZ;
    std::snprintf(asker.smCharInfo.szName, sizeof asker.smCharInfo.szName, "%s", "Wren");
    LastTradeRequest = {};
    const sTRADE_REQUEST_MESSAGE m = MakeTradeRequest(TRADE_STEP_ASK, PlayerUnit->serverId, kAskerId);
    RecvTradeMessage(nullptr, &m, static_cast<int>(sizeof m));
    ASSERT_EQ(TradeWindow::requestPending, 1);
}

// The server offers the account's waiting gift (its answer as the server writes it): the reward
// offer box shows with its Yes and No.
static void OfferAGift(PlayControlsTest&) {
    sGIFT_ANSWER m = {};
    m.head.size = GIFT_ANSWER_SIZE;
    m.head.code = MSG_INPUT_BOX_ANSWER;
    std::snprintf(m.itemName, sizeof m.itemName, "%s", "gold");
    std::snprintf(m.text, sizeof m.text, "%s", "Gold for the road");
    m.nextCode = ITEM_CODE_GOLD;
    m.nextValue = 1000;
    RecvTradeMessage(nullptr, &m, GIFT_ANSWER_SIZE);
    ASSERT_EQ(MessageBoxState.reward.open, 1);
}

// The server's answer that opens the star box (its header alone), drawn where the gift offer is.
static void OpenTheStarBox(PlayControlsTest&) {
    const smPACKET_HEADER m{static_cast<int32_t>(sizeof m), MSG_BOX_RESULT};
    RecvTradeMessage(nullptr, &m, static_cast<int>(sizeof m));
    ASSERT_EQ(MessageBoxState.star.open, 1);
}

// A press on a window's button is the window's alone: the button acts, and the player, who stood,
// stands where he stood.
TEST_F(PlayControlsTest, APressOnAWindowsButtonDoesNotWalkThePlayer) {
    ScopedValue<int> pinned{InterfaceMainBar::chatPinned};
    testing_support::TradeGuard trade;
    ScopedBytes<smUNIT> asker{OtherUnits[0]};
    ScopedBytes<sPORTRAIT_STATE> portrait{PortraitState};
    ScopedBytes<decltype(PartyListNames)> whisperNames{PartyListNames};
    ScopedBytes<sMAIN_BAR_STATE> bar{MainBarState};
    ScopedBytes<sCHAR_STATUS_STATE> status{CharStatusState};
    // The gift offer fills the prize box and opens the bag beside it; its Yes and the star box
    // send their answers.
    ScopedBytes<sMESSAGE_BOX_STATE> boxes{MessageBoxState};
    ScopedBytes<sPRIZE_BOX> prize{PrizeBox};
    ScopedBytes<sBOX_ANSWER> boxAnswer{LastBoxAnswer};
    ScopedValue<int> bag{InventoryWindow::isOpen};
    ScopedValue<bool> settingsOpen{SettingsWindow::IsOpen};
    ScopedValue<int32_t> settingsTab{SettingsWindow::CurrentTab};
    ScopedValue<int> chatMode{ChatMode}, chatScroll{ChatHistoryScroll};
    smUNIT* own = PlayerUnit;
    // The settings window's panel starts at (width / 2 - 280, (height - 600) / 2 + 50).
    const int panelX = 800 / 2 - 280, panelY = 50;
    struct Case {
        const char* name;
        std::function<void(PlayControlsTest&)> open; // shows the window as a player does
        POINT button;
        std::function<bool()> acted;
    } cases[] = {
        {"the system menu's settings entry",
         [](PlayControlsTest& t) { t.HoldKeys({'X'}, 2); },
         {740, 484},
         [] { return SettingsWindow::IsOpen; }},
        {"the settings window's Cancel",
         [](PlayControlsTest& t) {
             t.HoldKeys({'X'}, 2);
             t.ClickAt(740, 484);
         },
         {panelX + 27 + 40, panelY + 402 + 10},
         [] { return !SettingsWindow::IsOpen; }},
        {"the chat box's trade tab",
         [](PlayControlsTest& t) {
             t.HoldKeys({VK_CONTROL, VK_RETURN}, 1);
         },
         {100 + 40 * 3 + 20, 570},
         [] { return CharStatusState.chatTab == 3; }},
        {"the chat box's size button",
         [](PlayControlsTest& t) {
             t.HoldKeys({VK_CONTROL, VK_RETURN}, 1);
         },
         {20, 570},
         [] { return CharStatusState.chatSize == 1; }},
        {"the trade request box's accept",
         AskForATrade,
         {659, 23},
         [] { return TradeWindow::requestPending == 0; }},
        {"the trade request box's decline",
         AskForATrade,
         {659, 44},
         [] { return TradeWindow::requestPending == 0; }},
        {"the gift offer's Yes", OfferAGift, {195, 347}, [] { return MessageBoxState.reward.open == 0; }},
        {"the gift offer's No", OfferAGift, {265, 347}, [] { return MessageBoxState.reward.open == 0; }},
        {"the star box's close", OpenTheStarBox, {230, 347}, [] { return MessageBoxState.star.open == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsWindow::IsOpen = false;
        MainBarState.systemMenuShown = 0;
        InterfaceMainBar::chatPinned = 0;
        CharStatusState.chatTab = 0;
        CharStatusState.chatSize = 0;
        InventoryWindow::isOpen = 0;
        Frames(2);
        c.open(*this);
        Frames(2);
        ASSERT_TRUE(FramesUntil([&] { return own->movingFlag == 0; }, 50));
        const int x = own->pX, z = own->pZ;
        ClickAt(c.button.x, c.button.y);
        Frames(20);
        EXPECT_TRUE(c.acted()) << "the button did nothing";
        EXPECT_EQ(own->pX, x) << "the player walked";
        EXPECT_EQ(own->pZ, z) << "the player walked";
    }
}

// The personal shop's title box holds the chat field: what is typed is the title, and Enter says
// nothing in the chat.
TEST_F(PlayControlsTest, EnterSaysNothingWhileTheShopTitleBoxHoldsTheChatField) {
    ScopedValue<int32_t> titleBox{PersonalShopTitleBoxOpen, 1};
    ScopedValue<HWND> active{ActiveChatEdit, ChatEdit};
    ASSERT_NE(ChatEdit, nullptr);
    SetWindowTextA(ChatEdit, "");
    for (char c : std::string("Axes"))
        Input(WM_CHAR, static_cast<WPARAM>(c), 1);
    Key(VK_RETURN, true);
    Key(VK_RETURN, false);
    Frames(2);
    EXPECT_EQ(ChatLogRing.writeCount, 0);
    char typed[16] = {};
    GetWindowTextA(ChatEdit, typed, sizeof typed);
    EXPECT_STREQ(typed, "Axes");
    EXPECT_EQ(ActiveChatEdit, ChatEdit);
    SetWindowTextA(ChatEdit, "");
}

TEST_F(PlayControlsTest, ShiftEscAndClosingTheWindowQuit) {
    struct Case {
        const char* name;
        std::function<void(PlayControlsTest&)> act;
    } cases[] = {
        {"Shift+Esc",
         [](PlayControlsTest& t) {
             t.Key(VK_SHIFT, true);
             t.Key(VK_ESCAPE, true);
             t.Key(VK_ESCAPE, false);
             t.Key(VK_SHIFT, false);
         }},
        {"close", [](PlayControlsTest& t) { t.Input(WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : cases) {
        QuitRequested = 0;
        c.act(*this);
        EXPECT_EQ(QuitRequested, 1) << c.name;
    }
    QuitRequested = 0;
}

} // namespace play_session
