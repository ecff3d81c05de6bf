// The effects the effect master composes from plain file effects.
#pragma once

class cASSAEFFECT;

// A spark at the given effect's position that then rides on its owner's weapon hand.
int StartWeaponSpark(cASSAEFFECT* effect);
