// Account files: the list of an account's characters, the character list the selection screen
// shows, creating, deleting and checking characters, the name list of taken names, and accounts
// imported from another server's data folder.
#pragma once

#include "protocol/login_messages.h"

#include <cstdint>

struct smCONNECTION;

constexpr int ACCOUNT_FILE_SIZE = 240;
constexpr int ACCOUNT_SLOTS = 6;
constexpr char ACCOUNT_TAIL_ID[] = "VS_TAILID 1.10";
constexpr int NAME_LIST_ENTRY_SIZE = 48;
constexpr char NAME_LIST_FOLDER[] = ".\\CharacterNameList";
// The longest name a player may choose; imported names carry a server suffix beyond it.
constexpr int CREATED_NAME_MAX = 17;
constexpr int NEW_RECORD_SIZE = 24576;

struct sACCOUNT_FILE {
    char tailId[16];
    char accountId[32];
    char names[ACCOUNT_SLOTS][32]; // an empty name is a free slot
};
static_assert(sizeof(sACCOUNT_FILE) == ACCOUNT_FILE_SIZE);

// The character list goes out in its shared layout (MSG_CHAR_LIST), one entry a slot.
static_assert(CHAR_LIST_SLOTS == ACCOUNT_SLOTS);

// The account whose list was sent last, for the server's display.
extern char CharacterListAccount[32];

// Reads an account file: 1 when it is exactly ACCOUNT_FILE_SIZE bytes with its tail id.
int rsReadAccountFile(const char* path, sACCOUNT_FILE* file);
// Sends the account's character list (record buffer: CHAR_RECORD_SIZE bytes). The highest level
// listed, 0 when none or when the account file cannot be read or written.
int rsSendCharacterList(void* buffer, const char* accountId, smCONNECTION* connection);
// Adds the name to the account and (unless listOnly) writes the new record's first
// NEW_RECORD_SIZE bytes as its record file. 1, or 0 when the name is not free, the account file
// is missing or full.
int rsCreateCharacter(const void* newRecord, const char* accountId, const char* name, int listOnly);
// Removes the name from the account and moves its record to the deleted folder. 1 (also for a
// name the account does not list, which is left alone); 0 without an account file.
int rsDeleteCharacter(void* buffer, const char* accountId, const char* name);
// Characters made for the list only wait for their first save to get a record file; until then
// (for the server's run) their slots are kept by the character list and their names are taken.
void rsNoteNewCharacter(const char* name);
int rsIsNewCharacter(const char* name);
void rsForgetNewCharacter(const char* name);
void rsForgetNewCharacters();
// 1 when the account file names this account and lists the character.
int rsIsAccountCharacter(const char* accountId, const char* name);
// 1 when the name is too long, reserved in the name list, or has a record file.
int rsIsNameTaken(const char* name);
// 0 when the name is in its bucket's list file or that file is empty; 1 otherwise.
int rsIsNameInNameList(const char* folder, const char* name);
// Copies the account and its characters from the named server's data folder, each character
// renamed "name@server". 1, or 0 without the other account file.
int rsImportAccount(const char* accountId, const char* serverName);

// With a server list: the text after the id's last "@" (at most 4 characters) into out; 1, else 0.
int GetServerSuffix(const char* id, char* out);
// The id cut at its last "@" into out (32 bytes); 1 when cut, else 0 (out the whole id).
int CutServerSuffix(const char* id, char* out);
// Paths inside a listed server's data folder (SERVER_RECORD_PATH_SIZE bytes); 0 and empty when
// the server is not listed or the name not allowed.
int GetServerUserInfoPath(const char* accountId, char* out, const char* serverName);
int GetServerUserDataPathByName(const char* charName, char* out, const char* serverName);
// The data folder of a listed server (128 bytes); empty and 0 when it is not listed.
int GetServerFolder(const char* serverName, char* out);
