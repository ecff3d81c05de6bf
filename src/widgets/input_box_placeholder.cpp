#include "widgets/input_box.h"

// PLACEHOLDER: waits for the input box's window and its bitmap-font title.
void InputBox::Init() {}
// PLACEHOLDER: waits for the input box; never shown.
void InputBox::Render() {}
// PLACEHOLDER: waits for the input box; never shown, so it takes no character.
int InputBox::OnChar(CKeyboard*) {
    return 0;
}
// PLACEHOLDER: waits for the input box; takes no key.
int InputBox::OnKey(CKeyboard*) {
    return 0;
}
// PLACEHOLDER: waits for the input box; takes no button.
int InputBox::OnMouseButton(CMouse*) {
    return 0;
}
// PLACEHOLDER: waits for the input box; takes no wheel.
int InputBox::OnMouseWheel(CMouse*) {
    return 0;
}
// PLACEHOLDER: waits for the input box.
void InputBox::OnMouseMove(CMouse*) {}
