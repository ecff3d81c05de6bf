/*
 * Pins down the ground rules of the widget tree: the state a new element starts in, how a window
 * finds a child by id and class, and who keeps a child alive. The tests build their elements
 * locally and share no fixture, so they can run in any order. Lookup results are compared as
 * shared pointers, so a match means the very same object.
 */
#include "widget_fixture.h"

#include "widgets/bitmap_font.h"
#include "widgets/group.h"
#include "widgets/text.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

namespace {

using widget_test::Probe;

TEST(ElementTest, StartsVisibleWithoutIdAndKeepsItsRectangle) {
    Element e(1, 2, 30, 40);
    EXPECT_EQ(e.GetID(), -1);
    EXPECT_EQ(e.visible, 1);
    EXPECT_EQ(e.GetKind(), 0);
    EXPECT_EQ(e.GetRect(), (Base::Rect{1, 2, 30, 40}));
    e.SetRect(5, 6, 7, 8);
    e.SetPosition(9, 10);
    // SetPosition replaces only the corner; the 7 by 8 size from SetRect stays.
    EXPECT_EQ(e.GetRect(), (Base::Rect{9, 10, 7, 8}));
    EXPECT_EQ(e.UsesParentCut(), 1);
    EXPECT_EQ(Element().GetRect(), (Base::Rect{0, 0, 0, 0}));
    // The classes that answer a fixed kind whatever they are told.
    UI::Group group;
    group.SetKind(9);
    EXPECT_EQ(group.GetKind(), 2);
    UI::Window window(0, 0, 1, 1);
    window.SetKind(9);
    EXPECT_EQ(window.GetKind(), 3);
}

TEST(ElementTest, TypedLookupTakesOnlyTheFirstChildWithTheId) {
    UI::Window parent(0, 0, 100, 100);
    // The font and the text share id 7 on purpose, with the font added first. A lookup stops at
    // the first child with the id and then checks its class, so asking for a text with id 7 gives
    // null.
    auto font = std::make_shared<UI::BitmapFont>(0, 0, 10, 10);
    font->SetID(7);
    auto laterText = std::make_shared<UI::Text>(0, 0, 10, 10);
    laterText->SetID(7);
    auto inner = std::make_shared<UI::Window>(0, 0, 10, 10);
    inner->SetID(8);
    auto grandchild = std::make_shared<UI::Text>(0, 0, 10, 10);
    grandchild->SetID(9);
    inner->AddElement(grandchild);
    parent.AddElement(font);
    parent.AddElement(laterText);
    parent.AddElement(inner);

    const struct {
        const char* what;
        std::shared_ptr<Element> found;
        std::shared_ptr<Element> expected;
    } cases[] = {
        {"the first child with the id, of the asked class", parent.GetElement<UI::BitmapFont>(7), font},
        {"a later child of the asked class is not reached", parent.GetElement<UI::Text>(7), nullptr},
        {"grandchildren are not searched", parent.GetElement<UI::Text>(9), nullptr},
        {"an id no child has", parent.GetElement<UI::Text>(42), nullptr},
        {"a window by its id", parent.GetElement<UI::Window>(8), inner},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what;
}

TEST(ElementTest, AChildLivesOnWhileAnotherHolderKeepsIt) {
    std::vector<std::string> log;
    auto child = std::make_shared<Probe>(&log, "child");
    std::weak_ptr<Probe> watch = child;
    {
        auto parent = std::make_unique<UI::Window>(0, 0, 10, 10);
        parent->AddElement(child);
        child.reset();
        EXPECT_FALSE(watch.expired());
        // From here the child has two holders, the parent and keeper. Destroying the parent leaves
        // it alive, and it goes when keeper leaves the block.
        auto keeper = watch.lock();
        parent.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

} // namespace
