// The device calls of the frame loop, until the device layer exists.
#pragma once

struct IDirect3DDevice9;

extern IDirect3DDevice9* lpD3DDevice;

int HandleDeviceLost();
int ClearAndBeginScene();
int EndSceneAndPresent();
// The device's back-buffer size.
void GetBackBufferSize(int* width, int* height);
