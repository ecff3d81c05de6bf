// The relic collection's window: eleven slots in a 4-3-4 grid, the owned relics drawn in colour
// over their locked images, and the information panel of the relic under the pointer.
#include "widgets/relic.h"

#include "engine/d3d_device.h"
#include "widgets/button.h"
#include "widgets/game_core.h"
#include "widgets/image_box.h"
#include "widgets/input_objects.h"
#include "widgets/text.h"
#include "widgets/ui_events.h"
#include "widgets/widget_device_objects.h"
#include "widgets/window.h"

// The row number is the relic's identity throughout: bit k of RelicMask, slot ID k and selected
// value k all mean row k, so moving a row changes which relic an owned bit shows. The table must
// also stay full, because a row left out would hold null strings that Build and Render turn into
// std::string.
const sRELIC_INFO RelicTable[RELIC_COUNT] = {
    {"Babel Scythe", "Attack Power +10", "B_Axe",
     "Rìu của Babel được nhận từ Miranda\nTay cầm dài để chống kẻ thù\nVà vô số lần nó bảo vệ cho "
     "Miranda\nChiếc rìu này đã chứa nhiều máu chiến binh"},
    {"Valento Helmet", "All Status +1", "V_Helm",
     "Tự hào là vật phẩm của King Valento, Igolanos \nĐược phục sinh bởi hắc ám\nHãy nhìn vào đầu của anh "
     "ấy\nĐã được bảo hộ bởi mũ hắc ám"},
    {"Kelvezu Horn", "Attack Power +20", "K_Horn",
     "Rồng Kelvezu là một sinh vật mạnh mẽ của Veradun\nCác chiến binh bị lóa mắt bởi thân hình và cái đuôi "
     "khổng lồ.\nAnh ta đã không nhắm mục tiêu đúng, vào cuối đời\nĐược biết móng là nguốn sức mạnh của "
     "Kelvezu"},
    {"Mokova Mask", "Regen HP,MP,STM +3", "M_Mask",
     "Cùng một lúc, tòa tháp mà ông xây dựng để bảo vệ cả chúa \nvà người.\nĐó là một pháo đài tuyệt đối "
     "không nhìn thấy bên trong\nMặt nạ của anh ấy, không bao giờ được tháo ra,và luôn hoàn \nhảo.\nSức mạnh "
     "tinh thần của anh ta đã được tìm kiếm"},
    {"Fury Wing", "Absorption +3", "F_Mane",
     "Fury đã được niêm phong trong thời gian dài\nKhi con dấu được giải phóng,chúng tôi đi đến ngôi "
     "đền\nFury không thể thoát ra được, cuối cùng bị hạ\nCánh là chiến lợi phẩm của các chiến binh"},
    {"DevilShy Dress", "Mana +300", "DS_Dress",
     "Tinh thần cao thượng của Devil Shy\nBạn biết, có nguy cơ chống lại con người\nDevil SHy có thể chữa "
     "lành bệnh dịch\nChiếc vày đã mặc và mất đi khi tâm trí con người mạnh mẽ\nNó có nghĩa là linh hồn của "
     "cô ấy đẹp đến cùng."},
    {"Tulla Dress", "HP +300", "T_coats",
     "Tulla là một nhà thám hiểm vĩ đại trên lục địa, và ở vùng đất \nphía bắc cằn cỏi\nKhám phá mỏ băng bị "
     "chôn vùi bằng pha lê ma thuật\nTìm thấy những phần còn lại của nhà thám hiểm\nChỉ có chiếc áo khoắc, "
     "anh ấy trở thành một con quái vật điên\nÔng không còn là một nhà thám hiểm vĩ đại."},
    {"Draxos Sword", "Attack Power +40", "D_Sword",
     "Draxos có cơ thể cường tráng, và tự tin vào kỹ năng của mình\nMàu đen là một vũ khí thể hiện tốt tính "
     "cách\nBạn đánh bại kẻ thù mà không cần dùng vũ khí hai tay\nSự tự tin và thanh kiếm của anh ta bị phá "
     "vỡ\nNó trở thành chiến lợi phẩm."},
    {"Greedy Aircraft", "Movement Speed +1", "G_Aircraft",
     "Chiếc thuyền bay này là một di tích cho thấy nỗi sợ hãi \ncủa Greedy\nKiến thức, cam kết đáng sợ của "
     "Greedy đối với lục địa\nKhả năng và hình thức chưa từng có về thiệt hại\nSức mạnh chiến đấu thực sự "
     "của Greedy rất thấp\nChiếc thuyền bay này bù đắp nó."},
    {"Yagditha Trident", "All Status +1", "Y_Trident",
     "Yagditha một thời gian dài ngoài vòng phấp luât của biển\nAnh ấy sở hữu sức mạnh và thống trị biển "
     "trong một \nthời gian dài\nAnh đến lục địa và quyết định gia nhập đội quân Miranda "},
    {"Miranda Wing", "All Status +1", "K_Flame",
     "Giới hạn được sinh ra như một vị thần là gì?\nMiranda đã làm nhiều thứ từ thần đến ác thần\nSức mạnh "
     "của anh là nỗi sợ của mọi người\nĐôi cánh là sức mạnh của anh ta."},
};

namespace {

// The separator at the end is needed, since Build appends the image name directly.
constexpr const char* RELIC_FOLDER = "Image\\DovArada\\Items\\Relic\\";

CMouse* RelicMouse() {
    return lpGameCore ? lpGameCore->mouse : nullptr;
}

// ToggleWindow and CloseWindow are static and have no object of their own, so they reach the
// window through the game core. Null before Init has made it.
CRelicWindow* RelicWindowOf() {
    return lpGameCore && lpGameCore->relic ? lpGameCore->relic->window : nullptr;
}

// Relic k = 4 row + column; row 2 has three slots.
int RelicRow(int k) {
    // Integer division: relics 0 to 3 lie in row 0, 4 to 7 in row 1 and 8 to 10 in row 2. Relic 9
    // has row 2 and column 1, the second slot of the last row.
    return k / 4;
}
int RelicColumn(int k) {
    return k % 4;
}

} // namespace

// CRelic is the sole owner of this raw pointer, which is why the class forbids copying: two copies
// would delete the same window.
CRelic::~CRelic() {
    delete window;
}

void CRelic::Init() {
    // A second call keeps the window already built, together with its position and its registered
    // close event.
    if (window) return;
    window = new CRelicWindow();
    window->Build();
}

void CRelic::Render() {
    if (window) window->Render();
}

// Returns 1 when the state changed and 0 when there is no built window yet.
int CRelic::ToggleWindow() {
    CRelicWindow* relic = RelicWindowOf();
    if (!relic || !relic->window) return 0;
    // Cleared in both directions, so a reopened window doesn't show the panel of the relic pointed
    // at last time; the next mouse move selects again.
    relic->selected = -1;
    CMouse* mouse = RelicMouse();
    if (!relic->window->visible) {
        relic->window->visible = 1;
        // The capture made here is paired with the release made on hiding, either below or in
        // CloseWindow. A new way of hiding the window must release the pointer too.
        if (mouse) mouse->CaptureForUI();
    } else {
        relic->window->visible = 0;
        if (mouse) mouse->ReleaseOnNextButton();
    }
    return 1;
}

int CRelic::CloseWindow() {
    CRelicWindow* relic = RelicWindowOf();
    // A window that is already hidden returns before the release, so the pointer is not let go on
    // behalf of a window that does not hold it.
    if (!relic || !relic->window || !relic->window->visible) return 0;
    relic->window->visible = 0;
    if (CMouse* mouse = RelicMouse()) mouse->ReleaseOnNextButton();
    return 1;
}

int CRelicWindow::GetX() const {
    return window ? window->GetX() : 0;
}

int CRelicWindow::GetY() const {
    return window ? window->GetY() : 0;
}

// The order matters: the locked images are loaded before the slots that take them, the window
// exists before the children that are placed by its size, and OnResize runs before the caption
// copies the position.
void CRelicWindow::Build() {
    for (int k = 0; k < RELIC_COUNT; ++k) {
        // The two files of a relic differ by one underscore: the first row loads "B_Axe_.bmp" as
        // locked and "B_Axe.bmp" as owned.
        lockedImages[k] =
            UI::ImageLoader::Load(std::string(RELIC_FOLDER) + RelicTable[k].imageName + "_.bmp");
        ownedImages[k] = UI::ImageLoader::Load(std::string(RELIC_FOLDER) + RelicTable[k].imageName + ".bmp");
    }
    infoImage = UI::ImageLoader::Load("Image\\DovArada\\Shopall\\reric\\RelicInfo.bmp");
    // The three texts have an empty rectangle and still show, because a Text is not clipped by
    // default. They are not children of the window; Render places them itself.
    nameText = std::make_shared<UI::Text>(0, 0, 0, 0);
    nameText->SetFont("Tahoma", 18, 0, 0, 1, 0xFFD2D2D2);
    bonusText = std::make_shared<UI::Text>(0, 0, 0, 0);
    bonusText->SetFont("Tahoma", 15, 0, 0, 0, 0xFFEDB801);
    descriptionText = std::make_shared<UI::Text>(0, 0, 0, 0);
    // The descriptions carry their own line breaks, which take effect only in multi-line mode.
    // This text keeps the constructor's font, Tahoma 14 in white.
    descriptionText->multiLine = 1;

    window = std::make_shared<UI::Window>(20, 20, 330, 341);
    window->background = UI::ImageLoader::Load("Image\\DovArada\\Shopall\\reric\\RelicMain.bmp");
    OnResize();
    // Half the window's width less half the title's own: 165 - 66 = 99. The negative y sets the
    // title directly above the window's top edge.
    auto title = std::make_shared<UI::ImageBox>((window->GetWidth() >> 1) - 66, -33, 132, 33);
    title->SetImage(UI::ImageLoader::Load("Image\\DovArada\\Shopall\\reric\\RelicTitle.bmp"));
    window->AddElement(title);
    for (int k = 0; k < RELIC_COUNT; ++k) {
        // Relic 5 is column 1 of row 1, so its slot stands at x = 53 + 63 = 116 and y = 33 + 100 =
        // 133 inside the window.
        auto slot = std::make_shared<UI::ImageBox>(53 + 63 * RelicColumn(k), 33 + 100 * RelicRow(k), 33, 77);
        // OnMouseMove finds the slots again by this ID, so the IDs must remain the relic numbers.
        slot->SetID(k);
        slot->SetImage(lockedImages[k]);
        window->AddElement(slot);
    }
    auto close =
        std::make_shared<UI::Button>((window->GetWidth() >> 1) - 66, window->GetHeight() - 1, 132, 33);
    close->SetImages("Image\\DovArada\\Shopall\\reric\\RelicClose.bmp",
                     "Image\\DovArada\\Shopall\\reric\\RelicClose.bmp");
    // The handler captures nothing and goes through the static CloseWindow, so the registered
    // event holds no pointer to this window.
    close->eventId = UIEventRegistry::Register([](const UIEventArgs&) { CRelic::CloseWindow(); });
    window->AddElement(close);
    window->caption = {window->GetX(), window->GetY(), window->GetWidth(), window->GetHeight()};
    window->draggable = 1;
    window->visible = 0;
}

// Draws in layers: first the container with its locked slots, then the information panel, then the
// owned images over the locked ones. Drawing the owned images earlier would hide them under the
// slots.
void CRelicWindow::Render() {
    if (!window) return;
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    window->RenderContainer(0, 0, w, h, 0, 0, -1, -1);
    if (!window->visible) return;
    const int x = window->GetX(), y = window->GetY(), right = x + window->GetWidth();
    // The range check guards the table lookup below as well as the "none" value -1.
    if (selected >= 0 && selected < RELIC_COUNT) {
        UI::ImageRender::Draw(infoImage, right, y, 352, 220, 0xFFFFFFFF);
        const sRELIC_INFO& relic = RelicTable[selected];
        const std::pair<UI::Text*, const char*> lines[3] = {{nameText.get(), relic.name},
                                                            {bonusText.get(), relic.bonus},
                                                            {descriptionText.get(), relic.description}};
        // The lines lie 30 pixels apart: name at y + 10, bonus at y + 40 and description at y +
        // 70, where it can run on downwards because it comes last.
        for (int i = 0; i < 3; ++i) {
            UI::Text* text = lines[i].first;
            if (!text) continue;
            text->horizontalAlign = 0;
            text->SetText(std::string(lines[i].second));
            text->Render(right + 15, y + 10 + 30 * i, w, h, 0, 0);
        }
    }
    for (int k = 0; k < RELIC_COUNT; ++k)
        if (RelicMask & (1 << k))
            UI::ImageRender::Draw(ownedImages[k], x + 53 + 63 * RelicColumn(k), y + 33 + 102 * RelicRow(k),
                                  33, 77, 0xFFFFFFFF);
}

int CRelicWindow::OnMouseButton(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    return window && window->OnMouseButton(mouse, 0, 0, w, h, 0, 0) ? 1 : 0;
}

// The window handles the move first because that refreshes the hovered flags of the slots, which
// the loop then reads. Selection starts again from -1 on each move, so leaving the slots closes
// the panel.
void CRelicWindow::OnMouseMove(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (window) window->OnMouseMove(mouse, 0, 0, w, h, 0, 0);
    selected = -1;
    if (!window) return;
    for (int k = 0; k < RELIC_COUNT; ++k) {
        const std::shared_ptr<UI::ImageBox> slot = window->GetElement<UI::ImageBox>(k);
        if (slot && slot->hovered) selected = k;
    }
}

void CRelicWindow::OnResize() {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    // Centres the window on the point a quarter of the way across and down the screen, then shifts
    // it by 30 and 70. At 800 x 600 that gives x = 200 - 165 + 30 = 65 and y = 150 - 170 + 70 =
    // 50. A position reached by dragging is overwritten.
    if (window)
        window->SetPosition((w >> 2) - (window->GetWidth() >> 1) + 30,
                            (h >> 2) - (window->GetHeight() >> 1) + 70);
}
