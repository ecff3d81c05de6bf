// The quest page of the party window: the quest in progress and the quests finished lately,
// rebuilt from the character's quest state whenever it changes.
#pragma once

int RefreshQuestList();
// Records a finished quest and rebuilds the lists.
int FinishQuest(int code);
// Rebuilds the lists and slides the party window in on its quest page when it is hidden.
int RefreshQuestWindow();

// One row of the quest text tables: codes first..last give this title and message file.
struct sQUEST_TEXT {
    int first, last;
    const char* title;
    const char* file;
};
// In-progress pages of the quests that have one page whatever their progress.
extern const sQUEST_TEXT RunningQuestTexts[];
extern const int RunningQuestTextCount;
// Finished entries of the codes that have one entry.
extern const sQUEST_TEXT FinishedQuestTexts[];
extern const int FinishedQuestTextCount;
