// Lifetimes of items that exist only for a limited time after they were made.
#pragma once

struct sITEMINFO;

// 1 when the item's time has run out against the server time, else 0.
int IsTimedItemExpired(const sITEMINFO* item);
