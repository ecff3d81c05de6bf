/*
 * Keeps a list of D3DX fonts that callers address by index, and draws and measures text with them.
 * GetFontIndex finds or creates an entry; the drawing and measuring methods then look it up and do
 * nothing, or return 0, when the index or its font isn't there. Indexes stay valid because entries
 * are only appended. Private font files have to be registered before a font that names their face
 * is created.
 */
#include "engine/dx/font_manager.h"

#include "base/string_utils.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "gdi.h"
#include "engine/font_image_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Reads the length from the lead byte's high bits: 0xE1 masked with 0xF0 gives 0xE0, so 3 bytes.
// The bytes that follow aren't checked.
int Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1; // a stray continuation or invalid byte stands alone
}

// DT_CALCRECT makes D3DX fit the rectangle to the text without drawing it. A count of -1 means the
// text ends at its null.
int MeasureWidth(ID3DXFont* font, const char* text, int count) {
    RECT r{0, 0, 0, 0};
    font->DrawTextA(nullptr, text, count, &r, DT_CALCRECT, 0xFFFFFFFF);
    return r.right - r.left;
}

} // namespace

DXFont::~DXFont() {
    for (stFontStructure& f : fonts)
        if (f.font) f.font->Release();
}

ID3DXFont* DXFont::FontAt(int index) const {
    if (index < 0 || size_t(index) >= fonts.size()) return nullptr;
    return fonts[size_t(index)].font;
}

// The pointer goes into the vector, so a GetFontIndex call that adds an entry can leave it
// dangling.
const stFontStructure* DXFont::GetEntry(int index) const {
    if (index < 0 || size_t(index) >= fonts.size()) return nullptr;
    return &fonts[size_t(index)];
}

int DXFont::GetFontIndex(const std::string& face, int height, int width, int italic, int bold) {
    for (size_t i = 0; i < fonts.size(); i++) {
        const stFontStructure& f = fonts[i];
        if (f.face == face && f.bold == bold && f.italic == italic && f.width == width && f.height == height)
            return int(i);
    }
    stFontStructure entry;
    entry.face = face;
    entry.width = width;
    entry.height = height;
    entry.italic = italic;
    entry.bold = bold;
    // Without a device the entry is still stored with no font. A later request with the same
    // values finds that entry and doesn't try again.
    if (lpD3DDevice)
        D3DXCreateFontA(lpD3DDevice, height, UINT(width), bold == 1 ? FW_BOLD : FW_NORMAL, 1,
                        italic ? TRUE : FALSE, VIETNAMESE_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        VARIABLE_PITCH, face.c_str(), &entry.font);
    if (entry.font) {
        // Only the first font in the list gets the printable ASCII characters loaded ahead of use.
        if (fonts.empty()) entry.font->PreloadCharacters(32, 127);
        // A space is measured with a visible character after it, since one at the end of a text
        // may not count towards the width. If " _" is 14 wide and "_" is 8, the space is 6.
        entry.spaceWidth = MeasureWidth(entry.font, " _", -1) - MeasureWidth(entry.font, "_", -1);
    }
    // The list takes over the reference from D3DXCreateFontA; the destructor releases it.
    fonts.push_back(entry);
    return int(fonts.size()) - 1;
}

void DXFont::DrawText(int index, const RECT& rect, const char* text, int length, uint32_t format,
                      uint32_t colour) {
    ID3DXFont* font = FontAt(index);
    if (!font || !text) return;
    // Mend: a length past the text's end would read beyond it, and a text longer than the copy
    // buffer holds would overrun it: the length stops at the text's end and at kMaxDrawCharacters
    // characters (one UTF-8 sequence is one character, never cut inside).
    const int textLength = int(strnlen(text, kDrawBufferSize * 4));
    // A length below 1 stands for the whole text.
    if (length < 1 || length > textLength) length = textLength;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    int kept = 0;
    for (int characters = 0; kept < length && characters < kMaxDrawCharacters; ++characters) {
        const int n = Utf8SequenceLength(bytes + kept, bytes + length);
        kept += n > 0 ? n : 1;
    }
    length = kept;
    char buffer[kDrawBufferSize];
    std::memcpy(buffer, text, size_t(length));
    buffer[length] = ' ';
    buffer[length + 1] = 0;
    // Works on a copy, because D3DX may write to the rectangle, as it does with DT_CALCRECT.
    RECT r = rect;
    font->DrawTextA(nullptr, buffer, length + 1, &r, format, colour);
}

void DXFont::DrawString(int index, const RECT& rect, const std::string& text, uint32_t format,
                        uint32_t colour) {
    DrawText(index, rect, text.c_str(), int(text.size() > 0x7FFFFFFF ? 0x7FFFFFFF : text.size()), format,
             colour);
}

// The rectangle is a full screen in size but starts at x, y, so it reaches past the screen's edge:
// x 100 on an 800 wide screen gives a right side of 900. Wrapping and right alignment follow that
// side.
void DXFont::DrawStringAt(int index, int x, int y, const std::string& text, uint32_t format,
                          uint32_t colour) {
    RECT rect{x, y, x + ScreenWidth, y + ScreenHeight};
    DrawString(index, rect, text, format, colour);
}

// Returns the height the font was asked for, not a measured one.
int DXFont::GetFontHeight(int index) const {
    if (!FontAt(index)) return 0;
    return fonts[size_t(index)].height;
}

int DXFont::GetTextHeight(int index, uint32_t format, const char* text, const RECT& rect) const {
    ID3DXFont* font = FontAt(index);
    if (!font || !text) return 0;
    RECT r = rect;
    font->DrawTextA(nullptr, text, -1, &r, format | DT_CALCRECT, 0xFFFFFFFF);
    return r.bottom - r.top;
}

// Lines break at the rectangle's width; its height doesn't limit the result.
int DXFont::GetWrappedTextHeight(int index, const char* text, const RECT& rect) const {
    return GetTextHeight(index, DT_WORDBREAK, text, rect);
}

// Adds up the characters one at a time, so the sum can differ from the width of the text drawn as
// a whole. The length is in bytes, and a null byte ends the text earlier.
int DXFont::GetTextWidth(int index, const char* text, int length) const {
    ID3DXFont* font = FontAt(index);
    if (!font || !text || length <= 0) return 0;
    int textLength = int(strnlen(text, size_t(length)));
    int width = 0;
    for (int i = 0; i < textLength;) {
        int n = Utf8SequenceLength(static_cast<unsigned char>(text[i]));
        // A sequence cut off by the length isn't measured, which also keeps the read inside the
        // text.
        if (i + n > textLength) break;
        if (text[i] == ' ')
            width += fonts[size_t(index)].spaceWidth;
        else
            width += MeasureWidth(font, text + i, n);
        i += n;
    }
    return width;
}

void DXFont::DrawImageTextF(int x, int y, float scale, uint32_t colour, const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    const int n = FormatInto(buffer, sizeof(buffer), format, args); // cut on a character boundary
    va_end(args);
    if (n < 0) return;
    DrawFontImageText(buffer, x, y, colour, scale);
}

// FR_PRIVATE makes the faces available to this process alone and drops them when it ends.
void DXFont::RegisterFontFiles() {
    AddFontResourceExA("game\\fonts\\Frutiger.ttf", FR_PRIVATE, nullptr);
    AddFontResourceExA("game\\fonts\\NotoSans-Regular.ttf", FR_PRIVATE, nullptr);
}

// Has to run before the device is reset, because D3DX fonts keep their glyphs in device resources.
void DXFont::OnLostDevice() {
    for (stFontStructure& f : fonts)
        if (f.font) f.font->OnLostDevice();
}

void DXFont::OnResetDevice() {
    for (stFontStructure& f : fonts)
        if (f.font) f.font->OnResetDevice();
}
