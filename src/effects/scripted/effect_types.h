// The one manager of the running scripted effect types (placed, summoned and timed), stepped and
// drawn by the effect systems.
#pragma once

struct smUNIT;

class EffectTypeManager {
  public:
    // One logic step of every running type (seconds: the step's length).
    int Main(float seconds);
    // One frame of every running type from the camera.
    int Draw(int x, int y, int z, int ax, int ay, int az);
    // 1 when an entry with this owner and code is in the placed, summon or timed list.
    int IsActive(smUNIT* owner, int code);
    // Ends every entry of the code owned by the unit; 1.
    int RemoveEffect(int code, smUNIT* owner);
};

// The single manager.
EffectTypeManager* GetEffectTypeManager();
