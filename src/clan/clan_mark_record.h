// The ".rep" record of a clan mark on disk: the clan's name and note under its mark number, in
// the server's folder of the clan-data cache. A record read back is outside input: it is taken
// only at its exact size with every text terminated within its field.
#pragma once

#include "clan/clan_mark_cache.h"

#include <cstddef>

// The number a decimal text starts with, as the clan texts carry it: spaces and a sign, then
// digits; 0 without digits, the nearest end of the int range past it.
int ClanTextNumber(const char* text);

// Fills the record of a mark: its text and number, the clan's name and note (cut to their fields)
// and the file prefix and rest split from the text (empty when the text names no file).
void FillClanMarkRecord(ClanMarkRecord* record, const char* markText, const char* name, const char* note);
// Writes the record as the ".rep" file of its mark text, replacing an older file whole: false
// when the text names no file or the file could not be written.
bool WriteClanMarkRecord(const ClanMarkRecord& record);
// Takes the record from bytes read back: true only for exactly sizeof(ClanMarkRecord) bytes whose
// texts end within their fields.
bool ParseClanMarkRecord(const void* data, size_t size, ClanMarkRecord* record);
// Reads the record at the start of the ".rep" file of a mark text: -1 when the text names no file
// or the file cannot be opened, 0 when it is shorter than a record or damaged, 1 read.
int ReadClanMarkRecord(const char* markText, ClanMarkRecord* record);
