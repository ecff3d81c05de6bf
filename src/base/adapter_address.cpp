/*
 * Makes a sequential UUID and prints the last six of Data4's eight bytes as dash-separated hex, 18
 * bytes with the terminator.
 */
#include "base/adapter_address.h"

#include "rpc.h"

#include <cstdio>

int GetMacAddressText(char* text) {
    UUID uuid = {};
    UuidCreateSequential(&uuid); // its node is the adapter address
    const BYTE* node = uuid.Data4 + 2;
    std::snprintf(text, 20, "%02X-%02X-%02X-%02X-%02X-%02X", node[0], node[1], node[2], node[3], node[4],
                  node[5]);
    return 1;
}
