// The font manager of the newer interface: one D3DX font per face, height, width, italic and bold,
// handed out as list indices that stay valid for the manager's life.
#pragma once

#include "win32.h"

#include <cstdint>
#include <string>
#include <vector>

struct ID3DXFont;

struct stFontStructure {
    std::string face;
    ID3DXFont* font = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t italic = 0;
    int32_t bold = 0;
    int32_t spaceWidth = 0;
};

class DXFont {
  public:
    DXFont() = default;
    DXFont(const DXFont&) = delete;
    DXFont& operator=(const DXFont&) = delete;
    virtual ~DXFont();

    int GetFontIndex(const std::string& face, int height, int width, int italic, int bold);
    void DrawText(int index, const RECT& rect, const char* text, int length, uint32_t format,
                  uint32_t colour);
    void DrawString(int index, const RECT& rect, const std::string& text, uint32_t format, uint32_t colour);
    void DrawStringAt(int index, int x, int y, const std::string& text, uint32_t format, uint32_t colour);
    int GetFontHeight(int index) const;
    int GetTextHeight(int index, uint32_t format, const char* text, const RECT& rect) const;
    int GetWrappedTextHeight(int index, const char* text, const RECT& rect) const;
    int GetTextWidth(int index, const char* text, int length) const;
    void DrawImageTextF(int x, int y, float scale, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    void RegisterFontFiles();
    void OnLostDevice();
    void OnResetDevice();

    size_t GetFontCount() const { return fonts.size(); }
    const stFontStructure* GetEntry(int index) const;

    // The longest text DrawText draws, in characters, and its copy buffer: that many characters of
    // up to four bytes, one blank and the terminating NUL.
    static constexpr int kMaxDrawCharacters = 1022;
    static constexpr int kDrawBufferSize = kMaxDrawCharacters * 4 + 2;

  private:
    ID3DXFont* FontAt(int index) const;
    std::vector<stFontStructure> fonts;
};
