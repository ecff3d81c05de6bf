#include "widgets/item_info_box.h"

// PLACEHOLDER: waits for the item information box's render target and texts.
void UI::ItemInfoBox::Init() {}
