// The chain of lightning beams a celestial shot draws through the characters it hits.
#pragma once

struct smUNIT;

// A beam between each consecutive pair of the characters; nothing for fewer than two.
int StartCelestialChainLightning(smUNIT* const* units, int count);
