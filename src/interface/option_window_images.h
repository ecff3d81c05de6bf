// The settings and arena window images, registered with the start screens' and the notice
// board's own.
#pragma once

// Registers the settings and arena window images (their indexes are not drawn by any window).
void LoadOptionWindowImages();
