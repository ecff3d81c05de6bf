#include "interface/interface_fonts.h"

// PLACEHOLDER: waits for the interface's font set-up; until then no interface font exists.
ID3DXFont* InterfaceFonts[3] = {nullptr, nullptr, nullptr};
