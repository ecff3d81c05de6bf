#include "engine/font_manager.h"

// PLACEHOLDER: waits for the font manager; it holds no device objects yet.
void DXFont::OnLostDevice() {}
// PLACEHOLDER: waits for the font manager.
void DXFont::OnResetDevice() {}
