// The server's accounts: who may log in, with a salted password hash (Argon2id, the salt inside the
// hash text), the account's number, its administrator level and an optional lock time. They live in
// one owner-only text file of the data folder, written whole on a change and appended to for a new
// account. The failed logins of the server's run are counted per address and per account: too many
// from an address hold that address for a while; a few addresses' worth at one account hold it for
// every address it has not logged in from during the run, never for its owner's own.
#pragma once

#include "win32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr char ACCOUNTS_FILE[] = "DataServer\\accounts.txt";
constexpr int ACCOUNT_ID_SIZE = 32;
// Room for the hash text with its terminating zero (the hashing library's own size).
constexpr int ACCOUNT_HASH_SIZE = 128;
constexpr int ACCOUNT_PASSWORD_SIZE = 64;
// The longest password a login can carry (its text field of 32 bytes holds a terminated text): a
// longer one could never be typed at the login screen.
constexpr int ACCOUNT_PASSWORD_MAX = 31;
constexpr int ACCOUNT_ADMIN_LEVEL_MAX = 4;
constexpr int ACCOUNT_LINE_MAX = 512;

// Failed logins within the window: this many from one address hold that address for the lock
// time (at every account but those it logged in to; at one of those, this many there hold that
// account there).
constexpr int LOGIN_FAILURE_LIMIT = 5;
// This many at one account, from any addresses, hold the account for the lock time at every
// address it has not logged in from: a few guessing addresses' worth.
constexpr int ACCOUNT_FAILURE_LIMIT = 4 * LOGIN_FAILURE_LIMIT;
constexpr DWORD LOGIN_FAILURE_WINDOW_MS = 600000;
constexpr DWORD LOGIN_LOCK_MS = 600000;
// The addresses remembered of each account's logins (the latest ones).
constexpr int OWN_ADDRESSES_MAX = 4;

// Results of a login check; the negative ones are the codes the login screen shows.
enum {
    LOGIN_ACCEPTED = 1,
    LOGIN_UNKNOWN_ACCOUNT = -1,
    LOGIN_WRONG_PASSWORD = -2,
    LOGIN_SERVER_FULL = -16,
    // Too many logins being checked at once: the login screen's "server overloaded, try again
    // later" (the same code as a full server).
    LOGIN_SERVER_BUSY = -16,
    LOGIN_LOCKED = -18,
};

struct sACCOUNT_ENTRY {
    char id[ACCOUNT_ID_SIZE];
    int32_t number;     // 1.., unique
    int32_t adminLevel; // 0..ACCOUNT_ADMIN_LEVEL_MAX; only the console sets it
    int64_t lockUntil;  // calendar seconds; 0: not locked
    char hash[ACCOUNT_HASH_SIZE];
};

// The cost of the hashes made from now on (a check reads the cost from the hash it checks).
struct sACCOUNT_HASH_COST {
    unsigned long long operations;
    size_t memory;
};
extern sACCOUNT_HASH_COST AccountHashCost;
// The default cost: Argon2id with 19 MiB and 2 passes, the least still counted sound for a password
// store, which a server logging in tens of players a second can afford (a hash of the hashing
// library's interactive cost takes 64 MiB and a fifth of a second). A stored hash of another cost
// still verifies, and is made again at the cost of the day at its account's next login.
sACCOUNT_HASH_COST DefaultAccountHashCost();
// The hashing library's interactive cost (the default before), and its least (tests).
sACCOUNT_HASH_COST InteractiveAccountHashCost();
sACCOUNT_HASH_COST LeastAccountHashCost();

// A line of the accounts text that was left out: its number (from 1) and why.
struct sACCOUNT_LINE_REFUSAL {
    int line;
    const char* why;
};
// Reads the accounts text: one account a line, "id number admin lockUntil hash", blank lines and
// lines starting with "#" skipped. Lines that break a rule (an id outside the allowed set or
// listed before, a number not above 0 or used before, an admin level or lock time out of range,
// a hash that is no whole Argon2id text, a line cut short) are left out and counted, each noted in
// refusals when given. The number of lines refused.
int ParseAccountsText(const char* text, size_t size, std::vector<sACCOUNT_ENTRY>* accounts,
                      std::vector<sACCOUNT_LINE_REFUSAL>* refusals = nullptr);
// The accounts as the file holds them.
std::vector<char> FormatAccountsText(const std::vector<sACCOUNT_ENTRY>& accounts);

// The server's start: reads ACCOUNTS_FILE (a missing file is an empty book); each line left out is
// logged with its number. 1, or 0 when the file could not be read (the book is then empty and
// nothing is written over the file).
int LoadAccountBook();
// Forgets the book and the failure counts (the server's shutdown).
void ClearAccountBook();
int AccountCount();
// A copy of the account (ids are the same whatever the case of their letters); 0 when none.
int FindAccount(const char* id, sACCOUNT_ENTRY* out);

// Each changes the book and writes the file (through the data server's writer, owner-only);
// 1 when done, 0 when refused (the id not allowed, taken or unknown, an empty password, a level
// out of range, a password longer than ACCOUNT_PASSWORD_MAX, the file not written: the book is then
// as before).
int AddAccount(const char* id, const char* password);
int SetAccountPassword(const char* id, const char* password);
int SetAccountAdminLevel(const char* id, int level);
// Clears the lock time and the failure counts of the account.
int UnlockAccount(const char* id);

// The login check: the holds, then the account, then the password (compared by the hashing
// library). A failure is counted for the address and the account (see LOGIN_FAILURE_LIMIT); a
// success makes the address one of the account's own. With allowCreate an unknown id
// becomes an account with this password (with no password, or one too long, the login is refused
// as a wrong password). The password is wiped before it returns. LOGIN_ACCEPTED with out filled,
// else a negative LOGIN_ result.
int CheckAccountLogin(const char* id, char* password, uint32_t hostAddress, int allowCreate,
                      sACCOUNT_ENTRY* out);
// The login check in three parts, so that its costly hash can run off the window thread.
// BeginAccountLogin makes the checks that need no hash (the locks, the id) and moves the password
// into the job (wiped in the caller's buffer); LOGIN_ACCEPTED when the job is to be hashed, else the
// refusal, counted, with nothing left in the job. RunLoginHash touches nothing but the job: it
// checks the password against the account's hash (and, when that hash is of another cost, makes
// its hash at the job's cost), or makes the new account's hash. Then FinishAccountLogin, on the
// thread of the book, gives the result as CheckAccountLogin gives it and wipes the job: a lock that
// came while hashing refuses, an account whose hash changed meanwhile is checked again, a new
// account another login made meanwhile is checked as that account, and an accepted account whose
// hash is still the one checked gets the new cost's hash (kept as it was when it cannot be written).
struct sLOGIN_HASH_JOB {
    char id[ACCOUNT_ID_SIZE];
    char password[ACCOUNT_PASSWORD_SIZE];
    uint32_t hostAddress;
    int create;                   // no such account yet: it is made with this password
    sACCOUNT_HASH_COST cost;      // a new hash's
    char hash[ACCOUNT_HASH_SIZE]; // the account's hash, or the new one
    int hashed;                   // RunLoginHash: the password matched, or the new hash was made
    // RunLoginHash: the password matched a hash of another cost than the job's, and this is its hash
    // at the job's cost (FinishAccountLogin stores it when the account still has the hash checked).
    char rehash[ACCOUNT_HASH_SIZE];
    int rehashed;
};
int BeginAccountLogin(const char* id, char* password, uint32_t hostAddress, int allowCreate,
                      sLOGIN_HASH_JOB* job);
void RunLoginHash(sLOGIN_HASH_JOB* job);
int FinishAccountLogin(sLOGIN_HASH_JOB* job, sACCOUNT_ENTRY* out);
// On the thread of the book, before FinishAccountLogin: 1 when the account's hash is no longer the
// one the job checked (another login made the account, or its password was set, meanwhile), the
// job then made ready to check the password against the account's hash of now: it goes back to
// RunLoginHash, so that FinishAccountLogin does not hash on the book's thread. 0 when the job is
// ready to finish.
int PrepareLoginHashAgain(sLOGIN_HASH_JOB* job);
// Wipes the job's password and hash.
void ClearLoginHashJob(sLOGIN_HASH_JOB* job);
// 1 while a hold of failures applies to this account at this address (see LOGIN_FAILURE_LIMIT)
// or the account's lock time runs.
int IsLoginLocked(const char* id, uint32_t hostAddress);
void ResetLoginFailures();

// The console's account lines: "account add ID", "account password ID", "account admin ID LEVEL",
// "account unlock ID". The two that set a password take it from the text after the first line
// break. 1 when the line was an account line (done or refused, logged either way), else 0.
int AccountConsoleLine(const char* line);
// 1 when the line is one of the two account lines that need a password typed after it.
int AccountLineNeedsPassword(const char* line);

namespace account_book {
// Test seam: from now on a new account's append writes this many bytes of its line (all of it
// when larger, flushed) and stops there as a crash would: the book is not changed and nothing is
// taken back. Negative: appends run whole (the default).
void SetCrashAfterAppendBytes(long bytes);
} // namespace account_book
