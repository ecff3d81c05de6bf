// Reads arbitrary bytes as the server's accounts file. Every account kept must be of the allowed
// set, every line left out is named once, in order, and writing the kept accounts and reading them
// back must give them again unchanged.
#include "server/accounts/account_book.h"
#include "server/record/record_paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<sACCOUNT_ENTRY> accounts;
    std::vector<sACCOUNT_LINE_REFUSAL> refusals;
    const int refused = ParseAccountsText(reinterpret_cast<const char*>(data), size, &accounts, &refusals);
    if (refused != static_cast<int>(refusals.size())) std::abort();
    for (size_t i = 0; i < refusals.size(); ++i)
        if (refusals[i].line < 1 || !refusals[i].why || (i > 0 && refusals[i].line <= refusals[i - 1].line))
            std::abort();
    for (const sACCOUNT_ENTRY& a : accounts)
        if (!IsAllowedAccountId(a.id) || a.number <= 0 || a.adminLevel < 0 ||
            a.adminLevel > ACCOUNT_ADMIN_LEVEL_MAX || a.lockUntil < 0)
            std::abort();
    const std::vector<char> text = FormatAccountsText(accounts);
    std::vector<sACCOUNT_ENTRY> back;
    if (ParseAccountsText(text.data(), text.size(), &back) != 0 || back.size() != accounts.size())
        std::abort();
    for (size_t i = 0; i < back.size(); ++i)
        if (std::strcmp(back[i].id, accounts[i].id) != 0 || back[i].number != accounts[i].number ||
            back[i].adminLevel != accounts[i].adminLevel || back[i].lockUntil != accounts[i].lockUntil ||
            std::strcmp(back[i].hash, accounts[i].hash) != 0)
            std::abort();
    return 0;
}
