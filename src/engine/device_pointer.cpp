/*
 * Defines the process-wide device pointer, which starts out null.
 */
#include "engine/device_pointer.h"

IDirect3DDevice9* lpD3DDevice = nullptr;
