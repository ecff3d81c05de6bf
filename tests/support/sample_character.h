// The scripted peer program's sample character as a data server keeps it: a Fighter of level 30
// who stands on the forest field with an axe in his hand, Raving on the left button and F1, Roar
// on the right button and F2. Test equipment: the program answers with it; the tests' peer keeps
// the bare new character of the recorded replies.
#pragma once

#include "support/scripted_peer.h"

#include <cstdint>
#include <vector>

struct sCHAR_RECORD;

namespace net_test {

// The field the sample character stands on (a field, not a town, so that his skills act) and a
// point near its start (whole units).
constexpr int SAMPLE_FIELD = 2;
constexpr int SAMPLE_X = 4184, SAMPLE_Z = -11016;
constexpr int SAMPLE_LEVEL = 30;
// The sample character's skills: their rows in the Fighter's list and their levels.
constexpr int SAMPLE_RAVING_ROW = 3, SAMPLE_ROAR_ROW = 7;
constexpr int SAMPLE_SKILL_LEVEL = 5;

// The account's character list naming the sample character at his level and on his field, as a
// character of the class (the Fighter for any code outside 1..11): the client builds its skill
// list for the class the list names.
std::vector<BYTE> MakeSampleCharList(const char* account, int classCode = 1);
// Fills the sample character's record with the client's record writer. The writer reads (and
// leaves alone) the client's own state: call it while nothing else runs the client.
void MakeSampleRecord(sCHAR_RECORD* record);
// The record in the parts the data server sends it in.
PeerReplies MakeSampleRecordParts();

// The sample body as a character of a class (1..11), so that each class's skills can be tried:
// the class's job code at a level that reaches every tier, a weapon of a kind the class's attack
// skills take in the weapon hand, and every skill of its list learned, with two attack skills
// on the left button and F1 and the right button and F2. The Fighter is the sample character
// above; another code gives him too.
constexpr int SAMPLE_CLASSES = 11;
constexpr int SAMPLE_CLASS_LEVEL = 100;
void MakeClassSampleRecord(sCHAR_RECORD* record, int classCode);
PeerReplies MakeClassSampleRecordParts(int classCode);

} // namespace net_test
