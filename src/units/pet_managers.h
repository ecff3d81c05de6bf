// The two guide-pet managers as the interface's start reaches them.
#pragma once

// (Re)loads each manager's skeletons and models; 1.
int LoadLowLevelPets();
int LoadPcBangPets();

struct smUNIT;
// Another character's pet of a kind (1..4) approaches the target unit, or starts for the owner
// when it has none (first and second manager).
int SetLowLevelPetTarget(smUNIT* owner, int kind, smUNIT* target);
int SetPcBangPetTarget(smUNIT* owner, int kind, smUNIT* target);
