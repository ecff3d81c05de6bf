// PLACEHOLDER: waits for the binary model file. Nothing is written or read: the loaders hand
// out the models they read from text.
#include "engine/model.h"

int UseSmdFiles = 1;

int smMODEL::SaveFile(const char*) {
    return 0;
}

smMODEL* LoadSmdModel(const char*, const char*) {
    return nullptr;
}

smMODEL* LoadSmdSkeleton(const char*) {
    return nullptr;
}
