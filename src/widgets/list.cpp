/*
 * Turns a thumb's pixel position into a value, and that value into a pixel offset for a run of
 * rows. The thumb position is the state that counts: GetValue derives the value from it at every
 * call, GetScrollOffset scales the result by the content that does not fit, and Place subtracts
 * that from the row positions. Render and the pointer handlers both go through Place, so a row is
 * hit where it is drawn; a stacked list skips Place for pointer input. Rows may change the list
 * while they handle an event, so the loops that pass events on recheck the size and hold the row
 * by shared pointer.
 */
#include "widgets/list.h"

#include "engine/draw_2d.h"
#include "engine/dx/graphics_device.h"
#include "widgets/input_objects.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace UI {

namespace {

constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFF;
constexpr int SCROLL_THUMB_WIDTH = 8, SCROLL_THUMB_HEIGHT = 11;

// Offers an event to the rows, the last one first, until one takes it; a row that removes rows
// while it handles the event leaves the walk on valid rows.
template <class F> int OfferFromLast(const std::deque<std::shared_ptr<Element>>& rows, F offer) {
    for (size_t i = rows.size(); i-- > 0;) {
        // The index was valid when the step began, but the last offer may have shrunk the list. If
        // five rows became two while row 4 was asked, indices 3 and 2 are passed over and the walk
        // goes on at 1.
        if (i >= rows.size()) continue;
        // The copy keeps the row alive through its own handler, even if that handler takes the row
        // out of the list.
        std::shared_ptr<Element> row = rows[i];
        if (row && offer(*row)) return 1;
    }
    return 0;
}

} // namespace

Scroll::Scroll(int x, int y, int width, int height) : Element(x, y, width, height) {}

// Half a thumb is taken off, not a whole one: a bar 200 high with a thumb of 11 gives 200 - 5 =
// 195. GetValue and SetValue both divide the range over this length, so a change here shifts both
// mappings together.
int Scroll::GetUsableLength() const {
    const int length = vertical ? height - thumbHeight / 2 : width - thumbWidth / 2;
    return std::max(0, length);
}

// Both axes are held to the length of the bar's own direction. The coordinate across the bar takes
// no part in drawing or in the value, so the shared limit does no harm to it.
void Scroll::KeepThumbOnTrack() {
    const int length = GetUsableLength();
    thumbX = std::clamp(thumbX, 0, length);
    thumbY = std::clamp(thumbY, 0, length);
}

// Recomputes the field from the thumb, so a number written straight into it is lost at the next
// call. With a length of 195 and a range of 0..100, a thumb at 39 reads 39 * 100 / 195 = 20; with
// the range reversed to 100..0 the same thumb reads 80.
int Scroll::GetValue() {
    const int length = GetUsableLength();
    const double range = double(maximum) - double(minimum);
    // Mend: a bar with no length stands at its minimum; the mapping would divide by zero and give
    // no number at all. (An empty range gives the minimum either way.)
    if (length <= 0 || range == 0.0) {
        value = static_cast<int>(std::lround(minimum));
        return value;
    }
    const int position = vertical ? thumbY : thumbX;
    value = static_cast<int>(std::lround(double(minimum) + double(position) * range / double(length)));
    return value;
}

void Scroll::SetValue(int v) {
    if (v < static_cast<int>(minimum) || v > static_cast<int>(maximum)) return;
    value = v;
    const int length = GetUsableLength();
    const double range = double(maximum) - double(minimum);
    // Mend: the thumb goes to the share of the range that the value is past the minimum, the
    // inverse of GetValue. Adding the minimum (a value) to a pixel position put the thumb of a
    // range that does not start at 0 where it reads back another value. An empty range, which
    // would divide by zero, puts the thumb at the start.
    const int position =
        range == 0.0 ? 0 : static_cast<int>(std::lround(std::fabs(length * (v - double(minimum)) / range)));
    if (vertical)
        thumbY = position;
    else
        thumbX = position;
    // Rounding and the limits meet here: 20 on a length of 195 gives position 39, and a bar with
    // no length ends at 0.
    KeepThumbOnTrack();
}

void Scroll::Release() {
    ImageLoader::Release(trackImage);
    ImageLoader::Release(thumbImage);
    ImageLoader::Release(fillImage);
}

// The order makes the layers: the track first, the fill from the bar's start to the middle of the
// thumb, and the thumb on top, centred across the bar.
void Scroll::Render(int parentX, int parentY, int, int, int cutX, int cutY) {
    if (!visible) return;
    const int left = parentX + x + cutX, top = parentY + y + cutY;
    ImageRender::DrawImage(trackImage, left, top, width, height, cutX, cutY, OPAQUE_WHITE, 1.0f, 0.0f, 16);
    if (vertical) {
        ImageRender::DrawImage(fillImage, left, top, width, thumbY + thumbHeight / 2, cutX, cutY,
                               OPAQUE_WHITE, 1.0f, 0.0f, 16);
        ImageRender::DrawImage(thumbImage, left + width / 2 - thumbWidth / 2, top + thumbY, thumbWidth,
                               thumbHeight, cutX, cutY, OPAQUE_WHITE, 1.0f, 0.0f, 16);
    } else {
        ImageRender::DrawImage(fillImage, left, top, thumbX + thumbWidth / 2, height, cutX, cutY,
                               OPAQUE_WHITE, 1.0f, 0.0f, 16);
        ImageRender::DrawImage(thumbImage, left + thumbX, top + height / 2 - thumbHeight / 2, thumbWidth,
                               thumbHeight, cutX, cutY, OPAQUE_WHITE, 1.0f, 0.0f, 16);
    }
}

int Scroll::OnMouseButton(CMouse* mouse, int parentX, int parentY, int, int, int cutX, int cutY) {
    if (!visible || !mouse) return 0;
    // The end of a drag is tested before the pointer's place, so letting go outside the bar still
    // ends it. Behind the hit test, the thumb would go on following the pointer.
    if (mouse->kind == 2 && dragging) {
        dragging = 0;
        return 1;
    }
    if (mouse->kind != 1 && mouse->kind != 2) return 0;
    if (!PointerInLeaf(mouse, parentX + x, parentY + y, width, height, cutX, cutY)) return 0;
    // A press anywhere on the bar starts the drag, not just one on the thumb. The thumb stays put
    // until the next move, which then brings it to the pointer.
    if (mouse->kind == 1) dragging = 1;
    return 1;
}

// Puts the middle of the thumb under the pointer: with the bar's top at 100, the pointer at 150
// and a thumb of 11, the thumb goes to 150 - 5 - 100 = 45. There is no hit test, so a drag carries
// on beside the bar, and the clamp stops it at the ends.
void Scroll::OnMouseMove(CMouse* mouse, int parentX, int parentY, int, int, int cutX, int cutY) {
    if (!dragging || !visible || !mouse) return;
    if (vertical)
        thumbY = mouse->y - thumbHeight / 2 - (parentY + y + cutY);
    else
        thumbX = mouse->x - (parentX + x + cutX + thumbWidth / 2);
    KeepThumbOnTrack();
}

int Scroll::OnMouseWheel(CMouse* mouse, int, int, int, int, int, int) {
    if (!visible) return 0;
    if (vertical && mouse) {
        // Positive steps move the thumb towards the start; two steps are 32 pixels of thumb
        // travel, whatever the content's length. A horizontal bar takes the event without moving.
        thumbY -= WHEEL_STEP * mouse->wheelSteps;
        KeepThumbOnTrack();
    }
    return 1;
}

List::List(int x, int y, int width, int height) : Element(x, y, width, height) {}

void List::AddRow(std::shared_ptr<Element> row) {
    rows.push_back(std::move(row));
}

// A linear walk that passes over null entries, which AddRow does not refuse.
std::shared_ptr<Element> List::FindRow(int wanted) const {
    for (const std::shared_ptr<Element>& row : rows)
        if (row && row->GetID() == wanted) return row;
    return {};
}

// The direction of the range is read from bottomUp at this moment; a later change of the flag does
// not turn the range of a bar already made. The bar is kept apart from the rows, so the list draws
// it and feeds it events by separate calls, and a second call here replaces it.
std::shared_ptr<Scroll> List::CreateScroll(const Base::Rect& rect, const std::string& trackPath,
                                           const std::string& thumbPath) {
    auto bar = std::make_shared<Scroll>(rect.x, rect.y, rect.width, rect.height);
    bar->trackImage = ImageLoader::Load(trackPath);
    bar->thumbImage = ImageLoader::Load(thumbPath);
    bar->thumbWidth = SCROLL_THUMB_WIDTH;
    bar->thumbHeight = SCROLL_THUMB_HEIGHT;
    bar->vertical = 1;
    bar->minimum = bottomUp ? 100.0f : 0.0f;
    bar->maximum = bottomUp ? 0.0f : 100.0f;
    scroll = bar;
    return bar;
}

// Spacing goes between counted rows, not after the last: heights 20, 30 and 40 with a spacing of 5
// give 100. A stacked list has its rows on top of one another, so the largest counts, here 40.
// Hidden rows are left out unless countHidden is set.
int List::ContentSize(bool widths) {
    int total = 0, counted = 0;
    for (const std::shared_ptr<Element>& row : rows) {
        if (!row || (!row->visible && !countHidden)) continue;
        const int size = widths ? row->GetWidth() : row->GetHeight();
        if (stacked)
            total = std::max(total, size);
        else
            total += size + (counted > 0 ? spacing : 0);
        ++counted;
    }
    return total;
}

int List::GetContentHeight() {
    return ContentSize(false);
}

int List::GetContentWidth() {
    return ContentSize(true);
}

void List::SetInset(int newX, int newY) {
    insetX = newX;
    insetY = newY;
}

void List::AddInset(int dx, int dy) {
    insetX += dx;
    insetY += dy;
}

void List::SetBottomUp(int flag) {
    bottomUp = flag;
    if (scroll) scroll->SetValue(100);
}

// Reads the bar as a percentage of the overflow. Content 500 in a list 200 high at value 50 gives
// 300 * 50 / 100 = 150. A bottom-up list rests at 100, so its offset is 0 there and -300 at value
// 0, which moves the rows down and brings earlier ones into view.
int List::GetScrollOffset() {
    const int content = GetContentHeight();
    if (!scroll || content < height) return 0;
    const int upward = bottomUp && !horizontal ? 100 : 0;
    return (content - height) * (scroll->GetValue() - upward) / 100;
}

// Walks the rows with a running distance. Bottom-up, it starts at the last row and the distance
// grows negative: in a list 200 high, rows of 20 with a spacing of 5 land at 180, then 155, before
// inset and offset. A row's own x and y are not read here.
template <class F> std::shared_ptr<Element> List::Place(int parentX, int parentY, F f) {
    const bool fromBottom = bottomUp && !horizontal;
    const int offset = GetScrollOffset();
    const int n = static_cast<int>(rows.size());
    int run = 0;
    for (int k = 0; k < n; ++k) {
        const int index = fromBottom ? n - 1 - k : k;
        // The count was taken before the walk, and f may remove rows, so the index is checked
        // against the present size.
        if (index >= static_cast<int>(rows.size())) continue;
        std::shared_ptr<Element> row = rows[index];
        // A hidden row keeps its place: the rows after it do not move up.
        if (!row) continue;
        const int rowWidth = row->GetWidth(), rowHeight = row->GetHeight();
        Base::Rect rect{parentX + x + insetX, parentY + y + insetY - offset, rowWidth, rowHeight};
        if (horizontal)
            rect.x += run;
        else
            rect.y += run;
        if (fromBottom) rect.y += height - rowHeight;
        if (f(row, rect)) return row;
        // Without a step the running distance stays 0, so stacked rows share one starting point.
        if (stacked) continue;
        const int step = (horizontal ? rowWidth : rowHeight) + spacing;
        run += fromBottom ? -step : step;
    }
    return nullptr;
}

void List::Release() {
    // Indexing with a fresh size check lets a row's Release change the list; a range loop would be
    // left with invalid iterators.
    for (size_t i = 0; i < rows.size(); ++i) {
        std::shared_ptr<Element> row = rows[i];
        if (row) row->Release();
    }
    rows.clear();
    if (scroll) scroll->SetValue(0);
}

void List::Update(float step) {
    for (size_t i = 0; i < rows.size(); ++i) {
        std::shared_ptr<Element> row = rows[i];
        if (row) row->Update(step);
    }
}

void List::Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) {
    if (!visible) return;
    const int left = parentX + x, top = parentY + y;
    if (backgroundColour != 0)
        DrawGradientBox(left, top, std::min(width, clipWidth), std::min(height, clipHeight), backgroundColour,
                        backgroundColour);
    // The device pointer is held until the end of the row drawing, so the push and the pop go to
    // the same device, and with noScissor set neither happens.
    std::shared_ptr<DX::GraphicsDevice> device = noScissor ? nullptr : DX::GetGraphicsDevice();
    if (device) device->PushScissor(RECT{left, top, left + width, top + height});
    const Base::Rect area{left, top, width, height};
    Place(parentX, parentY, [&](const std::shared_ptr<Element>& row, const Base::Rect& rect) {
        if (rect.Intersects(area))
            row->RenderContainer(rect.x, rect.y, rect.width, rect.height, cutX, cutY, -1, -1);
        // Answering false keeps Place going, so rows beyond the first visible one are drawn too;
        // those wholly outside the list are skipped.
        return false;
    });
    if (device) device->PopScissor();
    // Drawn after the pop, so the bar may stand outside the list's own rectangle without being cut
    // by it.
    if (scroll && GetContentHeight() > height)
        scroll->Render(left, top, scroll->GetWidth(), scroll->GetHeight(), 0, 0);
}

// The bar hears the event first, and its answer does not keep the rows from getting it. Rows also
// hear of events outside the list, with an empty rectangle, so they can learn that the pointer is
// elsewhere.
int List::OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                        int cutY) {
    if (!visible || !mouse) return 0;
    const int left = parentX + x, top = parentY + y;
    if (scroll) scroll->OnMouseButton(mouse, left, top, width, height, 0, 0);
    const Base::Point pointer{mouse->x, mouse->y};
    int taken = 0;
    if (!Base::Rect{left, top, width, height}.Contains(pointer)) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::shared_ptr<Element> row = rows[i])
                taken = row->OnMouseButton(mouse, 0, 0, 0, 0, cutX, cutY);
        return taken;
    }
    if (stacked) {
        const int offset = GetScrollOffset();
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::shared_ptr<Element> row = rows[i])
                taken = row->OnMouseButton(mouse, left, top - offset, std::min(width, clipWidth),
                                           std::min(height, clipHeight) + offset, 0, 0);
        return taken;
    }
    Base::Rect found{};
    std::shared_ptr<Element> hit =
        Place(parentX, parentY, [&](const std::shared_ptr<Element>&, const Base::Rect& rect) {
            // Overwritten for each row tried. Place stops at the first hit, so this is the hit
            // row's rectangle whenever a row is returned.
            found = rect;
            return rect.Contains(pointer);
        });
    if (!hit) return 0;
    // Every row first gets the event with an empty rectangle, the hit row too; its call with the
    // real rectangle comes last, so that one has the final word and gives the result.
    for (size_t i = 0; i < rows.size(); ++i)
        if (std::shared_ptr<Element> row = rows[i]) row->OnMouseButton(mouse, 0, 0, 0, 0, 0, 0);
    return hit->OnMouseButton(mouse, found.x, found.y, found.width, found.height, cutX, cutY);
}

void List::OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                       int cutY) {
    if (!visible || !mouse) return;
    const int left = parentX + x, top = parentY + y;
    if (scroll) scroll->OnMouseMove(mouse, left, top, width, height, 0, 0);
    const Base::Point pointer{mouse->x, mouse->y};
    const auto clearAll = [&] {
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::shared_ptr<Element> row = rows[i]) row->OnMouseMove(mouse, 0, 0, 0, 0, 0, 0);
    };
    if (!Base::Rect{left, top, width, height}.Contains(pointer)) {
        clearAll();
        return;
    }
    if (stacked) {
        const int offset = GetScrollOffset();
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::shared_ptr<Element> row = rows[i])
                row->OnMouseMove(mouse, left, top - offset, std::min(width, clipWidth),
                                 std::min(height, clipHeight) + offset, 0, 0);
        return;
    }
    Base::Rect found{};
    std::shared_ptr<Element> hit =
        Place(parentX, parentY, [&](const std::shared_ptr<Element>&, const Base::Rect& rect) {
            found = rect;
            return rect.Contains(pointer);
        });
    if (!hit) return;
    // Must come before the hit row's own call: the other way round, the empty rectangle would be
    // the last thing the row under the pointer hears.
    clearAll();
    hit->OnMouseMove(mouse, found.x, found.y, found.width, found.height, cutX, cutY);
}

int List::OnMouseWheel(CMouse* mouse, int parentX, int parentY, int, int, int cutX, int cutY) {
    if (!visible || !mouse) return 0;
    const int left = parentX + x, top = parentY + y;
    if (!Base::Rect{left, top, width, height}.Contains(Base::Point{mouse->x, mouse->y})) return 0;
    // Rows are asked before the bar, so a scrollable row can keep the wheel to itself. With
    // scrollFirst set they are not asked at all. They get the list's origin and content height,
    // not their placed rectangles.
    if (!scrollFirst) {
        const int content = GetContentHeight();
        if (OfferFromLast(rows, [&](Element& row) {
                return row.OnMouseWheel(mouse, left, top - wheelShiftY, width, content, cutX, cutY);
            }))
            return 1;
    }
    return scroll ? scroll->OnMouseWheel(mouse, left, top, width, height, 0, 0) : 0;
}

int List::OnChar(CKeyboard* keyboard) {
    return OfferFromLast(rows, [keyboard](Element& row) { return row.OnChar(keyboard); });
}

int List::OnKey(CKeyboard* keyboard) {
    return OfferFromLast(rows, [keyboard](Element& row) { return row.OnKey(keyboard); });
}

} // namespace UI
