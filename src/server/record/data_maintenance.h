// Maintenance of the data server's files as a whole, started from the server's console: the scan
// that lists notable characters and warehouses in "UserRecord.txt", and the restore of characters
// from a backup copy of the data folder, driven by a list file, with its result log
// "BackupData.log". Progress goes to the server's log; a "cancel" line stops a scan.
#pragma once

constexpr char USER_RECORD_FILE[] = "UserRecord.txt";
constexpr char BACKUP_DATA_LOG[] = "BackupData.log";
constexpr char BACKUP_USER_FOLDER[] = "BackupUser";

// A character is listed from this level or this much gold; a warehouse from this stored money
// field, or when it carries more than its weight limit.
constexpr int LISTED_RECORD_LEVEL = 70;
constexpr int LISTED_RECORD_GOLD = 100000;
constexpr int LISTED_WAREHOUSE_MONEY = 100000;
// A found file's name before its first "." is shorter than this, or the file is passed over.
constexpr int SCAN_NAME_SIZE = 64;
// A restore list line is read up to 255 characters (the rest of a longer line is dropped); each
// word is kept to RESTORE_WORD_SIZE - 1 characters.
constexpr int RESTORE_LINE_SIZE = 256;
constexpr int RESTORE_WORD_SIZE = 64;

// The scan's state: the cancel flag, set by the console's "cancel" while a scan runs and cleared
// when the next scan starts; whether a scan or a restore runs (the console's lines are handled
// while a scan pumps messages, and a second one is refused); what the last scan went through.
struct sMAINTENANCE_STATE {
    int cancel;
    int running;
    int recordsScanned;
    int wareHousesScanned;
    int recordsListed;
    int wareHousesListed;
};
extern sMAINTENANCE_STATE MaintenanceState;

// Deletes "UserRecord.txt", then goes through the record files and the warehouse files: 1 when it
// ran to the end, 0 when it was cancelled (or another scan or restore runs).
int rsScanDataServer();
// The two halves, over the 256 buckets each; each stops at a cancel and returns 1.
int rsScanRecords();
int rsScanWareHouses();
// Checks one character's record file, one warehouse file (by its path; the file's name without
// folder and extension is the account id): 1, or 0 when the name is not allowed or the file
// cannot be read.
int rsListRecord(const char* charName);
int rsListWareHouse(const char* path);
// Append one line to "UserRecord.txt"; 0 when it cannot be opened.
int rsAddRecordLine(const char* charName, int level, int exp, int gold);
int rsAddWareHouseLine(const char* accountId, int money, int weight, int weightLimit);

// Every waiting message of the thread dispatched (the console's lines among them). A quit message
// taken here is posted again for the main loop, and cancels the scan. 1.
int PumpMessages();

// Restores the characters of the list file from the data folder under sourceRoot: 0 when the list
// or "BackupData.log" cannot be opened (or a scan runs), else 1.
int rsRestoreBackupUsers(const char* listPath, const char* sourceRoot);
// Copies the next word of text (after blanks and tabs; ended by a blank, tab, CR, LF or the end)
// into dest, cut to destSize - 1 characters; returns the position after the whole word.
const char* ReadBlankWord(char* dest, int destSize, const char* text);
// Each byte of text as two letters, 'a' + its high 4 bits and 'a' + its low 4 bits, then a zero
// byte; a text that does not fit outSize is cut whole bytes short. 1.
int EncodeNameLetters(const char* text, char* out, int outSize);

// The console's maintenance lines: "scan", "cancel", "restore <list file> <source root>". 1 when
// the line was one of them.
int MaintenanceConsoleLine(const char* line);
