// The state of a quest that the character's values depend on (the rank quest's life and attack
// rules), as the client's quest records keep it. The client sets the hook where it keeps them
// (interface/quest_progress.cpp); unset, as in the server, no quest runs and the state is 0.
#pragma once

extern int (*RunningQuestStateHook)(int number);

// The state of the quest while its record names it, else 0.
int RunningQuestState(int number);
