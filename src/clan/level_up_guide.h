// The level-up guide (a list of the pages the player's level has unlocked and, for a chosen
// entry, its page of text with a picture) and the small hint box that opens on a level-up or a
// first item. Both read their pages from the guide's INI files in the game folder.
#pragma once

#include "clan/clan_entity.h"
#include "win32_types.h"

#include <cstdint>

struct IDirect3DTexture9;

constexpr int GUIDE_LEVEL_COUNT = 28;
constexpr int GUIDE_PAGE_LINES = 100;
constexpr int GUIDE_LINE_SIZE = 100;
constexpr int GUIDE_TITLE_SIZE = 100;
// Characters of an INI value kept (the terminator not counted).
constexpr int GUIDE_VALUE_SIZE = 1024;
constexpr char GUIDE_PAGE_FILE[] = "./image/clanImage/Help/AutoHelp/LevelUp_Content.ini";
constexpr char GUIDE_TITLE_FILE[] = "./image/clanImage/Help/AutoHelp/LevelSubj.ini";

// The levels with a page, in the list's order: entry n (1..28) is the n-th.
extern const int GuideLevels[GUIDE_LEVEL_COUNT];

// The page file's section, text key and picture key of a guide level for the character's class
// (1..4 one people, 5 and above the other); false for a level without a page.
struct GuidePageKeys {
    const char* section;
    const char* textKey;
    const char* pictureKey;
};
bool FindGuidePage(int level, int classCode, GuidePageKeys* keys);

// A page: its lines and picture.
struct GuidePage {
    char lines[GUIDE_PAGE_LINES][GUIDE_LINE_SIZE];
    int lineCount;
    IDirect3DTexture9* picture;
};
// Splits a page text into lines: a carriage return ends a line (a line feed after it is skipped,
// and a second carriage return after that ends the page; a NUL after it ends the text). Lines
// past GUIDE_PAGE_LINES are dropped and longer lines cut, both where a character begins.
void ParseGuidePage(GuidePage* page, const char* text);
// Clears the lines, reads the section's two paths from the page file and, when both are there,
// loads the picture (replacing the previous one) and parses the text file. A path that is not a
// relative path inside the game folder is not read.
void LoadGuidePage(GuidePage* page, const char* section, const char* textKey, const char* pictureKey);
void ReleaseGuidePicture(GuidePage* page);

// The level-up guide window, a clan window drawn in the 9 x 9 frame box at (208, 11).
class CGuideHelp : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    int SetEntryCount(int level);
    // Loads the page of a guide level for the class; other levels load nothing.
    int LoadLevelPage(int level, int classCode);
    int LoadPage(const char* section, const char* textKey, const char* pictureKey);
    int ParsePage(const char* text);
    int LoadPicture(const char* path);
    int SetMode(int newMode);
    int LoadTitles();
    int LoadImages();
    int Close();

    int mode = -1;     // -1 closed, 0 list, 1 page
    int autoGuide = 1; // the level-up hints are shown
    GuidePage page = {};
    int pageLevel = 0; // the guide level of the page shown
    int thumbX = 0, thumbY = 0;
    int firstLine = 0;
    char titles[GUIDE_LEVEL_COUNT][GUIDE_TITLE_SIZE] = {};
    int entryCount = 0;
    int rowLit[50] = {};
    int visible = 0;
    int maxFirstRow = 0;
    int icons[11] = {};
    IDirect3DTexture9* toggleOn = nullptr;
    IDirect3DTexture9* toggleOff = nullptr;
};

// The level-up hint box in the top-left corner: a blinking icon, then the page's first lines.
class LevelUpHint {
  public:
    int SetPosition(int newX, int newY);
    // 1 when the level has a guide page for the class (then loaded).
    int LoadLevelPage(int level, int classCode);
    int LoadPage(const char* section, const char* textKey, const char* pictureKey);
    int ParsePage(const char* text);
    int SetState(int newState);
    int SetMenuLayout(int open);
    int Main();
    int Draw();
    int Close();
    int LoadImages();
    int Clear();
    // The tiled box the guide pet borrows for its speech.
    static int DrawBox(int x, int y, int cols, int rows);
    // The server names the first item of a kind the player received: the weapon hint or the
    // other one is shown at the next step.
    static int OnFirstItem(uint32_t itemCode);

    int x = 0, y = 0;
    int state = -1; // -1 closed, 0 icon, 1 open
    GuidePage page = {};
    int lineCount = 0; // lines shown, at most 6
    int more = 0;      // the page had more than 6 lines
    int boxX = 5, boxY = 5, cols = 28;
    int blink = 0, blinkStarted = 0;
    DWORD blinkTime = 0;
    struct Rect {
        int left, top, right, bottom;
    } rects[6] = {};
    int rectCount = 0;
    int lit = -1; // the hovered rectangle of the open box, -1 none
    IDirect3DTexture9* closeButton = nullptr;
    IDirect3DTexture9* closeButtonLit = nullptr;
};

// The hint the next step shows: 0 none, 1 the weapon hint, 2 the other.
extern int pendingHint;

extern CGuideHelp ClanGuideWindow;
extern LevelUpHint ClanLevelHint;
