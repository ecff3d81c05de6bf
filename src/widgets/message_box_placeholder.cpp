#include "widgets/message_box.h"

// PLACEHOLDER: waits for the message box's three windows.
void CMessageBox::Init() {}
// PLACEHOLDER: waits for the message box; never shown.
void CMessageBox::Render() {}
// PLACEHOLDER: waits for the message box's countdown.
void CMessageBox::Tick() {}
// PLACEHOLDER: waits for the message box; takes no key.
int CMessageBox::OnKey(CKeyboard*) {
    return 0;
}
// PLACEHOLDER: waits for the message box; takes no button.
int CMessageBox::OnMouseButton(CMouse*) {
    return 0;
}
// PLACEHOLDER: waits for the message box.
void CMessageBox::OnMouseMove(CMouse*) {}
