// The two start-screen objects of the opening mode and the start-screen helpers the shell calls.
#pragma once

class OpeningScreen {
  public:
    OpeningScreen();
    virtual ~OpeningScreen();
    int Init();
    int Main(); // 2 when the login is done and character selection follows
    int Draw();

    // Layout, recomputed from the window size: the 800 x 600 panel's origin and the login box's.
    int baseX = 0, baseY = 0;
    int originX = 0, originY = 0;

  private:
    int steps = 0;
};

class CharSelectScreen {
  public:
    CharSelectScreen();
    virtual ~CharSelectScreen();
    int Init();
    int Main(); // 2 back to the opening screen, 3 to enter the game
    int Draw();
    // Puts the scene camera back at its start values (after a resize).
    void ResetSceneCamera();

    int centreX = 0; // half the window width

  private:
    int steps = 0;
};

int SetBalloonBoxMode(int on);

// The account text of the login (256 bytes); a character list is taken only for this account.
constexpr int LOGIN_ACCOUNT_SIZE = 256;
extern char LoginAccount[LOGIN_ACCOUNT_SIZE];
// The name of the character chosen for play, handed over by character selection.
constexpr int CHAR_NAME_SIZE = 64;
extern char szCharName[CHAR_NAME_SIZE];
// The password text of the login (256 bytes), beside the account.
constexpr int LOGIN_PASSWORD_SIZE = 256;
extern char LoginPassword[LOGIN_PASSWORD_SIZE];

// 2D services of the start screens that the settings window draws with.
// The source rectangle of an interface image stretched over the destination, in white at the
// given alpha: 1, or 0 when nothing is drawn.
int DrawImageRegion(int image, float x, float y, float width, float height, float srcX, float srcY,
                    float srcWidth, float srcHeight, int alpha);
// The text in the main interface font, opaque white; length counts the terminating zero.
int DrawTextWhite(int x, int y, const char* text, int length);
void ResetStartMessageBoxes();
