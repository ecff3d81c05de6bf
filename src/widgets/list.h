// The list of the widget set: rows laid out one after another, clipped to the list, scrolled by
// an optional scroll bar, with input routed to the row under the pointer; and the scroll bar, a
// track with a draggable thumb whose position maps to a value between a minimum and a maximum.
#pragma once

#include "widgets/element.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace UI {

class Scroll : public Element {
  public:
    static constexpr int WHEEL_STEP = 16; // thumb pixels per wheel step

    Scroll(int x, int y, int width, int height);

    // The value the thumb's position stands for, to the nearest integer.
    int GetValue();
    // Ignored unless minimum <= value <= maximum; then the thumb moves to it.
    void SetValue(int value);
    // Thumb positions run over 0 .. this many pixels along the bar (0 for a bar too short).
    int GetUsableLength() const;

    void Release() override;
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;
    int OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                      int cutY) override;
    void OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;
    int OnMouseWheel(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;
    int UsesParentCut() override { return usesParentCut; }

    int32_t thumbX = 0, thumbY = 0;
    ImagePtr trackImage, thumbImage, fillImage;
    int32_t spare = -1;
    int32_t thumbWidth = 0, thumbHeight = 0;
    float minimum = 0.0f, maximum = 100.0f;
    int32_t value = 0;
    int32_t usesParentCut = 1;
    int32_t vertical = 1;
    int32_t dragging = 0;
    int32_t spareFlag = 1;
    std::shared_ptr<Element> spareElement;

  private:
    void KeepThumbOnTrack();
};

class List : public Element {
  public:
    List(int x, int y, int width, int height);

    // The row keeps its own position; the list places it after the rows before it.
    void AddRow(std::shared_ptr<Element> row);
    // A vertical bar (thumb 8 x 11, range 0..100, or 100..0 for a bottom-up list) made the list's.
    std::shared_ptr<Scroll> CreateScroll(const Base::Rect& rect, const std::string& trackPath,
                                         const std::string& thumbPath);
    int GetContentHeight();
    int GetContentWidth();
    void SetInset(int insetX, int insetY);
    void AddInset(int dx, int dy);
    void SetBottomUp(int flag);
    // Pixels the rows are moved up by the scroll bar.
    int GetScrollOffset();
    // The first row whose id is `wanted`; empty when none.
    std::shared_ptr<Element> FindRow(int wanted) const;

    void Release() override;
    void Update(float step) override;
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;
    int OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                      int cutY) override;
    void OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;
    int OnMouseWheel(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;
    int OnChar(CKeyboard* keyboard) override;
    int OnKey(CKeyboard* keyboard) override;

    std::deque<std::shared_ptr<Element>> rows;
    std::shared_ptr<Scroll> scroll;
    int32_t horizontal = 0;
    int32_t insetX = 0, insetY = 0;
    int32_t spacing = 0;
    int32_t countHidden = 0;
    int32_t wheelShiftY = 0;
    int32_t bottomUp = 0;
    int32_t scrollFirst = 0;
    int32_t noScissor = 0;
    int32_t stacked = 0;
    uint32_t backgroundColour = 0;

  private:
    // Calls f(row, rectangle) for each row in placement order until f answers true; the row found
    // then, or null.
    template <class F> std::shared_ptr<Element> Place(int parentX, int parentY, F f);
    int ContentSize(bool widths);
};

} // namespace UI
