// The two start-screen objects of the opening mode and the start-screen helpers the shell calls.
#pragma once

class OpeningScreen {
  public:
    OpeningScreen();
    virtual ~OpeningScreen();
    int Init();
    int Main(); // 2 when the login is done and character selection follows
    int Draw();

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

  private:
    int steps = 0;
};

int SetBalloonBoxMode(int on);
void ResetStartMessageBoxes();
