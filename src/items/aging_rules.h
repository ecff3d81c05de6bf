// The per-item rules of aging: the step-down that takes back what lost levels gave, and the
// maturing counter of worn items that were aged.
#pragma once

#include <cstdint>

struct sITEMINFO;
struct sITEM;

// The aging fee of an item, before the castle's tax: half its price for each level it reaches. The
// window takes it as it sends the request; the server charges it, or gives it back on a refusal.
int64_t AgingFeeOf(int agingLevel, int price);

// The number of levels the running step-down takes back; the family steps read it.
extern int32_t AgingStepCount;

// Takes the item down by failDepth + 1 levels and takes back, by its family, what those levels
// gave; clears the maturing fields, lowers the level requirement and stamps the item anew. 1.
int AgeItemDown(sITEMINFO* info, int failDepth);
// 0 for a mixed item (special kind 1), else 1.
int CanAgeItem(const sITEM* item);
// The steps of a successful aging and of an added charm stone: the server supplies the aged
// item, so both leave it unchanged. 1.
int AgeItemStatNone(sITEMINFO* info);
int AgeItemStoneNone(sITEMINFO* info, int stoneKind);
