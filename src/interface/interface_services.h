// Services of the older in-game interface that the application shell calls.
#pragma once

struct IDirect3DTexture9;

extern int GuideMapState;
extern int ZezovuroDataLoaded;

int InitInterface();
int CloseInterface();
int MainInterface();
int RunInterfaceFrame();
int LoadCursorImages();
int DrawMouseCursor();
// Every older interface window in its fixed order, then the mouse cursor.
int DrawInterface();
// The full-screen guide map.
int DrawGuideMap();
// The player's current life and mana (stamina: interface_states.h).
int GetPlayerLife();
int GetPlayerMana();
// The main bar's run toggle: 1 run, 0 walk.
extern int MainBarRunToggle;
int DrawZezovuroAnims();
// The party window's two draws of a frame (the panel, then what lies over the other windows).
int DrawPartyWindow();
int DrawPartyWindowTop();
int DrawClippedImage(int x, int y, IDirect3DTexture9* image, int srcLeft, int srcTop, int srcRight,
                     int srcBottom, int flag);
int InitGuideMap();
int MainGuideMap();
int ClearPartyWindow();
// 1 while the new-quest notice (raised at level-up) is shown.
int IsQuestNoticeShown();
int DismissQuestNotice();
int LoadFontImage();
int MainZezovuroAnims();
int ReleaseZezovuroData();
