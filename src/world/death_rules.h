// What the own character's death costs.
#pragma once

struct smUNIT;

// Takes the death penalty from the own character; 1.
int ApplyDeathPenalty(smUNIT* unit);
