// The item icons: one picture per definition row, loaded when first asked for and kept.
#pragma once

struct IDirect3DTexture9;

// The icon of definition row `row` ("Image\dovArada\Items\<folder>\it<short code>.bmp"); null
// when the row is out of the table or its picture cannot be loaded (asked again next time).
IDirect3DTexture9* LoadItemIcon(int row);
// Releases every kept icon (the device's textures go with it).
void ReleaseItemIcons();
