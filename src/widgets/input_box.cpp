/*
 * Builds the text-entry box as a tree of widgets under one window and runs a question from Show to
 * the answer. Init comes first: until then the setters that look up a widget do nothing and the
 * input methods return 0. Input and drawing are passed to the window, whose buttons come back
 * through OnButton. That stores the result, runs the handler and closes the box, so the handler
 * must read the answer while it runs.
 */
#include "widgets/input_box.h"

#include "engine/d3d_device.h"
#include "widgets/bitmap_font.h"
#include "widgets/button.h"
#include "widgets/game_core.h"
#include "widgets/group.h"
#include "widgets/image_box.h"
#include "widgets/input_field.h"
#include "widgets/input_objects.h"
#include "widgets/text.h"
#include "widgets/window.h"

#include <utility>

// Shared by every InputBox, not kept per box: setting a handler or closing one box empties it for
// all.
std::vector<UIEventHandler> InputBoxCallbacks;

namespace {

CMouse* Mouse() {
    return lpGameCore ? lpGameCore->mouse : nullptr;
}

} // namespace

InputBox::~InputBox() {
    extraImages.clear();
    window.reset();
}

void InputBox::Init() {
    window = std::make_shared<UI::Window>(0, 0, WIDTH, HEIGHT);
    window->background = UI::ImageLoader::Load("game\\images\\UI\\messagebox\\background_normal.png");

    auto ok = std::make_shared<UI::Button>(32, 113, 88, 35);
    ok->SetID(BUTTON_OK);
    ok->SetImages("game\\images\\UI\\messagebox\\btnok.png", "game\\images\\UI\\messagebox\\btnok_.png");
    // The handler holds a bare pointer to this box, so the box must stay alive for as long as the
    // event can fire. Both buttons end in OnButton and differ only in the value passed.
    ok->eventId = UIEventRegistry::Register([this](const UIEventArgs& a) { OnButton(1, a); });
    window->AddElement(ok);

    auto cancel = std::make_shared<UI::Button>(121, 113, 88, 35);
    cancel->SetID(BUTTON_CANCEL);
    cancel->SetImages("game\\images\\UI\\messagebox\\btncancel.png",
                      "game\\images\\UI\\messagebox\\btncancel_.png");
    cancel->eventId = UIEventRegistry::Register([this](const UIEventArgs& a) { OnButton(0, a); });
    window->AddElement(cancel);

    auto title = std::make_shared<UI::BitmapFont>(0, 16, WIDTH, 0);
    title->SetID(TITLE);
    title->LoadDescription("game\\fonts\\messagebox.dat");
    title->pageImage = UI::ImageLoader::Load("game\\fonts\\messagebox.png");
    title->centred = 1;
    window->AddElement(title);

    auto prompt = std::make_shared<UI::Text>(12, 45, 216, 50);
    prompt->SetID(PROMPT);
    prompt->SetFont("Tahoma", 16, 0, 0, 0, 0xFFF5F5F5);
    prompt->multiLine = 1;
    prompt->wordBreak = 1;
    prompt->horizontalAlign = 1;
    window->AddElement(prompt);

    // The line has the field's left edge and width and lies 16 pixels below its top (92 + 16 =
    // 108), so the two must be moved together.
    auto underline = std::make_shared<UI::ImageBox>(12, 108, 216, 1);
    underline->SetImage(UI::ImageLoader::Load("game\\images\\UI\\box\\line_big.png"));
    window->AddElement(underline);

    auto group = std::make_shared<UI::Group>();
    auto field = std::make_shared<UI::InputField>(12, 92, 216, 30);
    field->SetID(FIELD);
    field->SetFont("Tahoma", 16, 0, 0, 0, 0xFFFFFFFF);
    field->horizontalAlign = 1;
    field->verticalAlign = 0;
    field->SetGroup(group);
    field->focusable = 1;
    field->wheelEnabled = 1;
    window->AddElement(field);
    window->AddElement(group);

    // The box is built hidden; Show makes it visible.
    window->visible = 0;
}

std::shared_ptr<UI::InputField> InputBox::GetField() const {
    // Looked up by id and type on each call, so there is no second pointer to keep in step with
    // the window. Callers must expect null.
    return window ? window->GetElement<UI::InputField>(FIELD) : nullptr;
}

void InputBox::SetTitle(const char* text) {
    if (!window) return;
    // A null text clears the title; the other text setters treat null the same way.
    if (auto title = window->GetElement<UI::BitmapFont>(TITLE)) title->SetText(text ? text : "");
}

void InputBox::SetText(const char* text) {
    if (!window) return;
    if (auto prompt = window->GetElement<UI::Text>(PROMPT)) prompt->SetText(std::string(text ? text : ""));
}

void InputBox::SetInputText(const char* text) {
    if (auto field = GetField()) field->SetText(text ? text : "");
}

void InputBox::SetNumeric(int minimumValue, int maximumValue, int clickFocus) {
    if (auto field = GetField()) {
        // The leading 1 turns numeric entry on; Close passes 0 to turn it off, so the range has to
        // be set again for each question.
        field->SetNumeric(1, minimumValue, maximumValue);
        field->focusable = clickFocus;
    }
}

std::string InputBox::GetText() const {
    auto field = GetField();
    return field ? field->GetText() : std::string();
}

int InputBox::GetNumber() const {
    // The number is read from the typed text on each call; without a field that text is empty.
    return UI::InputField::ReadNumber(GetText());
}

void InputBox::SetCallback(UIEventHandler handler) {
    // Emptying the list first keeps it to one handler: a second call replaces the first.
    InputBoxCallbacks.clear();
    InputBoxCallbacks.push_back(std::move(handler));
}

void InputBox::AddImage(UI::ImagePtr image, int x, int y, int width, int height) {
    extraImages.push_back({std::move(image), x, y, width, height});
}

void InputBox::Show() {
    // Clears the answer of the previous question before the box appears. The mouse capture asked
    // for here is ended from OnButton.
    result = 0;
    if (window && !window->visible) window->visible = 1;
    if (CMouse* mouse = Mouse()) mouse->CaptureForUI();
}

void InputBox::Close() {
    if (auto field = GetField()) field->SetNumeric(0, 0, 0);
    InputBoxCallbacks.clear();
    result = 0;
    if (window) window->visible = 0;
    extraImages.clear();
}

// Pressing OK sets result to 1, the handler sees 1 and the typed text, then Close puts result back
// to 0. Close runs last, so a new handler, extra pictures or a Show made on this box inside the
// handler are undone when it returns.
void InputBox::OnButton(int value, const UIEventArgs&) {
    result = value;
    if (CMouse* mouse = Mouse()) mouse->ReleaseOnNextButton();
    // Mend: the handler is taken out of the list while it runs. Called in place, a handler that
    // sets a new handler would empty the list and destroy itself mid-call.
    std::vector<UIEventHandler> handlers = std::move(InputBoxCallbacks);
    InputBoxCallbacks.clear();
    // The second test skips an empty handler, which would throw when called.
    if (!handlers.empty() && handlers.front()) handlers.front()(UIEventArgs{});
    InputBoxCallbacks.clear();
    Close();
}

int InputBox::OnChar(CKeyboard* keyboard) {
    return window ? window->OnChar(keyboard) : 0;
}

int InputBox::OnKey(CKeyboard* keyboard) {
    return window ? window->OnKey(keyboard) : 0;
}

int InputBox::OnMouseButton(CMouse* mouse) {
    // The window is the root of its tree, so its parent offset is 0, 0 and its clip is the whole
    // screen.
    return window ? window->OnMouseButton(mouse, 0, 0, ScreenWidth, ScreenHeight, 0, 0) : 0;
}

int InputBox::OnMouseWheel(CMouse* mouse) {
    return window ? window->OnMouseWheel(mouse, 0, 0, ScreenWidth, ScreenHeight, 0, 0) : 0;
}

void InputBox::OnMouseMove(CMouse* mouse) {
    if (window) window->OnMouseMove(mouse, 0, 0, ScreenWidth, ScreenHeight, 0, 0);
}

void InputBox::Render() {
    if (!window) return;
    // Centred again on each draw, so the box follows a change of screen size. 120 and 89 are half
    // of WIDTH and HEIGHT, rounded down: at 1024 by 768 the corner is 392, 295. This must come
    // before the extra pictures, which are placed from that corner: one at 10, 20 lands at 402,
    // 315.
    window->SetPosition((ScreenWidth >> 1) - 120, (ScreenHeight >> 1) - 89);
    window->RenderContainer(0, 0, ScreenWidth, ScreenHeight, 0, 0, -1, -1);
    // Not tied to the window's visibility: every close empties the list, so only pictures added
    // ahead of Show are drawn over a hidden box.
    for (const ExtraImage& extra : extraImages)
        if (extra.image)
            UI::ImageRender::Draw(extra.image, window->GetX() + extra.x, window->GetY() + extra.y,
                                  extra.width, extra.height, 0xFFFFFFFF);
}
