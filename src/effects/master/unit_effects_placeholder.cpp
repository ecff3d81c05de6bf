#include "effects/master/effect_master.h"

// PLACEHOLDER: waits for the effect master's monster hand effects; nothing is shown.
int StartMonsterHandEffect(int, smUNIT*, int, int, int) {
    return 0;
}
