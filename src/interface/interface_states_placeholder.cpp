#include "interface/interface_states.h"
#include "interface/quest_services.h"

// The windows of the interface's later parts: their flags are kept, their window methods do
// nothing and they draw nothing until they are built.

// PLACEHOLDER: waits for the quest window's start and finish marks; none is raised.
int32_t QuestMarkPending = 0;
