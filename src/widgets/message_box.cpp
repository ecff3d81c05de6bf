/*
 * Asks one question at a time through one of two prebuilt windows and passes the answer to a
 * stored handler. Init fills the windows; SetKind then points current at one, and it must come
 * before the text, countdown and Show calls, which work on current. Buttons, keys and the
 * countdown lead to Answer, mostly by way of Close, which also hides the window and clears up. The
 * dice buttons call Answer alone, so that window stays up until the countdown ends it. Elements
 * are found by their ids, which both windows share.
 */
#include "widgets/message_box.h"

#include "engine/d3d_device.h"
#include "widgets/bitmap_font.h"
#include "widgets/button.h"
#include "widgets/game_core.h"
#include "widgets/image_box.h"
#include "widgets/input_objects.h"
#include "widgets/text.h"
#include "widgets/window.h"
#include "win32.h"

#include <algorithm>
#include <cctype>
#include <utility>

std::vector<UIEventHandler> MessageBoxCallbacks;

namespace {

constexpr int KEY_RETURN = 13, KEY_ESCAPE = 27;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t MESSAGE_COLOUR = 0xFFE4DAD4;
constexpr uint32_t COUNTDOWN_COLOUR = 0xFFB4B4B4;
constexpr uint32_t MESSAGE_SHADOW = 0x64000000;
constexpr int DIVIDER_BASE_ALPHA = 190, DIVIDER_ALPHA_STEPS = 65;

const char* const TITLE_FONT = "game\\fonts\\messagebox.dat";
const char* const TITLE_PAGE = "game\\fonts\\messagebox.png";

struct ButtonPictures {
    const char* normal;
    const char* hover;
};
constexpr ButtonPictures YES{"image\\UI\\messagebox\\btnyes.png", "image\\UI\\messagebox\\btnyes_.png"};
constexpr ButtonPictures NO{"image\\UI\\messagebox\\btnno.png", "image\\UI\\messagebox\\btnno_.png"};
constexpr ButtonPictures OK{"image\\UI\\messagebox\\btnok.png", "image\\UI\\messagebox\\btnok_.png"};
constexpr ButtonPictures CANCEL{"image\\UI\\messagebox\\btncancel.png",
                                "image\\UI\\messagebox\\btncancel_.png"};
constexpr ButtonPictures ROLL{"image\\UI\\messagebox\\btnroll.png", "image\\UI\\messagebox\\btnroll_.png"};
constexpr ButtonPictures PASS{"image\\UI\\messagebox\\btnpass.png", "image\\UI\\messagebox\\btnpass_.png"};

// The button keeps just the id that the registry returns; the handler itself lives in the
// registry, and a click reaches it through that id.
std::shared_ptr<UI::Button> MakeButton(int id, const Base::Rect& rect, const ButtonPictures& pictures,
                                       UIEventHandler handler) {
    auto button = std::make_shared<UI::Button>(rect.x, rect.y, rect.width, rect.height);
    button->SetID(id);
    button->SetImages(pictures.normal, pictures.hover);
    button->eventId = UIEventRegistry::Register(std::move(handler));
    return button;
}

// The pictures of a button replaced; the old ones are given back to the cache.
void SwapPictures(UI::Button* button, const ButtonPictures& pictures) {
    if (!button) return;
    UI::ImageLoader::Release(button->normalImage);
    UI::ImageLoader::Release(button->hoverImage);
    button->SetImages(pictures.normal, pictures.hover);
}

std::shared_ptr<UI::Text> MakeMessage(const Base::Rect& rect, const char* face) {
    auto text = std::make_shared<UI::Text>(rect.x, rect.y, rect.width, rect.height);
    text->SetID(CMessageBox::MESSAGE);
    text->SetFont(face, 16, 0, 0, 0, MESSAGE_COLOUR);
    text->horizontalAlign = 1;
    text->multiLine = 1;
    text->wordBreak = 1;
    text->shadow = 1;
    text->shadowColour = MESSAGE_SHADOW;
    return text;
}

std::shared_ptr<UI::Text> MakeCountdown(const Base::Rect& rect) {
    auto text = std::make_shared<UI::Text>(rect.x, rect.y, rect.width, rect.height);
    text->SetID(CMessageBox::COUNTDOWN);
    text->SetFont("Tahoma", 14, 0, 0, 0, COUNTDOWN_COLOUR);
    text->horizontalAlign = 1;
    return text;
}

std::shared_ptr<UI::BitmapFont> MakeTitle(const Base::Rect& rect, int centred) {
    auto title = std::make_shared<UI::BitmapFont>(rect.x, rect.y, rect.width, rect.height);
    title->SetID(CMessageBox::TITLE);
    title->LoadDescription(TITLE_FONT);
    title->pageImage = UI::ImageLoader::Load(TITLE_PAGE);
    title->centred = centred;
    return title;
}

// Null as long as there is no game core, so callers test the result before they use it.
CMouse* Mouse() {
    return lpGameCore ? lpGameCore->mouse : nullptr;
}

} // namespace

// The windows exist from here on but are empty; until Init has run, lookups by id have no buttons
// or texts to find.
CMessageBox::CMessageBox()
    : normalWindow(std::make_shared<UI::Window>(0, 0, 230, 161)),
      diceWindow(std::make_shared<UI::Window>(0, 0, 295, 161)) {}

CMessageBox::~CMessageBox() {
    addedTexts.clear();
    current.reset();
    normalWindow.reset();
    diceWindow.reset();
}

// The button handlers capture this, so the box must stay alive for as long as a button event can
// reach them. Both windows start hidden, and current stays empty until SetKind.
void CMessageBox::Init() {
    UI::Window& normal = *normalWindow;
    normal.background = UI::ImageLoader::Load("image\\UI\\messagebox\\background_normal.png");
    normal.SetID(0);
    normal.visible = 0;
    normal.AddElement(
        MakeButton(BUTTON_FIRST, {26, 116, 88, 35}, YES, [this](const UIEventArgs& a) { OnYes(a); }));
    normal.AddElement(
        MakeButton(BUTTON_SECOND, {115, 116, 88, 35}, NO, [this](const UIEventArgs& a) { OnNo(a); }));
    normal.AddElement(MakeMessage({35, 50, 160, 44}, "Noto Sans"));
    normal.AddElement(MakeCountdown({10, 95, 210, 60}));
    normal.AddElement(MakeTitle({12, 16, 207, 0}, 1));

    UI::Window& dice = *diceWindow;
    dice.background = UI::ImageLoader::Load("image\\UI\\messagebox\\background_diceroll.png");
    dice.SetID(1);
    dice.visible = 0;
    auto icon = std::make_shared<UI::ImageBox>(128, 12, 39, 30);
    icon->SetImage(UI::ImageLoader::Load("image\\diceroll\\icon.png"));
    dice.AddElement(icon);
    auto roll =
        MakeButton(BUTTON_FIRST, {109, 116, 88, 35}, ROLL, [this](const UIEventArgs& a) { OnRoll(a); });
    // The disabled picture is the normal one, so a button switched off after an answer looks as it
    // does at rest. The same holds for Pass.
    roll->disabledImage = UI::ImageLoader::Load(ROLL.normal);
    dice.AddElement(roll);
    auto pass =
        MakeButton(BUTTON_SECOND, {198, 116, 88, 35}, PASS, [this](const UIEventArgs& a) { OnPass(a); });
    pass->disabledImage = UI::ImageLoader::Load(PASS.normal);
    dice.AddElement(pass);
    dice.AddElement(MakeMessage({118, 45, 160, 44}, "Tahoma"));
    dice.AddElement(MakeCountdown({112, 100, 170, 60}));
    dice.AddElement(MakeTitle({176, 22, 207, 0}, 0));

    barImage = UI::ImageLoader::Load("image\\UI\\messagebox\\autoclosebar.png");
    fillImage = UI::ImageLoader::Load("image\\UI\\messagebox\\autoclosebar_.png");
    dividerImage = UI::ImageLoader::Load("image\\UI\\messagebox\\autoclosediv.png");
}

void CMessageBox::SetKind(int value) {
    // Hides the line in the window being left, before current changes; afterwards the old window
    // could not be reached through it. StartAutoClose shows the line again for the new question.
    if (current) {
        if (auto line = current->GetElement<UI::Text>(COUNTDOWN)) line->visible = 0;
    }
    kind = value;
    // Yes/no and OK/cancel share a window and differ in button pictures alone. A value outside the
    // three kinds is stored but leaves current as it was.
    if (value == KIND_YES_NO || value == KIND_OK_CANCEL) {
        current = normalWindow;
        const bool yesNo = value == KIND_YES_NO;
        SwapPictures(current->GetElement<UI::Button>(BUTTON_FIRST).get(), yesNo ? YES : OK);
        SwapPictures(current->GetElement<UI::Button>(BUTTON_SECOND).get(), yesNo ? NO : CANCEL);
    } else if (value == KIND_DICE) {
        current = diceWindow;
        // OnRoll and OnPass switch both buttons off, so a new dice question has to switch them on
        // again.
        for (int id : {BUTTON_FIRST, BUTTON_SECOND})
            if (auto button = current->GetElement<UI::Button>(id)) button->disabled = 0;
    }
}

void CMessageBox::SetText(const std::string& text) {
    if (!current) return;
    if (auto message = current->GetElement<UI::Text>(MESSAGE)) message->SetText(text);
}

void CMessageBox::SetTitle(const std::string& title) {
    if (!current) return;
    std::string upper = title;
    // Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
    // negative values other than EOF, which a signed char gives for bytes above 127.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (auto font = current->GetElement<UI::BitmapFont>(TITLE)) font->SetText(upper);
}

void CMessageBox::SetCallback(UIEventHandler handler) {
    MessageBoxCallbacks.clear();
    MessageBoxCallbacks.push_back(std::move(handler));
}

void CMessageBox::Show() {
    // A second call while the window is up returns here, so the pointer is captured once per
    // showing; Close gives it back.
    if (!current || current->visible) return;
    current->visible = 1;
    if (CMouse* mouse = Mouse()) mouse->CaptureForUI();
}

// A show of 0 leaves the visibility alone rather than hiding the line: StartAutoClose passes 1 to
// reveal it, Tick passes 0 to change the number.
void CMessageBox::SetCountdownLine(int seconds, int show) {
    if (!current) return;
    if (auto line = current->GetElement<UI::Text>(COUNTDOWN)) {
        line->SetText<int>("Sẽ tự động đóng trong %d giây", seconds);
        if (show) line->visible = 1;
    }
}

// Sets two clocks. Tick counts secondsLeft down and closes the box, while deadline, in
// milliseconds, drives the bar's width alone. With 10 seconds the bar starts at 10000 of 15000,
// two thirds full; with 20 it stays full for the first five.
void CMessageBox::StartAutoClose(int seconds) {
    if (!current) return;
    secondsLeft = seconds;
    countdownRunning = 1;
    deadline = GetTickCount() + static_cast<uint32_t>(seconds) * 1000u;
    SetCountdownLine(seconds, 1);
}

void CMessageBox::AddText(const std::string& text, const Base::Rect& rect, int bold, uint32_t colour) {
    auto added = std::make_shared<UI::Text>(text, rect, bold, colour);
    added->multiLine = 1;
    added->wordBreak = 1;
    added->horizontalAlign = 1;
    added->verticalAlign = 1;
    if (current) current->AddElement(added);
    // The box keeps its own list so that Close can take out exactly these texts and leave the
    // window's fixed elements in place.
    addedTexts.push_back(std::move(added));
}

void CMessageBox::Answer(int value) {
    // Stored before the call, because the handler gets empty arguments and reads the answer from
    // this field.
    answer = value;
    // Mend: the handler is taken out of the list while it runs. Called in place, a handler that
    // sets a new handler (or answers again) would empty the list and destroy itself mid-call.
    std::vector<UIEventHandler> handlers = std::move(MessageBoxCallbacks);
    MessageBoxCallbacks.clear();
    // Tests both for no handler and for an empty one; calling an empty handler would fail. The
    // answer is stored in either case.
    if (!handlers.empty() && handlers.front()) handlers.front()(UIEventArgs{});
    MessageBoxCallbacks.clear();
}

// The handler runs before the countdown, the added texts and the window are dealt with, so it
// still finds the box as the user saw it.
void CMessageBox::Close(int value) {
    if (CMouse* mouse = Mouse()) mouse->ReleaseOnNextButton();
    Answer(value);
    countdownRunning = 0;
    secondsLeft = 0;
    if (current) {
        // The texts leave the window first and the list is cleared after, since the list is what
        // tells which elements to remove.
        for (const std::shared_ptr<UI::Text>& text : addedTexts)
            current->RemoveElement(text);
        current->visible = 0;
    }
    addedTexts.clear();
}

// Also serves OK, which is the same button with other pictures.
void CMessageBox::OnYes(const UIEventArgs&) {
    Close(1);
}

// Serves Cancel too. The 0 it gives is the same answer that Escape and a countdown run out give,
// so a handler cannot tell them apart.
void CMessageBox::OnNo(const UIEventArgs&) {
    Close(0);
}

// Answers without closing: the window and its countdown go on, and switching both buttons off
// prevents a second choice. When Tick closes the box later, the handler list is empty unless
// SetCallback has run since, so no handler is called again.
void CMessageBox::OnRoll(const UIEventArgs&) {
    Answer(1);
    for (int id : {BUTTON_FIRST, BUTTON_SECOND})
        if (auto button = diceWindow->GetElement<UI::Button>(id)) button->disabled = 1;
}

void CMessageBox::OnPass(const UIEventArgs&) {
    Answer(0);
    for (int id : {BUTTON_FIRST, BUTTON_SECOND})
        if (auto button = diceWindow->GetElement<UI::Button>(id)) button->disabled = 1;
}

int CMessageBox::OnKey(CKeyboard* keyboard) {
    // A dice question leaves Return and Escape, like other keys, to the caller; it is answered
    // with the pointer or by time.
    if (!current || kind == KIND_DICE || !keyboard) return 0;
    const int code = keyboard->keyCode;
    if (current->visible && (code == KEY_RETURN || code == KEY_ESCAPE)) {
        // Mend: a key answer closes the box as its buttons do, countdown and added texts included.
        // Left behind, a countdown stays armed while the box is hidden and, once the next question
        // is shown, closes that one with answer 0 on its own; the texts show in the next question.
        Close(code == KEY_RETURN ? 1 : 0);
        return 1;
    }
    return current->OnKey(keyboard);
}

int CMessageBox::OnMouseButton(CMouse* mouse) {
    if (!current) return 0;
    // The origin is 0, 0 because Render gives the window its position in screen coordinates. Hit
    // tests therefore use the place where the window was last drawn.
    return current->OnMouseButton(mouse, 0, 0, ScreenWidth, ScreenHeight, 0, 0);
}

void CMessageBox::OnMouseMove(CMouse* mouse) {
    if (current) current->OnMouseMove(mouse, 0, 0, ScreenWidth, ScreenHeight, 0, 0);
}

int CMessageBox::GetBarRemainingMs() const {
    // The unsigned difference read as signed survives the wrap of the tick counter: deadline 0x100
    // and now 0xFFFFFF00 give 0x200, 512 ms left. A deadline 500 ms past gives -500, which the
    // clamp makes 0. This holds for distances below 2^31 ms.
    const int32_t left = static_cast<int32_t>(deadline - GetTickCount());
    return std::clamp(left, 0, FULL_BAR_MS);
}

void CMessageBox::Render() {
    if (!current || !current->visible) return;
    // Centred anew at each drawing, so a change of screen size is followed. On 1024 x 768 the 230
    // x 161 window stands at 512 - 115 = 397 and 384 - 80 = 304.
    const int x = (ScreenWidth >> 1) - (current->GetWidth() >> 1);
    const int y = (ScreenHeight >> 1) - (current->GetHeight() >> 1);
    current->SetPosition(x, y);
    current->RenderContainer(0, 0, ScreenWidth, ScreenHeight, 0, 0, -1, -1);
    if (kind != KIND_DICE || !barImage || !fillImage || !dividerImage) return;
    UI::ImageRender::Draw(barImage, x + 122, y + 87, barImage->width, barImage->height, WHITE);
    const int remaining = GetBarRemainingMs();
    // Multiplied before dividing, as integer division first would give 0 for all but a full bar.
    // With 7500 ms left, a picture 150 wide is drawn 75 wide.
    const int fillWidth = remaining * fillImage->width / FULL_BAR_MS;
    UI::ImageRender::DrawImage(fillImage, x + 123, y + 88, fillWidth, fillImage->height, 0, 0, WHITE, 1.0f,
                               0.0f, 16);
    // The remainder runs over 0..64, so alpha stays within 190..254 and fits the top byte. As time
    // runs down it fades and jumps back: 130 ms left gives 190, 129 gives 254.
    const uint32_t alpha =
        static_cast<uint32_t>(DIVIDER_BASE_ALPHA + GetBarRemainingMs() % DIVIDER_ALPHA_STEPS);
    // Follows the right end of the fill, set back by a quarter of the divider's width, so it moves
    // left as the time runs out.
    UI::ImageRender::Draw(dividerImage, x + 122 + fillWidth - (dividerImage->width >> 2),
                          y + 86 - (dividerImage->height >> 2), dividerImage->width, dividerImage->height,
                          alpha << 24 | 0xFFFFFF);
}

void CMessageBox::Tick() {
    if (!current || !current->visible || !countdownRunning) return;
    --secondsLeft;
    // The step rewrites the line only: a line that a new kind hid stays hidden.
    SetCountdownLine(secondsLeft, 0);
    // Started with 3, the line shows 2, then 1, and the third step closes the box with answer 0. A
    // start value of 0 or less closes it at the first step.
    if (secondsLeft < 1) Close(0);
}
