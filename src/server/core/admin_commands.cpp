// The administration command records. They reach this handler only from the administrator
// listener, after its peer presented the administrator secret; the guarded commands also need the
// guard number, a secret setting with no built-in value.
#include "server/core/admin_commands.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "gamedata/server_settings.h"
#include "net/message_reader.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/core/server_settings_file.h"
#include "server/players/server_messages.h"
#include "server/world/server_world.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr int RECORD_COMMAND = 8;
constexpr int RECORD_ACCOUNT = 12; // or the guard text
constexpr int RECORD_ACCOUNT_SIZE = 30;
constexpr int RECORD_CODE = 42;
constexpr int RECORD_CODE_SIZE = 16;
constexpr int RECORD_AMOUNT = 58; // or an address text
constexpr int RECORD_TIME = 88;   // or an address text
constexpr int RECORD_NUMBER_SIZE = 30;
constexpr int RECORD_NAME = 118;
constexpr int RECORD_NAME_SIZE = 50;
constexpr int RECORD_KIND = 168;
constexpr int RECORD_KIND_SIZE = COMMAND_RECORD_SIZE - RECORD_KIND;
constexpr char GUARD_SETTING[] = "adminGuard";
constexpr int BILLING_OUT_SIZE = 64;

// A decimal number as the tool writes it (leading blanks, a sign, digits; what follows is
// ignored); 0 for a text without digits.
int64_t DecimalOf(const char* text) {
    return std::strtoll(text, nullptr, 10);
}

// The field's text, cut to the field and always terminated.
void FieldText(const MessageReader& m, int offset, int width, char* out, int outSize) {
    m.Text(offset, width, out, outSize);
}

// The guard's digits in a buffer of fixed size: leading blanks and zeros dropped, the digits up to
// the first other letter kept (what follows is ignored, as in the tool's other numbers), the rest
// zero. False without a digit or with more digits than the record's field holds. Comparing these
// digits rather than a parsed number keeps a long guard whole: a parse that saturates or wraps would
// let a text such as "-1" stand for every guard beyond 64 bits.
constexpr int GUARD_DIGITS_SIZE = RECORD_ACCOUNT_SIZE;
bool GuardDigits(const char* text, char (&digits)[GUARD_DIGITS_SIZE], const char** end) {
    std::memset(digits, 0, sizeof digits);
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (p[0] == '0' && std::isdigit(static_cast<unsigned char>(p[1])))
        ++p;
    int n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (n >= GUARD_DIGITS_SIZE - 1) return false;
        digits[n++] = *p;
    }
    if (end) *end = p;
    return true;
}

// 1 when the record's guard text names the configured guard number. The setting must be a plain
// decimal number the record's field can carry; without it no guarded command acts.
int GuardMatches(const MessageReader& m) {
    char guard[SERVER_SECRET_SIZE];
    if (!GetServerSecret(GUARD_SETTING, guard, sizeof guard)) return 0;
    char wanted[GUARD_DIGITS_SIZE];
    const char* end = nullptr;
    const bool usable =
        GuardDigits(guard, wanted, &end) && guard[0] != ' ' && guard[0] != '\t' && *end == '\0';
    SecureClear(guard, sizeof guard);
    if (!usable) {
        SecureClear(wanted, sizeof wanted);
        Logger::Instance()->Log(LOG_ERROR,
                                "server: the %s setting is no decimal number of at most %d digits; guarded "
                                "commands do nothing",
                                GUARD_SETTING, GUARD_DIGITS_SIZE - 1);
        return 0;
    }
    char text[RECORD_ACCOUNT_SIZE + 1];
    FieldText(m, RECORD_ACCOUNT, RECORD_ACCOUNT_SIZE, text, sizeof text);
    char given[GUARD_DIGITS_SIZE];
    const bool named = GuardDigits(text, given, nullptr);
    const int same = ConstantTimeEquals(wanted, given, GUARD_DIGITS_SIZE);
    SecureClear(text, sizeof text);
    SecureClear(given, sizeof given);
    SecureClear(wanted, sizeof wanted);
    return named && same;
}

rsPLAYINFO* FindOnlineAccount(const char* id) {
    if (!PlayerTable || !id[0]) return nullptr;
    const uint32_t hash = GetNameHash(id);
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (p.lpsmSock && p.szID[0] && p.dwIDHash == hash && strcasecmp(p.szID, id) == 0) return &p;
    }
    return nullptr;
}

void WriteReply(uint8_t* reply, int32_t result, const char* id) {
    std::memset(reply, 0, COMMAND_REPLY_SIZE);
    const int32_t head[2] = {COMMAND_REPLY_SIZE, result};
    std::memcpy(reply, head, sizeof head);
    if (id) std::strncpy(reinterpret_cast<char*>(reply + 8), id, 31);
}

int SetPremium(const MessageReader& m, uint8_t* reply) {
    char id[RECORD_ACCOUNT_SIZE + 1];
    FieldText(m, RECORD_ACCOUNT, RECORD_ACCOUNT_SIZE, id, sizeof id);
    rsPLAYINFO* p = FindOnlineAccount(id);
    if (!p) {
        WriteReply(reply, 0, nullptr);
        return COMMAND_REPLY_SIZE;
    }
    char code[RECORD_CODE_SIZE + 1], amount[RECORD_NUMBER_SIZE + 1], time[RECORD_NUMBER_SIZE + 1];
    char name[RECORD_NAME_SIZE + 1], kind[RECORD_KIND_SIZE + 1];
    FieldText(m, RECORD_CODE, RECORD_CODE_SIZE, code, sizeof code);
    FieldText(m, RECORD_AMOUNT, RECORD_NUMBER_SIZE, amount, sizeof amount);
    FieldText(m, RECORD_TIME, RECORD_NUMBER_SIZE, time, sizeof time);
    FieldText(m, RECORD_NAME, RECORD_NAME_SIZE, name, sizeof name);
    FieldText(m, RECORD_KIND, RECORD_KIND_SIZE, kind, sizeof kind);
    char out[BILLING_OUT_SIZE] = {};
    p->nBillingResult = ReadPremiumCode(code, out);
    out[BILLING_OUT_SIZE - 1] = '\0';
    std::memset(p->szPremiumCode, 0, sizeof p->szPremiumCode);
    std::memcpy(p->szPremiumCode, code, std::strlen(code));
    std::memset(p->szPremiumName, 0, sizeof p->szPremiumName);
    std::memcpy(p->szPremiumName, name, std::strlen(name));
    p->nPremiumAmount = DecimalOf(amount);
    const int64_t seconds = DecimalOf(time);
    p->nPremiumSeconds = static_cast<int32_t>(seconds);
    p->nBillingValue2 = static_cast<int32_t>(DecimalOf(out));
    p->nPremiumKind = static_cast<int32_t>(DecimalOf(kind));
    // Mend: the clock plus a long premium time wrapped past the field's last second into a negative
    // expiry, which reads as no premium at all; the sum is taken whole and ends at that last second.
    const int64_t expiry = int64_t{dwServerClock} + p->nPremiumSeconds;
    p->dwPremiumExpiry =
        p->nPremiumSeconds != 0 ? static_cast<int32_t>(std::clamp<int64_t>(expiry, INT32_MIN, INT32_MAX)) : 0;
    SendPremiumTimeNotice(p, 0);
    WriteReply(reply, 1, p->szID);
    return COMMAND_REPLY_SIZE;
}

void AddTrustedRange(const MessageReader& m) {
    char low[RECORD_NUMBER_SIZE + 1], high[RECORD_NUMBER_SIZE + 1];
    FieldText(m, RECORD_AMOUNT, RECORD_NUMBER_SIZE, low, sizeof low);
    FieldText(m, RECORD_TIME, RECORD_NUMBER_SIZE, high, sizeof high);
    if (TrustedRanges.count >= COMMAND_TRUSTED_RANGES || TrustedRanges.count < 0) TrustedRanges.count = 0;
    TrustedRanges.ranges[TrustedRanges.count] = {AddressTextToNumber(low), AddressTextToNumber(high)};
    ++TrustedRanges.count;
}

void ResetTrustedRanges() {
    TrustedRanges.ranges[0] = {0xFFFFFFFFu, 0};
    TrustedRanges.count = 1;
}

void ShutdownFrom(const char* peerText, const MessageReader& m) {
    char named[RECORD_NUMBER_SIZE + 1];
    FieldText(m, RECORD_AMOUNT, RECORD_NUMBER_SIZE, named, sizeof named);
    if (!peerText || std::strcmp(peerText, named) != 0) return;
    Logger::Instance()->Log(LOG_GAME, "server: the shutdown countdown was asked for from %s", peerText);
    StartShutdownCountdown();
}

} // namespace

int ConstantTimeEquals(const void* a, const void* b, int n) {
    const volatile uint8_t* x = static_cast<const uint8_t*>(a);
    const volatile uint8_t* y = static_cast<const uint8_t*>(b);
    uint8_t diff = 0;
    for (int i = 0; i < n; ++i)
        diff |= static_cast<uint8_t>(x[i] ^ y[i]);
    return diff == 0 ? 1 : 0;
}

int HandleCommandRecord(const char* peerText, const MessageReader& m, uint8_t* reply) {
    if (!reply || !m.Fits(0, COMMAND_RECORD_SIZE)) return 0;
    switch (m.Int32(RECORD_COMMAND)) {
    case COMMAND_SET_PREMIUM:
        return SetPremium(m, reply);
    case COMMAND_BILLING: {
        char value[RECORD_KIND_SIZE + 1];
        FieldText(m, RECORD_KIND, RECORD_KIND_SIZE, value, sizeof value);
        ApplyBillingValue(static_cast<int>(DecimalOf(value)));
        WriteReply(reply, 1, nullptr);
        return COMMAND_REPLY_SIZE;
    }
    case COMMAND_ADD_TRUSTED_RANGE:
        if (GuardMatches(m)) AddTrustedRange(m);
        return 0;
    case COMMAND_RESET_TRUSTED_RANGES:
        if (GuardMatches(m)) ResetTrustedRanges();
        return 0;
    case COMMAND_SHUTDOWN:
        if (GuardMatches(m)) ShutdownFrom(peerText, m);
        return 0;
    default:
        return 0;
    }
}
