// The hit effects the arriving shots start at the point they reached (world units).
#pragma once

int StartFireBigHit(int x, int y, int z);
int StartColumnOfWaterHit(int x, int y, int z);
// The burst of beams, sparks and a flash a skill's hit shows, by skill code.
int StartSkillHitBurst(int code, int x, int y, int z);
int StartDivineLightningHit(int x, int y, int z);
int StartClanMonsterSparkHit(int x, int y, int z);
int StartDivineLightningSpark(int x, int y, int z);
// The three flying pieces of the bomb arrow's explosion.
int StartBombShotExplosion(int x, int y, int z);
// The Thunder Roop shot arriving: sparks, a light and its script at the point.
int StartThunderRoopHit(int x, int y, int z);
