// What the personal shop windows write: the own shop's totals and the typed title broken into
// lines.
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_states.h"
#include "items/item_windows.h"
#include "items/personal_shop.h"
#include "support/guards.h"
#include "support/personal_shop_guard.h"
#include "support/recording_font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

class PersonalShopDrawTest : public ::testing::Test {
  protected:
    testing_support::PersonalShopGuard shops;
    testing_support::TextRecordingFont font;
    ScopedValue<ID3DXFont*> normal{InterfaceFonts[INTERFACE_FONT_NORMAL], &font};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    smUNITINFO info{};
    ScopedValue<smUNITINFO*> playerInfo{PlayerInfo, &info};

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const testing_support::TextRecordingFont::Row& r : font.rows)
            out.push_back(r.text);
        return out;
    }
};

TEST_F(PersonalShopDrawTest, TheOwnShopShowsItsTotalAndTheRemainingCap) {
    info.level = 10;
    info.money = 150000;
    PersonalShopWindow::isOpen = 1;
    WindowSlideOffsets[8].offset = 384;
    sITEM& potions = PersonalShopWindow::items[0];
    potions.inUse = 1;
    potions.info.code = 0x04020100;
    potions.info.count = 3;
    potions.info.reserved204 = 20000; // per potion
    PersonalShopDrawText();
    const std::vector<std::string> texts = Texts();
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("60,000")) << "three potions at 20,000";
    EXPECT_TRUE(has("-10,000")) << "200,000 less 150,000 less 60,000";
    EXPECT_TRUE(has("3")) << "the potion count";
}

TEST_F(PersonalShopDrawTest, TheTitleBreaksPastTwentyBytesWithoutCuttingACharacter) {
    PersonalShopWindow::promptShown = 1;
    struct Case {
        const char* title;
        std::vector<std::string> lines;
    } cases[] = {
        {"Short", {"Short"}},
        {"abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnopqrstu", "vwxyz"}},
        {"abcdefghijklmnopqrstu vwx", {"abcdefghijklmnopqrstu", "vwx"}},
        // The character that passes 20 bytes stays whole on its line.
        {"abcdefghijklmnopqrs\xe1\xbb\x91xyz", {"abcdefghijklmnopqrs\xe1\xbb\x91", "xyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        font.rows.clear();
        std::snprintf(PersonalShopTitle, sizeof PersonalShopTitle, "%s", c.title);
        PersonalShopDrawText();
        std::vector<std::string> texts = Texts();
        ASSERT_GE(texts.size(), 1u);
        texts.erase(texts.begin()); // the caption
        EXPECT_EQ(texts, c.lines);
    }
}

} // namespace
