// Admission of a new connection to the player table, with the per-address limit, the shutdown gate
// and the trusted and internal address ranges; and the server's own closing of a connection.
#pragma once

#include "win32.h"

#include <cstdint>

struct smCONNECTION;

constexpr int32_t WELCOME_VALUE = 167;
// From this many players on the welcome may carry the busy count.
constexpr int BUSY_PLAYER_COUNT = 800;
constexpr int ADDRESS_RANGE_MAX = 256;
// A client connection that has not logged in this long after its connect is closed: a connection
// that never logs in would otherwise hold its slot until the six-minute silence time-out.
constexpr DWORD LOGIN_DEADLINE_MS = 15000;

// Inclusive ranges of host-order IPv4 addresses.
struct AddressRangeList {
    struct Range {
        uint32_t low, high;
    } ranges[ADDRESS_RANGE_MAX];
    int count;
};
// Filled by the administration commands.
extern AddressRangeList LimitExemptRanges;
extern AddressRangeList TrustedRanges;
// From the server settings: the administration networks (let in during the shutdown countdown,
// trusted) and the further internal networks (trusted).
extern AddressRangeList AdminNetworks;
extern AddressRangeList InternalNetworks;
extern uint32_t ConnectionSequence;

// 1 with the range added; 0 when the list is full or low > high.
int AddAddressRange(AddressRangeList* list, uint32_t low, uint32_t high);
// 1 when the host-order address lies in a range of the list.
int IsAddressInRanges(const AddressRangeList* list, uint32_t hostAddress);
// A dotted IPv4 address to host order: 1, or 0 when the text is not exactly four parts 0..255.
int ParseHostAddress(const char* text, uint32_t* hostAddress);
// Reads a list of ranges: entries separated by commas or blanks, each a single address
// ("10.0.0.5"), a block ("10.0.0.0/24") or a span ("10.0.0.1-10.0.0.9"). Replaces the list;
// the number of entries refused (each logged).
int ParseAddressRanges(const char* text, AddressRangeList* list);
// The two network lists from the server settings; the settings' limit-exempt ranges are added to
// LimitExemptRanges.
void ReadNetworkRangeSettings();

// 1 when attached; 0 when refused (closed) or when no slot is free (left to the caller). The
// per-address limit is addressLimit of the server settings, for every address (the administrator's
// listener takes no player slot). Outside the
// limit-exempt, administration and trusted ranges, an address still waiting after its idle
// connections were closed is refused too, and a connection beyond the share of those not logged in
// (PreLoginLimit, PreLoginAddressLimit) finds no slot, as when the table is full: the caller tells
// it the server is full. When the share is full but the address has room, the share's oldest
// connection that has had PRE_LOGIN_GRACE_MS to log in is closed as a late one to make room.
int AdmitPlayerConnection(smCONNECTION* connection);
// Closes, with a line in the game log, every client connection of the player table that has not
// logged in within LOGIN_DEADLINE_MS of its connect at dwServerTick: neither an account (szID)
// nor a server link, and no login of it waiting for its password check. Each close makes its
// address wait before its next connection is let in, the longer the more it idled (IdleWaitMs).
// Runs inside the update lock (EnterServerUpdate). The number closed.
int CloseLateLogins();

// The wait after an address's first idle connection closed; each further one doubles it, up to
// IDLE_WAIT_MAX_MS. An address that idled none for IDLE_STRIKES_KEPT_MS starts afresh.
constexpr DWORD IDLE_WAIT_FIRST_MS = 1000;
constexpr DWORD IDLE_WAIT_MAX_MS = 600000;
constexpr DWORD IDLE_STRIKES_KEPT_MS = 1800000;
// A client sends its login as soon as it connects; one that has sent none this long after its
// connect may give its place in the share to a newcomer.
constexpr DWORD PRE_LOGIN_GRACE_MS = 5000;
// The most client connections not logged in at once, and from one address.
int PreLoginLimit();
int PreLoginAddressLimit();
// The milliseconds the host-order address still waits at dwServerTick; 0 when it may connect.
DWORD IdleWaitMs(uint32_t hostAddress);
// Forgets every address's idle closes (the server's start and shutdown).
void ForgetIdleAddresses();
// The server's close of a connection, under the connection-table lock; its record work runs in
// the socket layer's close path (OnPlayerDisconnected). 1.
int ClosePlayerConnection(smCONNECTION* connection);
// The welcome message with a busy count, sent on the connection.
int SendWelcome(smCONNECTION* connection, int busyCount);
