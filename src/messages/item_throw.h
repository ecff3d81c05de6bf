// Items leaving the player's hands for the ground. A throw goes out in two steps: the Data server
// is told about the item first and the throw message waits; when the server answers, the item is
// taken out of the inventory, the throw is sent and a used-up item (force orb, premium item,
// recovery item, number draw, dropped gold) takes its effect here. The server's answer to a named
// item sent for a field change moves the player.
#pragma once

#include "gamedata/item_info.h"
#include "items/premium_item_times.h"
#include "protocol/item_throw_messages.h"
#include "win32_types.h"

#include <cstdint>

class MessageReader;
struct sITEM;

// The answers carry words up to offset 36 (the throw notice) and 32 (the field change).
constexpr int ITEM_THROW_ANSWER_MIN = 40;
constexpr int TELEPORT_ITEM_ANSWER_MIN = 36;

// No throw starts while the Main server has been silent for longer than this (ms).
constexpr DWORD ITEM_THROW_MAIN_SILENCE = 4000;
// Potion throws save the game at once when the last save is older than this (ms) and the stack
// held ITEM_THROW_SAVE_STACK or more; otherwise after ITEM_THROW_SAVE_POTIONS potions in all.
constexpr DWORD ITEM_THROW_SAVE_AFTER = 4000;
constexpr int ITEM_THROW_SAVE_STACK = 10;
constexpr int ITEM_THROW_SAVE_POTIONS = 15;
// The steps the player cannot be attacked after a field change by item.
constexpr int TELEPORT_ITEM_PROTECTION = 350;

// The throw message that waits for the server's answer; its code word is set while it waits.
extern sITEM_THROW_MESSAGE PendingItemThrow;
// The held record whose throw waits (empty for a throw of an item not held), given back to the
// player when the throw ends unsent.
extern sITEM PendingThrownItem;
// Potions thrown since the last save a throw caused.
extern int32_t ThrownPotionCount;

// MSG_ITEM_THROW_NOTICE for the item on the Data link: the send result (0 when not sent).
int SendItemThrowNotice(const sITEMINFO* info);
// Announces the item and keeps its throw waiting for the answer: 1 when it waits, 0 when refused
// (Main silent, the quit save made, a throw already waiting, a link missing, the notice not sent).
// A throw whose answer never comes blocks every later one.
int QueueItemThrow(const sITEMINFO* info, int x, int y, int z);
int QueueHeldItemThrow(const sITEM* item, int x, int y, int z);
// The server's answer to the notice (at least ITEM_THROW_ANSWER_MIN bytes): finishes the waiting
// throw when the answer names its item; the waiting throw ends either way, and a held item whose
// throw ends unsent comes back to the player. 1.
int ConfirmItemThrow(const void* answer);
// Throws a new gold item of the amount as money the player dropped: 1 when thrown.
int DropGold(int amount);
// The server's answer to a named item sent for a field change (at least TELEPORT_ITEM_ANSWER_MIN
// bytes): uses the item up and moves the player to the field it names. 1 when the player moved;
// 0 when the item is not carried, could not be removed, or the field is not one this client has.
int ApplyTeleportItem(const void* answer);

// The dispatcher's handlers of the two answers.
int OnItemThrowAnswer(const MessageReader& message);
int OnTeleportItemAnswer(const MessageReader& message);
