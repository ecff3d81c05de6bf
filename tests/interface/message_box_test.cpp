// The message box object: timed messages with their shared counter, amount boxes with typing,
// arrows and clamps, confirm boxes and their answers, and the special boxes.
#include "box_fixture.h"

#include "../platform/d3d9_fixture.h"

#include "clan/castle_tax.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/draw_2d.h"
#include "support/recording_font.h"
#include "interface/interface_fonts.h"
#include "engine/texture_list.h"
#include "platform/d3d9_record.h"
#include "interface/warp_gate_window.h"
#include "items/item_services.h"
#include "net/connection_table.h"
#include "protocol/warehouse_notes.h"
#include "messages/receive_dispatcher.h"
#include "net/server_links.h"
#include "skills/skill_box_links.h"
#include "skills/skill_info.h"
#include "skills/skill_window.h"
#include "support/crafting_guard.h"
#include "support/guards.h"
#include "support/peer_chat.h"
#include "world/item_serial.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace interface_test {
namespace {

constexpr int OK_X = BOX_X + 56, OK_Y = BOX_Y + 100;
constexpr int CANCEL_X = BOX_X + 110, CANCEL_Y = BOX_Y + 100;
constexpr int UP_X = BOX_X + 133, UP_Y = BOX_Y + 68;
constexpr int DOWN_X = BOX_X + 133, DOWN_Y = BOX_Y + 80;

class MessageBoxTest : public BoxFixture {
  protected:
    static void Steps(int n) {
        for (int i = 0; i < n; ++i)
            MessageBoxWindow::Main();
    }
};

TEST_F(MessageBoxTest, AMessageShowsForItsRowsLifetimeAndWhereItsRowPutsIt) {
    struct Case {
        int row, steps, y;
    } cases[] = {{3, 210, 5}, {12, 350, 268}, {16, 210, 268}, {99, 420, 5}, {0, 210, 5}};
    for (const Case& c : cases) {
        ResetMessageBoxTables();
        ASSERT_EQ(MessageBoxWindow::ShowMessage(c.row), 1);
        const sMESSAGE_ROW& row = MessageRows[c.row];
        EXPECT_EQ(row.y, c.y) << c.row;
        EXPECT_EQ(row.x, 440 - 5 * row.length) << c.row;
        EXPECT_EQ(row.segments, row.length * 10 / 16 - 6) << c.row;
        Steps(c.steps);
        EXPECT_EQ(row.open, 1) << c.row << " still shown after " << c.steps << " steps";
        Steps(1);
        EXPECT_EQ(row.open, 0) << c.row;
        EXPECT_EQ(MessageBoxState.counter, 0);
    }
}

TEST_F(MessageBoxTest, ANewMessageTakesOverTheRunningCount) {
    MessageBoxWindow::ShowMessage(3);
    Steps(200);
    MessageBoxWindow::ShowMessage(5);
    EXPECT_EQ(MessageRows[3].open, 0);
    Steps(10);
    EXPECT_EQ(MessageRows[5].open, 1);
    Steps(1);
    EXPECT_EQ(MessageRows[5].open, 0);
}

TEST_F(MessageBoxTest, FreeTextLeavesTheLaterRowsShownAndBothAdvanceTheCounter) {
    MessageBoxWindow::ShowMessage(60);
    MessageBoxWindow::ShowMessage(2); // replaced below
    MessageRows[60].open = 1;
    MessageBoxWindow::ShowText("hello");
    EXPECT_EQ(MessageRows[2].open, 0) << "rows below the free-text row close";
    EXPECT_EQ(MessageRows[60].open, 1);
    EXPECT_EQ(MessageRows[MESSAGE_FREE_ROW].open, 1);
    EXPECT_STREQ(MessageRows[MESSAGE_FREE_ROW].text, "hello");
    EXPECT_EQ(MessageRows[MESSAGE_FREE_ROW].x, 440 - 25);
    Steps(3);
    EXPECT_EQ(MessageBoxState.counter, 6);
    MessageBoxWindow::ShowUseCount(7);
    EXPECT_STREQ(MessageRows[MESSAGE_FREE_ROW].text, "Bạn đã sử dụng 7 ");
}

TEST_F(MessageBoxTest, ALongFreeTextIsCutToItsRowWithoutSplittingACharacter) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "ồ"; // three bytes each
    MessageBoxWindow::ShowText(text.c_str());
    const std::string shown = MessageRows[MESSAGE_FREE_ROW].text;
    EXPECT_EQ(shown.size(), 189u) << "63 whole characters of three bytes fit 191 bytes";
    EXPECT_EQ(MessageRows[MESSAGE_FREE_ROW].length, 63);
}

TEST_F(MessageBoxTest, RowsHoldTheirTextsBeforeAnyIsShown) {
    for (int i : {0, 3, 13, 67, 129}) {
        EXPECT_STREQ(MessageRows[i].text, MessageTexts[i]) << i;
        EXPECT_EQ(MessageRows[i].open, 0) << i;
    }
}

// Every message row: its text as the game shows it, and the box laid out by its length in the
// game's code page (a tone mark is a letter of its own there, as here a code point).
TEST_F(MessageBoxTest, EveryMessageRowHoldsItsTextAndIsLaidOutByItsLength) {
    struct Row {
        const char* text;
        int length;
    } const rows[MESSAGE_ROWS] = {
        {"Không đủ khoảng trống trong ngăn chứa đồ  ", 47},
        {"Vượt quá cân nặng cho phép ", 31},
        {"Món đồ này không thể sử dụng được ", 41},
        {"Không đủ vàng ", 16},
        {"Món đồ này không thể Mix được ", 35},
        {"Vượt quá giới hạn của số lượng đồ được trao đổi ", 58},
        {"Giao dịch bị huỷ bỏ  ", 25},
        {"Không thể lưu trữ Potions ", 28},
        {"Mix món đồ này thất bại ", 29},
        {"Cảm ơn sự đóng góp quý báu của bạn ", 43},
        {"Có quá nhiều món đồ trong nhà kho ", 40},
        {"Món đồ này không thể Age được ", 35},
        {"Một vài đồ vật đã bị thay đổi. Vui lòng kiểm tra lại ", 63},
        {"Vượt quá giới hạn vàng được phép sở hữu ", 49},
        {"Age món đồ này thất bại ", 29},
        {"Điểm Statistics đã được thiết lập lại. ", 45},
        {"Item image isn't prepared ", 26},
        {"Bạn chỉ có thể làm điều này một lần thôi ", 50},
        {"Chỉ dành cho thành viên của Clan ", 37},
        {"Bạn phải gia nhập một Clan mới có thể sử dụng ", 55},
        {"Không thể dịch chuyển vì giới hạn Level ", 46},
        {"Cấp độ Age đã bị trừ đi -1 ", 32},
        {"Cấp độ Age đã bị trừ đi -2 ", 32},
        {"Cấp độ Age đã được tăng lên +1 ", 35},
        {"Cấp độ Age đã được tăng lên +2 ", 35},
        {"Tốc độ ATK của món đồ nhiệm vụ  ", 39},
        {"   Nâng level món đồ nhiệm vụ ", 34},
        {"   HP được tăng thêm +15 ", 26},
        {"   Puzzle đã hoàn tất  ", 26},
        {"   Puzzle sắp xếp không đúng ", 32},
        {"   Không có gì để bán cả  ", 31},
        {"Món đồ này đã được bán rồi ", 34},
        {"Gian hàng cá nhân đã bị đóng lại ", 39},
        {"   Không tìm thấy người bán ", 32},
        {"    Số lượng món đồ không đúng  ", 37},
        {"    Nhân vật nam không thể sử dụng ", 39},
        {"    Nhân vật nữ không thể sử dụng ", 39},
        {" Nhân vật nữ không thể sử dụng được món đồ này ", 56},
        {" Nhân vật nam không thể sử dụng được món đồ này ", 56},
        {"    Giá của món đồ đã thay đổi ", 37},
        {"    Không có tiền thưởng cho Clan ", 37},
        {"  Level của bạn chưa thể dùng được loại force này   ", 59},
        {"     Force Orb đang được sử dụng  ", 37},
        {"     Chức năng ATK POW đang được thử nghiệm    ", 51},
        {"    Quá trình Force Orb đã hoàn tất     ", 45},
        {"    Điểm Stats được tăng thêm 5  ", 35},
        {"    Điểm Skill được tăng thêm 1  ", 35},
        {" Điểm Stats & Skill được tăng thêm 5 và 1 ", 45},
        {" Stat & skill point được tăng thêm 5 và 2 ", 44},
        {"   Phần trăm XP bị mất khi chết giảm đi 1   ", 49},
        {"   Vitality tăng thêm 40   ", 27},
        {"    Bạn đang thực hiện nhiệm vụ     ", 41},
        {"Từ level 80, bạn sẽ được 7 điểm khi đạt thêm 1 level.", 59},
        {"Từ level 90, bạn sẽ được 10 điểm khi đạt thêm 1 level.", 60},
        {"Resetted your getting-number for tranning.", 42},
        {"Nhiệm vụ không thể hoàn thành do hết thời gian cho phép", 63},
        {"Có quá nhiều lính đánh thuê. ", 34},
        {"Một món đồ cùng loại đang được sử dụng. ", 48},
        {"Không thể dịch chuyển tới Rirar Oziduv ", 43},
        {"Món đồ này không thể bán trong gian hàng cá nhân ", 56},
        {"Không có đủ số tiền thuế để rút ra. ", 43},
        {"Bạn đã trả lời câu hỏi này rồi. ", 39},
        {"Cảm ơn bạn đã trả lời câu hỏi. ", 37},
        {"Level của món đồ không phù hợp. ", 37},
        {"Món đồ đã được biến đổi hoàn tất. ", 42},
        {"Chiến thắng trong trận đấu với Fury. ", 42},
        {"Bạn đã thua trong trận đấu với Fury ", 41},
        {"Acquierd items in compensation. ", 32},
        {"Các món đồ này không thể sử dụng được cùng một lúc. ", 63},
        {"Able to use later ", 18},
        {"Không thể huỷ bỏ khi các Sheltom đang được Mix/Age. ", 57},
        {"Không thể sử dụng khi các Sheltom đang được Mix/Age. ", 58},
        {"Cùng một kiểu tóc đang được sử dụng. ", 44},
        {"Quá trình luyện kim thất bại. ", 35},
        {"Quá trình chế tạo thất bại. ", 34},
        {"Trong khi trộn Sheltoms, không thể sử dụng Ore/Crystal. ", 60},
        {"Trong khi trộn Runes, không thể sử dụng Recipe. ", 52},
        {"Ore/Crystal/Spinel không cùng loại ", 37},
        {"Công thức chế tạo không đúng ", 33},
        {"Vật phẩm Pet không thể sử dụng thấp hơn cấp độ 10", 57},
        {"Không có vật phẩm đã được mature aging", 43},
        {"Không có % skill đã mature skill", 34},
        {"Skill đã được 100%", 20},
        {"Gravity Stone có thể sử dụng dến 5 lần", 44},
        {"Gravity Stone đã được sử dụng", 33},
        {"Có một item cần để resset", 29},
        {"Bạn không thể gỡ bỏ khi chưa gỡ bỏ reset stone", 52},
        {"Không có một item để reset.", 30},
        {"Bạn không thể hủy khi đang reset item.", 41},
        {"Bạn không có thể thiết lập lại item", 41},
        {"Quá trình reset item thành công", 34},
        {"Vật phẩm không thể thiết lập lại", 38},
        {"Vật phẩm Peddler Yampy được không thể để trong kho", 55},
        {"Nhiệm vụ hàng ngày - chỉ được 1 lần trong ngày", 54},
        {"Không thể sử dụng bên ngoài", 31},
        {"CStone thể sử dụng trong thời điểm này", 44},
        {"Đang sử dụng Stone, nó không thể được sử dụng", 52},
        {"Chỉ một Evil Monster có thể được triệu hồi", 49},
        {"Chỉ chủ party có thể thực hiện", 36},
        {"Bạn cần 3 thành viên cho party để thực hiện", 49},
        {"Nếu thành viên party có class giống nhau, không thể thực hiện", 68},
        {"There is someone who has been ..Crossways Scroll.. dungeon", 58},
        {"Có 1 người có kho bàu của Kahn's", 37},
        {"Chỉ kho báu Kahn's có thể mang theo", 39},
        {"Bạn đã mở hộp kho báu", 26},
        {"Pary info. is updating", 22},
        {"Item không thể unlocked", 24},
        {"Bạn đã thua Hestian", 21},
        {"Bạn đã thắng Hestian", 23},
        {"Không thể di chuyển khi người dùng khác đang thực hiện nhiệm vụ", 72},
        {"Vật phẩm không thể sử dụng tại Rirar Oziduv", 49},
        {"Không thể nhận item vì thùng đồ đầy", 41},
        {"[Notice] Super Gravity Stone Expiration : State inventory of overweight", 71},
        {"Cho phép bạn mặc áo custome", 31},
        {"Chỉ có thể chấp nhận mức 100 hoặc cao hơn", 48},
        {"Tiến trình đã thất bại", 27},
        {"+2 điểm Elite Skill đã được cộng", 36},
        {"+3 điểm Elite Skill đã được cộng", 36},
        {"Vòng đấu được bỏ qua", 24},
        {"Chỉ chấp nhận 1 vật phẩm ", 30},
        {" không có sẵn vé", 19},
        {" không còn hiệu lực ", 23},
        {" Bạn chưa bắt đầu cho party ", 31},
        {" Bạn đã nhận được vé Lizard ", 33},
        {" Nhiệm vụ hàng tuần chỉ được lập lại 1 lần trong tuần ", 64},
        {" Nhiệm vụ hoàn thành ", 25},
        {" Nhiệm vụ thất bại ", 23},
        {" Vật phẩm không thể cất ", 28},
        {" Cấp độ Age đã được giữ lại và age món đố không bị thất bại", 71},
        {" Tiến trình thành công ", 26},
    };
    for (int i = 0; i < MESSAGE_ROWS; ++i) {
        ResetMessageBoxTables();
        EXPECT_STREQ(MessageTexts[i], rows[i].text) << i;
        if (i == MESSAGE_REWARD_ROW) continue; // composed with the quest's name
        ASSERT_EQ(MessageBoxWindow::ShowMessage(i), 1) << i;
        const sMESSAGE_ROW& row = MessageRows[i];
        EXPECT_STREQ(row.text, rows[i].text) << i;
        EXPECT_EQ(row.length, rows[i].length) << i;
        EXPECT_EQ(row.x, 440 - 5 * rows[i].length) << i;
        EXPECT_EQ(row.segments, rows[i].length * 10 / 16 - 6) << i;
        EXPECT_EQ(row.y, i == 12 || i == 16 ? 268 : 5) << i;
    }
}

// The boxes as the frame draws them: a message's frame of left piece, middle pieces and right
// piece by its length; an amount box's panel, number field, its buttons (lit under the pointer)
// and the arrow under the pointer; a confirm box's panel and buttons. The registered pictures have
// no files here and draw as plain quads; the buttons are textures of their own.
class MessageBoxDrawTest : public MessageBoxTest {
  protected:
    testing_support::ScopedDeviceGlobals deviceGlobals;
    std::unique_ptr<d3d9test::TestDevice> device;
    std::vector<IDirect3DTexture9*> textures;

    struct Quad {
        int x, y, w, h;
        IDirect3DBaseTexture9* texture;
        bool operator==(const Quad& o) const {
            return x == o.x && y == o.y && w == o.w && h == o.h && texture == o.texture;
        }
    };

    void SetUp() override {
        MessageBoxTest::SetUp();
        saved.Keep(MessageBoxImages);
        saved.Keep(MessageBoxTextures);
        saved.Keep(WinSizeX);
        saved.Keep(WinSizeY);
        saved.Keep(DrawOffsetFlags);
        device = std::make_unique<d3d9test::TestDevice>(800, 600, false);
        lpD3DDevice = device->dev;
        WinSizeX = 800;
        WinSizeY = 600;
        DrawOffsetFlags = 0;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        for (int i = 0; i < MB_IMG_COUNT; ++i)
            MessageBoxImages[i] = RegisterBoxImage("image\\missing\\piece.tga");
        for (int i = 0; i < MB_TEX_COUNT; ++i) {
            textures.push_back(
                device->Texture(8, 8, std::vector<uint32_t>(64, 0xFF000000u | (i * 0x0A0B0C))));
            MessageBoxTextures[i] = textures.back();
        }
    }
    void TearDown() override {
        plat::D3D9SetRecording(device->dev, false);
        for (IDirect3DTexture9*& t : MessageBoxTextures)
            t = nullptr;
        for (IDirect3DTexture9* t : textures)
            t->Release();
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
        MessageBoxTest::TearDown();
    }
    std::vector<Quad> Drawn() {
        plat::D3D9SetRecording(device->dev, true);
        MessageBoxWindow::Draw();
        std::vector<Quad> out;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device->dev)) {
            if (r.vertices.size() < 4 * sizeof(d3d9test::Vertex)) continue;
            d3d9test::Vertex v[4];
            std::memcpy(v, r.vertices.data(), sizeof v);
            float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
            for (const d3d9test::Vertex& p : v) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            // The pictures are drawn half a pixel up and left of their place.
            out.push_back({static_cast<int>(std::floor(x0 + 0.51f)), static_cast<int>(std::floor(y0 + 0.51f)),
                           static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0)),
                           r.texture[0]});
        }
        plat::D3D9SetRecording(device->dev, false);
        return out;
    }
    static Quad Piece(int x, int y, int w, int h) { return {x, y, w, h, nullptr}; }
    Quad Button(int tex, int x, int y, int w = 32, int h = 16) { return {x, y, w, h, textures[tex]}; }
};

TEST_F(MessageBoxDrawTest, AMessageFrameHasAMiddlePieceForEverySegment) {
    struct {
        int row;
        int length; // in the game's code page
    } const cases[] = {
        {3, 16},  // "Không đủ vàng ": 4 middle pieces
        {16, 26}, // at y 268
        {69, 18}, // "Able to use later ": 5 middle pieces
        {12, 63},
    };
    for (const auto& c : cases) {
        ResetMessageBoxTables();
        MessageBoxWindow::ShowMessage(c.row);
        const int x = 440 - 5 * c.length, y = c.row == 12 || c.row == 16 ? 268 : 5;
        const int segments = c.length * 10 / 16 - 6;
        std::vector<Quad> expected = {Piece(x, y, 32, 64)};
        for (int i = 0; i < segments; ++i)
            expected.push_back(Piece(x + 32 + 16 * i, y, 16, 64));
        expected.push_back(Piece(x + 32 + 16 * segments, y, 32, 64));
        const std::vector<Quad> quads = Drawn();
        ASSERT_EQ(quads.size(), expected.size()) << c.row;
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_EQ(quads[i].x, expected[i].x) << c.row << " piece " << i;
            EXPECT_EQ(quads[i].y, expected[i].y) << c.row << " piece " << i;
            EXPECT_EQ(quads[i].w, expected[i].w) << c.row << " piece " << i;
            EXPECT_EQ(quads[i].h, expected[i].h) << c.row << " piece " << i;
        }
    }
    // A text too short for any middle piece keeps its two ends side by side.
    ResetMessageBoxTables();
    MessageBoxWindow::ShowText("abc");
    const std::vector<Quad> quads = Drawn();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[1].x, quads[0].x + 32);
}

TEST_F(MessageBoxDrawTest, TheBoxesDrawTheirPanelsAndTheButtonsUnderThePointerLit) {
    const int x = BOX_X, y = BOX_Y;
    const auto panelAndButtons = [&](int ok, int okLit, int cancel, bool lit) {
        std::vector<Quad> q = {Button(ok, x + 40, y + 95)};
        if (lit) q.push_back(Button(okLit, x + 40, y + 95));
        q.push_back(Button(cancel, x + 94, y + 95));
        return q;
    };
    const auto stripped = [](std::vector<Quad> quads) {
        for (Quad& q : quads)
            if (q.w == 256 && q.h == 128) q.texture = nullptr;
        return quads;
    };

    MessageBoxWindow::OpenConfirmBox(10, "Zorodive");
    pointer.MoveTo(10, 10);
    std::vector<Quad> expected = {Piece(x, y, 256, 128)};
    for (const Quad& q : panelAndButtons(MB_TEX_OK, MB_TEX_OK_HI, MB_TEX_CANCEL, false))
        expected.push_back(q);
    EXPECT_EQ(stripped(Drawn()), expected) << "a confirm box";
    pointer.MoveTo(x + 50, y + 100);
    expected = {Piece(x, y, 256, 128)};
    for (const Quad& q : panelAndButtons(MB_TEX_OK, MB_TEX_OK_HI, MB_TEX_CANCEL, true))
        expected.push_back(q);
    EXPECT_EQ(stripped(Drawn()), expected) << "its Yes under the pointer";
    pointer.MoveTo(x + 100, y + 100);
    const std::vector<Quad> no = Drawn();
    ASSERT_EQ(no.size(), 4u);
    EXPECT_EQ(no[3], Button(MB_TEX_CANCEL_HI, x + 94, y + 95)) << "its No under the pointer";
    MessageBoxWindow::CloseAmountBoxes();
    CloseConfirmBox(10);

    struct {
        const char* what;
        int kind;
        int pointerX, pointerY;
        std::vector<Quad> after; // what follows the panel and the number field
    } const cases[] = {
        {"an amount box", 3, 10, 10, panelAndButtons(MB_TEX_OK, MB_TEX_OK_HI, MB_TEX_CANCEL, false)},
        {"its up arrow under the pointer", 3, x + 130, y + 68, {}},
        {"its down arrow under the pointer", 3, x + 130, y + 80, {}},
        {"the star box asks with Yes and No", 8, 10, 10,
         panelAndButtons(MB_TEX_YES2, MB_TEX_YES2_HI, MB_TEX_NO2, false)},
    };
    for (const auto& c : cases) {
        MessageBoxWindow::OpenAmountBox(c.kind);
        pointer.MoveTo(c.pointerX, c.pointerY);
        std::vector<Quad> want = {Piece(x, y, 256, 128), Button(MB_TEX_COUNT_FIELD, x + 34, y + 62, 109, 25)};
        std::vector<Quad> after = c.after;
        if (after.empty()) {
            after = panelAndButtons(MB_TEX_OK, MB_TEX_OK_HI, MB_TEX_CANCEL, false);
            after.push_back(c.pointerY < y + 75 ? Button(MB_TEX_ARROW_UP, x + 124, y + 62, 19, 13)
                                                : Button(MB_TEX_ARROW_DOWN, x + 124, y + 75, 19, 13));
        }
        want.insert(want.end(), after.begin(), after.end());
        EXPECT_EQ(stripped(Drawn()), want) << c.what;
        MessageBoxWindow::CloseAmountBoxes();
    }
}

// The special boxes at their origin (101, 114) (their framed panel is the clan window's, not loaded
// here): the star box's star,
// title pieces and its close and buy buttons (lit under the pointer), the vanished-item notice's
// and the reward offer's title pieces and buttons.
TEST_F(MessageBoxDrawTest, TheSpecialBoxesDrawTheirPiecesAfterTheirPanel) {
    const int ox = 101, oy = 114;
    const auto inOrder = [](const std::vector<Quad>& drawn, const std::vector<Quad>& want) {
        size_t at = 0;
        for (const Quad& q : drawn)
            if (at < want.size() && q == want[at]) ++at;
        return at == want.size();
    };
    struct {
        const char* what;
        std::function<void()> open;
        int pointerX, pointerY;
        std::vector<Quad> pieces;
    } const cases[] = {
        {"the star box",
         [] { MessageBoxState.star.open = 1; },
         10,
         10,
         {Button(MB_TEX_STAR, ox + 60, oy + 60, 32, 32), Button(MB_TEX_TITLE2, ox + 104, oy + 221, 48, 23),
          Button(MB_TEX_TITLE2, ox + 104, oy + 160, 48, 23), Button(MB_TEX_CLOSE, ox + 113, oy + 225),
          Button(MB_TEX_YES, ox + 113, oy + 163)}},
        {"the star box's close under the pointer",
         [] { MessageBoxState.star.open = 1; },
         ox + 120,
         oy + 232,
         {Button(MB_TEX_CLOSE_HI, ox + 113, oy + 225), Button(MB_TEX_YES, ox + 113, oy + 163)}},
        {"the star box's buy under the pointer",
         [] { MessageBoxState.star.open = 1; },
         ox + 120,
         oy + 168,
         {Button(MB_TEX_CLOSE, ox + 113, oy + 225), Button(MB_TEX_YES_HI, ox + 113, oy + 163)}},
        {"the vanished-item notice",
         [] { MessageBoxState.vanished.open = 1; },
         10,
         10,
         {Button(MB_TEX_TITLE2, ox + 104, oy + 221, 48, 23), Button(MB_TEX_OK, ox + 113, oy + 225)}},
        {"the reward offer",
         [] { MessageBoxState.reward.open = 1; },
         10,
         10,
         {Button(MB_TEX_TITLE2, ox + 69, oy + 221, 48, 23), Button(MB_TEX_TITLE2, ox + 139, oy + 221, 48, 23),
          Button(MB_TEX_YES, ox + 78, oy + 225), Button(MB_TEX_NO, ox + 148, oy + 225)}},
    };
    for (const auto& c : cases) {
        ResetMessageBoxTables();
        c.open();
        pointer.MoveTo(c.pointerX, c.pointerY);
        const std::vector<Quad> drawn = Drawn();
        EXPECT_TRUE(inOrder(drawn, c.pieces)) << c.what;
    }
}

TEST_F(MessageBoxTest, AnIndexOutsideTheTableShowsNothing) {
    for (int index : {-1, MESSAGE_ROWS, 100000}) {
        EXPECT_EQ(MessageBoxWindow::ShowMessage(index), 0) << index;
        EXPECT_EQ(OpenRowCount(), 0) << index;
    }
}

TEST_F(MessageBoxTest, TheRewardRowComposesItsTextApartFromItsField) {
    MessageBoxWindow::ShowMessage(MESSAGE_REWARD_ROW);
    const sMESSAGE_ROW& row = MessageRows[MESSAGE_REWARD_ROW];
    EXPECT_STREQ(row.text, "Acquierd items in compensation. ");
    EXPECT_EQ(row.y, 5);

    // The name is the chosen reward weapon's, from its definition row.
    SavedGlobals rows;
    rows.Keep(ItemDefTable);
    sITEM& def = ItemDefTable[7];
    def.itemCode = 0x01010F00;
    std::snprintf(def.shortCode, sizeof def.shortCode, "wa120");
    std::snprintf(def.displayName, sizeof def.displayName, "Ashen ");
    QuestWindowState.choice = 1;
    MessageBoxWindow::ShowMessage(MESSAGE_REWARD_ROW);
    EXPECT_STREQ(row.text, "Ashen Acquierd items in compensation. ");
    EXPECT_EQ(row.length, 38);

    // The longest name a row holds still leaves the row's own field alone.
    std::memset(def.displayName, 'q', sizeof def.displayName);
    MessageBoxWindow::ShowMessage(MESSAGE_REWARD_ROW);
    EXPECT_EQ(std::string(row.text).substr(0, 31), std::string(31, 'q'));
    EXPECT_EQ(std::string(row.text).substr(31), "Acquierd items in compensation. ");
    EXPECT_STREQ(MessageRows[MESSAGE_REWARD_ROW + 1].text, MessageTexts[MESSAGE_REWARD_ROW + 1])
        << "nothing written past the row";
}

TEST_F(MessageBoxTest, TypingBackspaceAndTheDigitLimit) {
    struct Case {
        int kind;
        const char* keys;
        int amount;
    } cases[] = {
        {17, "123", 123},
        {17, "123\b", 12},
        {17, "\b\b5", 5},
        {17, "1\b\b\b", 0},
        {17, "0007", 7},
        {17, "12345678901", 123456789}, // at most nine digits
        {3, "99999999", 1000000},       // the gold
        {8, "5", 0},                    // stars are counted with the arrows
        {14, "\b", 1},                  // kind 14 keeps its one item
    };
    for (const Case& c : cases) {
        ResetMessageBoxTables();
        MessageBoxWindow::OpenAmountBox(c.kind);
        Type(c.keys);
        EXPECT_EQ(AmountBoxes[c.kind].amount, c.amount) << c.kind << " '" << c.keys << "'";
    }
}

TEST_F(MessageBoxTest, EnterOnAnEmptyAmountClosesWithoutAction) {
    Hold(0x02010100, 5, 100, 1);
    MessageBoxWindow::OpenAmountBox(0);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 1);
    Press(VK_RETURN);
    EXPECT_EQ(AmountBoxes[0].open, 0);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
    EXPECT_EQ(ShopPurchasePending, 0) << "nothing was bought";
    EXPECT_EQ(MessageBoxWindow::OnAmountOk(0), 0);
}

TEST_F(MessageBoxTest, EscapeClosesAmountBoxesButNotConfirmBoxes) {
    MessageBoxWindow::OpenConfirmBox(7, "");
    MessageBoxWindow::OpenAmountBox(3);
    Press(VK_ESCAPE);
    EXPECT_EQ(AmountBoxes[3].open, 0);
    EXPECT_EQ(ConfirmBoxes[7].open, 1);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 1) << "the confirm box still holds the other windows";
    Press(VK_ESCAPE);
    EXPECT_EQ(ConfirmBoxes[7].open, 1);
}

TEST_F(MessageBoxTest, ArrowsStepTheAmountWithinItsClamp) {
    MessageBoxWindow::OpenAmountBox(3);
    ClickBoxAt(UP_X, UP_Y);
    ClickBoxAt(UP_X, UP_Y);
    EXPECT_EQ(AmountBoxes[3].amount, 2);
    ClickBoxAt(DOWN_X, DOWN_Y);
    ClickBoxAt(DOWN_X, DOWN_Y);
    ClickBoxAt(DOWN_X, DOWN_Y);
    EXPECT_EQ(AmountBoxes[3].amount, 0) << "never below 0";

    MessageBoxWindow::OpenAmountBox(14);
    ClickBoxAt(UP_X, UP_Y);
    EXPECT_EQ(AmountBoxes[14].amount, 1) << "kind 14 has no arrows";

    // The star count has no clamp of its own; the purchase buys what the gold pays for.
    info.money = 250000;
    MessageBoxWindow::OpenAmountBox(8);
    for (int i = 0; i < 4; ++i)
        ClickBoxAt(UP_X, UP_Y);
    EXPECT_EQ(AmountBoxes[8].amount, 4);
    ClickBoxAt(OK_X, OK_Y);
    EXPECT_EQ(info.money, 250000 - 2 * STAR_PRICE) << "two stars' worth of gold";
}

TEST_F(MessageBoxTest, ClampsOfTheAmountKinds) {
    struct Case {
        const char* name;
        int kind, level, gold, tier, warehouse, typed, expected;
    } cases[] = {
        {"take out at level 5 carrying 150,000", 7, 5, 150000, 0, 1000000, 999999, 50000},
        {"take out no more than stored", 7, 50, 0, 0, 300, 999, 300},
        {"take out at tier 2 near the cap", 7, 60, 49999000, 2, 5000000, 5000, 1000},
        {"store never past 100,000,000", 6, 50, 1000000, 0, 99999000, 5000, 1000},
        {"store no more than carried", 6, 50, 700, 0, 0, 5000, 700},
        {"drop gold", 3, 50, 500, 0, 0, 900, 500},
        {"donate", 9, 50, 40, 0, 0, 99, 40},
        {"castle price over the cap", 12, 20, 0, 0, 0, 50000000, 5000000},
    };
    for (const Case& c : cases) {
        ResetMessageBoxTables();
        Player(c.level, c.gold, c.tier);
        WarehouseWindow::block.gold = c.warehouse + WAREHOUSE_MONEY_OFFSET;
        ClanNoticeBoard::rewardMoney = 100000000;
        EXPECT_EQ(ClampAmount(c.kind, c.typed, 0), c.expected) << c.name;
    }
}

TEST_F(MessageBoxTest, BuyingIsHeldToTheGoldAndTheWeightWithTheirMessagesOnArrows) {
    Hold(0x02010100, 50, 300, 10);
    info.money = 1000;
    EXPECT_EQ(ClampAmount(0, 10, 0), 3);
    EXPECT_EQ(OpenRowCount(), 0) << "typing shows nothing";
    EXPECT_EQ(ClampAmount(0, 10, 1), 3);
    EXPECT_EQ(MessageRows[3].open, 1);
    info.money = 1000000;
    info.weight = 980;
    EXPECT_EQ(ClampAmount(0, 10, 1), 2);
    EXPECT_EQ(MessageRows[1].open, 1);
}

TEST_F(MessageBoxTest, TheEventFeeBoxClosesWhenTheGoldIsShort) {
    Player(50, 14999);
    MessageBoxWindow::OpenAmountBox(4);
    EXPECT_EQ(ClampAmount(4, 100, 0), 100);
    EXPECT_EQ(MessageRows[3].open, 1);
    EXPECT_EQ(AmountBoxes[4].open, 0);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
}

TEST_F(MessageBoxTest, AShopPriceOverTheGoldCapIsDividedDown) {
    Player(50, 0, 1); // cap 10,000,000
    PersonalShopWindow::isOpen = 1;
    PersonalShopWindow::items[0].inUse = 1;
    PersonalShopWindow::items[0].info.code = 0x02010100;
    PersonalShopWindow::items[0].info.reserved204 = 2000000; // its asking price
    EXPECT_EQ(ClampAmount(10, 90000000, 0), 900000);
    EXPECT_EQ(MessageRows[13].open, 1);
    // The price box asks for the record picked from the bag; nothing is held meanwhile.
    sITEM potions{};
    potions.inUse = 1;
    potions.info.code = 0x04010100;
    potions.info.count = 100;
    ASSERT_EQ(MakeShopRegisterRecord(&potions, 5), 1);
    EXPECT_EQ(HeldItem.inUse, 0);
    EXPECT_EQ(ClampAmount(10, 90000, 0), 9000) << "a potion's price counts for each potion";
    Hold(0x04010100, 100, 0, 0, 0x2000);
    ShopRegisterItem = {};
    EXPECT_EQ(ClampAmount(10, 90000, 0), 90000) << "a held stack is not what is priced";
}

TEST_F(MessageBoxTest, OpeningAmountBoxesKeepsOneOpenAndReturnsOfferedTradeGold) {
    MessageBoxWindow::OpenAmountBox(3);
    MessageBoxWindow::OpenAmountBox(6);
    EXPECT_EQ(AmountBoxes[3].open, 0);
    EXPECT_EQ(AmountBoxes[6].open, 1);
    EXPECT_EQ(AmountBoxes[6].x, BOX_X);
    EXPECT_EQ(MessageBoxWindow::OpenAmountBox(AMOUNT_KINDS), 0);

    TradeWindow::ownGold = 500;
    const int lists = TradeListCount;
    MessageBoxWindow::OpenAmountBox(5);
    EXPECT_EQ(info.money, 1000500);
    EXPECT_EQ(TradeWindow::ownGold, 0);
    EXPECT_EQ(TradeListCount, lists + 1) << "the offer without its gold goes to the partner";

    Hold(0x04010100, 9, 0, 0);
    MessageBoxWindow::OpenAmountBox(1);
    EXPECT_EQ(AmountBoxes[1].amount, 9) << "selling starts at the whole stack";
    HeldItem.slotMask = 0x2000;
    MessageBoxWindow::OpenAmountBox(10);
    EXPECT_STREQ(AmountBoxes[10].line1, "Bán Potions");
    HeldItem = {};

    // The price box of the own shop names the item picked from the bag, which nothing holds.
    struct Case {
        uint32_t code;
        int32_t slotMask;
        const char* caption;
    } cases[] = {{0x04010100, 0x2000, "Bán Potions"}, {0x01010100, 0x1, "Bán món đồ "}};
    for (const Case& c : cases) {
        sITEM bag{};
        bag.inUse = 1;
        bag.info.code = c.code;
        bag.info.count = 5;
        bag.slotMask = c.slotMask;
        ASSERT_EQ(MakeShopRegisterRecord(&bag, 3), 1);
        MessageBoxWindow::OpenAmountBox(10);
        EXPECT_STREQ(AmountBoxes[10].line1, c.caption) << std::hex << c.code;
    }
    ShopRegisterItem = {};
}

TEST_F(MessageBoxTest, GoldActionsMoveTheGoldAndTellTheServer) {
    WarehouseWindow::isOpen = 1;
    MessageBoxWindow::OpenAmountBox(6);
    Type("2500");
    Press(VK_RETURN);
    EXPECT_EQ(info.money, 1000000 - 2500);
    EXPECT_EQ(GetWarehouseGold(), 2500);
    EXPECT_EQ(WarehouseWindow::warehouseChanged, 1);
    EXPECT_EQ(LastBoxRequest.code, MSG_WAREHOUSE_GOLD);
    EXPECT_EQ(LastBoxRequest.values[0], 2500);
    EXPECT_EQ(LastBoxRequest.values[2], 1);

    MessageBoxWindow::OpenAmountBox(7);
    Type("500");
    ClickBoxAt(OK_X, OK_Y);
    EXPECT_EQ(GetWarehouseGold(), 2000);
    EXPECT_EQ(info.money, 1000000 - 2000);
    EXPECT_EQ(LastBoxRequest.values[2], 0);

    WarehouseWindow::isOpen = 0;
    MessageBoxWindow::OpenAmountBox(7);
    Type("500");
    Press(VK_RETURN);
    EXPECT_EQ(GetWarehouseGold(), 2000) << "nothing is taken out of a closed warehouse";

    MessageBoxWindow::OpenAmountBox(5);
    Type("700");
    Press(VK_RETURN);
    EXPECT_EQ(TradeWindow::ownGold, 700);
    EXPECT_EQ(info.money, 1000000 - 2000 - 700);
}

// Each warehouse gold box moves no more than its side holds: storing, at most the carried gold;
// taking out, at most the stored gold. What leaves one side reaches the other.
TEST_F(MessageBoxTest, TheWarehouseGoldBoxesMoveAtMostWhatTheirSideHolds) {
    WarehouseWindow::isOpen = 1;
    const struct {
        const char* what;
        int box;
        int carried, stored;
        const char* typed;
        int carriedAfter, storedAfter;
    } cases[] = {
        {"storing part of the carried gold", 6, 3000, 100, "2000", 1000, 2100},
        {"storing more than is carried", 6, 3000, 100, "9000", 0, 3100},
        {"taking out part of the stored gold", 7, 3000, 5000, "2000", 5000, 3000},
        {"taking out more than is stored", 7, 3000, 5000, "9000", 8000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        info.money = c.carried;
        WarehouseWindow::block.gold = WAREHOUSE_MONEY_OFFSET + c.stored;
        WarehouseWindow::warehouseChanged = 0;
        MessageBoxWindow::OpenAmountBox(c.box);
        Type(c.typed);
        Press(VK_RETURN);
        EXPECT_EQ(info.money, c.carriedAfter);
        EXPECT_EQ(GetWarehouseGold(), c.storedAfter);
        EXPECT_EQ(WarehouseWindow::warehouseChanged, 1);
    }
}

// A warehouse whose gold word is 0 was never given money: what goes in shows and comes back out.
TEST_F(MessageBoxTest, GoldPutIntoAWarehouseNeverGivenMoneyCanBeTakenOut) {
    WarehouseWindow::isOpen = 1;
    WarehouseWindow::block.gold = 0;
    EXPECT_EQ(GetWarehouseGold(), 0);
    MessageBoxWindow::OpenAmountBox(6);
    Type("2500");
    Press(VK_RETURN);
    EXPECT_EQ(info.money, 1000000 - 2500);
    EXPECT_EQ(GetWarehouseGold(), 2500);

    MessageBoxWindow::OpenAmountBox(7);
    Type("2500");
    Press(VK_RETURN);
    EXPECT_EQ(GetWarehouseGold(), 0);
    EXPECT_EQ(info.money, 1000000);
}

TEST_F(MessageBoxTest, StarsAreBoughtOnlyForTheGoldThereIs) {
    info.money = 1000000;
    MessageBoxWindow::OpenAmountBox(8);
    AmountBoxes[8].amount = 50; // more than ten stars' worth
    EXPECT_EQ(MessageBoxWindow::OnAmountOk(8), 1);
    EXPECT_EQ(info.money, 0);
    EXPECT_EQ(MessageBoxState.star.open, 1);
    EXPECT_EQ(LastBoxAnswer.code, MSG_TRADE_CONFIRM);
    EXPECT_EQ(LastBoxAnswer.values[1], 0) << "the star box asks for the count afterwards";

    MessageBoxWindow::OpenAmountBox(8);
    AmountBoxes[8].amount = 1;
    MessageBoxWindow::OnAmountOk(8);
    EXPECT_EQ(MessageRows[3].open, 1);
    MessageBoxWindow::SetStarCount(12);
    EXPECT_EQ(MessageBoxState.starCount, 12);
}

TEST_F(MessageBoxTest, ADonationIsConfirmedOnTheNextStep) {
    MessageBoxWindow::OpenAmountBox(9);
    Type("300");
    Press(VK_RETURN);
    EXPECT_EQ(ConfirmBoxes[15].open, 0);
    MessageBoxWindow::Main();
    ASSERT_EQ(ConfirmBoxes[15].open, 1);
    EXPECT_STREQ(ConfirmBoxes[15].callerText, "300");
    ClickBoxAt(OK_X, OK_Y);
    EXPECT_EQ(info.money, 1000000 - 300);
    sFUND_CONTRIBUTION sent;
    ASSERT_TRUE(ReadMessage(&LastBoxAnswer, sizeof LastBoxAnswer, &sent));
    EXPECT_EQ(sent.head.code, MSG_MONEY_BOX);
    EXPECT_EQ(sent.amount, 300) << "the amount where the server reads it";
    EXPECT_EQ(sent.mode, FUND_MODE_GOLD) << "the box took gold, so the server takes gold";
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
}

TEST_F(MessageBoxTest, MercenariesAreHeldToGoldAndTheCastlesRoom) {
    SiegeWindow::menu.menuOpen = 1;
    SiegeWindow::menu.soldierKindPending = 2; // 100,000 each
    CastleSettings.soldierCounts[1] = 18;
    info.money = 1000000;
    MessageBoxWindow::OpenAmountBox(16);
    for (int i = 0; i < 4; ++i)
        ClickBoxAt(UP_X, UP_Y);
    EXPECT_EQ(AmountBoxes[16].amount, 2);
    EXPECT_EQ(MessageRows[56].open, 1);
    Type("\b\b9");
    EXPECT_EQ(AmountBoxes[16].amount, 2) << "a typed count stops at the castle's room";
    ClickBoxAt(OK_X, OK_Y);
    // Without a field link the settings do not go: nothing is bought and nothing charged.
    EXPECT_EQ(CastleSettings.soldierCounts[1], 18);
    EXPECT_EQ(info.money, 1000000);
}

TEST_F(MessageBoxTest, ConfirmKindsWithoutActionOnlyClose) {
    for (int kind : {7, 16, 49, 63, 69, 70, 73}) {
        ResetMessageBoxTables();
        const int gold = info.money;
        MessageBoxWindow::OpenConfirmBox(kind, "x");
        EXPECT_EQ(MessageBoxWindow::boxOpen, 1);
        ClickBoxAt(OK_X, OK_Y);
        EXPECT_EQ(ConfirmBoxes[kind].open, 0) << kind;
        EXPECT_EQ(MessageBoxWindow::boxOpen, 0) << kind;
        EXPECT_EQ(info.money, gold) << kind;
        EXPECT_EQ(LastBoxRequest.code, 0u) << kind;
    }
}

TEST_F(MessageBoxTest, QuestConfirmsStartTheirQuest) {
    struct Case {
        int kind, code, state, count;
    } cases[] = {{2, 1, 1, 0},    {14, 4, 1, 0},  {22, 5, 1, 20}, {25, 8, 1, 10}, {26, 9, 1, 5},
                 {27, 10, 2, 10}, {31, 13, 1, 0}, {37, 32, 1, 0}, {43, 38, 1, 0}, {64, 48, 1, 40}};
    for (const Case& c : cases) {
        testing_support::QuestStateGuard each;
        MessageBoxWindow::OpenConfirmBox(c.kind, "");
        Press(VK_RETURN);
        const QuestStateRecord* record = QuestRecordOf(c.code);
        ASSERT_NE(record, nullptr) << c.kind;
        EXPECT_EQ(record->id, c.code) << c.kind;
        EXPECT_EQ(record->state, c.state) << c.kind;
        EXPECT_EQ(record->killsNeeded, c.count) << c.kind;
        EXPECT_EQ(ConfirmBoxes[c.kind].open, 0) << c.kind;
    }
}

TEST_F(MessageBoxTest, TheEventFeeConfirmNeedsLevelTimes300) {
    Player(50, 14999);
    MessageBoxWindow::OpenAmountBox(3);
    MessageBoxWindow::OpenConfirmBox(4, "");
    MessageBoxWindow::OnConfirmYes(4);
    EXPECT_EQ(MessageRows[3].open, 1);
    EXPECT_EQ(info.money, 14999);
    Player(50, 15000);
    MessageBoxWindow::OpenConfirmBox(4, "");
    MessageBoxWindow::OnConfirmYes(4);
    EXPECT_EQ(info.money, 0);
    EXPECT_EQ(LastBoxRequest.values[1], 15000);
}

TEST_F(MessageBoxTest, TheTravelMastersFarthestPlaceCostsItsFeeWithTheTax) {
    CastleTax::percent = 10;
    HelpBoxState.travelChoice = 4;
    MessageBoxWindow::OpenConfirmBox(29, "");
    MessageBoxWindow::OnConfirmYes(29);
    EXPECT_EQ(info.money, 1000000 - 1100);
    EXPECT_EQ(LastBoxAnswer.code, MSG_SERVICE_PAYMENT);
    EXPECT_EQ(LastBoxAnswer.values[0], ShopWindow::PriceWithTax(1000));
    EXPECT_EQ(WarpLog.lastField, 12);

    info.money = 50;
    WarpLog = {};
    HelpBoxState.travelChoice = 1;
    MessageBoxWindow::OpenConfirmBox(29, "");
    MessageBoxWindow::OnConfirmYes(29);
    EXPECT_EQ(WarpLog.warps, 0) << "no travel that was not paid";
    EXPECT_EQ(MessageRows[3].open, 1);
}

// The skill window's raise and reset through the confirm boxes, on the Fighter's list.
class SkillBoxTest : public MessageBoxTest {
  protected:
    testing_support::ScopedBytes<decltype(PlayerSkillList)> list_{PlayerSkillList};
    testing_support::ScopedBytes<sSKILL_WINDOW_STATE> window_{SkillWindowState};
    testing_support::ScopedBytes<decltype(SkillWindow::freePoints)> points_{SkillWindow::freePoints};
    testing_support::ScopedValue<int32_t> rows_{SkillWindow::nShownRows};
    testing_support::ScopedValue<uint32_t> group_{SkillWindow::dwSkillGroup};
    testing_support::ScopedValue<SkillRecord*> left_{SelectedLeftSkill};
    testing_support::ScopedValue<SkillRecord*> right_{SelectedRightSkill};
    testing_support::ScopedValue<int32_t> frozen_{bInfoFrozen, 0};
    testing_support::ScopedValue<int32_t> selected_{SkillWindow::selectedSkill, 0};
    testing_support::ScopedBytes<decltype(szInfoLeft)> infoLeft_{szInfoLeft};
    testing_support::ScopedBytes<decltype(szInfoRight)> infoRight_{szInfoRight};
    void SetUp() override {
        MessageBoxTest::SetUp();
        std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
        SkillWindowState = sSKILL_WINDOW_STATE{};
        SkillWindow::freePoints[0] = SkillWindow::freePoints[1] = 0;
        info.classTier = 4;
        SkillWindow::BuildSkillList();
        SkillWindow::UpdateRaiseFlags();
    }
    // Asks the raise of a row as the window does, and answers yes.
    static void Raise(int row) {
        SkillWindowState.raiseRecord = &PlayerSkillList[row];
        SkillConfirmPending = 1;
        MessageBoxWindow::OpenConfirmBox(0, PlayerSkillList[row].Def.szName);
        MessageBoxWindow::OnConfirmYes(0);
    }
};

TEST_F(SkillBoxTest, ConfirmKindZeroLearnsTheNextLevel) {
    struct Case {
        const char* name;
        int row, level, characterLevel, gold, points[2];
        int price; // before tax
        bool learned;
    } cases[] = {
        {"level 1 of the first row", 1, 0, 50, 1000000, {1, 0}, 500, true},
        {"level 4 of the first row", 1, 3, 50, 1000000, {1, 0}, 2000, true},
        {"the top character level pays nothing", 1, 3, 100, 0, {1, 0}, 0, true},
        {"without gold", 2, 0, 50, 100, {1, 0}, 1000, false},
        {"row 13 spends the second pool", 13, 2, 90, 1000000, {0, 1}, 25000 + 2 * 5000, true},
    };
    for (const Case& c : cases) {
        info.level = c.characterLevel;
        info.money = c.gold;
        std::memset(MessageRows, 0, sizeof MessageRows);
        LastBoxAnswer = {};
        SkillWindow::freePoints[0] = c.points[0];
        SkillWindow::freePoints[1] = c.points[1];
        SkillRecord& r = PlayerSkillList[c.row];
        r.nLevel = c.level;
        Raise(c.row);
        const int withTax = ShopWindow::PriceWithTax(c.price);
        EXPECT_EQ(r.nLevel, c.level + (c.learned ? 1 : 0)) << c.name;
        EXPECT_EQ(SkillWindow::freePoints[0] + SkillWindow::freePoints[1], c.learned ? 0 : 1) << c.name;
        EXPECT_EQ(info.money, c.gold - (c.learned ? withTax : 0)) << c.name;
        EXPECT_EQ(MessageRows[3].open, c.learned ? 0 : 1) << c.name << ": message 3 without gold";
        if (c.learned) {
            EXPECT_EQ(LastBoxAnswer.code, MSG_SERVICE_PAYMENT) << c.name;
            EXPECT_EQ(LastBoxAnswer.values[0], withTax) << c.name;
            EXPECT_EQ(LastBoxAnswer.values[1], SERVICE_SKILL_FEE) << c.name;
        }
        EXPECT_EQ(SkillConfirmPending, 0) << c.name;
    }
}

TEST_F(SkillBoxTest, ARaiseAsksAndTakesThePriceWithTheCastleTax) {
    CastleTax::percent = 10;
    info.level = 50;
    struct Case {
        const char* name;
        int gold;
        bool learned;
    } cases[] = {
        {"the price and its tax", 550, true},
        {"the bare price without its tax", 549, false},
    };
    for (const Case& c : cases) {
        info.money = c.gold;
        std::memset(MessageRows, 0, sizeof MessageRows);
        LastBoxAnswer = {};
        SkillWindow::freePoints[0] = 1;
        PlayerSkillList[1].nLevel = 0;
        Raise(1);
        EXPECT_EQ(PlayerSkillList[1].nLevel, c.learned ? 1 : 0) << c.name;
        EXPECT_EQ(info.money, c.learned ? 0 : c.gold) << c.name;
        EXPECT_EQ(MessageRows[3].open, c.learned ? 0 : 1) << c.name;
        EXPECT_EQ(LastBoxAnswer.values[0], c.learned ? 550 : 0)
            << c.name << ": the fee told is the fee taken";
    }
}

// The castle tax as the server reports it (the scripted peer's "/peer tax 10"), through the
// receive dispatcher, in every fee the player pays to a non-player character.
TEST_F(SkillBoxTest, TheServersTaxReportReachesEveryTaxedFee) {
    testing_support::ScopedBytes<sWARP_GATE_STATE> gate{WarpGateState};
    testing_support::ScopedBytes<sBOX_ANSWER> answer{LastBoxAnswer};
    const std::vector<BYTE> report = net_test::MakeCastleTaxReport(10);
    auto record = std::make_unique<smRECV_RECORD>();
    record->size = static_cast<int32_t>(report.size());
    std::memcpy(record->data, report.data(), report.size());
    ASSERT_EQ(DispatchServerMessage(record.get()), 1);
    ASSERT_EQ(CastleTax::GetPercent(), 10);

    struct Case {
        const char* fee;
        std::function<void()> pay;
        int taken, told; // told: the fee the server is told (0: nothing told)
    } const cases[] = {
        {"a skill's first level (500)",
         [] {
             SkillWindow::freePoints[0] = 1;
             PlayerSkillList[1].nLevel = 0;
             Raise(1);
         },
         550, 550},
        {"the travel master's farthest place (1000)",
         [] {
             HelpBoxState.travelChoice = 4;
             MessageBoxWindow::OpenConfirmBox(29, "");
             MessageBoxWindow::OnConfirmYes(29);
         },
         1100, 1100},
        {"a warp gate of six places (500)",
         [] {
             WarpGateState.count = 6;
             WarpGateState.chosen = 4;
             WarpGateState.chosenCastle = WarpGateState.freeTravel = 0;
             ASSERT_EQ(WarpGateWindow::ChosenFee(), 500);
             MessageBoxWindow::OpenConfirmBox(10, "");
             MessageBoxWindow::OnConfirmYes(10);
         },
         550, 550},
        {"a shop purchase or a mix (99)", [] { SpendMoney(99, 1); }, 108, 0},
    };
    for (const Case& c : cases) {
        info.money = 1000000;
        LastBoxRequest = {};
        LastBoxAnswer = {};
        c.pay();
        EXPECT_EQ(1000000 - info.money, c.taken) << c.fee;
        // Every fee goes through the service payment; a purchase tells no fee of its own.
        const int told = LastBoxAnswer.code == MSG_SERVICE_PAYMENT ? LastBoxAnswer.values[0] : 0;
        EXPECT_EQ(told, c.told) << c.fee;
    }
    // The prices shown and the gold checked before a purchase.
    EXPECT_EQ(ShopWindow::PriceWithTax(99), 108);
    info.money = 108;
    EXPECT_EQ(ShopWindow::CanAfford(99), 1);
    info.money = 107;
    EXPECT_EQ(ShopWindow::CanAfford(99), 0);
    char lines[4][HELP_LINE_SIZE] = {"%d", "%d", "%d", "%d"};
    FillHelpFees(HELP_BOX_TRAVEL, 0, lines, 4);
    EXPECT_STREQ(lines[3], "1100") << "the travel master's list";
}

TEST_F(SkillBoxTest, ARaiseCapsTheMasteryByTalentAndHalvesIt) {
    struct Case {
        int talent, mastery, expected;
    } cases[] = {{90, 9000, 3500}, {300, 9000, 2500}, {90, 4000, 2000}};
    for (const Case& c : cases) {
        info.talent = c.talent;
        SkillWindow::freePoints[0] = 1;
        PlayerSkillList[1].nLevel = 1;
        PlayerSkillList[1].nMastery = c.mastery;
        Raise(1);
        EXPECT_EQ(PlayerSkillList[1].nMastery, c.expected) << c.talent;
    }
}

TEST_F(SkillBoxTest, TheReleaseInRaiseModeAsksAndTheAnswerRaises) {
    testing_support::ScopedValue<int32_t> open(SkillWindow::bOpen, 1);
    WindowSlideOffsets[3].offset = 256;
    bSkillTrainMode = 1;
    info.level = 50;
    SkillWindow::freePoints[0] = 1;
    const int32_t* icon = SkillRowBoxes[1].icon;
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "HelpBoxWindow", "SkillWindow"});
    pointer.MoveTo(icon[0] + 10, icon[1] + 10);
    ASSERT_EQ(PlayerSkillList[1].bCanRaise, 1);
    pointer.Press();
    EXPECT_EQ(SkillWindowState.pressedRaise, 2);
    pointer.Release();
    EXPECT_EQ(ConfirmBoxes[0].open, 1);
    EXPECT_STREQ(ConfirmBoxes[0].callerText, PlayerSkillList[1].Def.szName);
    EXPECT_EQ(bInfoFrozen, 1) << "the description holds while the box asks";
    EXPECT_EQ(SkillWindow::selectedSkill, 2);
    MessageBoxWindow::OnConfirmYes(0);
    EXPECT_EQ(PlayerSkillList[1].nLevel, 1);
    SkillWindow::Main();
    EXPECT_EQ(bInfoFrozen, 0);
    EXPECT_EQ(SkillWindow::selectedSkill, 0);
}

TEST_F(SkillBoxTest, ConfirmKindThreeResetsOnce) {
    PlayerSkillList[1].nLevel = 4;
    PlayerSkillList[14].nLevel = 2;
    MessageBoxWindow::OpenConfirmBox(3, "Skill Point");
    MessageBoxWindow::OnConfirmYes(3);
    EXPECT_EQ(PlayerSkillList[1].nLevel, 0);
    EXPECT_EQ(SkillWindow::freePoints[0], 4);
    EXPECT_EQ(SkillWindow::freePoints[1], 2);
    EXPECT_EQ(MessageRows[15].open, 1);
    PlayerSkillList[1].nLevel = 1;
    MessageBoxWindow::OpenConfirmBox(3, "Skill Point");
    MessageBoxWindow::OnConfirmYes(3);
    EXPECT_EQ(MessageRows[17].open, 1);
    EXPECT_EQ(PlayerSkillList[1].nLevel, 1);
}

TEST_F(MessageBoxTest, ConfirmActionsReachTheirOwners) {
    testing_support::ScopedCraftingEffects crafting;
    struct Case {
        int kind;
        int32_t* counter;
    } cases[] = {
        {5, &MessageRows[15].open}, // the stats are reset
        {51, &ProcessWaiting},
        {50, &WarpLog.warps},
        {10, &WarpLog.gates},
    };
    for (const Case& c : cases) {
        const int before = *c.counter;
        MessageBoxWindow::OpenConfirmBox(c.kind, "");
        MessageBoxWindow::OnConfirmYes(c.kind);
        EXPECT_EQ(*c.counter, before + 1) << c.kind;
        EXPECT_EQ(MessageBoxWindow::boxOpen, 0) << c.kind;
    }
}

TEST_F(MessageBoxTest, TheCancelConfirmationForgetsTheRegistrationItAskedAbout) {
    for (int i : {0, 1}) {
        sITEM& item = PersonalShopWindow::items[i];
        item.inUse = 1;
        item.info.code = 0x02010100;
        item.info.reserved68 = 5 + i; // its bag slot
        item.info.reserved204 = 100;
        PersonalShopWindow::prices[4 + i] = 100;
    }
    ASSERT_EQ(AskCancelShopItem(2), 1);
    EXPECT_EQ(ConfirmBoxes[19].open, 1);
    MessageBoxWindow::OnConfirmYes(19);
    EXPECT_EQ(PersonalShopWindow::items[1].inUse, 0);
    EXPECT_EQ(PersonalShopWindow::prices[5], 0) << "its slot may be registered again";
    EXPECT_EQ(PersonalShopWindow::items[0].inUse, 1) << "the other registration stays";
    EXPECT_EQ(PersonalShopWindow::prices[4], 100);
    MessageBoxWindow::OnConfirmYes(19);
    EXPECT_EQ(PersonalShopWindow::items[0].inUse, 1) << "a second yes asks about nothing";
}

TEST_F(MessageBoxTest, TheSaleConfirmationKeepsTheItemWhenNoRequestWentOut) {
    saved.Keep(SaleAwaitingAnswer);
    constexpr uint32_t ARMOUR = 0x02010100;
    SaleAwaitingAnswer = ItemDefTable[FindItemTableIndex(ARMOUR)];
    SaleAwaitingAnswer.info.code = ARMOUR;
    SaleAwaitingAnswer.info.serial = 5;
    SaleAwaitingAnswer.info.checksum = GetItemChecksum(&SaleAwaitingAnswer.info, 5);
    SaleAwaitingAnswer.salePrice = 100;
    SaleAwaitingAnswer.inUse = 1;
    MessageBoxWindow::OpenConfirmBox(13, "");
    MessageBoxWindow::OnConfirmYes(13);
    EXPECT_EQ(InventoryWindow::CountItems(ARMOUR, 0), 1) << "no Data link carried the sale: it is back";
    EXPECT_EQ(SaleAwaitingAnswer.inUse, 0);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
}

TEST_F(MessageBoxTest, PromotionRaisesTheTierAndOffersTheSkillReset) {
    info.classCode = 6;
    MessageBoxWindow::OpenConfirmBox(33, "");
    MessageBoxWindow::OnConfirmYes(33);
    EXPECT_EQ(info.classTier, 1);
    EXPECT_EQ(MessageBoxState.skillResetOffer, 1);
    EXPECT_EQ(WarpLog.lastField, 21) << "class 6 goes to field 21";
    pointer.Click(0, 0); // the next release anywhere
    EXPECT_EQ(ConfirmBoxes[3].open, 1);
    EXPECT_STREQ(ConfirmBoxes[3].callerText, "Skill Point");
}

TEST_F(MessageBoxTest, NoAnswersRunTheirKindsNoAction) {
    struct Case {
        int kind, classCode, field;
    } cases[] = {{33, 1, 3}, {33, 9, 3}, {33, 11, 3}, {65, 5, 21}, {65, 10, 21}};
    for (const Case& c : cases) {
        WarpLog = {};
        info.classCode = c.classCode;
        MessageBoxWindow::OpenConfirmBox(c.kind, "");
        ClickBoxAt(CANCEL_X, CANCEL_Y);
        EXPECT_EQ(WarpLog.lastField, c.field) << c.kind << " class " << c.classCode;
        EXPECT_EQ(ConfirmBoxes[c.kind].open, 0);
        EXPECT_EQ(info.classTier, 0) << "declined: no promotion";
    }
    info.confirmWord = 0;
    MessageBoxWindow::OpenConfirmBox(5, "");
    EXPECT_EQ(HelpBoxState.linkedHelp, 1);
    ClickBoxAt(CANCEL_X, CANCEL_Y);
    EXPECT_EQ(HelpBoxState.linkedHelp, 0);
    EXPECT_EQ(ConfirmBoxes[3].open, 1) << "the release after declining offers the skill reset";
    EXPECT_EQ(MessageBoxState.skillResetOffer, 0);
    info.confirmWord = 1;
    MessageBoxWindow::OpenConfirmBox(5, "");
    ClickBoxAt(CANCEL_X, CANCEL_Y);
    EXPECT_EQ(ConfirmBoxes[3].open, 0) << "not after the stats were reset";
    constexpr uint32_t RUNE = 0x03070100;
    saved.Keep(SaleAwaitingAnswer);
    SaleAwaitingAnswer = ItemDefTable[FindItemTableIndex(RUNE)];
    SaleAwaitingAnswer.info.code = RUNE;
    SaleAwaitingAnswer.inUse = 1;
    MessageBoxWindow::OpenConfirmBox(13, "sword");
    ClickBoxAt(CANCEL_X, CANCEL_Y);
    EXPECT_EQ(SaleAwaitingAnswer.inUse, 0) << "declining puts the waiting item back into the bag";
    EXPECT_EQ(InventoryWindow::CountItems(RUNE, 0), 1);
    EXPECT_STREQ(ConfirmBoxes[13].callerText, "");
}

TEST_F(MessageBoxTest, ConfirmBoxPlacesAndCallerTextBound) {
    struct Case {
        int kind, x, y;
    } cases[] = {{0, BOX_X, BOX_Y}, {3, 310, BOX_Y}, {5, 310, BOX_Y}, {50, 420, 300}, {52, 420, 300}};
    for (const Case& c : cases) {
        MessageBoxWindow::OpenConfirmBox(c.kind, "");
        EXPECT_EQ(ConfirmBoxes[c.kind].x, c.x) << c.kind;
        EXPECT_EQ(ConfirmBoxes[c.kind].y, c.y) << c.kind;
    }
    const std::string longText(200, 'a');
    MessageBoxWindow::OpenConfirmBox(44, longText.c_str());
    EXPECT_EQ(std::string(ConfirmBoxes[44].callerText), std::string(63, 'a'));
    EXPECT_EQ(MessageBoxWindow::OpenConfirmBox(CONFIRM_KINDS, ""), 0);
}

// A font of 7 pixels a character (the 16-pixel interface font's width) that keeps what it draws.
class SevenPixelFont : public testing_support::TextRecordingFont {
  public:
    INT DrawTextA(LPD3DXSPRITE sprite, LPCSTR text, INT length, LPRECT rect, DWORD format,
                  D3DCOLOR colour) override {
        if (!(format & DT_CALCRECT))
            return TextRecordingFont::DrawTextA(sprite, text, length, rect, format, colour);
        const std::string s = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
        int characters = 0;
        for (unsigned char c : s)
            characters += (c & 0xC0) != 0x80;
        rect->right = rect->left + 7 * characters;
        rect->bottom = rect->top + 16;
        return 16;
    }
};

// The reward offer's texts stand inside its frame of 256 pixels, its question too.
TEST_F(MessageBoxTest, TheRewardOffersQuestionStandsInsideItsBox) {
    SevenPixelFont font;
    testing_support::ScopedValue<ID3DXFont*> large{InterfaceFonts[INTERFACE_FONT_LARGE], &font};
    testing_support::ScopedValue<int32_t> offsets{DrawOffsetFlags, 0};
    const int ox = 101, oy = 114, width = 256;
    sREWARD_OFFER& r = MessageBoxState.reward;
    r = {};
    r.open = 1;
    r.item.code = 0x01010100;
    std::snprintf(r.itemName, sizeof r.itemName, "%s", "Thornwood Hatchet");
    std::snprintf(r.title, sizeof r.title, "%s", "A welcome gift");
    MessageBoxWindow::DrawText();
    bool asked = false;
    for (const testing_support::TextRecordingFont::Row& row : font.rows) {
        if (row.y != oy + 140) continue;
        asked = true;
        RECT extent{0, 0, 0, 0};
        font.DrawTextA(nullptr, row.text.c_str(), -1, &extent, DT_CALCRECT, 0);
        EXPECT_GE(row.x, ox) << row.text;
        EXPECT_LE(row.x + extent.right, ox + width) << row.text << " at " << row.x;
    }
    EXPECT_TRUE(asked) << "the question is drawn";
    r = {};
}

TEST_F(MessageBoxTest, TheRewardOfferIsAcceptedRefusedOrAsksForTheNumber) {
    sREWARD_OFFER& r = MessageBoxState.reward;
    const int yesX = 195, yesY = 347, noX = 265;
    r = {};
    r.open = 1;
    r.item.code = 0x02010200;
    ClickBoxAt(yesX, yesY);
    EXPECT_EQ(r.open, 0);
    EXPECT_EQ(LastBoxAnswer.code, MSG_INPUT_BOX_ANSWER);
    EXPECT_EQ(LastBoxAnswer.values[0], 0) << "no number asked for: no name hash";
    EXPECT_EQ(static_cast<uint32_t>(LastBoxAnswer.values[1]), 0x02010200u) << "the item code is the value";

    r.open = 1;
    r.needsNumber = 1;
    LastBoxAnswer = {};
    ClickBoxAt(yesX, yesY);
    EXPECT_EQ(r.open, 1) << "kept until the number is answered";
    ASSERT_EQ(ConfirmBoxes[11].open, 1);
    EXPECT_EQ(MessageBoxState.chatLent, 1);
    MessageBoxWindow::OnConfirmYes(11);
    EXPECT_EQ(r.open, 0);
    EXPECT_EQ(LastBoxAnswer.code, MSG_INPUT_BOX_ANSWER);
    EXPECT_EQ(MessageBoxState.chatLent, 0);

    r = {};
    r.open = 1;
    r.gold = 5000000;
    Player(12, 300000); // a cap of 600,000
    LastBoxAnswer = {};
    ClickBoxAt(yesX, yesY);
    EXPECT_EQ(MessageRows[13].open, 1) << "gold past the cap is refused";
    EXPECT_EQ(LastBoxAnswer.code, 0u);

    r.open = 1;
    ClickBoxAt(noX, yesY);
    EXPECT_EQ(r.open, 0);
}

TEST_F(MessageBoxTest, TheNumberPromptKeepsItsLettersAsTheGameHoldsThem) {
    // The prompt's own bytes: here every toned letter is one character of its own.
    EXPECT_STREQ(ConfirmBoxLines[11].second,
                 "Vui l\xc3\xb2ng nh\xe1\xba\xadp v\xc3\xa0o ch\xe1\xbb\xaf s\xe1\xbb\x91 ");
}

TEST_F(MessageBoxTest, TheControlNumberIsMasked) {
    struct Case {
        const char* typed;
        int size;
        const char* shown;
    } cases[] = {{"12345", 96, "*****"}, {"", 96, ""}, {"ồ1", 96, "**"}, {"123456", 4, "***"}};
    for (const Case& c : cases) {
        char out[96];
        MaskText(c.typed, out, c.size);
        EXPECT_STREQ(out, c.shown) << c.typed;
    }
}

TEST_F(MessageBoxTest, TheStarBoxAsksForTheCountAndTheVanishedNoticeClosesOnOk) {
    MessageBoxWindow::OpenStarBox();
    EXPECT_EQ(MessageBoxState.star.open, 1);
    EXPECT_EQ(LastBoxAnswer.code, MSG_TRADE_CONFIRM);
    EXPECT_EQ(ConfirmBoxes[12].open, 0) << "no vouchers carried";
    ClickBoxAt(230, 282);
    EXPECT_EQ(AmountBoxes[8].open, 1) << "the buy button asks how many";
    MessageBoxWindow::CloseAmountBoxes();
    ClickBoxAt(230, 347);
    EXPECT_EQ(MessageBoxState.star.open, 0);

    MessageBoxState.vanished.open = 1;
    MessageBoxState.vanished.items[0].code = 0x07010600;
    ClickBoxAt(230, 343);
    EXPECT_EQ(MessageBoxState.vanished.open, 0);
    EXPECT_EQ(MessageBoxState.vanished.items[0].code, 0u);
}

TEST_F(MessageBoxTest, DigitCountsFollowThePowersOfTen) {
    struct Case {
        int amount, digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {99999, 5}, {100000, 6}, {999999999, 9}, {2000000000, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(CountAmountDigits(c.amount), c.digits) << c.amount;
}

TEST_F(MessageBoxTest, TheInputLockAndTheUnitsMouseBlockKeepKeysFromTheBoxes) {
    auto unit = std::make_unique<smUNIT>();
    struct Case {
        int lock, blocked, amount;
    } cases[] = {{0, 0, 4}, {1, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        MessageBoxWindow::OpenAmountBox(17);
        InterfaceInputLock = c.lock;
        unit->collectAction = c.blocked;
        PlayerUnit = unit.get();
        Type("4");
        PlayerUnit = nullptr;
        EXPECT_EQ(AmountBoxes[17].amount, c.amount) << c.lock << " " << c.blocked;
    }
}

// Without a Data link every throw is refused: a refused throw must take nothing from the player.
TEST_F(MessageBoxTest, ARefusedThrowTakesNothingFromTheStackOrTheGold) {
    saved.Keep(HeldItem);
    saved.Keep(lpConnData);
    lpConnData = nullptr;
    HeldItem = sITEM{};
    HeldItem.inUse = 1;
    HeldItem.info.code = 0x04010100;
    HeldItem.info.count = 10;
    for (int amount : {4, 10}) {
        SCOPED_TRACE(amount);
        MessageBoxWindow::OpenAmountBox(2);
        AmountBoxes[2].amount = amount;
        EXPECT_EQ(MessageBoxWindow::OnAmountOk(2), 1);
        EXPECT_EQ(HeldItem.info.count, 10);
        EXPECT_EQ(HeldItem.inUse, 1);
    }
    MessageBoxWindow::OpenAmountBox(3);
    AmountBoxes[3].amount = 500;
    EXPECT_EQ(MessageBoxWindow::OnAmountOk(3), 1);
    EXPECT_EQ(info.money, 1000000) << "gold is spent only when it was thrown";
    MessageBoxWindow::OpenConfirmBox(66, "");
    MessageBoxWindow::OnConfirmYes(66);
    EXPECT_EQ(HeldItem.info.count, 10);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
}

} // namespace
} // namespace interface_test
