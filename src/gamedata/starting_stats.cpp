/*
 * Looks up a class's starting stats by linear search through a fixed table, whose rows are not in
 * class code order.
 */
#include "gamedata/starting_stats.h"

namespace {

struct sSTART_ROW {
    int32_t classCode;
    int32_t stats[5];
};
const sSTART_ROW StartRows[12] = {
    {2, {24, 8, 25, 18, 24}},  {1, {28, 6, 21, 17, 27}},   {4, {26, 9, 20, 19, 25}},
    {3, {17, 11, 21, 27, 23}}, {9, {25, 10, 22, 20, 22}},  {11, {26, 9, 20, 20, 24}},
    {6, {26, 13, 17, 19, 24}}, {5, {23, 15, 19, 19, 23}},  {8, {15, 28, 21, 15, 20}},
    {7, {16, 29, 19, 14, 21}}, {10, {15, 27, 20, 15, 22}}, {0, {0, 0, 0, 0, 0}},
};

} // namespace

const int32_t* StartingStatsOf(int classCode) {
    // Testing the code for non-zero first keeps class 0 from matching the closing row of zeros.
    for (const sSTART_ROW& row : StartRows)
        if (row.classCode && row.classCode == classCode) return row.stats;
    return nullptr;
}
