// Writes the sample game folder's sounds: short generated tones, sweeps and noise bursts, and small
// looping music tracks, all as RIFF PCM through the game's own wave writer. Beside the sounds tuned
// by hand below, every file of the game's fixed sound lists (the interface's, the common ones, the
// skills' effects, the ambient loops and sounds, the announcer's and the music tracks) gets a sound
// made from its name, so that no sound the game plays is silent for want of its file.
//
//   make_sounds <game folder>
#include "sound/riff_wave.h"
#include "sound/sound_file_lists.h"
#include "win32.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Every length, pitch and file header below is worked out from this one rate, so changing it keeps
// durations and pitches the same and changes only the number of samples.
constexpr DWORD kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// MakeSound turns each kind into a pitch curve: TONE holds its frequency, SWEEP falls towards 40
// percent of it, CHIRP rises towards double. NOISE draws random samples and ignores the frequency,
// which is why its rows in the table carry 0.
enum Kind { TONE, SWEEP, NOISE, CHIRP };

struct SoundDef {
    // Must already be in the form FolderPath produces, because main compares these paths as plain
    // text with the converted names from the lists. SoundForName leaves it null, since MakeSound
    // does not read it.
    const char* path; // relative to the game folder, lower case
    Kind kind;
    double freq; // Hz (start frequency of a sweep)
    // Must not be negative, as it becomes the size of the sample buffer. 60 ms gives 22050 * 60 /
    // 1000 = 1323 samples.
    int ms;
};

// Written before the fixed lists, so a row here takes the place of the sound that would be made
// from the file's name. The order of the rows matters to the noise: all NOISE rows draw from one
// random sequence, so adding, moving or lengthening one changes the samples of those after it.
const SoundDef kSounds[] = {
    {"wav/button.wav", TONE, 880, 60},
    {"wav/new.wav", CHIRP, 660, 150},
    {"wav/buttonback.wav", TONE, 440, 60},
    {"wav/characterselect.wav", CHIRP, 520, 200},
    {"wav/gamestart.wav", SWEEP, 300, 400},
    {"wav/login.wav", CHIRP, 400, 300},
    {"wav/rain01.wav", NOISE, 0, 800},
    {"wav/thunder1.wav", NOISE, 0, 900},
    {"wav/effects/player/fighter/attack 1.wav", NOISE, 0, 180},
    {"wav/effects/player/fighter/attack 2.wav", SWEEP, 500, 180},
    {"wav/effects/player/fighter/damage 1.wav", TONE, 200, 150},
    {"wav/effects/player/fighter/dead 1.wav", SWEEP, 400, 600},
    {"wav/effects/player/fighter/move 1.wav", NOISE, 0, 60},
    {"wav/effects/player/fighter/skill 1.wav", CHIRP, 700, 250},
    {"wav/effects/monster/cyclops/attack 1.wav", SWEEP, 150, 250},
    {"wav/effects/monster/cyclops/damage 1.wav", TONE, 120, 200},
    {"wav/effects/monster/cyclops/dead 1.wav", SWEEP, 180, 700},
    {"wav/effects/monster/cyclops/move 1.wav", NOISE, 0, 90},
    // The monsters the scripted peer sends: imp, mushroom, head cutter, iron guard, fury and
    // lizard commander; the two that cast also have a skill sound.
    {"wav/effects/monster/imp/attack 1.wav", SWEEP, 170, 220},
    {"wav/effects/monster/imp/damage 1.wav", TONE, 130, 180},
    {"wav/effects/monster/imp/dead 1.wav", SWEEP, 200, 600},
    {"wav/effects/monster/imp/move 1.wav", NOISE, 0, 80},
    {"wav/effects/monster/mushroom/attack 1.wav", SWEEP, 130, 220},
    {"wav/effects/monster/mushroom/damage 1.wav", TONE, 90, 180},
    {"wav/effects/monster/mushroom/dead 1.wav", SWEEP, 160, 600},
    {"wav/effects/monster/mushroom/move 1.wav", NOISE, 0, 80},
    {"wav/effects/monster/headcutter/attack 1.wav", SWEEP, 210, 220},
    {"wav/effects/monster/headcutter/damage 1.wav", TONE, 170, 180},
    {"wav/effects/monster/headcutter/dead 1.wav", SWEEP, 240, 600},
    {"wav/effects/monster/headcutter/move 1.wav", NOISE, 0, 80},
    {"wav/effects/monster/headcutter/skill 1.wav", CHIRP, 630, 300},
    {"wav/effects/monster/ironguard/attack 1.wav", SWEEP, 110, 220},
    {"wav/effects/monster/ironguard/damage 1.wav", TONE, 70, 180},
    {"wav/effects/monster/ironguard/dead 1.wav", SWEEP, 140, 600},
    {"wav/effects/monster/ironguard/move 1.wav", NOISE, 0, 80},
    {"wav/effects/monster/fury/attack 1.wav", SWEEP, 240, 220},
    {"wav/effects/monster/fury/damage 1.wav", TONE, 200, 180},
    {"wav/effects/monster/fury/dead 1.wav", SWEEP, 270, 600},
    {"wav/effects/monster/fury/move 1.wav", NOISE, 0, 80},
    {"wav/effects/monster/fury/skill 1.wav", CHIRP, 720, 300},
    {"wav/effects/monster/lizard_commander/attack 1.wav", SWEEP, 160, 220},
    {"wav/effects/monster/lizard_commander/damage 1.wav", TONE, 120, 180},
    {"wav/effects/monster/lizard_commander/dead 1.wav", SWEEP, 190, 600},
    {"wav/effects/monster/lizard_commander/move 1.wav", NOISE, 0, 80},
    {"wav/effects/weapon/one hand swing sword 1.wav", NOISE, 0, 120},
    {"wav/effects/weapon/two hand swing sword 1.wav", NOISE, 0, 200},
    {"wav/effects/weapon/one hand swing axe 1.wav", NOISE, 0, 140},
    {"wav/effects/weapon/one hand miss 1.wav", SWEEP, 900, 100},
    {"wav/effects/weapon/two hand miss 1.wav", SWEEP, 700, 140},
    {"wav/effects/weapon/punch hit 1.wav", TONE, 90, 80},
    {"wav/effects/weapon/critical hit 1.wav", CHIRP, 1200, 160},
    {"image/dovarada/sound/interface-on.wav", TONE, 1000, 50},
    {"image/dovarada/sound/interface.wav", TONE, 760, 50},
    {"image/dovarada/sound/potion.wav", CHIRP, 600, 120},
    {"image/dovarada/sound/coin.wav", CHIRP, 1500, 90},
    // The start screens' own: a character deleted and made, and the selection's torches.
    {"wav/characterdelete.wav", SWEEP, 500, 350},
    {"wav/newchar.wav", CHIRP, 700, 300},
    {"wav/fire.wav", NOISE, 0, 900},
    {"wav/thunder.wav", NOISE, 0, 1000},
    {"wav/effects/footsteps/step01.wav", NOISE, 0, 50},
    {"wav/effects/footsteps/step02.wav", NOISE, 0, 55},
    {"wav/effects/footsteps/stonerun1.wav", NOISE, 0, 45},
    {"wav/effects/footsteps/stonerun2.wav", NOISE, 0, 50},
    {"wav/effects/footsteps/stonerun3.wav", NOISE, 0, 40},
    {"wav/effects/footsteps/inwater 1.wav", NOISE, 0, 120},
    {"wav/effects/footsteps/inwater 2.wav", NOISE, 0, 130},
    {"wav/effects/footsteps/inwater 3.wav", NOISE, 0, 110},
    {"wav/effects/event/fieldstart.wav", CHIRP, 440, 400},
    {"wav/effects/event/level up.wav", CHIRP, 523, 600},
    {"wav/ambient/didudovov-town.wav", NOISE, 0, 1500},
    {"wav/ambient/forest-day.wav", NOISE, 0, 1500},
    {"wav/ambient/stone-mill.wav", TONE, 60, 1000},
    {"wav/effects/skill/learn_skill.wav", CHIRP, 880, 300},
    {"wav/effects/skill/skill_swing 01.wav", SWEEP, 600, 200},
    // The class skills' casts and hits.
    {"wav/effects/skill/didudovov/shadowstrike 01.wav", CHIRP, 300, 150},
    {"wav/effects/skill/didudovov/shadowstrike 02.wav", SWEEP, 337, 163},
    {"wav/effects/skill/didudovov/shadowstrike 03.wav", TONE, 374, 176},
    {"wav/effects/skill/didudovov/extreme_shield 01.wav", NOISE, 0, 189},
    {"wav/effects/skill/didudovov/mechanic_bomb 01.wav", CHIRP, 448, 202},
    {"wav/effects/skill/didudovov/mechanic_bomb 02.wav", SWEEP, 485, 215},
    {"wav/effects/skill/didudovov/physical_absorption 01.wav", TONE, 522, 228},
    {"wav/effects/skill/didudovov/jumping_crash 01.wav", NOISE, 0, 241},
    {"wav/effects/skill/didudovov/jumping_crash 02.wav", CHIRP, 596, 254},
    {"wav/effects/skill/didudovov/pike_wind 01.wav", SWEEP, 633, 267},
    {"wav/effects/skill/didudovov/scout_hawk 01.wav", TONE, 670, 280},
    {"wav/effects/skill/didudovov/scout_hawk 02.wav", NOISE, 0, 293},
    {"wav/effects/skill/didudovov/wind_arrow 01.wav", CHIRP, 744, 306},
    {"wav/effects/skill/didudovov/perfect aim 01.wav", SWEEP, 781, 319},
    {"wav/effects/skill/skill_swing 02.wav", TONE, 818, 332},
    {"wav/effects/skill/didudovov/automation 01.wav", NOISE, 0, 345},
    {"wav/effects/skill/didudovov/maximize 01.wav", CHIRP, 892, 158},
    {"wav/effects/skill/didudovov/spark 01.wav", SWEEP, 929, 171},
    {"wav/effects/skill/didudovov/spark 02.wav", TONE, 966, 184},
    {"wav/effects/skill/didudovov/spark 03.wav", NOISE, 0, 197},
    {"wav/effects/skill/didudovov/ground pike 01.wav", CHIRP, 1040, 210},
    {"wav/effects/skill/didudovov/tornado 01.wav", SWEEP, 1077, 223},
    {"wav/effects/skill/didudovov/expansion 01.wav", TONE, 1114, 236},
    {"wav/effects/skill/didudovov/expansion 02.wav", NOISE, 0, 249},
    {"wav/effects/skill/didudovov/roar 01.wav", CHIRP, 1188, 262},
    {"wav/effects/skill/didudovov/roar 02.wav", SWEEP, 325, 275},
    {"wav/effects/skill/didudovov/roz 01.wav", TONE, 362, 288},
    {"wav/effects/skill/didudovov/roz 04.wav", NOISE, 0, 301},
    {"wav/effects/skill/didudovov/falcon 02.wav", CHIRP, 436, 314},
    {"wav/effects/skill/didudovov/avalanche 01.wav", SWEEP, 473, 327},
    {"wav/effects/skill/didudovov/aofr 01.wav", TONE, 510, 340},
    {"wav/effects/skill/didazo/brandish 2.wav", NOISE, 0, 153},
    {"wav/effects/skill/didazo/drasticspirit 1.wav", CHIRP, 584, 166},
    {"wav/effects/skill/didazo/divinelightning 2.wav", SWEEP, 621, 179},
    {"wav/effects/skill/didazo/enchantwpn_magic_c 2.wav", TONE, 658, 192},
    {"wav/effects/skill/didudovov/metalarmor 01.wav", NOISE, 0, 205},
    {"wav/effects/skill/didudovov/concentration 01.wav", CHIRP, 732, 218},
    {"wav/effects/skill/didudovov/avengingcrash 01.wav", SWEEP, 769, 231},
    {"wav/effects/skill/didudovov/swiftaxe 01.wav", TONE, 806, 244},
    {"wav/effects/skill/didudovov/bonecrash 01.wav", NOISE, 0, 257},
    {"wav/effects/skill/didudovov/venomspear 01.wav", CHIRP, 880, 270},
    {"wav/effects/skill/didudovov/venomspear 02.wav", SWEEP, 917, 283},
    {"wav/effects/skill/didudovov/vanish 01.wav", TONE, 954, 296},
    {"wav/effects/skill/didudovov/vanish 02.wav", NOISE, 0, 309},
    {"wav/effects/skill/didudovov/chainlance 01.wav", CHIRP, 1028, 322},
    {"wav/effects/skill/didudovov/chainlance 02.wav", SWEEP, 1065, 335},
    {"wav/effects/skill/didudovov/chainlance 03.wav", TONE, 1102, 348},
    {"wav/effects/skill/didudovov/elementalshot 01.wav", NOISE, 0, 161},
    {"wav/effects/skill/didudovov/goldfalcon 02.wav", CHIRP, 1176, 174},
    {"wav/effects/skill/didudovov/perforation 01.wav", SWEEP, 313, 187},
    {"wav/effects/skill/didudovov/bombshot 01.wav", TONE, 350, 200},
    {"wav/effects/skill/didazo/extinct 1.wav", NOISE, 0, 213},
    {"wav/effects/skill/didazo/energyshield 1.wav", CHIRP, 424, 226},
    {"wav/effects/skill/didudovov/impulsion 02.wav", SWEEP, 461, 239},
    {"wav/effects/skill/didudovov/compulsion 01.wav", TONE, 498, 252},
    {"wav/effects/skill/didudovov/metalgolem 01.wav", NOISE, 0, 265},
    {"wav/effects/skill/didudovov/berserker 01.wav", CHIRP, 572, 278},
    {"wav/effects/skill/didudovov/cyclonestrike 01.wav", SWEEP, 609, 291},
    {"wav/effects/skill/didudovov/assassineye 01.wav", TONE, 646, 304},
    {"wav/effects/skill/didudovov/charging 01.wav", NOISE, 0, 317},
    {"wav/effects/skill/didudovov/chargingstrike 03.wav", CHIRP, 720, 330},
    {"wav/effects/skill/didudovov/vague 01.wav", SWEEP, 757, 343},
    {"wav/effects/skill/didudovov/recallwolverin 01.wav", TONE, 794, 156},
    {"wav/effects/skill/didudovov/phoenixshot 01.wav", NOISE, 0, 169},
    {"wav/effects/skill/didudovov/forceofnature 01.wav", CHIRP, 868, 182},
    {"wav/effects/skill/didazo/divinepiercing 07.wav", SWEEP, 905, 195},
    {"wav/effects/skill/didazo/hallofvalhalla 01.wav", TONE, 942, 208},
    {"wav/effects/skill/didazo/fireelemental 01.wav", NOISE, 0, 221},
    {"wav/effects/skill/didazo/divinelightning 1.wav", CHIRP, 1016, 234},
    {"wav/effects/skill/didazo/divinelightning 3.wav", SWEEP, 1053, 247},
    {"wav/effects/skill/didazo/extremerage 01.wav", TONE, 1090, 260},
    {"wav/effects/skill/didazo/extremerage 02.wav", NOISE, 0, 273},
    {"wav/effects/skill/didazo/extremerage 03.wav", CHIRP, 1164, 286},
    {"wav/effects/skill/didazo/swordblast 1.wav", SWEEP, 301, 299},
    {"wav/effects/skill/didazo/swordblast 2.wav", TONE, 338, 312},
    {"wav/effects/skill/didazo/holybody 1.wav", NOISE, 0, 325},
    {"wav/effects/skill/didazo/shieldspake 1.wav", CHIRP, 412, 338},
    {"wav/effects/skill/didazo/farina 1.wav", SWEEP, 449, 151},
    {"wav/effects/skill/didazo/vigorspear 1.wav", TONE, 486, 164},
    {"wav/effects/skill/didazo/casting_p.wav", NOISE, 0, 177},
    {"wav/effects/skill/didazo/healing 1.wav", CHIRP, 560, 190},
    {"wav/effects/skill/didazo/holybolt 1.wav", SWEEP, 597, 203},
    {"wav/effects/skill/didazo/multispark 1.wav", TONE, 634, 216},
    {"wav/effects/skill/didazo/holymind 1.wav", NOISE, 0, 229},
    {"wav/effects/skill/didazo/casting_m.wav", CHIRP, 708, 242},
    {"wav/effects/skill/didazo/agony 1.wav", SWEEP, 745, 255},
    {"wav/effects/skill/didazo/firebolt 1.wav", TONE, 782, 268},
    {"wav/effects/skill/didazo/firebolt 2.wav", NOISE, 0, 281},
    {"wav/effects/skill/didazo/zenith 1.wav", CHIRP, 856, 294},
    {"wav/effects/skill/didazo/fireball 1.wav", SWEEP, 893, 307},
    {"wav/effects/skill/didazo/fireball 2.wav", TONE, 930, 320},
    {"wav/effects/skill/didudovov/automation 02.wav", NOISE, 0, 333},
    {"wav/effects/skill/didudovov/roz 02.wav", CHIRP, 1004, 346},
    {"wav/effects/skill/didazo/holyvalor 1.wav", SWEEP, 1041, 159},
    {"wav/effects/skill/didazo/brandish 1.wav", TONE, 1078, 172},
    {"wav/effects/skill/didazo/piercing 2.wav", NOISE, 0, 185},
    {"wav/effects/skill/didazo/windy 1.wav", CHIRP, 1152, 198},
    {"wav/effects/skill/didazo/twistjavelin.wav", SWEEP, 1189, 211},
    {"wav/effects/skill/didazo/soulsucker 2.wav", TONE, 326, 224},
    {"wav/effects/skill/didazo/firejavelin 1.wav", NOISE, 0, 237},
    {"wav/effects/skill/didazo/holyreflection 1.wav", CHIRP, 400, 250},
    {"wav/effects/skill/didazo/grandhealing 1.wav", SWEEP, 437, 263},
    {"wav/effects/skill/didazo/watornado 1.wav", TONE, 474, 276},
    {"wav/effects/skill/didazo/watornado 2.wav", NOISE, 0, 289},
    {"wav/effects/skill/didazo/enchantwpn_cast.wav", CHIRP, 548, 302},
    {"wav/effects/skill/didazo/deathray 1.wav", SWEEP, 585, 315},
    {"wav/effects/skill/didazo/divineinhalation 1.wav", TONE, 622, 328},
    {"wav/effects/skill/didazo/holy incantation 1.wav", NOISE, 0, 341},
    {"wav/effects/skill/didazo/grandcross 2.wav", CHIRP, 696, 154},
    {"wav/effects/skill/didazo/splitjavelin 1.wav", SWEEP, 733, 167},
    {"wav/effects/skill/didazo/splitjavelin 2.wav", TONE, 770, 180},
    {"wav/effects/skill/didazo/triumphofvalhalla 1.wav", NOISE, 0, 193},
    {"wav/effects/skill/didazo/lightningjavelin 1.wav", CHIRP, 844, 206},
    {"wav/effects/skill/didazo/lightningjavelin 2.wav", SWEEP, 881, 219},
    {"wav/effects/skill/didazo/stormjavelin 1.wav", TONE, 918, 232},
    {"wav/effects/skill/didazo/stormjavelin 2.wav", NOISE, 0, 245},
    {"wav/effects/skill/didazo/vigorball 1.wav", CHIRP, 992, 258},
    {"wav/effects/skill/didazo/vigorball 2.wav", SWEEP, 1029, 271},
    {"wav/effects/skill/didazo/virtuallife 1.wav", TONE, 1066, 284},
    {"wav/effects/skill/didazo/diastrophism 2.wav", NOISE, 0, 297},
    {"wav/effects/skill/didazo/spiritelemental 1.wav", CHIRP, 1140, 310},
    {"wav/effects/skill/didazo/dancingsword 1.wav", SWEEP, 1177, 323},
    {"wav/effects/skill/didudovov/godlyshield 01.wav", TONE, 314, 336},
    {"wav/effects/skill/didudovov/godsbless 01.wav", NOISE, 0, 349},
    {"wav/effects/skill/didazo/swordofjustice 01.wav", CHIRP, 388, 162},
    {"wav/effects/skill/didazo/frostjavelin 01.wav", SWEEP, 425, 175},
    {"wav/effects/skill/didazo/vengeance 01.wav", TONE, 462, 188},
    {"wav/effects/skill/didazo/vengeance 02.wav", NOISE, 0, 201},
    {"wav/effects/skill/didazo/glacialspike 01.wav", CHIRP, 536, 214},
    {"wav/effects/skill/didazo/glacialspike 02.wav", SWEEP, 573, 227},
    {"wav/effects/skill/didazo/regenfield 02.wav", TONE, 610, 240},
    {"wav/effects/skill/didazo/chainlightning 01.wav", NOISE, 0, 253},
    {"wav/effects/skill/didazo/chainlightning 02.wav", CHIRP, 684, 266},
    {"wav/effects/skill/didazo/muspell 01.wav", SWEEP, 721, 279},
    {"wav/effects/skill/didazo/muspell 02.wav", TONE, 758, 292},
    {"wav/effects/skill/didazo/flamewave 01.wav", NOISE, 0, 305},
    {"wav/effects/skill/didazo/flamewave 02.wav", CHIRP, 832, 318},
    {"wav/effects/skill/didazo/flamewavea 01.wav", SWEEP, 869, 331},
    {"wav/effects/skill/didazo/distortion 01.wav", TONE, 906, 344},
    {"wav/effects/skill/didazo/meteo 01.wav", NOISE, 0, 157},
    {"wav/effects/skill/didudovov/stinger 01.wav", CHIRP, 980, 170},
    {"wav/effects/skill/didudovov/runninghit 01.wav", SWEEP, 1017, 183},
    {"wav/effects/skill/didudovov/wisp 01.wav", TONE, 1054, 196},
    {"wav/effects/skill/didudovov/venomthorn 01.wav", NOISE, 0, 209},
    {"wav/effects/skill/didudovov/alas 01.wav", CHIRP, 1128, 222},
    {"wav/effects/skill/didudovov/soulshork 01.wav", SWEEP, 1165, 235},
    {"wav/effects/skill/didudovov/soresword 01.wav", TONE, 302, 248},
    {"wav/effects/skill/didudovov/beatup 01.wav", NOISE, 0, 261},
    {"wav/effects/skill/didudovov/infes 01.wav", CHIRP, 376, 274},
    {"wav/effects/skill/didudovov/blind 01.wav", SWEEP, 413, 287},
    {"wav/effects/skill/didudovov/frostwind 01.wav", TONE, 450, 300},
    {"wav/effects/skill/didudovov/polluted 01.wav", NOISE, 0, 313},
    {"wav/effects/skill/didudovov/fastingshadow 01.wav", CHIRP, 524, 326},
    {"wav/effects/skill/didudovov/shadowbomb 01.wav", SWEEP, 561, 339},
    {"wav/effects/skill/didudovov/risingslash 01.wav", TONE, 598, 152},
    {"wav/effects/skill/didudovov/violencestep 01.wav", NOISE, 0, 165},
    {"wav/effects/skill/didudovov/storm 01.wav", CHIRP, 672, 178},
    {"wav/effects/skill/didazo/darkbolt01.wav", SWEEP, 709, 191},
    {"wav/effects/skill/didazo/darkwave01.wav", TONE, 746, 204},
    {"wav/effects/skill/didazo/curselazy01.wav", NOISE, 0, 217},
    {"wav/effects/skill/didazo/curselazy02.wav", CHIRP, 820, 230},
    {"wav/effects/skill/didazo/sflare01.wav", SWEEP, 857, 243},
    {"wav/effects/skill/didazo/sflare02.wav", TONE, 894, 256},
    {"wav/effects/skill/didazo/smanacle01.wav", NOISE, 0, 269},
    {"wav/effects/skill/didazo/smanacle02.wav", CHIRP, 968, 282},
    {"wav/effects/skill/didazo/chunt01.wav", SWEEP, 1005, 295},
    {"wav/effects/skill/didazo/chunt02.wav", TONE, 1042, 308},
    {"wav/effects/skill/didazo/amichal01.wav", NOISE, 0, 321},
    {"wav/effects/skill/didazo/amichal02.wav", CHIRP, 1116, 334},
    {"wav/effects/skill/didazo/rainmaker01.wav", SWEEP, 1153, 347},
    {"wav/effects/skill/didazo/rainmaker02.wav", TONE, 1190, 160},
    {"wav/effects/skill/didazo/loghost01.wav", NOISE, 0, 173},
    {"wav/effects/skill/didazo/loghost02.wav", CHIRP, 364, 186},
    {"wav/effects/skill/didazo/haunt01.wav", SWEEP, 401, 199},
    {"wav/effects/skill/didazo/haunt02.wav", TONE, 438, 212},
    {"wav/effects/skill/didazo/scratch01.wav", NOISE, 0, 225},
    {"wav/effects/skill/didazo/scratch02.wav", CHIRP, 512, 238},
    {"wav/effects/skill/didazo/bloodykinght01.wav", SWEEP, 549, 251},
    {"wav/effects/skill/didazo/bloodykinght02.wav", TONE, 586, 264},
    {"wav/effects/skill/didazo/judgement01.wav", NOISE, 0, 277},
    {"wav/effects/skill/didazo/judgement02.wav", CHIRP, 660, 290},
    {"wav/effects/skill/didazo/amidranda01.wav", SWEEP, 697, 303},
    {"wav/effects/skill/didazo/amidranda02.wav", TONE, 734, 316},
    {"wav/effects/skill/didazo/mopray01.wav", NOISE, 0, 329},
    {"wav/effects/skill/didazo/mopray02.wav", CHIRP, 808, 342},
    {"wav/effects/skill/didazo/creed01.wav", SWEEP, 845, 155},
    {"wav/effects/skill/didazo/podeity01.wav", TONE, 882, 168},
    {"wav/effects/skill/didazo/gnail01.wav", NOISE, 0, 181},
    {"wav/effects/skill/didazo/gnail02.wav", CHIRP, 956, 194},
    {"wav/effects/skill/didudovov/lowkick 01.wav", SWEEP, 993, 207},
    {"wav/effects/skill/didudovov/dbblow 01.wav", TONE, 1030, 220},
    {"wav/effects/skill/didudovov/hstraight 01.wav", NOISE, 0, 233},
    {"wav/effects/skill/didudovov/rageup 01.wav", CHIRP, 1104, 246},
    {"wav/effects/skill/didudovov/patriot 01.wav", SWEEP, 1141, 259},
    {"wav/effects/skill/didudovov/relbow 01.wav", TONE, 1178, 272},
    {"wav/effects/skill/didudovov/i_bulkup 01.wav", NOISE, 0, 285},
    {"wav/effects/skill/didudovov/tcannon 01.wav", CHIRP, 352, 298},
    {"wav/effects/skill/didudovov/warcry 01.wav", SWEEP, 389, 311},
    {"wav/effects/skill/didudovov/jheelkick 01.wav", TONE, 426, 324},
    {"wav/effects/skill/didudovov/combination 01.wav", NOISE, 0, 337},
    {"wav/effects/skill/didudovov/steelers 01.wav", CHIRP, 500, 150},
    {"wav/effects/skill/didudovov/bcheck 01.wav", SWEEP, 537, 163},
    {"wav/effects/skill/didudovov/typhoon 01.wav", TONE, 574, 176},
    {"wav/effects/skill/didudovov/hhawk 01.wav", NOISE, 0, 189},
    {"wav/effects/skill/didudovov/lbreaking 01.wav", CHIRP, 648, 202},
    {"wav/effects/skill/didudovov/htraining 01.wav", SWEEP, 685, 215},
};

struct TrackDef {
    const char* path;
    std::vector<int> notes; // semitones above A3, one per beat; -100 rests
    // Length of one beat, the same for notes and rests. 250 ms gives 5512 samples, the half sample
    // being dropped, so a track of 16 beats has 88192 samples, about 4 seconds.
    int beatMs;
};

// The .bgm files get the same RIFF PCM content as the .wav ones, since Save does not look at the
// extension. Each melody ends on a rest, which leaves a beat of silence before a loop starts
// again.
const TrackDef kTracks[] = {
    {"wav/bgm/field - desert - pilgrim.bgm", {0, 3, 7, 10, 7, 3, 5, -100, 0, 5, 8, 12, 8, 5, 3, -100}, 250},
    {"wav/bgm/town - didudovov_stronghold.bgm", {0, 4, 7, 4, 5, 9, 12, 9, 7, 4, 0, -100}, 300},
    // The login screen's and the character selection's music.
    {"startimage/opening/intro.wav", {-5, 0, 3, 7, 3, 0, 2, -100, -5, 2, 5, 9, 7, 3, 0, -100}, 350},
    {"startimage/login/characterselect.wav", {0, 7, 12, 7, 3, 10, 15, 10, 5, 12, 17, 12, 7, 2, 0, -100}, 280},
};

// Turns a level from -1 to 1 into a 16-bit sample at 80 percent of full scale, so 1 becomes 26214
// and -1 becomes -26214. The clamp comes before the cast because a larger value might not fit in
// int16_t and would come out as a wrong sample instead of a loud one.
int16_t Clip(double v) {
    if (v > 1) v = 1;
    if (v < -1) v = -1;
    return (int16_t)std::lround(v * 32767 * 0.8);
}

// Builds one sound sample by sample: the kind gives a raw wave between -1 and 1, a volume envelope
// shapes it, and Clip converts it. The result is mono at kRate, as Save's header declares.
std::vector<int16_t> MakeSound(const SoundDef& d) {
    // Widened to 64 bits before multiplying, since a 32-bit product would wrap for lengths above
    // about 194 seconds. The division drops any fraction, so 45 ms gives 992 samples, not 992.25.
    const int n = (int)((int64_t)kRate * d.ms / 1000);
    std::vector<int16_t> s(n);
    // The phase is summed step by step because the pitch may change during the sound. Putting the
    // changing frequency straight into sin(2 * pi * f * time) would bend the pitch twice as fast:
    // a CHIRP would end near three times its start instead of double.
    double phase = 0;
    for (int i = 0; i < n; i++) {
        // Position within the sound, from 0 up to just under 1. The loop body does not run when n
        // is 0, so there is no division by zero.
        const double t = (double)i / n;
        // Volume rises from 0 over the first 64 samples, about 3 ms, so that the sound does not
        // start with a click. It then dies away as the square of the time left: halfway through it
        // is at 0.25, and by the last sample it is almost 0, so the end does not click either.
        const double env = std::min(1.0, i / 64.0) * (1 - t) * (1 - t);
        double f = d.freq, v = 0;
        switch (d.kind) {
        case TONE:
            break;
        case SWEEP:
            // Falls in a straight line to 40 percent of the start, so a 300 Hz sweep ends near 120
            // Hz.
            f = d.freq * (1 - 0.6 * t);
            break;
        case CHIRP:
            // Rises in a straight line to double the start, one octave up, so a 660 Hz chirp ends
            // near 1320 Hz.
            f = d.freq * (1 + t);
            break;
        case NOISE:
            // Maps a random number from 0 to 32767 onto -1 to 1: 0 gives -1 and 32767 gives 32767
            // / 16383.5 - 1 = 1. One number is drawn per sample, so a sound's length decides how
            // far it moves the shared sequence on.
            v = (win_rand() / 16383.5 - 1);
            break;
        }
        if (d.kind != NOISE) {
            // Advances by the part of a cycle that one sample covers. At 880 Hz that is about 0.25
            // radians, or some 25 samples to a cycle.
            phase += 2 * kPi * f / kRate;
            v = std::sin(phase);
        }
        s[i] = Clip(v * env);
    }
    return s;
}

// Plays the notes one after another, each in a beat of the same length with its own fade in and
// out. Notes do not overlap, so the track has exactly beat * notes.size() samples, and an empty
// note list gives an empty track.
std::vector<int16_t> MakeTrack(const TrackDef& d) {
    const int beat = (int)((int64_t)kRate * d.beatMs / 1000);
    std::vector<int16_t> s;
    // This is the exact final size, so the push_back calls below do not have to reallocate.
    s.reserve((size_t)beat * d.notes.size());
    for (int note : d.notes) {
        // Equal temperament from A3 at 220 Hz, where 12 semitones double the frequency: note 12
        // gives 440 Hz, note 3 about 261.6 Hz and note -5 about 164.8 Hz. A rest gets a value here
        // too, but it is not used.
        const double f = 220.0 * std::pow(2.0, note / 12.0);
        for (int i = 0; i < beat; i++) {
            const double t = (double)i / beat;
            double v = 0;
            // A rest still runs through the whole beat and pushes zeros, which keeps the following
            // notes in time. Real notes must stay above -100.
            if (note > -100) {
                // Fades in over 200 samples, about 9 ms, and then falls in a straight line to
                // almost 0 at the end of the beat. Each note restarts its wave at i = 0, and these
                // fades hide the jump between one note and the next.
                const double env = std::min(1.0, i / 200.0) * (1 - t);
                // The note plus a quieter tone an octave above it, which makes it sound less bare
                // than a pure sine. The pitch is fixed within a beat, so the phase can come
                // straight from i, without the running sum MakeSound needs.
                v = env *
                    (0.6 * std::sin(2 * kPi * f * i / kRate) + 0.25 * std::sin(4 * kPi * f * i / kRate));
            }
            // The two sines add up to at most 0.85, so the level stays within 0.85 * 0.7 = 0.595
            // and Clip's clamp does not cut the music. With Clip's own 0.8 the peaks stay under
            // half of full scale, leaving room for effects played over it.
            s.push_back(Clip(v * 0.7));
        }
    }
    return s;
}

// Writes the samples as a mono 16-bit PCM file, creating its folders first. A failed write is
// reported on stderr and returned as false, so that main can go on with the other files.
bool Save(const std::string& path, const std::vector<int16_t>& samples) {
    // Makes all the missing folders on the way and does nothing for those already there. A failure
    // here is thrown as an exception and not returned as false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WAVEFORMATEX fmt{};
    fmt.wFormatTag = WAVE_FORMAT_PCM;
    fmt.nChannels = 1;
    fmt.nSamplesPerSec = kRate;
    fmt.wBitsPerSample = 16;
    // Bytes per sample frame: 1 channel * 16 bits / 8 = 2. This and the byte rate below, 22050 * 2
    // = 44100, follow from the channel count and sample width and must change along with them.
    fmt.nBlockAlign = 2;
    fmt.nAvgBytesPerSec = kRate * 2;
    // The writer takes the length both in bytes and in samples. A 60 ms sound has 1323 samples and
    // so 2646 bytes.
    const UINT bytes = (UINT)(samples.size() * sizeof(int16_t));
    int err = RiffSaveWave(path.c_str(), bytes, (DWORD)samples.size(), &fmt,
                           reinterpret_cast<const BYTE*>(samples.data()));
    if (err != RIFF_OK) std::fprintf(stderr, "make_sounds: cannot write %s (0x%X)\n", path.c_str(), err);
    return err == RIFF_OK;
}

// A path as the folder holds it: lower case, forward slashes.
std::string FolderPath(const char* gamePath) {
    // Works on a copy, as the lists' own strings are constant. "Wav\Button.wav" becomes
    // "wav/button.wav", which then matches the hand-tuned row of that name.
    std::string out = gamePath;
    for (char& c : out)
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A sound of its own for a listed file, chosen by its name: the kind, pitch and length vary with it.
SoundDef SoundForName(const std::string& path, bool loop) {
    // An FNV-1a hash of the path, wrapping at 32 bits. It is written out here because std::hash
    // may give different values with another library, while this gives a name the same sound
    // wherever the tool is built.
    uint32_t h = 2166136261u;
    for (unsigned char c : path)
        h = (h ^ c) * 16777619u;
    // The order of this table is part of the result: swapping entries would change the kind of
    // sound that existing names get.
    static const Kind kinds[] = {TONE, SWEEP, NOISE, CHIRP};
    // Loops are given noise whatever their name, since a tone repeated without end would stand out
    // far more than a steady rush.
    const Kind kind = loop ? NOISE : kinds[h % 4];
    // Pitch and length use higher bits of the hash than the kind does, so they vary separately
    // from it. The pitch runs from 300 to 1199 Hz and the length from 120 to 419 ms: if h >> 20 is
    // 1000, then 1000 % 300 = 100 and the sound lasts 220 ms. A loop lasts 1500 ms.
    return {nullptr, kind, 300.0 + (h >> 8) % 900, loop ? 1500 : 120 + static_cast<int>((h >> 20) % 300)};
}

// A short melody of its own for a listed music track.
TrackDef TrackForName(const std::string& path) {
    // The same hash as in SoundForName. Here it first sets the tempo and then serves as the
    // starting state for picking the notes.
    uint32_t h = 2166136261u;
    for (unsigned char c : path)
        h = (h ^ c) * 16777619u;
    // The natural minor scale over one octave, in semitones above A3. Picking only from it keeps a
    // random melody in key, between 220 and 440 Hz.
    static const int scale[] = {0, 2, 3, 5, 7, 8, 10, 12};
    // A beat lasts from 260 to 339 ms, so the 16 beats take about 4.2 to 5.4 seconds. The path
    // stays null because MakeTrack does not read it.
    TrackDef t{nullptr, {}, 260 + static_cast<int>(h % 80)};
    for (int i = 0; i < 16; i++) {
        // One step of a linear congruential generator, wrapping at 32 bits. It runs on rests as
        // well, so every beat uses up one step.
        h = h * 1103515245u + 12345u;
        // Beats 7 and 15 are rests, which splits the melody into two phrases of seven notes and
        // ends it in silence. The note comes from bits 16 to 18, because the lowest bits of such a
        // generator repeat after a few steps: the bottom three come round every 8 beats, which
        // would make both phrases the same.
        t.notes.push_back(i % 8 == 7 ? -100 : scale[(h >> 16) % 8]);
    }
    return t;
}

} // namespace

// Writes the hand-tuned tables first and then fills in whatever the fixed lists still lack. It
// returns 2 for wrong usage, 1 if some file could not be written and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <game folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    // A fixed seed, set before the first sound is made, so that the noise comes out the same on
    // every run as long as the sounds and their order stay the same.
    win_srand(7);
    bool ok = true;
    // Paths handled so far, relative to the game folder. A path goes in even if its write failed,
    // so it is not tried again from a later list.
    std::set<std::string> written;
    for (const SoundDef& d : kSounds) {
        // Save stands before "&& ok" on purpose: the other way round, the first failure would
        // short-circuit the expression and no later file would be written.
        ok = Save(root + "/" + d.path, MakeSound(d)) && ok;
        written.insert(d.path);
    }
    for (const TrackDef& t : kTracks) {
        ok = Save(root + "/" + t.path, MakeTrack(t)) && ok;
        written.insert(t.path);
    }
    // The fixed lists' files that no hand-tuned sound stands for.
    auto listed = [&](const char* gamePath, bool loop) {
        const std::string path = FolderPath(gamePath);
        // The insert both tests and records the path. It skips files the tables above have covered
        // as well as names that come up more than once in the lists, where the first mention
        // decides the sound.
        if (!written.insert(path).second) return;
        // The hash is taken from the converted path, so the case or slashes a list uses for a name
        // do not change its sound.
        ok = Save(root + "/" + path, MakeSound(SoundForName(path, loop))) && ok;
    };
    for (const char* f : InterfaceSoundFiles)
        listed(f, false);
    for (const char* f : CommonSoundFiles)
        listed(f, false);
    // Rows that share a sound file cost nothing extra, as the file is made only for the first of
    // them.
    for (const EffectSoundRow& row : EffectSoundRows)
        listed(row.file, false);
    // These come before the ambient sounds, so a file named in both lists is made as a long loop.
    for (const char* f : AmbientLoopFiles)
        listed(f, true);
    for (const char* f : AmbientSoundFiles)
        listed(f, false);
    for (const char* f : AnnounceSoundFiles)
        listed(f, false);
    // Music does not go through the lambda above because it needs a melody from TrackForName
    // instead of a single sound. The check against earlier paths is the same, so the hand-written
    // tracks are kept.
    for (const char* f : BgmTrackFiles) {
        const std::string path = FolderPath(f);
        if (written.insert(path).second) ok = Save(root + "/" + path, MakeTrack(TrackForName(path))) && ok;
    }
    return ok ? 0 : 1;
}
