// Where the data server keeps its files: the folder tree, the bucket of a name, and the path of
// every file named after an account or a character. Names reach these paths from clients, so a
// path is built only from a name of the allowed set; anything else is refused before it can
// reach the file system.
#pragma once

constexpr int RECORD_PATH_SIZE = 128;
constexpr int SERVER_RECORD_PATH_SIZE = 256;
constexpr int DATA_BUCKET_COUNT = 256;
// A character name as the selection screen allows it, before an imported character's "@" suffix.
constexpr int CHAR_NAME_MAX = 15;
constexpr int ACCOUNT_ID_MAX = 30;

// ASCII letters and digits, 1..15 of them, optionally followed by "@" and a server suffix of 1..15
// letters and digits (an imported character). 1 when allowed.
int IsAllowedCharName(const char* name);
// ASCII letters, digits, "_" and "-", optionally with one "@" suffix of the same; 1..30
// characters in all. 1 when allowed.
int IsAllowedAccountId(const char* id);

// The sum of the name's bytes (a..z taken as A..Z), kept in 8 bits.
int GetUserNameBucket(const char* name);
// COM0..COM9 and LPT0..LPT9, PRN, and anything beginning with CON, whatever the case.
int IsReservedDeviceName(const char* name);

// Each writes the path into out (RECORD_PATH_SIZE bytes, SERVER_RECORD_PATH_SIZE for the server
// form) and gives 1; a name outside the allowed set gives 0 and an empty out.
int GetUserDataPath(const char* charName, char* out);
int GetUserDataBackupPath(const char* charName, char* out);
int GetDeletedRecordPath(const char* charName, char* out);
int GetServerUserDataPath(const char* serversRoot, int serverNumber, const char* charName, char* out);
// Account, warehouse and gift files: a reserved device name is stored as "＃" + name + ".dat".
int GetUserInfoPath(const char* accountId, char* out);
int GetWareHousePath(const char* accountId, char* out);
int GetWareHouseBackupPath(const char* accountId, char* out);
int GetPostBoxPath(const char* accountId, char* out);

// Makes the folders a data-server file at path needs, the missing ones from the top down (a bucket
// folder removed while the server runs comes back with its next file). 1 when they exist.
int MakeFoldersOf(const char* path);

// Makes the data server's folder tree (the server's start): "DataServer" with its six folders and
// the buckets of the first five, then "PostBox" and, when it is new, its buckets. 1 when every
// folder exists afterwards.
int rsCreateDataFolders();
// The server's start: the temporary files that writes cut by the end of an earlier run left are
// removed; then the whole tree is made when "DataServer" is new, else only the folders missing at
// the top (the buckets come with their first file).
int rsPrepareDataFolders();
// Removes the temporary files of the data server's file writes from its folders ("DataServer",
// "PostBox", "DataServerbackup" and what lies under them), each with a line in error.log: the
// number removed.
int rsRemoveLeftoverTemporaries();
