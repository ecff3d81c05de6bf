// The models of equipped items on the player and on other characters.
#pragma once

struct smUNIT;

// Attaches (on 1) or removes the model of an equipped item on the player (slot kind 2 left hand,
// 4 right hand, 8 armour, 0x4000 costume); 1.
int SetEquipModel(int itemCode, int slotKind, int on);
// Queues the armour body model of another character from the item-table row it wears; 1 queued.
int SetCharArmorModel(smUNIT* unit, int row);
