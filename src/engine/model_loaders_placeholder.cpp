#include "engine/model.h"

// PLACEHOLDER: waits for the model loaders; nothing is merged.
smMODEL* BuildMotionModel(const char*, const char* const*, int, int) {
    return nullptr;
}
