// Keeps the trade for the life of the object, emptied for the test, and puts it back after: the
// trade window's state and both offers, the family's shared state, the portrait hold, the last
// trade request and box answer built and their counts, and the network upkeep's trade quiet time
// and deferred copy.
#pragma once

#include "support/kept_globals.h"

#include "items/item_services.h"
#include "items/trade_family.h"
#include "messages/network_upkeep.h"
#include "messages/trade_requests.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

class TradeGuard : public KeptGlobals {
  public:
    TradeGuard() {
        Keep(TradeWindow::isOpen);
        Keep(TradeWindow::partnerId);
        Keep(TradeWindow::partnerName);
        Keep(TradeWindow::requestPending);
        Keep(TradeWindow::ownOffer);
        Keep(TradeWindow::ownGold);
        Keep(TradeWindow::ownWeight);
        Keep(TradeWindow::ownChecked);
        Keep(TradeWindow::partnerOffer);
        Keep(TradeWindow::readySent);
        Keep(TradeWindow::finalConfirmed);
        Keep(TradeWindow::partnerKeysReceived);
        Keep(TradeWindow::changeCount);
        Keep(TradeWindow::requestAnswer);
        Keep(TradeWindow::cancelAllowed);
        Keep(TradeWindow::partnerChangedLock);
        Keep(TradeWindow::lastPartnerOffer);
        Keep(TradeWindow::lastPartnerOfferSize);
        Keep(TradeWindow::requestAge);
        Keep(TradeWindow::cancelAllowedAge);
        Keep(TradeWindow::partnerChangedAge);
        Keep(TradeWindow::portraitHeld);
        Keep(TradeWindow::partnerCopy);
        Keep(TradeWindow::trialPage);
        Keep(TradeFamily);
        Keep(LastTradeRequest);
        Keep(TradeRequestCount);
        Keep(TradeListCount);
        Keep(LastBoxAnswer);
        Keep(NetworkUpkeep.tradeQuietTime);
        Keep(NetworkUpkeep.deferredDataTime);
        Keep(NetworkUpkeep.deferredData);
        ClearKept();
    }
};

} // namespace testing_support
