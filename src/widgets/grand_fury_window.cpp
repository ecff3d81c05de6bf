// The boss event's window: the countdown, the next boss and the three actions (move to the arena
// area, enter the arena, exchange the event item), each asked through the question box before its
// request goes out, and the side panel with the event's description.
#include "widgets/grand_fury.h"

#include "engine/d3d_device.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/quest_progress.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "gamedata/unit_info.h"
#include "widgets/button.h"
#include "widgets/game_core.h"
#include "widgets/image_box.h"
#include "widgets/input_objects.h"
#include "widgets/list.h"
#include "widgets/message_box.h"
#include "widgets/text.h"
#include "widgets/ui_events.h"
#include "widgets/window.h"
#include "world/world_services.h"

#include "base/shell_state.h"

#include <cstdio>
#include <string>

namespace {

// The side panel's text from the build and for every mode but 1; mode 1 loads the entrance text
// instead.
constexpr const char* ABOUT_FILE = "image\\Dovarada\\npcs\\grandfury\\about.txt";
constexpr const char* ENTRANCE_FILE = "image\\Dovarada\\npcs\\grandfury\\entrance.txt";
constexpr const char* NOTHING_TO_EXCHANGE = "Bạn không có vật phẩm để trao đổi";
constexpr uint32_t ABOUT_SHOWN_COLOUR = 0xFFFFA500;
// The weight the exchanged reward may add.
constexpr int EXCHANGE_WEIGHT = 200;
// Sent as the `value` of the exchange request.
constexpr int EXCHANGE_VALUE = 100;
// Entry is allowed while the countdown is between these (both included).
constexpr uint32_t ENTRY_FIRST_SECOND = 30, ENTRY_LAST_SECOND = 900;

// Looked up anew for each event instead of being captured, so a stored callback never keeps a
// pointer to a deleted window. Null when there is no hub or no event object.
CGrandFuryWindow* EventWindow() {
    CGrandFury* fury = GetGrandFury();
    return fury ? fury->window : nullptr;
}

CMouse* EventMouse() {
    return lpGameCore ? lpGameCore->mouse : nullptr;
}

// Returns what LinkSend returns, which the exchange uses to decide whether the items may be
// removed. BuildGrandFuryRequest copies a whole sGRANDFURY_STATE into the buffer, so
// GRANDFURY_REQUEST_SIZE must not be smaller than that structure.
int SendRequest(smCONNECTION* link, int request, int32_t value, int32_t word1, int32_t word2) {
    uint8_t message[GRANDFURY_REQUEST_SIZE];
    BuildGrandFuryRequest(message, request, value, word1, word2);
    return LinkSend(link, message, GRANDFURY_REQUEST_SIZE, 1);
}

// A yes/no question of the widget layer's box, answered through one of the window's handlers.
void Ask(const std::string& text, void (CGrandFuryWindow::*handler)()) {
    CMessageBox* box = lpGameCore ? lpGameCore->messageBox : nullptr;
    // Without a box the question cannot be put, so the action is dropped rather than done unasked.
    if (!box) return;
    box->SetKind(CMessageBox::KIND_YES_NO);
    box->SetTitle("Are you sure?");
    box->SetText(text);
    // The handler is not told which answer was given, so each one passed here has to call
    // Answered() before it acts. The member pointer is captured by value because the callback
    // outlives this call.
    box->SetCallback([handler](const UIEventArgs&) {
        if (CGrandFuryWindow* window = EventWindow()) (window->*handler)();
    });
    box->Show();
}

// Only an answer of 1 counts as yes; any other value, or a missing hub or box, counts as no.
bool Answered() {
    return lpGameCore && lpGameCore->messageBox && lpGameCore->messageBox->answer == 1;
}

// A negative id leaves the element without one, which suits fixed captions that are never looked
// up later. The flags come in the order italic, then bold.
std::shared_ptr<UI::Text> MakeText(int id, const Base::Rect& rect, const std::string& value, const char* face,
                                   int height, int italic, int bold, uint32_t colour) {
    auto text = std::make_shared<UI::Text>(value, rect, bold, colour);
    text->SetFont(face, height, 0, italic, bold, colour);
    text->Layout();
    if (id >= 0) text->SetID(id);
    return text;
}

std::shared_ptr<UI::ImageBox> MakeImage(int id, const Base::Rect& rect, const char* path) {
    auto box = std::make_shared<UI::ImageBox>(rect.x, rect.y, rect.width, rect.height);
    // A null path gives an empty box to be filled later, as the boss picture is by Open.
    if (path) box->SetImage(UI::ImageLoader::Load(std::string(path)));
    if (id >= 0) box->SetID(id);
    return box;
}

// Returns the registry's number for the handler, which the caller stores in the element's
// clickEvent or eventId. The window is found at the time of the click, so this can be used while
// the window is still being built.
int OnClick(void (CGrandFuryWindow::*handler)()) {
    return UIEventRegistry::Register([handler](const UIEventArgs&) {
        if (CGrandFuryWindow* window = EventWindow()) (window->*handler)();
    });
}

} // namespace

// Neither half reads the other's window, so their order is free. Both end up hidden, and Open
// shows the main one.
void CGrandFuryWindow::Build() {
    BuildMainWindow();
    BuildAboutWindow();
}

void CGrandFuryWindow::BuildMainWindow() {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    mainWindow = std::make_shared<UI::Window>(20, 20, 365, 375);
    mainWindow->background = UI::ImageLoader::Load("image\\UI\\window\\window.png");
    const int width = mainWindow->GetWidth(), height = mainWindow->GetHeight();
    // Centres the window on a quarter of the screen's width and height, then shifts it by 30 and
    // 78. On a 1920x1080 back buffer the 365x375 window lands at x = 480 - 182 + 30 = 328 and y =
    // 270 - 187 + 78 = 161. OnResize repeats this formula, so change both together.
    mainWindow->SetPosition((w >> 2) - (width >> 1) + 30, (h >> 2) - (height >> 1) + 78);
    UI::Window& main = *mainWindow;

    // Half the window's width less half the picture's centres the header; the negative y lets it
    // stick out above the window's top edge.
    main.AddElement(MakeImage(-1, {(width >> 1) - 90, -13, 181, 32}, "image\\UI\\window\\text\\header.png"));
    main.AddElement(
        MakeImage(-1, {(width >> 1) - 23, -4, 47, 16}, "image\\UI\\window\\text\\header_event.png"));
    auto list = std::make_shared<UI::List>(20, 154, 316, 185);
    list->SetID(LIST_MAIN);
    auto row = std::make_shared<UI::Window>(0, 0, 316, 1000);
    row->SetID(1);
    list->AddRow(row);
    main.AddElement(list);
    // The bare ids 5, 7, 8, 9 and 10 used in this method lie between the named ones in the class,
    // so a new element must avoid both sets.
    main.AddElement(MakeImage(5, {22, 65, 321, 120}, "image\\events\\grandfury\\logoheader.png"));
    main.AddElement(MakeImage(8, {16, 35, 332, 21}, "image\\events\\grandfury\\bar.png"));
    main.AddElement(MakeText(COUNTDOWN_TEXT, {30, 39, 100, 20}, "Thời gian đếm ngược: 00:00:00", "Arial", 14,
                             1, 0, 0xFFFFFFFF));
    auto toggle = MakeText(ABOUT_TOGGLE, {260, 39, 100, 20}, "Xem thêm...", "Arial", 14, 0, 1, 0xFFFFFFFF);
    toggle->clickEvent = OnClick(&CGrandFuryWindow::ToggleAbout);
    main.AddElement(toggle);
    main.AddElement(MakeText(-1, {30, 190, 100, 20}, "Next Boss:", "Arial", 14, 0, 1, 0xFFFFFFFF));
    main.AddElement(MakeImage(7, {30, 207, 157, 49}, "image\\events\\grandfury\\monbg.png"));
    // Picture, name and level get their real content in Open, once the server has told which boss
    // is next.
    main.AddElement(MakeImage(BOSS_IMAGE, {35, 212, 38, 38}, nullptr));
    main.AddElement(MakeText(BOSS_NAME, {90, 215, 100, 20}, "", "Arial", 15, 0, 1, 0xFFD2AA78));
    main.AddElement(MakeText(BOSS_LEVEL, {90, 230, 100, 20}, "Level: 0", "Arial", 15, 0, 0, 0xDCFFFFFF));
    main.AddElement(MakeImage(-1, {28, 273, 316, 1}, "image\\events\\grandfury\\line.png"));
    main.AddElement(MakeImage(9, {53, 293, 4, 4}, "image\\events\\grandfury\\arrow.png"));
    auto move = MakeText(MOVE_TEXT, {64, 287, 220, 20}, "Di chuyển đến vùng Fury Arena", "Arial", 16, 0, 0,
                         0xFFFFFFFF);
    move->clickEvent = OnClick(&CGrandFuryWindow::OnMoveToAreaClick);
    main.AddElement(move);
    // Takes the same rectangle as the move line above, so only one of the two may be visible at a
    // time. It starts hidden, and Open switches the pair.
    auto enter =
        MakeText(ENTER_TEXT, {64, 287, 220, 20}, "Di chuyển đến Fury Arena", "Arial", 16, 0, 0, 0xFFFFFFFF);
    enter->clickEvent = OnClick(&CGrandFuryWindow::OnEnterArenaClick);
    enter->visible = 0;
    main.AddElement(enter);
    main.AddElement(MakeImage(10, {53, 312, 4, 4}, "image\\events\\grandfury\\arrow.png"));
    auto exchange =
        MakeText(EXCHANGE_TEXT, {64, 305, 100, 20}, "Exchange Item", "Arial", 16, 0, 0, 0xFFFFFFFF);
    exchange->clickEvent = OnClick(&CGrandFuryWindow::OnExchangeClick);
    main.AddElement(exchange);
    auto close = std::make_shared<UI::Button>(136, 342, 93, 23);
    close->SetImages("image\\UI\\window\\btnclose.png", "image\\UI\\window\\btnclose_.png");
    close->eventId = OnClick(&CGrandFuryWindow::OnCloseClick);
    main.AddElement(close);
    // Has to start hidden: Open returns at once for a visible window and would never fill in the
    // boss or capture the mouse.
    main.visible = 0;
}

void CGrandFuryWindow::BuildAboutWindow() {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    aboutWindow = std::make_shared<UI::Window>(0, 0, 320, 374);
    aboutWindow->background = UI::ImageLoader::Load("image\\UI\\window\\window2.png");
    const int width = aboutWindow->GetWidth(), height = aboutWindow->GetHeight();
    aboutWindow->SetPosition((w >> 1) - 10 + (w >> 2) - (width >> 1), (h >> 2) - (height >> 1) + 78);
    auto list = std::make_shared<UI::List>(20, 24, 270, 310);
    list->SetID(LIST_ABOUT);
    list->CreateScroll({274, 4, 6, 300}, "image\\UI\\scroll\\barbg_v.png", "image\\UI\\scroll\\icon_2.png");
    auto holder = std::make_shared<UI::Window>(0, 0, 270, 1000);
    holder->SetID(ABOUT_ROW);
    auto text = std::make_shared<UI::TextWindow>(0, 0, 270, 1000);
    text->SetID(ABOUT_TEXT);
    text->SetFont("Tahoma", 16, 0, 0, 0, 0xFFFFFFFF);
    text->LoadFile(ABOUT_FILE);
    // Measured only after the font and the file are set, since both decide the height. Text and
    // holder then shrink from the provisional 1000 pixels to that height before the row joins the
    // list, so the row ends where the text does.
    const int textHeight = text->GetTextHeight();
    text->SetRect(0, 0, 270, textHeight);
    holder->SetRect(0, 0, 270, textHeight);
    holder->AddElement(text);
    list->AddRow(holder);
    aboutWindow->AddElement(list);
    aboutWindow->visible = 0;
}

// Walks from the window to the list, its row and the text inside, and gives null as soon as one
// step is missing. FindRow's result needs the dynamic cast, which also gives null for a row that
// is not a window.
std::shared_ptr<UI::TextWindow> CGrandFuryWindow::AboutText() const {
    if (!aboutWindow) return {};
    const std::shared_ptr<UI::List> list = aboutWindow->GetElement<UI::List>(LIST_ABOUT);
    if (!list) return {};
    const std::shared_ptr<UI::Window> holder =
        std::dynamic_pointer_cast<UI::Window>(list->FindRow(ABOUT_ROW));
    return holder ? holder->GetElement<UI::TextWindow>(ABOUT_TEXT) : nullptr;
}

void CGrandFuryWindow::Open(int mode) {
    // The server may repeat its state message while the window is up; returning here keeps the
    // mouse from being captured twice for one Close.
    if (!mainWindow || mainWindow->visible) return;
    const auto move = mainWindow->GetElement<UI::Text>(MOVE_TEXT);
    const auto enter = mainWindow->GetElement<UI::Text>(ENTER_TEXT);
    const auto exchange = mainWindow->GetElement<UI::Text>(EXCHANGE_TEXT);
    const auto name = mainWindow->GetElement<UI::Text>(BOSS_NAME);
    const auto level = mainWindow->GetElement<UI::Text>(BOSS_LEVEL);
    const auto picture = mainWindow->GetElement<UI::ImageBox>(BOSS_IMAGE);
    // The content is changed only when all six elements are found, so it is never half updated;
    // the window is shown either way.
    if (move && enter && exchange && name && level && picture) {
        const CGrandFury* fury = GetGrandFury();
        // OnEventState stores the selector before it calls Open, so this is the boss of the
        // current message. Zero means King Fury, any other value Lord Babel.
        const bool babel = fury && fury->bossSelector;
        name->SetText(std::string(babel ? "Lord Babel" : "King Fury"));
        level->SetText(std::string(babel ? "Level: 90+" : "Level: 110+"));
        picture->SetImage(UI::ImageLoader::Load(std::string(babel ? "image\\events\\grandfury\\babel.png"
                                                                  : "image\\events\\grandfury\\fury.png")));
        // Mode 1 swaps the move line for the entry line and disables the exchange; any other mode
        // is treated as the countdown. The server's state 4 arrives here as mode 1 and its state 0
        // as mode 0.
        move->visible = mode == 1 ? 0 : 1;
        enter->visible = mode == 1 ? 1 : 0;
        exchange->disabled = mode == 1 ? 1 : 0;
        if (const std::shared_ptr<UI::TextWindow> about = AboutText())
            about->LoadFile(mode == 1 ? ENTRANCE_FILE : ABOUT_FILE);
    }
    mainWindow->visible = 1;
    if (CMouse* mouse = EventMouse()) mouse->CaptureForUI();
}

// Flips the side panel and keeps two things in step with it: the link's colour, orange while the
// panel is shown, and PortraitState.shown, which is 0 while the panel is shown and 1 once this
// method hides it.
void CGrandFuryWindow::ToggleAbout() {
    if (!aboutWindow || !mainWindow) return;
    const auto toggle = mainWindow->GetElement<UI::Text>(ABOUT_TOGGLE);
    if (aboutWindow->visible) {
        aboutWindow->visible = 0;
        if (toggle) toggle->colour = 0xFFFFFFFF;
        PortraitState.shown = 1;
    } else {
        aboutWindow->visible = 1;
        if (toggle) toggle->colour = ABOUT_SHOWN_COLOUR;
        PortraitState.shown = 0;
    }
}

void CGrandFuryWindow::Close() {
    if (mainWindow && mainWindow->visible) {
        mainWindow->visible = 0;
        // Released only if the window was really open, to match the capture in Open; a Close on a
        // hidden window leaves the mouse alone.
        if (CMouse* mouse = EventMouse()) mouse->ReleaseOnNextButton();
    }
    // Goes through ToggleAbout so that the link gets its white colour back. The visibility test
    // matters, because the toggle would otherwise open a hidden panel.
    if (aboutWindow && aboutWindow->visible) ToggleAbout();
    PortraitState.shown = 0;
}

void CGrandFuryWindow::OnCloseClick() {
    Close();
}

void CGrandFuryWindow::OnMoveToAreaClick() {
    if (!PlayerInfo) return;
    const int level = PlayerInfo->level;
    // A level 80 character pays 80 x 2000 = 160000. The figure serves only the check and the
    // question here; the request itself carries the level, not the price.
    const int price = level * GRANDFURY_AREA_PRICE_PER_LEVEL;
    // Gold is tested before the level, so a character lacking both is told about the gold.
    if (PlayerInfo->money < price) {
        MessageBoxWindow::ShowText("Không đủ vàng");
        return;
    }
    char text[160];
    if (level >= GRANDFURY_AREA_MIN_LEVEL) {
        char digits[32] = {};
        FormatNumberWithCommas(price, digits);
        std::snprintf(text, sizeof text, "Bạn muốn di chuyển đến Fury Arena?\nGiá: %s", digits);
        Ask(text, &CGrandFuryWindow::OnMoveToAreaConfirmed);
        return;
    }
    std::snprintf(text, sizeof text, "Bạn phải level %d hoặc hơn", GRANDFURY_AREA_MIN_LEVEL);
    MessageBoxWindow::ShowText(text);
}

void CGrandFuryWindow::OnEnterArenaClick() {
    const CGrandFury* fury = GetGrandFury();
    const uint32_t countdown = fury ? fury->countdown : 0;
    // One unsigned comparison tests both ends of the range. A countdown of 30 gives 0 and 900
    // gives 870, both allowed; 901 gives 871 and is refused; 29 wraps round to 4294967295 and is
    // refused as well. A missing event object counts as 0 and is refused the same way. The values
    // must stay unsigned for this to hold.
    if (countdown - ENTRY_FIRST_SECOND > ENTRY_LAST_SECOND - ENTRY_FIRST_SECOND) {
        MessageBoxWindow::ShowText("Bạn không có thể vào Arena");
        return;
    }
    Ask("Bạn muốn di chuyển đến không?", &CGrandFuryWindow::OnEnterArenaConfirmed);
}

void CGrandFuryWindow::OnExchangeClick() {
    // An early check that spares a pointless question. OnExchangeConfirmed looks again, because
    // the bag can change while the question is open.
    if (!FindCarriedItem(GRANDFURY_EXCHANGE_ITEM)) {
        MessageBoxWindow::ShowText(NOTHING_TO_EXCHANGE);
        return;
    }
    Ask("Bạn muốn trao đổi không?", &CGrandFuryWindow::OnExchangeConfirmed);
}

void CGrandFuryWindow::OnMoveToAreaConfirmed() {
    if (!Answered()) {
        // After a no the event window stays open, so the mouse is captured for it again.
        if (CMouse* mouse = EventMouse()) mouse->CaptureForUI();
        return;
    }
    // The move goes out on the data connection, whereas the entry request uses the main one.
    // Without player information the level is sent as 0.
    SendRequest(lpConnData, GRANDFURY_MOVE_TO_AREA, PlayerInfo ? PlayerInfo->level : 0, 0, 0);
    Close();
}

void CGrandFuryWindow::OnEnterArenaConfirmed() {
    if (!Answered()) return;
    SendRequest(lpConnMain, GRANDFURY_ENTER_ARENA, 0, 0, 0);
    Close();
}

// Runs every check before anything is sent: the item is still carried, the weight fits, and the
// bag has room. Each failure shows its message and leaves the bag as it was. Unlike the other two
// confirmed actions, this one leaves the window open.
void CGrandFuryWindow::OnExchangeConfirmed() {
    if (!Answered()) return;
    TradeWindow::isOpen = 0;
    // Two fields of this record go into the request, so the lookup and the send must both come
    // before the deletion.
    const sITEM* item = FindCarriedItem(GRANDFURY_EXCHANGE_ITEM);
    if (!item) {
        MessageBoxWindow::ShowText(NOTHING_TO_EXCHANGE);
        return;
    }
    // Reaching the limit exactly is already too much: with a limit of 1000, a weight of 799 passes
    // and 800 is refused. The test is skipped when there is no player information.
    if (PlayerInfo && PlayerInfo->weight + EXCHANGE_WEIGHT >= PlayerInfo->weightLimit) {
        MessageBoxWindow::ShowMessage(1);
        return;
    }
    // A probe that carries nothing but the item code, used to ask whether such an item would fit.
    // It never enters the bag; the real item comes with the server's reply, handled in
    // CGrandFury::OnExchangeItem.
    sITEM reward = {};
    reward.info.code = GRANDFURY_REWARD_ROOM_ITEM;
    if (!InventoryWindow::CheckRoomForItem(&reward)) {
        MessageBoxWindow::ShowMessage(0);
        return;
    }
    // Mend: without the Data link the request never leaves, and removing the items anyway lost them
    // for no reward; they go only when the request was handed to the link.
    if (SendRequest(lpConnData, GRANDFURY_EXCHANGE, EXCHANGE_VALUE, item->info.specialKind,
                    static_cast<int32_t>(item->info.createdTime)))
        DeleteItemsByCode(GRANDFURY_EXCHANGE_ITEM);
}

void CGrandFuryWindow::Render() {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (mainWindow) {
        // The line is rewritten every frame from the live countdown, before the window is drawn,
        // so it needs no notice from Tick. 3725 seconds come out as 01:02:05.
        if (const auto line = mainWindow->GetElement<UI::Text>(COUNTDOWN_TEXT)) {
            const CGrandFury* fury = GetGrandFury();
            const uint32_t c = fury ? fury->countdown : 0;
            line->SetText<int, int, int>("Thời gian đếm ngược: %02d:%02d:%02d", static_cast<int>(c / 3600),
                                         static_cast<int>(c / 60 % 60), static_cast<int>(c % 60));
        }
        mainWindow->RenderContainer(0, 0, w, h, 0, 0, -1, -1);
    }
    if (aboutWindow) aboutWindow->RenderContainer(0, 0, w, h, 0, 0, -1, -1);
}

int CGrandFuryWindow::OnChar(CKeyboard* keyboard) {
    return mainWindow && mainWindow->OnChar(keyboard) ? 1 : 0;
}

int CGrandFuryWindow::OnKey(CKeyboard* keyboard) {
    return mainWindow && mainWindow->OnKey(keyboard) ? 1 : 0;
}

int CGrandFuryWindow::OnMouseButton(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    // The area passed, the whole back buffer from 0, 0, is the same one Render draws into, so
    // clicks are tested against the positions seen on screen. The main window is asked only when
    // the side panel declines.
    if (aboutWindow && aboutWindow->OnMouseButton(mouse, 0, 0, w, h, 0, 0)) return 1;
    return mainWindow && mainWindow->OnMouseButton(mouse, 0, 0, w, h, 0, 0) ? 1 : 0;
}

int CGrandFuryWindow::OnMouseWheel(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (aboutWindow && aboutWindow->OnMouseWheel(mouse, 0, 0, w, h, 0, 0)) return 1;
    return mainWindow && mainWindow->OnMouseWheel(mouse, 0, 0, w, h, 0, 0) ? 1 : 0;
}

void CGrandFuryWindow::OnMouseMove(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    // There is no early return, so both windows follow the cursor even when it is over just one of
    // them.
    if (mainWindow) mainWindow->OnMouseMove(mouse, 0, 0, w, h, 0, 0);
    if (aboutWindow) aboutWindow->OnMouseMove(mouse, 0, 0, w, h, 0, 0);
}

void CGrandFuryWindow::OnResize() {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (mainWindow) {
        // Same placing as in BuildMainWindow, worked out from the new back buffer size.
        mainWindow->SetPosition((w >> 2) - (mainWindow->GetWidth() >> 1) + 30,
                                (h >> 2) - (mainWindow->GetHeight() >> 1) + 78);
    }
    if (aboutWindow) {
        // A quarter plus a half centres the panel on three quarters of the width, mirroring the
        // main window on the left. At 1920x1080 the 320x374 panel lands at x = 480 + 960 - 160 -
        // 30 = 1250 and y = 270 - 187 + 78 = 161, level with the main window.
        aboutWindow->SetPosition((w >> 2) + (w >> 1) - (aboutWindow->GetWidth() >> 1) - 30,
                                 (h >> 2) - (aboutWindow->GetHeight() >> 1) + 78);
    }
}
