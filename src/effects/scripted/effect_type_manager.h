// The running scripted effect types, stepped and drawn by the effect systems.
#pragma once

class EffectTypeManager {
  public:
    // One logic step of every running type (seconds: the step's length).
    int Main(float seconds);
    // One frame of every running type from the camera.
    int Draw(int x, int y, int z, int ax, int ay, int az);
};

// The one manager of the process.
EffectTypeManager* GetEffectTypeManager();
