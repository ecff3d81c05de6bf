#include "engine/d3d_device.h"

// PLACEHOLDER: the Direct3D device layer (creation, loss and reset); until it exists there is no
// device to reset.
void Reset(int, int, int) {}
