// The premium item window's services: its instant uses, the teleport core's field list, the
// icons' gauges and texts. Its table of running timed items and the effect values of their kinds,
// which the timer messages clear and the guide pets follow, is in items/premium_item_times.h.
#pragma once

#include "interface/interface_states.h"
#include "items/premium_item_times.h"

#include "win32_types.h"

#include <cstdint>
#include <string>

constexpr int PREMIUM_TELEPORT_CHOICE = 8;
// Steps of the premium use lock a use that took effect starts.
constexpr int PREMIUM_USE_LOCK_STEPS = 210;
constexpr int TELEPORT_PAGES = 4;
constexpr int TELEPORT_ROWS = 35;

// 1 only when no trade, craft, aging, smelting, manufacture, item-reset, socket, compound,
// warehouse, personal-shop, help or message window is open: a premium use or its tooltip would
// fight them for the mouse.
int CanUsePremiumNow();

// The instant services of the premium items; each returns 1 when it took effect (the item is then
// to be consumed), 0 when it was refused (with its message) and changed nothing.
// Starts the running skill of the booster n (1..3): 0x09080001 for 30 s, 0x09080002 and 0x09080003
// for an hour.
int StartPremiumSkill(int n);
// Completes the maturing of the worn item the helper n (0..5) serves: 0 the weapon, 1 the shield
// or orb, 2 the armour, 3 the armlets, 4 the gloves, 5 the boots.
int UseAgingHelper(int n);
// The hair style (head model column) the hair item gives.
int ChangeHair(int style);
// Raises every learned skill of a tier (1..3) not yet mastered to full mastery; 0 when the tier
// had nothing left to raise.
int MasterSkillTier(int tier);
// Opens the NPC shop window away from any NPC when it is closed, closes it when open. 1.
int ToggleRemoteShop();
// The remote-shop ticket once confirmed: the carried ticket is spent at once, the game saved and
// the shop toggled. 0 without a ticket to spend.
int UseRemoteShopTicket();
// One more gravity stone (at most 5): the weight limit rises.
int UseGravityStone();
// The teleport core's field list: opens the help text of the shown page (choice state); an arrow
// (-1, +1) steps the page within 0..3 and reopens it. 1 when the list is shown.
int OpenTeleportChoice();
int StepTeleportChoice(int step);
// 1 when (x, y) is on the field list's left (side 0) or right (side 1) arrow.
int OnTeleportArrow(int x, int y, int side);
// The row (1..10) taken from the shown page becomes the teleport number; returns it.
int ChooseCoreTeleport(int row);
// Warps to the field of the chosen teleport number when the player's level allows it, and takes
// the used core away. 1 when the player warped.
int TeleportWithCore();
// The name of the carried teleport core the field list was opened for; "" when none is carried.
const char* CarriedTeleportCoreName();
// Clears the pending teleport: the choice state and the chosen number.
int ClearPremiumTeleport();
// The field and the minimum level of a teleport number (1..35); 0 for another number.
int TeleportField(int number, int* minLevel);

// Height of the covered part of an icon, 0..32, from the seconds left: the bands of an hour,
// three hours, a day, a week and thirty days fill at their own pace.
int PremiumGaugeHeight(int kind, int32_t secondsLeft);

// The tooltip's effect line of a kind with its value ("Tỉ lệ XP tăng thêm 30%").
std::string PremiumEffectText(int kind, int value);

// A copy of the server time of the last server list, kept; nothing reads it.
extern DWORD QuestServerTime;

// The guide pets (GuidePet, PcBangGuidePet) are declared in interface/interface_states.h.
