// What the inventory's rules ask of the client around them: paying gold, and the reports of the
// gold, of removed items and of a placed item to the servers. The client sets the hooks where it
// keeps them (interface/player_state.cpp, messages/request_senders.cpp,
// messages/item_requests.cpp); unset, as in the server, which decides on its own copy, no gold is
// paid, nothing is sent and the calls give 0.
#pragma once

struct sITEMINFO;

struct sINVENTORY_REPORT_HOOKS {
    int (*spendMoney)(int amount, int withTax);
    int (*moneyState)();
    int (*removedItemCount)(int count);
    int (*itemToUserServer)(const sITEMINFO* info);
};
extern sINVENTORY_REPORT_HOOKS InventoryReportHooks;

// Pays the gold (the castle tax added when withTax): 1 paid, 0 refused with nothing changed.
int PayInventoryGold(int amount, int withTax);
// The player's gold to the Data link.
int ReportMoneyState();
// How many items a removal took from the inventory.
int ReportRemovedItemCount(int count);
// An item placed in the inventory to the User link's item check.
int ReportItemToUserServer(const sITEMINFO* info);
