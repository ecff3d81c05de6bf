// The graphics device of the process, null while there is none (on the server, always): the model
// and stage loaders load textures only with one. engine/d3d_device.h creates and resets it.
#pragma once

struct IDirect3DDevice9;

extern IDirect3DDevice9* lpD3DDevice;
