// Graphics start, the per-frame game draw and graphics stop.
#pragma once

#include "win32.h"

// Set while the current frame uses the fixed side-view camera.
extern int SideViewActive;

int InitD3D(HWND window);
int smPlayD3D(int x, int y, int z, int angleX, int angleY, int angleZ);
int CloseD3d();
