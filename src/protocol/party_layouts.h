// The party's lists as both sides lay them out: the party list and the members' positions the
// server sends, and the list of players around a caster (MSG_AREA_PLAYERS).
#pragma once

// The party list's member count, and its rows, one per member, from this offset.
constexpr int PARTY_LIST_COUNT_OFFSET = 44;
constexpr int PARTY_LIST_ROWS_OFFSET = 48;
constexpr int PARTY_LIST_ROW_SIZE = 184;
// The members' positions (MSG_PARTY_UPDATE): their count and rows.
constexpr int PARTY_UPDATE_COUNT_OFFSET = 16;
constexpr int PARTY_UPDATE_ROWS_OFFSET = 20;
constexpr int PARTY_UPDATE_ROW_SIZE = 24;
// The area players list has room for the own id and seven others.
constexpr int AREA_PLAYERS_HEADER = 36;
constexpr int AREA_PLAYERS_MAX_IDS = 8;
