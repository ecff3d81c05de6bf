// Effect-object services the application shell calls.
#pragma once

int LoadEffectData();
int MainEffectSystems();
int StartEffectObject(int x, int y, int z, int type, int parameter);
