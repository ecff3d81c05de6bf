#include "engine/model.h"

// PLACEHOLDER: waits for the model loaders and drawing; no model loads, nothing animates or draws.
smMODEL* LoadAseModel(const char*, const char*) {
    return nullptr;
}
// PLACEHOLDER: waits for the model loaders and drawing.
int smMODEL::AnimateFrame(int, int, int, int, const int*) {
    return 0;
}
// PLACEHOLDER: waits for the model loaders and drawing.
int smMODEL::Render(const smVEC3&, const smROT3&, const int*) {
    return 0;
}
