// The start screens' buttons, notice and confirm boxes, and the image-part helpers.
#include "screens/start_boxes.h"

#include "base/process_globals.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Draws parts of images as textured quads, assembles message boxes and balloon frames from small
// skin pieces, splits UTF-8 text into lines and turns mouse state into button clicks. The boxes
// look their pieces up by role in a table of image handles, so LoadImages has to run before a box
// is drawn. A button's Draw stores the position that its HitTest later compares with the mouse, so
// drawing comes before testing. The latch below is shared by the buttons and keeps one mouse press
// from being taken by two of them.
int StartButtonLatch = 0;
// Its image handles are all -1 until LoadBalloonImages fills them.
StartNoticeBox BalloonBox;

namespace {

constexpr char SKIN_FOLDER[] = "StartImage\\MessageBox\\";

// The interface font is 6 pixels a character.
constexpr int FONT_CHAR_WIDTH = 6;

// File of each skin role, without folder and extension; null where the role has no image of its
// own (the frames B and G take their fill from frame A).
const char* SkinFileName(int role, char* out, int size) {
    // The order follows the drawing code, not the file numbers: four corners (top left, top right,
    // bottom left, bottom right), four edges (top, bottom, left, right), then the fill. Reordering
    // the names would swap pieces on the screen.
    static const char* const Box[9] = {"MessageBox0", "MessageBox2", "MessageBox6",
                                       "MessageBox8", "MessageBox1", "MessageBox7",
                                       "MessageBox3", "MessageBox5", "MessageBox4"};
    static const char* const Box1[4] = {"MessageBox00", "MessageBox22", "MessageBox66", "MessageBox88"};
    static const char* const ClanTag[3] = {"clanNameBox01", "clanNameBox02", "clanNameBox03"};
    static const char* const ClanBox[9] = {"BoxTopLeft",    "BoxTopCenter",    "BoxTopRight",
                                           "BoxLeft",       "BoxCenter",       "BoxRight",
                                           "BoxBottomLeft", "BoxBottomCenter", "BoxBottomRight"};
    if (role < SKIN_BOX1_CORNER) {
        std::snprintf(out, size_t(size), "NormalBox\\%s", Box[role]);
    } else if (role < SKIN_FRAME_A) {
        std::snprintf(out, size_t(size), "NormalBox\\%s", Box1[role - SKIN_BOX1_CORNER]);
    } else if (role < SKIN_FRAME_A_HI) {
        std::snprintf(out, size_t(size), "ChatBox\\MessageBox%03d", role - SKIN_FRAME_A);
    } else if (role < SKIN_CLAN_TAG) {
        // Offset 4 is the centre piece. The highlight is drawn over a frame that is already
        // filled, so it has none, and the role's handle stays -1.
        if (role - SKIN_FRAME_A_HI == 4) return nullptr;
        std::snprintf(out, size_t(size), "ChatBox\\MessageBoxa%03d", role - SKIN_FRAME_A_HI);
    } else if (role < SKIN_CLAN_BOX) {
        std::snprintf(out, size_t(size), "ClanBox\\%s", ClanTag[role - SKIN_CLAN_TAG]);
    } else if (role < SKIN_FRAME_B) {
        std::snprintf(out, size_t(size), "ClanBox\\%s", ClanBox[role - SKIN_CLAN_BOX]);
    } else if (role < SKIN_MARK) {
        // These roles run in blocks of ten: B plain, B highlighted, G plain, G highlighted. Offset
        // 27 gives set 2 and piece 7, hence "GMessageBox007"; offset 13 gives set 1 and piece 3,
        // hence "BMessageBoxA003".
        const int set = (role - SKIN_FRAME_B) / 10, piece = (role - SKIN_FRAME_B) % 10;
        if (piece == 4) return nullptr;
        const char letter = set < 2 ? 'B' : 'G';
        if (set % 2 == 0)
            std::snprintf(out, size_t(size), "ChatBox\\%cMessageBox%03d", letter, piece);
        else
            std::snprintf(out, size_t(size), "ChatBox\\%cMessageBoxA%03d", letter, piece);
    } else {
        std::snprintf(out, size_t(size), "BellaBox\\Bella_%02d", role - SKIN_MARK + 1);
    }
    return out;
}

// Returns 0 for a missing texture or a failed query and then leaves height unwritten, so the
// caller sets it beforehand.
int TextureWidth(int image, int* height) {
    IDirect3DTexture9* t = GetImageTexture(image);
    D3DSURFACE_DESC desc{};
    if (!t || t->GetLevelDesc(0, &desc) != D3D_OK) return 0;
    *height = int(desc.Height);
    return int(desc.Width);
}

} // namespace

// Stretches the source rectangle, given in texels, over the target rectangle, given in pixels; the
// two sizes may differ. Returns 1 when a quad was submitted, or 0 when the target lies wholly
// outside the window or the image has no texture.
int DrawImagePart(int image, float x, float y, float width, float height, float srcX, float srcY,
                  float srcWidth, float srcHeight, int alpha) {
    if (x >= float(WinSizeX) || y >= float(WinSizeY) || x + width <= 0 || y + height <= 0) return 0;
    int texHeight = 0;
    const int texWidth = TextureWidth(image, &texHeight);
    if (!texWidth || !texHeight) return 0; // a missing image draws nothing, not a white block
    // Texture coordinates are fractions of the texture's own size: in a texture 16 wide, srcX 9
    // with srcWidth 7 runs from 0.5625 to 1.
    const float u0 = srcX / float(texWidth), v0 = srcY / float(texHeight);
    const float u1 = (srcX + srcWidth) / float(texWidth), v1 = (srcY + srcHeight) / float(texHeight);
    // D3DCOLOR_ARGB keeps only the low eight bits of each channel, so without the clamp an alpha
    // of 256 would become 0 and the image would vanish.
    const D3DCOLOR colour = D3DCOLOR_ARGB(std::clamp(alpha, 0, 255), 255, 255, 255);
    // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves; the
    // half-pixel shift lines them up, so an unscaled image is not blurred.
    const float left = x - 0.5f, top = y - 0.5f, right = x + width - 0.5f, bottom = y + height - 0.5f;
    const D2D_VERTEX v[4] = {
        {left, top, 0, 1, colour, 0, u0, v0},
        {left, bottom, 0, 1, colour, 0, u0, v1},
        {right, top, 0, 1, colour, 0, u1, v0},
        {right, bottom, 0, 1, colour, 0, u1, v1},
    };
    DrawTexturedQuad(GetImageTexture(image), v, true);
    return 1;
}

int DrawImageRect(int image, int x, int y, int srcX, int srcY, int width, int height, int alpha) {
    return DrawImagePart(image, float(x), float(y), float(width), float(height), float(srcX), float(srcY),
                         float(width), float(height), alpha);
}

// Finds the smallest rectangle holding the texels of level 0 whose alpha is not zero, for
// DrawImageRectTrimmed. Returns false, with bounds untouched, for a null argument or a texture
// that cannot be queried or locked.
bool TextureShownBounds(IDirect3DTexture9* texture, ImageBounds* bounds) {
    D3DSURFACE_DESC desc{};
    if (!texture || !bounds || texture->GetLevelDesc(0, &desc) != D3D_OK) return false;
    const int width = int(desc.Width), height = int(desc.Height);
    int bytes = 0;
    uint32_t alphaMask = 0;
    switch (desc.Format) {
    case D3DFMT_A8R8G8B8:
        bytes = 4, alphaMask = 0xFF000000u;
        break;
    case D3DFMT_A4R4G4B4:
        bytes = 2, alphaMask = 0xF000u;
        break;
    case D3DFMT_A1R5G5B5:
        bytes = 2, alphaMask = 0x8000u;
        break;
    default:
        *bounds = {0, 0, width, height, width, height};
        // A format outside the three above is not scanned: it counts as shown everywhere, so
        // trimming takes nothing off.
        return true;
    }
    D3DLOCKED_RECT lr{};
    if (texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return false;
    // The limits start inside out, so the first shown texel sets all four; if none is found, right
    // stays 0 and the test after the loop notices it.
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by Pitch, as the driver may pad a row beyond width times bytes.
        const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + size_t(y) * size_t(lr.Pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t texel = 0;
            // A two-byte texel fills the low half of the zeroed word, which is where the 16-bit
            // alpha masks look.
            std::memcpy(&texel, row + size_t(x) * size_t(bytes), size_t(bytes));
            if (!(texel & alphaMask)) continue;
            // Right and bottom are exclusive: a single shown texel in column 5 gives left 5 and
            // right 6, which the margin below widens to 4 and 7 where the texture has room.
            left = std::min(left, x), right = std::max(right, x + 1);
            top = std::min(top, y), bottom = std::max(bottom, y + 1);
        }
    }
    texture->UnlockRect(0);
    // A fully transparent texture gets empty bounds, with which the trimmed draw returns 0 before
    // it submits a quad.
    if (right <= left) {
        *bounds = {0, 0, 0, 0, width, height};
        return true;
    }
    // The texel beside a shown one is kept: a filtered sample at the edge may reach it.
    *bounds = {std::max(left - 1, 0),
               std::max(top - 1, 0),
               std::min(right + 1, width),
               std::min(bottom + 1, height),
               width,
               height};
    return true;
}

// Cuts the source rectangle down to the shown bounds and moves the target by the same amount, so
// the picture stays in place. With srcX 0, bounds.left 20 and x 50, drawing starts at x 70 from
// source column 20.
int DrawImageRectTrimmed(int image, const ImageBounds& bounds, int x, int y, int srcX, int srcY, int width,
                         int height, int alpha) {
    const int left = std::max(srcX, bounds.left), top = std::max(srcY, bounds.top);
    const int right = std::min(srcX + width, bounds.right), bottom = std::min(srcY + height, bounds.bottom);
    if (right <= left || bottom <= top) return 0;
    return DrawImageRect(image, x + left - srcX, y + top - srcY, left, top, right - left, bottom - top,
                         alpha);
}

// The text need not be terminated at length: DrawTextBox passes slices of a longer string. The
// local copy supplies the terminator and holds at most 255 bytes.
int DrawStartText(int x, int y, const char* text, int length, DWORD colour) {
    if (!text || length <= 0) return 0;
    char line[256];
    const int n = std::min<int>(length, int(sizeof line) - 1);
    std::memcpy(line, text, size_t(n));
    line[n] = 0;
    return DrawDefaultFontText(x, y, line, colour, 0);
}

namespace {

// The bytes of the UTF-8 character at text[at] (within n) and the columns it takes.
int CharacterAt(const char* text, int at, int n, int* columns) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The lead byte tells the length of the sequence; a stray continuation byte (0x80 to 0xBF)
    // counts as one character of one byte, so a scan moves on even through malformed text.
    int step = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is shortened to the bytes that are left, so
    // neither the decoding below nor the caller's position passes n.
    step = std::min(step, n - at);
    *columns = 1;
    if (step == 3) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(text + at);
        // Joins the 4, 6 and 6 payload bits of a three-byte sequence: EA B0 80 gives 0xAC00, the
        // first Hangul syllable, which takes two columns.
        const unsigned cp = (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
        // Hangul jamo, CJK, Hangul syllables and full-width forms: two bytes in their code pages.
        if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
            (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
            (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6))
            *columns = 2;
    } else if (step == 4) {
        *columns = 2;
    }
    return step;
}

} // namespace

// n counts bytes, the result columns: one ASCII letter followed by one Hangul syllable is 4 bytes
// but 3 columns.
int TextColumns(const char* text, int n) {
    int columns = 0;
    for (int at = 0; at < n;) {
        int width;
        at += CharacterAt(text, at, n, &width);
        columns += width;
    }
    return columns;
}

// Returns the byte offset at which a line begun at start has to end, with whole characters only. A
// width of zero or less returns start itself, so a caller looping over the text needs a positive
// width.
int LineEndAtWidth(const char* text, int start, int n, int width) {
    int end = start, count = 0;
    while (end < n && count < width) {
        int columns;
        const int step = CharacterAt(text, end, n, &columns);
        // A two-column character that would overrun the width waits for the next line, unless it
        // is the first on this one: with width 1 it is taken all the same, or the caller's loop
        // would never advance.
        if (count + columns > width && count > 0) break;
        end += step;
        count += columns;
    }
    return end;
}

// Here length is a buffer size that includes the terminator: at most length - 1 bytes are drawn,
// fewer if the text ends sooner, and none for a length of 0.
int DrawWhiteText(int x, int y, const char* text, int length) {
    if (!text) return 0;
    const int n = int(strnlen(text, size_t(std::max(length - 1, 0))));
    return DrawStartText(x, y, text, n, RGB(255, 255, 255));
}

// The result lives in one static buffer that the next call overwrites, so it has to be copied to
// be kept. Numbers outside 1 to 11 give an empty text.
const char* GetClassTitle(int title) {
    static const char* const Titles[12] = {"",
                                           "Grand Fighter",
                                           "Chief Mechanician",
                                           "Elite Archer",
                                           "Pikeman Lord",
                                           "Major Atalanta",
                                           "Royal Knight",
                                           "Arch Magician",
                                           "High Priestess",
                                           "Assassin Master",
                                           "Great Shaman",
                                           "Martial Master"};
    static char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", title >= 1 && title <= 11 ? Titles[title] : "");
    return buffer;
}

// ---- Buttons ----

void StartButton::Init(const char* file, int w, int h) {
    image = RegisterImage(file, nullptr, 0, 0, 0, 1);
    width = w;
    height = h;
    state = 0;
    pressed = 0;
    // The whole image reacts by default; a narrower range has to be set after Init, which would
    // replace it.
    SetHitRange(0, 0, w, h);
}

// The range is relative to the position last drawn, and its border lines do not count as inside.
void StartButton::SetHitRange(int left, int top, int right, int bottom) {
    x1 = left, y1 = top, x2 = right, y2 = bottom;
}

void StartButton::Draw(int drawX, int drawY, int alpha) {
    x = drawX;
    y = drawY;
    // A faded button is drawn plain: its hover and pressed looks appear only at full alpha. A
    // negative alpha is raised to 0 because the cast to DWORD would turn it into a huge number.
    if (alpha < 255) {
        DrawIndexedImage(image, x, y, width, height, DWORD(std::max(alpha, 0)), 0);
    } else if (state == 2) {
        // The pressed look is the hover look moved one pixel right and down.
        DrawIndexedImage(image, x + 1, y + 1, width, height, 255, 40);
    } else {
        DrawIndexedImage(image, x, y, width, height, 255, state == 1 ? 40 : 0);
    }
}

// Meant to be called repeatedly with the current mouse state; returns 1 once for a press that
// began on the button and was released over it. The state it keeps between calls is what tells a
// click from a drag.
int StartButton::HitTest(int mouseX, int mouseY, int buttonDown) {
    const bool inside = mouseX > x + x1 && mouseX < x + x2 && mouseY > y + y1 && mouseY < y + y2;
    if (!buttonDown) downOutside = 0;
    if (!inside) {
        // A held button dragged off shows as hovered, not pressed, but keeps its press, so coming
        // back and releasing still clicks.
        state = pressed ? 1 : 0;
        if (buttonDown && !pressed) downOutside = 1;
        // Releasing outside drops the press. It also frees the shared latch, whichever button held
        // it.
        if (!buttonDown) pressed = StartButtonLatch = 0;
        return 0;
    }
    if (!StartButtonLatch) {
        state = 1;
        // A press that began off the button and was dragged onto it is not this button's.
        if (buttonDown && !downOutside) {
            // Taking the latch keeps the other buttons from starting a press while this one is
            // held.
            StartButtonLatch = 1;
            pressed = 1;
            state = 2;
        }
        // Reached with the latch free. If this button's own call saw the release and freed the
        // latch below, the click is reported by the next call; if another button's call freed it
        // first, it is reported in the same round.
        if (pressed) {
            if (buttonDown) return 0;
            pressed = 0;
            state = 0;
            return 1;
        }
        return 0;
    }
    if (buttonDown) return 0;
    // The release only frees the latch here. If the press belonged to another button and was
    // dragged onto this one, pressed is 0 and no click follows.
    StartButtonLatch = 0;
    return 0;
}

// ---- Notice box ----

StartNoticeBox::StartNoticeBox() {
    // -1 means no image loaded; roles for which SkinFileName returns null keep it after LoadImages
    // too.
    std::fill(std::begin(images), std::end(images), -1);
    std::memset(lines, 0, sizeof lines);
    speakerName[0] = 0;
}

void StartNoticeBox::LoadImages() {
    for (int role = 0; role < SKIN_IMAGE_COUNT; ++role) {
        char name[64], path[128];
        if (!SkinFileName(role, name, sizeof name)) continue;
        std::snprintf(path, sizeof path, "%s%s.tga", SKIN_FOLDER, name);
        images[role] = RegisterImage(path, nullptr, 0, 0, 0, 0);
    }
}

int NoticeRows(int n, int lineWidth, int* columns) {
    if (lineWidth > 0 && lineWidth < n) {
        // The box's own count: a text that fills exactly q whole lines (q below the width) gets
        // one row more than it fills.
        const int q = n / lineWidth;
        if (columns) *columns = lineWidth;
        // The remainder is taken of q, not of n: with a width of 10, both 20 and 25 columns give q
        // = 2 and 3 rows, while 100 columns give q = 10 and 10 rows.
        return q + (q % lineWidth != 0 ? 1 : 0);
    }
    // A single line is widened to an even number of columns, 7 to 8, since the width recorded by
    // DrawTextBox counts columns in pairs. A text exactly lineWidth long comes here as well.
    if (columns) *columns = n + (n & 1);
    return 1;
}

// Styles 0 and 1 draw a box behind the text, another style the text alone; extraRows lengthens the
// box below the text. Returns 0 for an empty text or a refused position, and then the recorded
// position, width and textY keep their former values.
int StartNoticeBox::DrawTextBox(int x, int y, const char* text, int lineWidth, int extraRows, int style) {
    if (!text || !text[0]) return 0;
    const int bytes = int(std::strlen(text));
    const int n = TextColumns(text, bytes);
    int columns = 0;
    const int rows = NoticeRows(n, lineWidth, &columns);
    if (style == 0 || style == 1) {
        // A box that fails this test is refused, not moved inside as the confirm box is. Ten
        // columns need 6 * 10 + 32 = 92 pixels across.
        if (x < 0 || y < 0 || x + FONT_CHAR_WIDTH * columns + 32 >= WinSizeX ||
            y + FONT_CHAR_WIDTH * extraRows + FONT_CHAR_WIDTH * rows + 32 >= WinSizeY)
            return 0;
        const int corner = style == 1 ? SKIN_BOX1_CORNER : SKIN_BOX_CORNER;
        // The corners are 16 pixels square, a column 6 wide and a row 14 high: 10 columns and 3
        // rows put right at x + 76 and bottom at y + 58.
        const int right = x + FONT_CHAR_WIDTH * columns + 16, bottom = y + 16 + 14 * (extraRows + rows);
        DrawImageRect(images[corner], x, y, 0, 0, 16, 16, 255);
        DrawImageRect(images[corner + 1], right, y, 0, 0, 16, 16, 255);
        DrawImageRect(images[corner + 2], x, bottom, 0, 0, 16, 16, 255);
        DrawImageRect(images[corner + 3], right, bottom, 0, 0, 16, 16, 255);
        for (int c = 0; c < columns; ++c) {
            const int cx = x + 16 + FONT_CHAR_WIDTH * c;
            DrawImagePart(images[SKIN_BOX_EDGE], float(cx), float(y), 6, 16, 0, 0, 6, 16, 255);
            DrawImagePart(images[SKIN_BOX_EDGE + 1], float(cx), float(bottom), 6, 16, 0, 0, 6, 16, 255);
            for (int r = 0; r < extraRows + rows; ++r)
                DrawImagePart(images[SKIN_BOX_FILL], float(cx), float(y + 16 + 14 * r), 6, 14, 0, 0, 6, 14,
                              255);
        }
        for (int r = 0; r < extraRows + rows; ++r) {
            const int ry = y + 16 + 14 * r;
            DrawImagePart(images[SKIN_BOX_EDGE + 2], float(x), float(ry), 16, 14, 0, 0, 16, 14, 255);
            DrawImagePart(images[SKIN_BOX_EDGE + 3], float(right), float(ry), 16, 14, 0, 0, 16, 14, 255);
        }
    }
    textY = y + 16;
    if (lineWidth > 0) {
        // Lines cut at the width in columns, each character kept whole.
        int i = 0, line = 0;
        while (i < bytes) {
            // The blank at which a line was cut would indent the next one, so one is dropped. If
            // it was the last byte, the slice is empty, nothing is drawn and the loop ends.
            if (line > 0 && text[i] == ' ') ++i;
            const int end = LineEndAtWidth(text, i, bytes, lineWidth);
            DrawStartText(x + 17, y + 16 + 15 * line, text + i, end - i, RGB(255, 255, 255));
            i = end;
            ++line;
        }
    } else {
        DrawStartText(x + 17, y + 16, text, bytes, RGB(255, 255, 255));
    }
    lastX = x;
    lastY = y;
    // Matches the drawn frame for an even column count: 10 columns give 5 * 12 + 32 = 92.
    lastWidth = (columns / 2) * 12 + 32;
    return 1;
}

namespace {

// The blank among the six characters before line[at] (a character of several bytes counts once),
// or -1.
int BlankBefore(const char* line, int at) {
    for (int b = at - 1, characters = 0; b >= 0 && characters < 6; --b) {
        // Continuation bytes have the bit pattern 10xxxxxx; skipping them uncounted makes the
        // limit six characters, not six bytes.
        if ((static_cast<unsigned char>(line[b]) & 0xC0) == 0x80) continue;
        if (line[b] == ' ') return b;
        ++characters;
    }
    return -1;
}

} // namespace

// Splits the text into the lines array and returns how many lines are in use, 0 for a null or
// empty text without a mark. The width is counted in bytes here, not in columns, and text beyond
// the last line is dropped.
int StartNoticeBox::WrapBalloonText(const char* text, int withMark) {
    // Clearing first matters: the text is stored byte by byte without terminators, and the zeros
    // left behind it end each line.
    std::memset(lines, 0, sizeof lines);
    int line = 0, col = 0;
    if (withMark) {
        // Four blanks keep room for the mark at the start of the first line and count towards its
        // width.
        std::memcpy(lines[0], "    ", 4);
        col = 4;
    }
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text ? text : "");
    const size_t n = std::strlen(reinterpret_cast<const char*>(t));
    size_t i = 0;
    while (i < n) {
        lines[line][col++] = char(t[i++]);
        // A line filled by the very last byte starts no new one, so no empty line is counted.
        if (col < BALLOON_WRAP_COLUMNS || i >= n) continue;
        // The line is full: the rest of the text goes on from the next line, while there is one.
        if (line == BALLOON_LINES - 1) break;
        char* cur = lines[line];
        char* next = lines[line + 1];
        int nextCol = 0;
        const unsigned char last = (unsigned char)cur[BALLOON_WRAP_COLUMNS - 1];
        if (last == ' ' || t[i] == ' ') {
            // The next line starts with the next character, a blank as well.
        } else if ((t[i] & 0xC0) == 0x80) {
            // Inside a character of several bytes: its word moves on from a blank among the six
            // characters before it, as a word broken at a letter does; with none, the started
            // character moves on whole.
            int k = BALLOON_WRAP_COLUMNS - 1;
            // Steps back from the end of the line to the lead byte of the character that was
            // split.
            while (k > 0 && ((unsigned char)cur[k] & 0xC0) == 0x80)
                --k;
            const int blank = BlankBefore(cur, k);
            // With a width of 20, a lead byte at 18 and no blank near, bytes 18 and 19 move to the
            // next line, where the rest of the character joins them.
            const int from = blank >= 0 ? blank + 1 : k;
            nextCol = BALLOON_WRAP_COLUMNS - from;
            std::memcpy(next, cur + from, size_t(nextCol));
            std::memset(cur + from, 0, size_t(nextCol));
        } else {
            const int blank = BlankBefore(cur, BALLOON_WRAP_COLUMNS - 1);
            if (blank >= 0) {
                // With a width of 20 and the blank at 16, the three bytes 17 to 19 move on; the
                // blank stays at the end of the old line.
                nextCol = BALLOON_WRAP_COLUMNS - 1 - blank;
                std::memcpy(next, cur + blank + 1, size_t(nextCol));
                std::memset(cur + blank + 1, 0, size_t(nextCol));
            } else if (last < 128 && ((last | 0x20) >= 'a' && (last | 0x20) <= 'z')) {
                // A long word without a near blank is hyphenated: its last letter gives its place
                // to the hyphen and opens the next line. Setting bit 0x20 folds upper case to
                // lower, so one range test covers both; after a digit, a sign or a byte above 127
                // the line is cut without a hyphen.
                next[0] = char(last);
                nextCol = 1;
                cur[BALLOON_WRAP_COLUMNS - 1] = '-';
            }
        }
        ++line;
        // Writing goes on behind the bytes already moved to the new line.
        col = nextCol;
    }
    return col > 0 || line > 0 ? line + 1 : 0;
}

// set is the role of the frame's first piece: offsets 0 to 8 run row by row from the top left, and
// 9 is the tail.
void StartNoticeBox::DrawBalloonFrame(int set, int x, int y, int width, int height, int framed, int tail,
                                      int highlight) {
    const int* piece = images + set;
    // Relies on the highlighted pieces lying ten roles after the plain ones, as SkinFileName
    // numbers them.
    const int* overlay = images + set + 10;
    const int fill = images[SKIN_FRAME_A + 4];
    // Corners 11 (left) and 7 (right) wide, 5 high; the edges span what lies between them.
    const int inner = width - 18, right = x + width - 7, middle = height - 10, bottom = y + 5 + middle;
    // The fill starts at x + 8, where the left edge ends, and reaches the right edge exactly: for
    // width 100, inner is 82 and 8 + 82 + 3 = 93, the offset of right.
    DrawImagePart(fill, float(x + 8), float(y + 5), float(inner + 3), float(middle), 0, 0, 6, 6, 255);
    // Without a frame only the fill is drawn; the tail and the highlight are left out too.
    if (!framed) return;
    // The second pass lays the highlight over the plain pieces at the same places, so it has to
    // come last.
    for (int pass = 0; pass < (highlight ? 2 : 1); ++pass) {
        const int* p = pass ? overlay : piece;
        DrawImageRect(p[0], x, y, 0, 0, 11, 5, 255);
        DrawImagePart(p[1], float(x + 11), float(y), float(inner), 5, 0, 0, 6, 5, 255);
        DrawImageRect(p[2], right, y, 9, 0, 7, 5, 255);
        DrawImagePart(p[3], float(x), float(y + 5), 8, float(middle), 0, 0, 8, 6, 255);
        DrawImagePart(p[5], float(right), float(y + 5), 7, float(middle), 9, 0, 7, 6, 255);
        DrawImageRect(p[6], x, bottom, 0, 3, 11, 5, 255);
        DrawImagePart(p[7], float(x + 11), float(bottom), float(inner), 5, 0, 3, 6, 5, 255);
        DrawImageRect(p[8], right, bottom, 9, 3, 7, 5, 255);
        // The tail is 12 wide and centred under the inner span: for width 100 it starts at x + 11
        // + 41 - 6 = x + 46. It hangs below the frame, beyond the given height.
        if (tail) DrawImageRect(p[9], x + 11 + inner / 2 - 6, bottom, 0, 3, 12, 13, 255);
    }
}

// ---- Confirm box ----

void StartConfirmBox::LoadImages() {
    box.LoadImages();
    ok.Init("StartImage\\Login\\CharSelect\\Bt_ok.tga", 64, 32);
    cancel.Init("StartImage\\Login\\CharSelect\\Bt_cancel.tga", 64, 32);
}

// Draws nothing and returns 0 while the box is hidden. Otherwise it moves the box into the window
// and places both buttons, whose stored positions Answer depends on.
int StartConfirmBox::Draw(int x, int y, const char* text, DWORD colour) {
    if (!shown || !text) return 0;
    // The question's length in characters, as the box's font lays them out: the layout counts the
    // game's code page bytes, one a character, not the bytes of the text's encoding here.
    const int bytes = int(std::strlen(text));
    const int length = TextColumns(text, bytes);
    // A column here is 12 pixels, two characters of the font, and there are at least 16: a
    // question 40 characters long gives 20 columns and a width of 272, a short one 224.
    const int columns = std::max(16, length / 2);
    const int width = 12 * columns + 32, height = 80;
    // The question keeps the asked height but follows the box when it is moved in sideways.
    const int textY = y + 22;
    x = std::max(x, 0);
    if (x + width >= WinSizeX) x = WinSizeX - width;
    // Centres the question, and has to follow the sideways clamp of x. Length 40 starts 120 pixels
    // left of the middle, half its 240; length 10 starts 24 + 6 = 30 left, half its 60.
    const int textX = x + width / 2 - (length < 17 ? 6 : 0) - (length / 4) * 12;
    y = std::max(y, 0);
    if (y + height >= WinSizeY) y = WinSizeY - height;
    const int* img = box.images;
    // Four rows of 12 between two 16-pixel borders make up the height of 80 used for the clamp.
    const int right = x + 16 + 12 * columns, bottom = y + 16 + 12 * 4;
    DrawImageRect(img[SKIN_BOX_CORNER], x, y, 0, 0, 16, 16, 255);
    DrawImageRect(img[SKIN_BOX_CORNER + 1], right, y, 0, 0, 16, 16, 255);
    DrawImageRect(img[SKIN_BOX_CORNER + 2], x, bottom, 0, 0, 16, 16, 255);
    DrawImageRect(img[SKIN_BOX_CORNER + 3], right, bottom, 0, 0, 16, 16, 255);
    for (int c = 0; c < columns; ++c) {
        const float cx = float(x + 16 + 12 * c);
        // The 6-pixel edge and fill pieces are stretched to the 12-pixel column.
        DrawImagePart(img[SKIN_BOX_EDGE], cx, float(y), 12, 16, 0, 0, 6, 16, 255);
        DrawImagePart(img[SKIN_BOX_EDGE + 1], cx, float(bottom), 12, 16, 0, 0, 6, 16, 255);
        for (int r = 0; r < 4; ++r)
            DrawImagePart(img[SKIN_BOX_FILL], cx, float(y + 16 + 12 * r), 12, 12, 0, 0, 6, 14, 255);
    }
    for (int r = 0; r < 4; ++r) {
        DrawImagePart(img[SKIN_BOX_EDGE + 2], float(x), float(y + 16 + 12 * r), 16, 12, 0, 0, 16, 14, 255);
        DrawImagePart(img[SKIN_BOX_EDGE + 3], float(right), float(y + 16 + 12 * r), 16, 12, 0, 0, 16, 14,
                      255);
    }
    DrawStartText(textX, textY, text, bytes, colour);
    // The buttons are 64 wide, so these offsets leave 10 pixels between them, from 3 left of the
    // middle to 7 right of it.
    ok.Draw(x + width / 2 - 67, y + 40, 255);
    cancel.Draw(x + width / 2 + 7, y + 40, 255);
    return 1;
}

// Returns 1 for ok, 2 for cancel and 0 while there is no answer. An answer hides the box, so it is
// given once, and Draw and Answer do nothing until shown is set again.
int StartConfirmBox::Answer(int mouseX, int mouseY, int buttonDown) {
    if (!shown) return 0;
    int answer = 0;
    // ok is tested first, which shows in the timing: on a release over cancel, ok's test frees the
    // latch and cancel answers in the same call; on a release over ok, the answer comes one call
    // later.
    if (ok.HitTest(mouseX, mouseY, buttonDown))
        answer = 1;
    else if (cancel.HitTest(mouseX, mouseY, buttonDown))
        answer = 2;
    if (answer) shown = 0;
    return answer;
}

// Has to run before BalloonBox is drawn. The result is 1 whatever became of the single images.
int LoadBalloonImages() {
    BalloonBox.LoadImages();
    return 1;
}
