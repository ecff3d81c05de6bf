// The one Direct3D 9 device of the process: creation, base render states, the scene brackets,
// loss and reset, and the fan-out that tells every holder of device objects about both.
#pragma once

#include "d3d9.h"
#include "engine/device_pointer.h"

struct ID3DXFont;
struct ID3DXLine;
class DXPostProcess;

extern IDirect3D9* lpD3D;
extern D3DPRESENT_PARAMETERS d3dpp;
extern D3DDISPLAYMODE d3ddm;
extern D3DCAPS9 d3dCaps;
extern int bWindowed;
extern int ScreenWidth;
extern int ScreenHeight;
extern ID3DXLine* lpD3DLine;
extern DXPostProcess* lpPostProcess;
// The two text fonts of 2D drawing (weights 400 and 700): made at start-up, released with the
// device, and reached by its loss and reset.
extern ID3DXFont* TextFont;
extern ID3DXFont* TextFontBold;
int CreateD3D();
int SetDisplayMode(HWND window, int width, int height, int bits);
void SetDefaultRenderStates();
int ClearAndBeginScene();
HRESULT EndSceneAndPresent();
int HandleDeviceLost();
// Resets the device to a window mode and size, rolling back on failure.
void Reset(int windowed, int width, int height);
void NotifyDeviceLost();
void NotifyDeviceReset();
void ReleaseDirect3D();
void WriteErrorLog(const char* text);
// Rewrites "error.log" to hold only the text.
void ClearErrorLog(const char* text);

// The device's back-buffer size (the window's size before a device exists).
void GetBackBufferSize(int* width, int* height);

// The holders of device objects in fan-out order, by name (for diagnostics and tests).
int GetDeviceHolderCount();
const char* GetDeviceHolderName(int index);
// The holders that subsystems above the engine own (the interface's fonts, the widget layer's
// font list and image renderer) keep their fixed place in that order: each owner fills its named
// slot where it keeps the objects, and a slot not filled is skipped. 0 when no slot has the name.
int SetDeviceHolder(const char* name, void (*lost)(), void (*reset)());
