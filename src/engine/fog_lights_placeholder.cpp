#include "engine/fog_lights.h"

// PLACEHOLDER: waits for the fog and clear colour of the lights module.
int SetFogAndClearColor(int, int, int) {
    return 1;
}
