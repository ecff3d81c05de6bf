// Where the item windows that share the interface's vertical base put their rows: the base and
// the y values the start-up adds to it, fixed before the interface starts.
#pragma once

#include <cstdint>

// The interface's vertical base of the item windows.
constexpr int32_t ITEM_WINDOW_BASE_Y = -50;

// The shop window's rectangles: the first four y values serve two rows each.
constexpr int SHOP_LAYOUT_ROWS = 9;
constexpr int32_t ShopLayoutY[SHOP_LAYOUT_ROWS] = {
    ITEM_WINDOW_BASE_Y + 228, ITEM_WINDOW_BASE_Y + 256, ITEM_WINDOW_BASE_Y + 259,
    ITEM_WINDOW_BASE_Y + 287, ITEM_WINDOW_BASE_Y + 132, ITEM_WINDOW_BASE_Y + 152,
    ITEM_WINDOW_BASE_Y + 264, ITEM_WINDOW_BASE_Y + 284, ITEM_WINDOW_BASE_Y + 86,
};

// The aging window's sheltom grid: 3 columns by 4 rows of 22-pixel cells.
constexpr int SHELTOM_GRID_COLUMNS = 3, SHELTOM_GRID_ROWS = 4, SHELTOM_CELL = 22;
constexpr int32_t SheltomGridX[SHELTOM_GRID_COLUMNS] = {218, 240, 262};
constexpr int32_t SheltomGridY[SHELTOM_GRID_ROWS] = {ITEM_WINDOW_BASE_Y + 143, ITEM_WINDOW_BASE_Y + 165,
                                                     ITEM_WINDOW_BASE_Y + 187, ITEM_WINDOW_BASE_Y + 209};

// The trade-family windows' rows, in the order the windows read them.
constexpr int TRADE_LAYOUT_ROWS = 12;
constexpr int32_t TradeLayoutY[TRADE_LAYOUT_ROWS] = {
    ITEM_WINDOW_BASE_Y + 195, ITEM_WINDOW_BASE_Y + 283, ITEM_WINDOW_BASE_Y + 260, ITEM_WINDOW_BASE_Y + 286,
    ITEM_WINDOW_BASE_Y + 264, ITEM_WINDOW_BASE_Y + 284, ITEM_WINDOW_BASE_Y + 86,  ITEM_WINDOW_BASE_Y + 174,
    ITEM_WINDOW_BASE_Y + 120, ITEM_WINDOW_BASE_Y + 139, ITEM_WINDOW_BASE_Y + 171, ITEM_WINDOW_BASE_Y + 197,
};
