#include "net/trade_requests.h"

// PLACEHOLDER: waits for the trade senders (the offer checksums); nothing is sent.
int SendTradeFinish(int) {
    return 0;
}
