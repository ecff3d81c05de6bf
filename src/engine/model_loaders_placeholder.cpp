#include "engine/model.h"

// PLACEHOLDER: waits for the model loaders; no binary skeleton is ever current.
bool IsSmbCurrent(const char*, const char*) {
    return false;
}

// PLACEHOLDER: waits for the model loaders; nothing is merged.
smMODEL* BuildMotionModel(const char*, const char* const*, int, int) {
    return nullptr;
}
