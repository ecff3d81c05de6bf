#include "items/force_orb_table.h"

// PLACEHOLDER: waits for the item-use actions' force-orb tables (with their item codes, level
// ranges and icons); until then the durations and damage values the skill description shows.
const sFORCE_ORB_ROW ForceOrbTable[FORCE_ORB_LEVELS] = {
    {500, 2},   {500, 4},   {500, 7},   {500, 10},   {700, 15},   {900, 25},
    {1800, 40}, {2400, 60}, {3600, 80}, {3600, 100}, {3600, 120}, {3600, 140},
};
const int32_t MagicForceOrbSeconds[MAGIC_FORCE_ORB_LEVELS] = {3600, 10800, 86400};
