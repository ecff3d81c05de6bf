// The accounts file, the password hashes and the failure counts of the logins.
#include "server/accounts/account_book.h"

#include "base/logger.h"
#include "gamedata/server_settings.h"
#include "server/core/server_core.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"

#include "win32_file.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <strings.h>
#include <unordered_map>

static_assert(ACCOUNT_HASH_SIZE == crypto_pwhash_STRBYTES);

namespace {
constexpr unsigned long long DEFAULT_HASH_PASSES = 2;
constexpr size_t DEFAULT_HASH_MEMORY = size_t{19} << 20;
} // namespace
// The hashing library refuses a cost below its least: every hash would fail and nobody log in.
static_assert(DEFAULT_HASH_PASSES >= crypto_pwhash_OPSLIMIT_MIN &&
              DEFAULT_HASH_MEMORY >= crypto_pwhash_MEMLIMIT_MIN);

sACCOUNT_HASH_COST AccountHashCost = DefaultAccountHashCost();

namespace {

constexpr char HASH_PREFIX[] = "$argon2id$";
// The salt and the hash of the texts the hashing library makes (16 and 32 bytes), in base64
// without padding: a text cut short anywhere has fewer.
constexpr size_t HASH_SALT_CHARS = 22;
constexpr size_t HASH_OUTPUT_CHARS = 43;
constexpr int64_t LOCK_TIME_MAX = int64_t{1} << 40;
// The failure counts keep at most this many addresses and ids; past it the expired ones go.
constexpr size_t FAILURE_KEYS_MAX = 4096;

std::vector<sACCOUNT_ENTRY> Accounts;
// The accounts by their key (the id in small letters): their place in Accounts.
std::unordered_map<std::string, size_t> AccountIndex;
int32_t HighestNumber = 0;
// The file holds exactly the book, each line ended: a new account may be appended to it. Anything
// else (a file not read, a line refused or cut, an append that could not be taken back) and the
// next change writes the file whole.
bool FileIsBook = false;
long CrashAfterAppendBytes = -1; // test seam: see account_book::SetCrashAfterAppendBytes

struct FailureCount {
    DWORD times[ACCOUNT_FAILURE_LIMIT];
    int count;
    DWORD lockedUntil;
    int locked;
};
// The guessing addresses, whatever account they tried.
std::map<uint32_t, FailureCount> AddressFailures;
// The accounts, from every address: past a few addresses' worth of failures only the addresses
// the account logged in from are let try.
std::map<std::string, FailureCount> AccountFailures;
// An account from one of its own addresses: counted alone, so that a guesser behind the owner's
// address is slowed as well, and the owner's own typing slows nobody else.
std::map<std::pair<std::string, uint32_t>, FailureCount> OwnAddressFailures;
// The addresses each account logged in from during this run, the latest last.
std::map<std::string, std::vector<uint32_t>> OwnAddresses;

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string KeyOf(const char* id) {
    std::string key(id);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

sACCOUNT_ENTRY* Find(const char* id) {
    if (!id) return nullptr;
    const auto it = AccountIndex.find(KeyOf(id));
    return it == AccountIndex.end() ? nullptr : &Accounts[it->second];
}

void Reindex() {
    AccountIndex.clear();
    HighestNumber = 0;
    for (size_t i = 0; i < Accounts.size(); ++i) {
        AccountIndex[KeyOf(Accounts[i].id)] = i;
        if (Accounts[i].number > HighestNumber) HighestNumber = Accounts[i].number;
    }
}

bool Passed(DWORD when, DWORD now) {
    return static_cast<int32_t>(now - when) >= 0;
}

bool IsLocked(FailureCount& f, DWORD now) {
    if (!f.locked) return false;
    if (!Passed(f.lockedUntil, now)) return true;
    f = FailureCount{};
    return false;
}

// The failures older than the window no longer count.
void DropOld(FailureCount& f, DWORD now) {
    int kept = 0;
    for (int i = 0; i < f.count; ++i)
        if (static_cast<int32_t>(now - f.times[i]) < static_cast<int32_t>(LOGIN_FAILURE_WINDOW_MS))
            f.times[kept++] = f.times[i];
    f.count = kept;
}

// True when this failure started a hold.
bool CountFailure(FailureCount& f, DWORD now, int limit) {
    if (IsLocked(f, now)) return false;
    DropOld(f, now);
    if (f.count < ACCOUNT_FAILURE_LIMIT) f.times[f.count++] = now;
    if (f.count < limit) return false;
    f.locked = 1;
    f.lockedUntil = now + LOGIN_LOCK_MS;
    f.count = 0;
    return true;
}

// A host-order address as the log shows one.
struct AddressText {
    char text[16];
    explicit AddressText(uint32_t a) {
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFFu, (a >> 8) & 0xFFu,
                      a & 0xFFu);
    }
};

bool IsOwnAddress(const std::string& key, uint32_t address) {
    const auto it = OwnAddresses.find(key);
    return it != OwnAddresses.end() &&
           std::find(it->second.begin(), it->second.end(), address) != it->second.end();
}

void RememberOwnAddress(const std::string& key, uint32_t address) {
    std::vector<uint32_t>& own = OwnAddresses[key];
    own.erase(std::remove(own.begin(), own.end(), address), own.end());
    if (own.size() >= static_cast<size_t>(OWN_ADDRESSES_MAX)) own.erase(own.begin());
    own.push_back(address);
}

template <class Map> void Prune(Map& map, DWORD now) {
    if (map.size() < FAILURE_KEYS_MAX) return;
    for (auto it = map.begin(); it != map.end();) {
        FailureCount& f = it->second;
        DropOld(f, now);
        if (!IsLocked(f, now) && f.count == 0)
            it = map.erase(it);
        else
            ++it;
    }
}

// A failed login is counted for its address, and for its account from every address; from one of
// the account's own addresses also for that pair. Each hold that starts is logged with who guessed.
// Mend: five failures at an account from anywhere locked the account itself, so anyone who knew
// its name locked its owner out.
void NoteFailure(const char* id, uint32_t address) {
    const DWORD now = dwServerTick;
    const AddressText from(address);
    const unsigned seconds = static_cast<unsigned>(LOGIN_LOCK_MS / 1000);
    const unsigned window = static_cast<unsigned>(LOGIN_FAILURE_WINDOW_MS / 1000);
    // Only ids of the allowed set are counted and named: the rest never reach an account.
    const bool named = id && IsAllowedAccountId(id);
    Prune(AddressFailures, now);
    if (CountFailure(AddressFailures[address], now, LOGIN_FAILURE_LIMIT))
        Logger::Instance()->Log(
            LOG_GAME, "accounts: logins from %s held %u s: %d failed within %u s, the last for %s", from.text,
            seconds, LOGIN_FAILURE_LIMIT, window, named ? id : "(not an account id)");
    if (!named) return;
    const std::string key = KeyOf(id);
    Prune(AccountFailures, now);
    if (CountFailure(AccountFailures[key], now, ACCOUNT_FAILURE_LIMIT))
        Logger::Instance()->Log(LOG_GAME,
                                "accounts: %s held %u s for the addresses it did not log in from: %d failed "
                                "logins within %u s, the last from %s",
                                id, seconds, ACCOUNT_FAILURE_LIMIT, window, from.text);
    if (IsOwnAddress(key, address)) {
        Prune(OwnAddressFailures, now);
        if (CountFailure(OwnAddressFailures[{key, address}], now, LOGIN_FAILURE_LIMIT))
            Logger::Instance()->Log(LOG_GAME,
                                    "accounts: logins of %s from its own address %s held %u s: %d failed", id,
                                    from.text, seconds, LOGIN_FAILURE_LIMIT);
    }
}

bool IsAccountLockedByTime(const sACCOUNT_ENTRY& a) {
    return a.lockUntil > 0 && a.lockUntil > static_cast<int64_t>(std::time(nullptr));
}

bool MakeHash(const char* password, char* hash) {
    if (!SodiumReady() || std::strlen(password) > static_cast<size_t>(ACCOUNT_PASSWORD_MAX)) return false;
    return crypto_pwhash_str(hash, password, std::strlen(password), AccountHashCost.operations,
                             AccountHashCost.memory) == 0;
}

bool Save(const std::vector<sACCOUNT_ENTRY>& accounts) {
    const std::vector<char> text = FormatAccountsText(accounts);
    if (!rsWritePrivateDataFile(ACCOUNTS_FILE, text.data(), static_cast<int>(text.size()))) {
        Logger::Instance()->Log(LOG_ERROR, "accounts: %s could not be written; the change is undone",
                                ACCOUNTS_FILE);
        return false;
    }
    return true;
}

// A change goes to the file first: the book only changes when the file did.
bool Commit(const std::vector<sACCOUNT_ENTRY>& changed) {
    if (!Save(changed)) return false;
    Accounts = changed;
    Reindex();
    FileIsBook = true;
    return true;
}

// Puts the file back to size bytes after an append that failed part way: false when it could not.
bool TakeBack(HANDLE file, DWORD size) {
    return SetFilePointer(file, static_cast<LONG>(size), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           SetEndOfFile(file) && FlushFileBuffers(file);
}

// The account's line added at the end of the file, flushed. A new account's login costs one line
// written, not the whole file: thousands of first logins would otherwise write the book over
// thousands of times. A crash during the append leaves at most a cut last line, which the next
// read refuses (no account was answered for it) and the next change writes away; a write that
// fails (a full disk) is taken back. False when the line is not in the file.
bool AppendLine(const sACCOUNT_ENTRY& a) {
    const std::vector<char> one = FormatAccountsText({a});
    const char* line = std::strchr(one.data(), '\n') + 1; // after the head comment
    const size_t length = one.size() - static_cast<size_t>(line - one.data());
    HANDLE file =
        CreateFileA(ACCOUNTS_FILE, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    bool ok = size != INVALID_FILE_SIZE && high == 0 &&
              SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
    if (ok && CrashAfterAppendBytes >= 0) {
        // As a crash would leave it: the bytes written so far stay, and nothing after runs.
        const DWORD part = static_cast<DWORD>(std::min(length, static_cast<size_t>(CrashAfterAppendBytes)));
        DWORD written = 0;
        WriteFile(file, line, part, &written, nullptr);
        FlushFileBuffers(file);
        CloseHandle(file);
        return false;
    }
    DWORD written = 0;
    ok = ok && WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr) && written == length &&
         FlushFileBuffers(file);
    if (!ok && size != INVALID_FILE_SIZE && high == 0 && !TakeBack(file, size)) FileIsBook = false;
    CloseHandle(file);
    return ok;
}

// A new account: appended when the file is the book, else the file written whole with it.
bool CommitNew(const sACCOUNT_ENTRY& a) {
    if (!FileIsBook) {
        std::vector<sACCOUNT_ENTRY> changed = Accounts;
        changed.push_back(a);
        return Commit(changed);
    }
    if (!AppendLine(a)) {
        Logger::Instance()->Log(LOG_ERROR, "accounts: %s could not be written; the change is undone",
                                ACCOUNTS_FILE);
        return false;
    }
    Accounts.push_back(a);
    AccountIndex[KeyOf(a.id)] = Accounts.size() - 1;
    if (a.number > HighestNumber) HighestNumber = a.number;
    return true;
}

bool ParseWhole(const char* text, int64_t low, int64_t high, int64_t* out) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end || errno != 0 || v < low || v > high) return false;
    *out = v;
    return true;
}

bool IsBase64Text(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
              c == '/'))
            return false;
    }
    return true;
}

// A whole Argon2id text as the book writes them: "$argon2id$v=..$m=..,t=..,p=..$salt$hash", with the
// salt and the hash of their full length, which the hashing library reads. A text cut short (a line
// of the file cut off) is none, and is refused rather than kept as an account that can never log in.
bool IsHashText(const char* hash) {
    const size_t n = std::strlen(hash);
    if (n >= static_cast<size_t>(ACCOUNT_HASH_SIZE)) return false;
    if (std::strncmp(hash, HASH_PREFIX, sizeof HASH_PREFIX - 1) != 0) return false;
    const char* last = std::strrchr(hash, '$');
    if (!last || last < hash + sizeof HASH_PREFIX - 1) return false;
    const char* saltEnd = last;
    const char* salt = saltEnd - 1;
    while (salt >= hash && *salt != '$')
        --salt;
    ++salt;
    if (static_cast<size_t>(saltEnd - salt) != HASH_SALT_CHARS || !IsBase64Text(salt, HASH_SALT_CHARS) ||
        std::strlen(last + 1) != HASH_OUTPUT_CHARS || !IsBase64Text(last + 1, HASH_OUTPUT_CHARS))
        return false;
    return SodiumReady() &&
           crypto_pwhash_str_needs_rehash(hash, AccountHashCost.operations, AccountHashCost.memory) != -1;
}

// One line split at blanks into at most six words (a sixth means too many).
int SplitWords(char* line, char* words[6]) {
    int n = 0;
    char* p = line;
    while (*p && n < 6) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p) break;
        words[n++] = p;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
        if (*p) *p++ = '\0';
    }
    return n;
}

// The account of a line, or why the line is refused.
const char* ParseLine(char* line, const std::vector<sACCOUNT_ENTRY>& before, sACCOUNT_ENTRY* out) {
    char* words[6];
    if (SplitWords(line, words) != 5) return "not the five words id, number, admin level, lock time and hash";
    sACCOUNT_ENTRY a{};
    int64_t number = 0, admin = 0, lock = 0;
    if (!IsAllowedAccountId(words[0])) return "an id outside the allowed letters and length";
    if (!ParseWhole(words[1], 1, INT32_MAX, &number)) return "a number that is no whole number above 0";
    if (!ParseWhole(words[2], 0, ACCOUNT_ADMIN_LEVEL_MAX, &admin)) return "an admin level outside 0..4";
    if (!ParseWhole(words[3], 0, LOCK_TIME_MAX, &lock)) return "a lock time out of range";
    if (!IsHashText(words[4])) return "a hash cut short or of another kind";
    for (const sACCOUNT_ENTRY& b : before) {
        if (strcasecmp(b.id, words[0]) == 0) return "an id listed before";
        if (b.number == number) return "a number used before";
    }
    std::snprintf(a.id, sizeof a.id, "%s", words[0]);
    a.number = static_cast<int32_t>(number);
    a.adminLevel = static_cast<int32_t>(admin);
    a.lockUntil = lock;
    std::snprintf(a.hash, sizeof a.hash, "%s", words[4]);
    *out = a;
    return nullptr;
}

int NextNumber() {
    return HighestNumber < INT32_MAX ? HighestNumber + 1 : 0;
}

} // namespace

void account_book::SetCrashAfterAppendBytes(long bytes) {
    CrashAfterAppendBytes = bytes;
}

sACCOUNT_HASH_COST DefaultAccountHashCost() {
    return {DEFAULT_HASH_PASSES, DEFAULT_HASH_MEMORY};
}

sACCOUNT_HASH_COST InteractiveAccountHashCost() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

sACCOUNT_HASH_COST LeastAccountHashCost() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

int ParseAccountsText(const char* text, size_t size, std::vector<sACCOUNT_ENTRY>* accounts,
                      std::vector<sACCOUNT_LINE_REFUSAL>* refusals) {
    accounts->clear();
    if (refusals) refusals->clear();
    int refused = 0;
    size_t at = 0;
    for (int lineNumber = 1; text && at < size; ++lineNumber) {
        size_t end = at;
        while (end < size && text[end] != '\n')
            ++end;
        size_t length = end - at;
        if (length > 0 && text[at + length - 1] == '\r') --length;
        const char* why = nullptr;
        if (length >= ACCOUNT_LINE_MAX) {
            why = "longer than a line may be";
        } else if (std::memchr(text + at, '\0', length)) {
            why = "a zero byte";
        } else {
            char line[ACCOUNT_LINE_MAX];
            std::memcpy(line, text + at, length);
            line[length] = '\0';
            const char* first = line + std::strspn(line, " \t");
            if (*first && *first != '#') {
                sACCOUNT_ENTRY a;
                why = ParseLine(line, *accounts, &a);
                if (!why) accounts->push_back(a);
            }
        }
        if (why) {
            ++refused;
            if (refusals) refusals->push_back({lineNumber, why});
        }
        at = end + 1;
    }
    return refused;
}

std::vector<char> FormatAccountsText(const std::vector<sACCOUNT_ENTRY>& accounts) {
    std::string text = "# id number admin lockUntil hash\n";
    for (const sACCOUNT_ENTRY& a : accounts) {
        char line[ACCOUNT_LINE_MAX];
        std::snprintf(line, sizeof line, "%s %d %d %lld %s\n", a.id, a.number, a.adminLevel,
                      static_cast<long long>(a.lockUntil), a.hash);
        text += line;
    }
    return std::vector<char>(text.begin(), text.end());
}

int LoadAccountBook() {
    Accounts.clear();
    Reindex();
    FileIsBook = false;
    ResetLoginFailures();
    FILE* f = win_fopen(ACCOUNTS_FILE, "rb");
    if (!f) return 1;
    std::vector<char> text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.insert(text.end(), chunk, chunk + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        Logger::Instance()->Log(LOG_ERROR, "accounts: %s could not be read", ACCOUNTS_FILE);
        return 0;
    }
    std::vector<sACCOUNT_LINE_REFUSAL> refusals;
    const int refused = ParseAccountsText(text.data(), text.size(), &Accounts, &refusals);
    Reindex();
    FileIsBook = refused == 0 && !text.empty() && text.back() == '\n';
    // Each by its line, so that the account it held can be mended by hand: it cannot log in.
    for (const sACCOUNT_LINE_REFUSAL& r : refusals)
        Logger::Instance()->Log(LOG_ERROR, "accounts: line %d of %s is skipped: %s", r.line, ACCOUNTS_FILE,
                                r.why);
    if (refused)
        Logger::Instance()->Log(LOG_ERROR, "accounts: %d lines of %s refused", refused, ACCOUNTS_FILE);
    Logger::Instance()->Log(LOG_GAME, "accounts: %d read", static_cast<int>(Accounts.size()));
    return 1;
}

void ClearAccountBook() {
    Accounts.clear();
    Accounts.shrink_to_fit();
    Reindex();
    FileIsBook = false;
    ResetLoginFailures();
}

int AccountCount() {
    return static_cast<int>(Accounts.size());
}

int FindAccount(const char* id, sACCOUNT_ENTRY* out) {
    const sACCOUNT_ENTRY* a = Find(id);
    if (!a) return 0;
    if (out) *out = *a;
    return 1;
}

int AddAccount(const char* id, const char* password) {
    if (!id || !IsAllowedAccountId(id) || Find(id) || !password || !password[0]) return 0;
    sACCOUNT_ENTRY a{};
    std::snprintf(a.id, sizeof a.id, "%s", id);
    a.number = NextNumber();
    if (a.number <= 0 || !MakeHash(password, a.hash)) return 0;
    return CommitNew(a) ? 1 : 0;
}

int SetAccountPassword(const char* id, const char* password) {
    const sACCOUNT_ENTRY* a = Find(id);
    if (!a || !password || !password[0]) return 0;
    char hash[ACCOUNT_HASH_SIZE];
    if (!MakeHash(password, hash)) return 0;
    std::vector<sACCOUNT_ENTRY> changed = Accounts;
    std::memcpy(changed[static_cast<size_t>(a - Accounts.data())].hash, hash, sizeof hash);
    return Commit(changed) ? 1 : 0;
}

int SetAccountAdminLevel(const char* id, int level) {
    const sACCOUNT_ENTRY* a = Find(id);
    if (!a || level < 0 || level > ACCOUNT_ADMIN_LEVEL_MAX) return 0;
    std::vector<sACCOUNT_ENTRY> changed = Accounts;
    changed[static_cast<size_t>(a - Accounts.data())].adminLevel = level;
    return Commit(changed) ? 1 : 0;
}

int UnlockAccount(const char* id) {
    const sACCOUNT_ENTRY* a = Find(id);
    if (!a) return 0;
    const std::string key = KeyOf(a->id);
    AccountFailures.erase(key);
    for (auto it = OwnAddressFailures.begin(); it != OwnAddressFailures.end();)
        it = it->first.first == key ? OwnAddressFailures.erase(it) : std::next(it);
    if (a->lockUntil == 0) return 1;
    std::vector<sACCOUNT_ENTRY> changed = Accounts;
    changed[static_cast<size_t>(a - Accounts.data())].lockUntil = 0;
    return Commit(changed) ? 1 : 0;
}

int IsLoginLocked(const char* id, uint32_t hostAddress) {
    const DWORD now = dwServerTick;
    const bool named = id && IsAllowedAccountId(id);
    const std::string key = named ? KeyOf(id) : std::string();
    if (named && IsOwnAddress(key, hostAddress)) {
        // The owner at his own address: neither the guesses of other addresses at his account nor
        // those of his address at other accounts hold him, only those at his account from there.
        if (auto it = OwnAddressFailures.find({key, hostAddress});
            it != OwnAddressFailures.end() && IsLocked(it->second, now))
            return 1;
    } else {
        if (auto it = AddressFailures.find(hostAddress);
            it != AddressFailures.end() && IsLocked(it->second, now))
            return 1;
        if (!named) return 0;
        if (auto it = AccountFailures.find(key); it != AccountFailures.end() && IsLocked(it->second, now))
            return 1;
    }
    const sACCOUNT_ENTRY* a = Find(id);
    return a && IsAccountLockedByTime(*a) ? 1 : 0;
}

void ResetLoginFailures() {
    AccountFailures.clear();
    AddressFailures.clear();
    OwnAddressFailures.clear();
    OwnAddresses.clear();
}

void ClearLoginHashJob(sLOGIN_HASH_JOB* job) {
    if (!job) return;
    SecureClear(job->password, sizeof job->password);
    SecureClear(job->hash, sizeof job->hash);
    SecureClear(job->rehash, sizeof job->rehash);
    job->rehashed = 0;
}

int BeginAccountLogin(const char* id, char* password, uint32_t hostAddress, int allowCreate,
                      sLOGIN_HASH_JOB* job) {
    const size_t passwordLength = password ? std::strlen(password) : 0;
    std::memset(job, 0, sizeof *job);
    int result = LOGIN_ACCEPTED;
    if (IsLoginLocked(id, hostAddress)) {
        result = LOGIN_LOCKED;
    } else if (!id || !IsAllowedAccountId(id)) {
        result = LOGIN_UNKNOWN_ACCOUNT;
        NoteFailure(id, hostAddress);
    } else if (const sACCOUNT_ENTRY* a = Find(id)) {
        std::memcpy(job->hash, a->hash, sizeof job->hash);
    } else if (allowCreate && passwordLength > 0 &&
               passwordLength <= static_cast<size_t>(ACCOUNT_PASSWORD_MAX) && NextNumber() > 0) {
        job->create = 1;
    } else if (allowCreate && NextNumber() > 0) {
        // The id would be made but the password cannot be its password (none typed, or too long):
        // the password is what the player must type again. Told to retype the id, a new user
        // retyped the id he had right and was refused the same way.
        result = LOGIN_WRONG_PASSWORD;
        NoteFailure(id, hostAddress);
    } else {
        result = LOGIN_UNKNOWN_ACCOUNT;
        NoteFailure(id, hostAddress);
    }
    if (result == LOGIN_ACCEPTED) {
        std::snprintf(job->id, sizeof job->id, "%s", id);
        if (passwordLength < sizeof job->password) std::memcpy(job->password, password, passwordLength + 1);
        job->hostAddress = hostAddress;
        job->cost = AccountHashCost;
    }
    if (password) SecureClear(password, passwordLength);
    return result;
}

void RunLoginHash(sLOGIN_HASH_JOB* job) {
    const size_t length = strnlen(job->password, sizeof job->password);
    if (!SodiumReady() || length >= sizeof job->password) {
        job->hashed = 0;
    } else if (job->create) {
        job->hashed =
            crypto_pwhash_str(job->hash, job->password, length, job->cost.operations, job->cost.memory) == 0;
    } else {
        job->hashed = crypto_pwhash_str_verify(job->hash, job->password, length) == 0;
        // A hash of an older cost is made again while the password is at hand: the next login
        // checks it at the cost of the day.
        job->rehashed =
            job->hashed &&
            crypto_pwhash_str_needs_rehash(job->hash, job->cost.operations, job->cost.memory) != 0 &&
            crypto_pwhash_str(job->rehash, job->password, length, job->cost.operations, job->cost.memory) ==
                0;
    }
}

int PrepareLoginHashAgain(sLOGIN_HASH_JOB* job) {
    if (IsLoginLocked(job->id, job->hostAddress)) return 0;
    const sACCOUNT_ENTRY* a = Find(job->id);
    if (!a || std::strcmp(a->hash, job->hash) == 0) return 0;
    // Made by another login, or given another password, while this one was hashed: the password
    // is checked against the account as it is now.
    std::memcpy(job->hash, a->hash, sizeof job->hash);
    job->create = 0;
    job->hashed = 0;
    SecureClear(job->rehash, sizeof job->rehash);
    job->rehashed = 0;
    return 1;
}

int FinishAccountLogin(sLOGIN_HASH_JOB* job, sACCOUNT_ENTRY* out) {
    int result = LOGIN_ACCEPTED;
    const sACCOUNT_ENTRY* a = Find(job->id);
    if (IsLoginLocked(job->id, job->hostAddress)) {
        result = LOGIN_LOCKED;
    } else if (job->create && !a) {
        // The hash is made: the account is added with it.
        sACCOUNT_ENTRY made{};
        std::snprintf(made.id, sizeof made.id, "%s", job->id);
        made.number = NextNumber();
        std::memcpy(made.hash, job->hash, sizeof made.hash);
        if (job->hashed && made.number > 0 && CommitNew(made)) {
            Logger::Instance()->Log(LOG_GAME, "accounts: %s made by its first local login", job->id);
            FindAccount(job->id, out);
        } else {
            result = LOGIN_UNKNOWN_ACCOUNT;
            NoteFailure(job->id, job->hostAddress);
        }
    } else if (!a) {
        result = LOGIN_UNKNOWN_ACCOUNT; // removed while its hash was checked
        NoteFailure(job->id, job->hostAddress);
    } else {
        // The hash checked is the account's still; otherwise (made or changed meanwhile) the
        // password is checked here against the account as it is now.
        bool matched = job->hashed && !job->create && std::strcmp(a->hash, job->hash) == 0;
        if (!matched && (job->create || std::strcmp(a->hash, job->hash) != 0)) {
            std::memcpy(job->hash, a->hash, sizeof job->hash);
            job->create = 0;
            RunLoginHash(job);
            matched = job->hashed != 0;
        }
        if (!matched) {
            result = LOGIN_WRONG_PASSWORD;
            NoteFailure(job->id, job->hostAddress);
        } else {
            if (job->rehashed && !job->create && std::strcmp(a->hash, job->hash) == 0) {
                std::vector<sACCOUNT_ENTRY> changed = Accounts;
                std::memcpy(changed[static_cast<size_t>(a - Accounts.data())].hash, job->rehash,
                            sizeof job->rehash);
                // A book that cannot be written keeps the old hash, which still verifies.
                if (Commit(changed)) a = Find(job->id);
            }
            if (out) *out = *a;
            // The account's count stays: the addresses that guessed it are held still. His own
            // address is his from now on, and its own mistypes are forgiven.
            const std::string key = KeyOf(job->id);
            RememberOwnAddress(key, job->hostAddress);
            OwnAddressFailures.erase({key, job->hostAddress});
        }
    }
    ClearLoginHashJob(job);
    return result;
}

int CheckAccountLogin(const char* id, char* password, uint32_t hostAddress, int allowCreate,
                      sACCOUNT_ENTRY* out) {
    sLOGIN_HASH_JOB job;
    int result = BeginAccountLogin(id, password, hostAddress, allowCreate, &job);
    if (result == LOGIN_ACCEPTED) {
        RunLoginHash(&job);
        result = FinishAccountLogin(&job, out);
    }
    ClearLoginHashJob(&job);
    return result;
}

int AccountLineNeedsPassword(const char* line) {
    if (!line) return 0;
    char word[3][16] = {};
    if (std::sscanf(line, "%15s %15s %15s", word[0], word[1], word[2]) < 3) return 0;
    return strcasecmp(word[0], "account") == 0 &&
                   (strcasecmp(word[1], "add") == 0 || strcasecmp(word[1], "password") == 0)
               ? 1
               : 0;
}

int AccountConsoleLine(const char* line) {
    if (!line) return 0;
    const char* lineEnd = std::strchr(line, '\n');
    const size_t firstLength = lineEnd ? static_cast<size_t>(lineEnd - line) : std::strlen(line);
    if (firstLength >= ACCOUNT_LINE_MAX) return 0;
    char first[ACCOUNT_LINE_MAX];
    std::memcpy(first, line, firstLength);
    first[firstLength] = '\0';
    char* words[6] = {};
    const int n = SplitWords(first, words);
    if (n < 1 || strcasecmp(words[0], "account") != 0) return 0;
    const char* verb = n > 1 ? words[1] : "";
    const char* id = n > 2 ? words[2] : "";
    // Ids are logged only once they are of the allowed set: a typed control byte stays out of it.
    const char* shown = IsAllowedAccountId(id) ? id : "(not an account id)";
    char password[ACCOUNT_PASSWORD_SIZE] = "";
    if (lineEnd) {
        const char* p = lineEnd + 1;
        const size_t length = std::strcspn(p, "\r\n");
        if (length < sizeof password) {
            std::memcpy(password, p, length);
            password[length] = '\0';
        }
    }
    int done = 0;
    const char* what = "";
    if (strcasecmp(verb, "add") == 0 && n == 3) {
        what = "added";
        done = AddAccount(id, password);
    } else if (strcasecmp(verb, "password") == 0 && n == 3) {
        what = "given a new password";
        done = SetAccountPassword(id, password);
    } else if (strcasecmp(verb, "admin") == 0 && n == 4) {
        int64_t level = -1;
        what = "given the administrator level";
        done = ParseWhole(words[3], 0, ACCOUNT_ADMIN_LEVEL_MAX, &level) &&
               SetAccountAdminLevel(id, static_cast<int>(level));
    } else if (strcasecmp(verb, "unlock") == 0 && n == 3) {
        what = "unlocked";
        done = UnlockAccount(id);
    } else {
        SecureClear(password, sizeof password);
        Logger::Instance()->Log(LOG_GAME,
                                "account commands: account add ID, account password ID, account admin ID "
                                "LEVEL (0..%d), account unlock ID",
                                ACCOUNT_ADMIN_LEVEL_MAX);
        return 1;
    }
    SecureClear(password, sizeof password);
    if (done)
        Logger::Instance()->Log(LOG_GAME, "account %s %s", shown, what);
    else
        Logger::Instance()->Log(LOG_GAME,
                                "account %s not %s (unknown or taken id, empty password or "
                                "a level out of range)",
                                shown, what);
    return 1;
}
