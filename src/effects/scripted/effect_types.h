// The one manager of the running scripted effect types (placed, summoned and timed).
#pragma once

struct smUNIT;

class EffectTypeManager {
  public:
    // 1 when an entry with this owner and code is in the placed, summon or timed list.
    int IsActive(smUNIT* owner, int code);
};

// The single manager.
EffectTypeManager* GetEffectTypeManager();
