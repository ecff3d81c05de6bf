// The prize box: what the server gives through an input box's answer, shown over the inventory
// (gold, experience or an item with its text), and the item it hands over.
#pragma once

#include "items/item_record.h"

#include <cstdint>

constexpr int PRIZE_TEXT_SIZE = 128;
struct sPRIZE_BOX {
    sITEM item; // code, shown (inUse) and the item name of the prize
    char text[PRIZE_TEXT_SIZE];
    int32_t value;
    int32_t gold;         // the gold of a gold box
    int32_t secondAmount; // the experience of an experience box
    int32_t image;        // the box picture of gold and experience, 0 none
    int32_t roomForItem;  // the bag had room for the item when the box was filled
};
extern sPRIZE_BOX PrizeBox;
// The gold or experience picture of the box: 1 loaded.
int LoadPrizeImage(uint32_t code);
// Fills the prize box from the answer's fields; the name and text copied bounded and ended.
int FillPrizeBox(uint32_t code, int amount, int value, const char* name, int nameSize, const char* text,
                 int textSize);
// The item the server gives: gold and experience are added, another item goes into the bag. 0
// when the item could not be placed.
int TakePrizeItem(const sITEMINFO* info);
