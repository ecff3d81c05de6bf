// The clan module's object: the frame-box skin and the framed panel every clan dialog, and the
// inventory, message boxes and shops, draw.
#pragma once

// The skin images, in the order they are registered; the scroll icon only in game.
enum ClanSkinImage {
    CLAN_SKIN_PARTY_WIN,
    CLAN_SKIN_CORNER, // top left, 64 x 32
    CLAN_SKIN_LINE,   // top edge tile, 32 x 32
    CLAN_SKIN_BOX3,   // top right, 64 x 32
    CLAN_SKIN_BOX4,   // left side, 64 x 32 a row
    CLAN_SKIN_BOX5,   // centre, stretched
    CLAN_SKIN_BOX6,   // right side, 64 x 32 a row
    CLAN_SKIN_BOX7,   // bottom left, 64 x 64
    CLAN_SKIN_BOX8,   // bottom edge tile, 32 x 64
    CLAN_SKIN_BOX9,   // bottom right, 64 x 64
    CLAN_SKIN_SCROLL_ICON,
    CLAN_SKIN_COUNT
};
extern const char* const ClanSkinFiles[CLAN_SKIN_COUNT];

// The frame box: 128 + 32 x cols by 96 + 32 x rows pixels.
constexpr int CLAN_FRAME_SIDE = 64;
constexpr int CLAN_FRAME_TILE = 32;
constexpr int CLAN_FRAME_BOTTOM = 64;

class ClanInterface {
  public:
    // Draws the frame box at (x, y): 1, or 0 while a help box is open (unless the guide list is
    // shown) or without a graphics device.
    static int DrawFrameBox(int x, int y, int cols, int rows);
    // Registers the skin images not registered yet (in game also the scroll icon).
    static int RegisterSkin(int inGame);
    // Entering the game: the skin, the hint box and the guide, and the main menu's scroll images
    // handed to the windows.
    static int SetUp();
    // The module's reset: the dialog closed, the box at its origin, the record's work fields
    // cleared, the skin registered, and every window made ready with the main menu's images.
    static int Reset();
    // The game's end: the main menu and every window that took its images give back what they
    // hold, so no shared image keeps a reference past the interface.
    static int ReleaseImages();
    // Image indices of the skin (-1 not registered).
    static int skin[CLAN_SKIN_COUNT];
    // The columns of the last frame box drawn.
    static int frameColumns;
};
