// The portrait copy of a character shown on the character-selection screen's face page.
#pragma once

struct smUNIT;

int SetPortraitChar(smUNIT* unit);
int UpdatePortraitChar();
