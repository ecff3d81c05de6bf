#include "widgets/damage_info.h"

// PLACEHOLDER: waits for the combat numbers' entries and bitmap fonts.
void CDamageInfoController::Init() {}
// PLACEHOLDER: waits for the combat numbers' entries; nothing is drawn.
void CDamageInfoController::Render() {}
