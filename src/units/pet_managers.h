// The two guide-pet managers as the interface's start reaches them.
#pragma once

// (Re)loads each manager's skeletons and models; 1.
int LoadLowLevelPets();
int LoadPcBangPets();
