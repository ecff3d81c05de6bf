#include "net/unit_finders.h"

// PLACEHOLDER: waits for the unit finders of the network layer; no other character is found.
smUNIT* FindCharacterById(int) {
    return nullptr;
}
