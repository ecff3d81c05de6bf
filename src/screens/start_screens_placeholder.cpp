#include "screens/start_screens.h"

#include "engine/engine_math.h"
#include "engine/sky.h"

// The placeholder screens pass through on their own after a second of logic steps, so that the
// modes can be seen switching before the real screens exist.
namespace {
constexpr int kPassSteps = 70;
}

// PLACEHOLDER: waits for the login screen (scene, panel, login thread).
OpeningScreen::OpeningScreen() = default;
OpeningScreen::~OpeningScreen() = default;
// PLACEHOLDER: waits for the login screen; only its sky: set 20 fading into set 22.
int OpeningScreen::Init() {
    steps = 0;
    SelectSkyForCode(33);
    SelectSkyForCode(128);
    return 1;
}
// PLACEHOLDER: waits for the login screen; steps the sky and "logs in" after a second.
int OpeningScreen::Main() {
    UpdateSkyAndAreaLight();
    return ++steps >= kPassSteps ? 2 : 1;
}
// PLACEHOLDER: waits for the login screen's scene; only its sky, seen from a fixed camera.
int OpeningScreen::Draw() {
    DrawSkyAlways(0, 64 * 256, 0, ANGLE_ONE_TURN - 160, 512, 0);
    return 1;
}

// PLACEHOLDER: waits for the character-selection screen.
CharSelectScreen::CharSelectScreen() = default;
CharSelectScreen::~CharSelectScreen() = default;
// PLACEHOLDER: waits for the character-selection screen.
int CharSelectScreen::Init() {
    steps = 0;
    return 1;
}
// PLACEHOLDER: waits for the character-selection screen; "enters the game" after a second.
int CharSelectScreen::Main() {
    return ++steps >= kPassSteps ? 3 : 1;
}
// PLACEHOLDER: waits for the character-selection screen's drawing.
int CharSelectScreen::Draw() {
    return 1;
}
// PLACEHOLDER: waits for the character-selection scene's camera.
void CharSelectScreen::ResetSceneCamera() {}

// PLACEHOLDER: waits for the login screen's account field.
char LoginAccount[LOGIN_ACCOUNT_SIZE];
// PLACEHOLDER: waits for the character-selection hand-over; no character is chosen.
char szCharName[CHAR_NAME_SIZE];
// PLACEHOLDER: waits for the login screen's password field.
char LoginPassword[LOGIN_PASSWORD_SIZE];

// PLACEHOLDER: waits for the start screens' 2D helpers; draws nothing.
int DrawImageRegion(int, float, float, float, float, float, float, float, float, int) {
    return 0;
}
// PLACEHOLDER: waits for the start screens' text helper; draws nothing.
int DrawTextWhite(int, int, const char*, int) {
    return 1;
}

// PLACEHOLDER: waits for the speech balloons.
int SetBalloonBoxMode(int) {
    return 1;
}
// PLACEHOLDER: waits for the start-screen message boxes.
void ResetStartMessageBoxes() {}
