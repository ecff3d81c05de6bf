// Starting and stopping the own character's guide pets in the two pet managers.
#pragma once

struct smUNIT;
// Sends away the owner's pets and starts one of the kind (0..3) in the first free slot.
int StartLowLevelPet(smUNIT* owner, int kind);
int StartPcBangPet(smUNIT* owner, int kind);
// Sends away every pet of the owner.
int StopLowLevelPet(smUNIT* owner);
int StopPcBangPet(smUNIT* owner);
