// The notes the client sends while its warehouse window is open: the window opened and closed,
// items put in and taken out, gold moved. The warehouse itself comes back whole as the window
// closes (server/record/warehouse_file.h) and is decided there; these go to the warehouse log,
// each for what the server holds of the player: a note of an item he neither carries nor keeps in
// his open warehouse, or of a warehouse never sent, is taken and not written.
#pragma once

class MessageReader;
struct rsPLAYINFO;
struct sWAREHOUSE_GOLD;
struct sWAREHOUSE_ITEM_NOTE;
struct sWAREHOUSE_STATE;

// 1 while the player's warehouse keeper's window is open.
int IsWareHouseOpen(const rsPLAYINFO* player);

// Each gives 1 when it wrote its line.
int NoteWareHouseState(rsPLAYINFO* player, const sWAREHOUSE_STATE& state);
int NoteWareHouseGold(rsPLAYINFO* player, const sWAREHOUSE_GOLD& gold);
int NoteWareHouseItem(rsPLAYINFO* player, const sWAREHOUSE_ITEM_NOTE& note);

// The intake's rows.
int TakeWareHouseState(rsPLAYINFO* player, const MessageReader& m);
int TakeWareHouseGold(rsPLAYINFO* player, const MessageReader& m);
int TakeWareHouseItemNote(rsPLAYINFO* player, const MessageReader& m);
