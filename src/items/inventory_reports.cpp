/*
 * Each call looks its hook up in one shared table at the moment it runs and tests that pointer
 * alone, so the hooks can be set separately and in any order.
 */
#include "items/inventory_reports.h"

sINVENTORY_REPORT_HOOKS InventoryReportHooks = {};

int PayInventoryGold(int amount, int withTax) {
    return InventoryReportHooks.spendMoney ? InventoryReportHooks.spendMoney(amount, withTax) : 0;
}

int ReportMoneyState() {
    return InventoryReportHooks.moneyState ? InventoryReportHooks.moneyState() : 0;
}

int ReportRemovedItemCount(int count) {
    return InventoryReportHooks.removedItemCount ? InventoryReportHooks.removedItemCount(count) : 0;
}

int ReportItemToUserServer(const sITEMINFO* info) {
    return InventoryReportHooks.itemToUserServer ? InventoryReportHooks.itemToUserServer(info) : 0;
}
