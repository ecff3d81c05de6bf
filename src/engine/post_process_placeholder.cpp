#include "engine/post_process.h"

// PLACEHOLDER: waits for post-processing (its target texture, sprite and effect).
void DXPostProcess::OnLostDevice() {}
// PLACEHOLDER: waits for post-processing.
void DXPostProcess::OnResetDevice() {}
