#include "widgets/input_objects.h"

// PLACEHOLDER: waits for the widget layer's keyboard object; no window takes keys.
int CKeyboard::OnKey(int, int) {
    return 0;
}
// PLACEHOLDER: waits for the widget layer's keyboard object.
int CKeyboard::OnChar(int) {
    return 0;
}
// PLACEHOLDER: waits for the widget layer's mouse object.
int CMouse::OnButton(UINT, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the widget layer's mouse object.
int CMouse::OnMove(int, int) {
    return 0;
}
// PLACEHOLDER: waits for the widget layer's mouse object.
int CMouse::OnWheel(int) {
    return 0;
}
// PLACEHOLDER: waits for the relic window.
int CRelic::ToggleWindow() {
    return 0;
}
// PLACEHOLDER: waits for the game core's resize.
void GameCoreOnResize() {}
