// The guide pet of new characters: its tutorial texts read from the message file, the greeting,
// the hints the windows ask it to say, the queued tutorial pages, and its town and fight chatter.
#pragma once

#include "interface/interface_states.h"

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

constexpr const char* PET_MESSAGE_FILE = "Image\\DovArada\\PetData\\PetMessage.txt";
constexpr int PET_LINE_MAX = 254;
constexpr int PET_SPEECH_SIZE = 256;
constexpr int PET_LEVEL_LIMIT = 10;
constexpr int PET_WELCOME_DELAY = 210;
constexpr int PET_SPEECH_STEPS = 280;
constexpr int PET_PAGE_STEPS = 1050;
constexpr int PET_CHATTER_STEPS = 2100;
constexpr int PET_BATTLE_STEPS = 12;

using PetSections = std::map<std::string, std::vector<std::string>>;

struct sGUIDE_PET_STATE {
    PetSections sections;
    int welcomeArmed; // 1 armed by the first call, 2 while the delayed call greets
    int welcomeDelay;
    // Tutorial pages: waiting section keys and the one shown.
    std::deque<std::string> queued;
    std::string shownSection;
    int showing;
    int pageSteps;
    int closeButton; // 0 none, 1 under the mouse, 2 clicked
    // The speech balloon.
    std::string speech;
    int speaking;
    int speechSteps;
    std::string lastKey;
    int lastIndex; // -1 none
    // Line indexes not yet said.
    std::vector<int> normalLeft, battleLeft;
    int chatterSteps;
    int battleIndex; // 0..PET_BATTLE_STEPS
    int fightCount;  // attacks the player started
    int inAttack;    // the player was in its attack motion last step
    int level8Queued, level9Queued;
};
extern sGUIDE_PET_STATE GuidePetState;
extern const char* const PetMessageKeys[];
extern const int PET_MESSAGE_KEY_COUNT;

// Reads the message file's sections from its text: a key opens its section only in key order,
// its lines run to a line "end" (lines cut at PET_LINE_MAX). Returns the number of sections read.
int ReadPetMessages(const char* text, size_t size, PetSections& out);
// The file from the game folder into GuidePetState.sections; 0 when it does not open.
int LoadPetMessages(const char* path = PET_MESSAGE_FILE);
// The line with its first "%s" replaced by the name; no other character of the line is special.
std::string FillPetLine(const std::string& line, const std::string& name);
// Back to a new game's state: no sections, nothing queued or said.
void ResetGuidePet();
