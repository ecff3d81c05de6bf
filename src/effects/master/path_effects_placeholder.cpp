#include "effects/master/path_effects.h"

// PLACEHOLDER: waits for the effect master's path effects; nothing is shown. Counts the starts so
// that what the server asks for can be followed.
int PathEffectStarts = 0;
int StartPathEffect(int, int, int, int, int, int, int, int) {
    PathEffectStarts++;
    return 1;
}
