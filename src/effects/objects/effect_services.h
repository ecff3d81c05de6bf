// Effect-object services the application shell calls.
#pragma once

int LoadEffectData();
int MainEffectSystems();
// The per-frame draw of every effect system with the camera.
int DrawEffectSystems(int x, int y, int z, int ax, int ay, int az);
int StartEffectObject(int x, int y, int z, int type, int parameter);
