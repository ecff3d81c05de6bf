#include "engine/model.h"

// PLACEHOLDER: waits for the model loaders and drawing; no ASE model loads.
smMODEL* LoadAseModel(const char*, const char*) {
    return nullptr;
}
