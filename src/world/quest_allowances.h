// The allowances a level and finished quests give, shared by the server's record checks and the
// client's restore: extra skill points and stat points by quest bits, and the finished-quest test.
#pragma once

// Extra class-skill points: 1 for bit 0x2 from level 55, 1 for 0x4 from 70, 2 for 0x8 from 80.
int GetQuestSkillPointBonus(int level, int flagsA);
// Extra upper-tier skill points: 2 for bit 0x10000 from level 106, 3 for 0x1000000 from 110.
int GetQuestTier4SkillPointBonus(int level, int flagsB);
// Extra stat points of quests (flag word A).
int GetQuestStatPointBonus(int level, int flagsA);
// Further stat points: 5 for each of the bits 0x2, 0x200 and 0x400 (flag word C).
int GetExtraStatPointBonus(int level, int flagsC);
// 1 when the quest code is among the last 32 codes of the finished-quest ring.
int IsQuestDone(int questCode);
