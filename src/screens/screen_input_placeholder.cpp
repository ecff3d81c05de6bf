#include "screens/screen_input.h"

// PLACEHOLDER: waits for character selection.
int CharSelectDoubleClick = 0;
// PLACEHOLDER: waits for the speech balloons.
int GetBalloonBoxMode() {
    return 0;
}
