// Keeps the personal shops for the life of the object, emptied for the test, and puts them back
// after: the own shop's window, registrations, title, contents and prepared message, the viewed
// shop, the purchase under way and the amount boxes' view of it.
#pragma once

#include "support/kept_globals.h"

#include "items/box_item_links.h"
#include "items/item_windows.h"
#include "items/personal_shop.h"
#include "messages/pshop_messages.h"

namespace testing_support {

class PersonalShopGuard : public KeptGlobals {
  public:
    PersonalShopGuard() {
        Keep(PersonalShopWindow::isOpen);
        Keep(PersonalShopSelling);
        Keep(PersonalShopTitleBoxOpen);
        Keep(PersonalShopWindow::prices);
        Keep(PersonalShopWindow::items);
        Keep(ShopRegisterItem);
        Keep(PersonalShopViewWindow::isOpen);
        Keep(PersonalShopViewWindow::items);
        Keep(PersonalShopViewWindow::hoveredItem);
        Keep(PersonalShopViewWindow::hoveredPrice);
        Keep(PersonalShopViewWindow::ownerId);
        Keep(PersonalShopViewWindow::data);
        Keep(PersonalShopClickThrottle);
        Keep(PersonalShopClickTimer);
        Keep(PersonalShopHoverButton);
        Keep(PersonalShopViewButton);
        Keep(PersonalShopTitle);
        Keep(PersonalShopTitleSent);
        Keep(PersonalShopData);
        Keep(PersonalShopPurchase);
        Keep(PersonalShopCancelItem);
        Keep(PersonalShopHoveredOwnItem);
        Keep(PersonalShopTitleOkHover);
        Keep(PersonalShopTitleCancelHover);
        Keep(ViewedShopEntry);
        Keep(ShopDataBuffer);
        ClearKept();
    }
};

} // namespace testing_support
