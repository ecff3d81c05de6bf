#include <cstring>

#include "engine/stage_objects.h"

// PLACEHOLDER: waits for the placed stage models; an empty set.
smSTAGE_PROPS::smSTAGE_PROPS() {
    std::memset(cells, 0, sizeof(cells));
    std::memset(props, 0, sizeof(props));
    count = 0;
    cameraX = cameraY = cameraZ = 0;
    cameraAngleX = cameraAngleY = cameraAngleZ = 0;
    drawStamp = 0;
}

// PLACEHOLDER: waits for the placed stage models; nothing was added, so nothing is freed.
smSTAGE_PROPS::~smSTAGE_PROPS() {}

// PLACEHOLDER: waits for the placed stage models; nothing was added, so nothing is freed.
void smSTAGE_PROPS::Release() {
    count = 0;
}

// PLACEHOLDER: waits for the placed stage models; adds nothing.
int smSTAGE_PROPS::AddProp(const char*, const char*) {
    return 0;
}

// PLACEHOLDER: waits for the placed stage models; adds nothing.
int smSTAGE_PROPS::AddModel(smMODEL*) {
    return 0;
}

// PLACEHOLDER: waits for the placed stage models; adds nothing.
int smSTAGE_PROPS::AddModelAt(smMODEL*, int, int, int, int, int, int) {
    return 0;
}

// PLACEHOLDER: waits for the placed stage models; draws nothing.
int smSTAGE_PROPS::Draw(int x, int y, int z, int ax, int ay, int az) {
    cameraX = x, cameraY = y, cameraZ = z;
    cameraAngleX = ax, cameraAngleY = ay, cameraAngleZ = az;
    ++drawStamp;
    return 1;
}

// PLACEHOLDER: waits for the placed stage models; draws nothing.
int smSTAGE_PROPS::DrawVisible(int x, int y, int z, int ax, int ay, int az) {
    return Draw(x, y, z, ax, ay, az);
}

// PLACEHOLDER: waits for the placed stage models; draws nothing.
int smSTAGE_PROPS::DrawAll(int x, int y, int z, int ax, int ay, int az, int) {
    return Draw(x, y, z, ax, ay, az);
}
