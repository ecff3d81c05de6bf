// One line per child of a box's window, naming what the box builds for it: kind, id, rectangle,
// pictures, font and settings. Tests compare the lines with the tables the boxes are built from.
#pragma once

#include "engine/dx/font_manager.h"
#include "widgets/bitmap_font.h"
#include "widgets/button.h"
#include "widgets/game_core.h"
#include "widgets/group.h"
#include "widgets/image_box.h"
#include "widgets/input_field.h"
#include "widgets/text.h"
#include "widgets/window.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace widget_test {

// A missing picture becomes "-", so every picture keeps its place in the line.
inline std::string PicturePath(const UI::ImagePtr& image) {
    return image ? std::string(image->path) : std::string("-");
}

// The face and height a font index stands for, among the ones the boxes use.
inline std::string FontName(int font) {
    // An element stores just an index, so the name is found backwards: ask for the index of each
    // face and height until one matches. An index outside these four pairs is printed as a number,
    // and "?" means there are no fonts at all.
    DXFont* fonts = GetGameCoreFont();
    if (!fonts) return "?";
    for (const char* face : {"Tahoma", "Noto Sans"})
        for (int height : {14, 16})
            if (fonts->GetFontIndex(face, height, 0, 0, 0) == font)
                return std::string(face) + " " + std::to_string(height);
    return "font " + std::to_string(font);
}

// The first cast that succeeds decides the kind, so a type that derives from another one tested
// here has to come before it.
inline std::string Describe(Element& e) {
    // Five ints of at most 11 characters plus 10 fixed ones need 65, so 96 bytes are enough.
    // Picture paths are appended as strings and are never cut by a buffer.
    char head[96];
    std::snprintf(head, sizeof head, "id %d at %d,%d %dx%d", e.GetID(), e.GetX(), e.GetY(), e.GetWidth(),
                  e.GetHeight());
    char more[320] = "";
    if (auto* b = dynamic_cast<UI::Button*>(&e)) {
        return "button " + std::string(head) + " " + PicturePath(b->normalImage) + " " +
               PicturePath(b->hoverImage) + " disabled " + PicturePath(b->disabledImage);
    }
    if (auto* t = dynamic_cast<UI::Text*>(&e)) {
        std::snprintf(more, sizeof more, " colour %08X align %d/%d multi %d break %d shadow %d %08X",
                      t->colour, t->horizontalAlign, t->verticalAlign, t->multiLine, t->wordBreak, t->shadow,
                      t->shadowColour);
        return "text " + std::string(head) + " " + FontName(t->font) + more;
    }
    if (auto* f = dynamic_cast<UI::BitmapFont*>(&e))
        return "bitmap font " + std::string(head) + " page " + PicturePath(f->pageImage) + " centred " +
               std::to_string(f->centred);
    if (auto* i = dynamic_cast<UI::ImageBox*>(&e))
        return "image " + std::string(head) + " " + PicturePath(i->image);
    if (auto* f = dynamic_cast<UI::InputField*>(&e)) {
        // The group is printed as 1 or 0, since a pointer would differ from run to run.
        std::snprintf(more, sizeof more, " colour %08X align %d/%d focusable %d wheel %d max %d group %d",
                      f->textColour, f->horizontalAlign, f->verticalAlign, f->focusable, f->wheelEnabled,
                      f->maxLength, f->group ? 1 : 0);
        return "field " + std::string(head) + " " + FontName(f->font) + more;
    }
    // A group gives its kind alone, without id or rectangle, so the lines of two groups are equal.
    if (dynamic_cast<UI::Group*>(&e)) return "group";
    return "other " + std::string(head);
}

// Lines keep the order of the children, and an empty slot still gives a "null" line, so line n
// belongs to child n.
inline std::vector<std::string> DescribeChildren(const UI::Window& window) {
    std::vector<std::string> lines;
    for (const std::shared_ptr<Element>& child : window.children)
        lines.push_back(child ? Describe(*child) : "null");
    return lines;
}

} // namespace widget_test
