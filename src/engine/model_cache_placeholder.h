// The binary model and stage cache switches.
#pragma once

// Whether the loaders read the binary model and stage files, and whether the stage importer
// writes its binary file even while they are not read.
void SetModelCacheOptions(int useSmdFiles, int forceStageSmdWrite);
