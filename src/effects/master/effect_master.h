// The effect master of the older effect engine, as the frame draw reaches it.
#pragma once

class EffectMaster {
  public:
    // Draws every layer of the older effect engine with the camera.
    static int Draw(int x, int y, int z, int ax, int ay, int az);
};
