// The start screens' 2D kit: image buttons, the notice box and the yes/no confirm box, drawn from
// a skin of framed-box images, and the helpers that draw a part of an interface image. The
// speech balloons that share the skin are in balloons.h.
#pragma once

#include "win32.h"

struct IDirect3DTexture9;

// Part of an interface image: (srcX, srcY, width, height) drawn unscaled at (x, y).
int DrawImageRect(int image, int x, int y, int srcX, int srcY, int width, int height, int alpha);
// Where an image shows: the texels of its first level that are not wholly clear (alpha 0), grown
// by one texel, as [left, right) x [top, bottom); empty when every texel is clear. textureWidth and
// textureHeight: the size of the first level they were read from.
struct ImageBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    int textureWidth = 0, textureHeight = 0;
};
// False when the texture cannot be read; a format without alpha shows throughout.
bool TextureShownBounds(IDirect3DTexture9* texture, ImageBounds* bounds);
// DrawImageRect without the parts of the image outside its shown bounds. Under a clear texel the
// blend leaves the screen as it was, so the picture is the same at the cost of the texels that
// show; the depth the quad writes there is left out too, so only for a screen where nothing
// drawn after it tests depth at those pixels. 0 when nothing is left to draw.
int DrawImageRectTrimmed(int image, const ImageBounds& bounds, int x, int y, int srcX, int srcY, int width,
                         int height, int alpha);
// The source rectangle of an interface image stretched over the destination, in white at the
// given alpha: 1, or 0 when nothing is drawn (no image, or the rectangle is off the screen).
int DrawImagePart(int image, float x, float y, float width, float height, float srcX, float srcY,
                  float srcWidth, float srcHeight, int alpha);
// The text in the interface font, opaque white; length counts the terminating zero.
int DrawWhiteText(int x, int y, const char* text, int length);
// Interface-font text of the given length in a 0x00BBGGRR colour.
int DrawStartText(int x, int y, const char* text, int length, DWORD colour);
// The columns the layout gives n bytes of text, as the game's code pages count it: one for each
// character (a tone mark kept as a character of its own counts as one), two for a character of
// the double-byte code pages (Hangul, CJK).
int TextColumns(const char* text, int n);
// Where a line of text from start (of n bytes) ends when cut at width columns, a character kept
// whole (one wider than the width alone still makes a line).
int LineEndAtWidth(const char* text, int start, int n, int width);
// The class title of a title number 1..11; an empty text for any other.
const char* GetClassTitle(int title);

// Set while a press that began on a button is held: a press belongs to one button only.
extern int StartButtonLatch;

struct StartButton {
    int image = -1;
    int pressed = 0;     // 1 between a press inside and the click
    int downOutside = 0; // the held press began off the button
    int state = 0;       // 0 normal, 1 under the mouse, 2 pressed
    int x = 0, y = 0, width = 0, height = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // hit rectangle relative to the drawn place, strict

    void Init(const char* file, int w, int h);
    void SetHitRange(int left, int top, int right, int bottom);
    void Draw(int drawX, int drawY, int alpha);
    // 1 once per click: pressed inside and released inside; the click is reported by the first
    // test with the button up after the release.
    int HitTest(int mouseX, int mouseY, int buttonDown);
};

// Image roles of the skin.
enum StartSkinImage {
    SKIN_BOX_CORNER = 0,  // 4 corners of style 0: top-left, top-right, bottom-left, bottom-right
    SKIN_BOX_EDGE = 4,    // top, bottom, left, right
    SKIN_BOX_FILL = 8,    //
    SKIN_BOX1_CORNER = 9, // 4 corners of style 1
    SKIN_FRAME_A = 13,    // balloon frame A pieces 0..9
    SKIN_FRAME_A_HI = 23, // its highlight overlay
    SKIN_CLAN_TAG = 33,   // left, middle, right
    SKIN_CLAN_BOX = 36,   // 9 pieces, rows top to bottom
    SKIN_FRAME_B = 45,    //
    SKIN_FRAME_B_HI = 55, //
    SKIN_FRAME_G = 65,    //
    SKIN_FRAME_G_HI = 75, //
    SKIN_MARK = 85,       // marks 1..3
    SKIN_IMAGE_COUNT = 88,
};

constexpr int BALLOON_LINES = 12;
constexpr int BALLOON_LINE_SIZE = 64;
constexpr int BALLOON_WRAP_COLUMNS = 30;

class StartNoticeBox {
  public:
    int images[SKIN_IMAGE_COUNT];
    char lines[BALLOON_LINES][BALLOON_LINE_SIZE]; // wrapped balloon text
    char speakerName[BALLOON_LINE_SIZE];
    int widest = 0, tallest = 0;
    int lastX = 0, lastY = 0, lastWidth = 0, textY = 0;

    StartNoticeBox();
    void LoadImages();
    // A framed text box with its top-left corner at (x, y); styles 0 and 1 draw the frame.
    int DrawTextBox(int x, int y, const char* text, int lineWidth, int extraRows, int style);
    // Wraps text into lines (30 columns, 4 leading blanks with a mark): the line count, at most 12.
    int WrapBalloonText(const char* text, int withMark);
    // A balloon frame of a piece set, width x height pixels from (x, y) with its edges (the fill
    // always; the edges when framed).
    void DrawBalloonFrame(int set, int x, int y, int width, int height, int framed, int tail, int highlight);
};

// The rows and columns of a notice box for a text of n columns cut at lineWidth: with a width
// between 0 and n, q = n / lineWidth rows and one more when q is not a multiple of the width, the
// box lineWidth wide; otherwise one row, n rounded up to even wide. Balloons count the same way.
int NoticeRows(int n, int lineWidth, int* columns);

class StartConfirmBox {
  public:
    StartNoticeBox box;
    StartButton ok, cancel;
    int shown = 0;

    void LoadImages();
    // Draws the box while shown: the question in the colour, OK and Cancel below it.
    int Draw(int x, int y, const char* text, DWORD colour);
    // 0 nothing, 1 OK, 2 Cancel; either closes the box.
    int Answer(int mouseX, int mouseY, int buttonDown);
};

// The skin of the game's balloons.
extern StartNoticeBox BalloonBox;
int LoadBalloonImages();

// The start screens' hit test: strictly inside the rectangle.
inline bool StartInside(int x, int y, int left, int top, int right, int bottom) {
    return x > left && x < right && y > top && y < bottom;
}
