// Item helpers of the interface that the unit code calls.
#pragma once

// The model file of an item's ground model (large: the variant "Lit%s" of a few items); 1, or 0
// for a code without a definition row or a null out. out holds 64 bytes.
int GetDropItemModelName(int code, char* out, int large);
