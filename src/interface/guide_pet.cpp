// The guide pet of new characters and the second, silent guide pet the server may show. The texts
// come from the game folder's message file; lines that carry a name get it by plain replacement,
// so a '%' in the file is only ever text.
#include "interface/guide_pet.h"

#include "base/input_state.h"
#include "base/random_range.h"
#include "base/shell_state.h"
#include "clan/level_up_guide.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "screens/balloons.h"
#include "units/pet_managers.h"
#include "units/unit.h"
#include "win32.h"
#include "world/world_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Runs the guide pet's tutorial pages, speech balloon and chatter out of one shared state,
// GuidePetState, with a much smaller second pet beside it. Welcome arms a delay; Main counts it
// out and greets, which loads the texts, queues the first pages and starts the pet. Main has to be
// called once per step: it moves the page queue on, ends the balloon and picks chatter, while Draw
// and DrawText just read the result. Kind numbers run from 1 to 4 and are lowered by one where an
// array or a pet manager takes them.
sGUIDE_PET_STATE GuidePetState;
int32_t GuidePet::kind = 0;
// The player's switch, as opposed to shown, which tells whether the pet is out now.
int32_t GuidePet::on = 0;
int32_t GuidePet::shown = 0;
int32_t PcBangGuidePet::kind = 0;
int32_t PcBangGuidePet::shown = 0;

// The order is part of the file format: ReadPetMessages waits for one key at a time, so a key the
// file lacks keeps all later sections from being read.
const char* const PetMessageKeys[] = {"*PetKind",
                                      "*PetName",
                                      "*Welcom_ALL",
                                      "*Welcom_Tems",
                                      "*Welcom_Mora",
                                      "*ChatBox",
                                      "*ChatTab_All",
                                      "*ChatTab_Clan",
                                      "*ChatTab_Party",
                                      "*ChatTab_Trade",
                                      "*ChatTab_Whisper",
                                      "*Bar_Stamina",
                                      "*Bar_Life",
                                      "*LeftSkill",
                                      "*RightSkill",
                                      "*Bar_Mana",
                                      "*DayandNight",
                                      "*Bar_Exp",
                                      "*Exp_Num",
                                      "*Potion_ShortKey",
                                      "*RunAndWalk",
                                      "*Camera_Hand",
                                      "*Camera_Auto",
                                      "*Camera_Fix",
                                      "*Mini_Map",
                                      "*CarStatus",
                                      "*InvenTory",
                                      "*Skill",
                                      "*Party",
                                      "*Quest",
                                      "*System",
                                      "*InvenTory_Item",
                                      "*Drop_Item",
                                      "*Monster",
                                      "*Message",
                                      "*Battle_Message",
                                      "*Normal_Message",
                                      "*Level_Message2-1",
                                      "*Level_Message2-2",
                                      "*Level_Message3",
                                      "*Level_Message4",
                                      "*Level_Message5",
                                      "*Level_Message6-1",
                                      "*Level_Message6-2",
                                      "*Level_Message7",
                                      "*Level_Message8",
                                      "*Level_Message9-1",
                                      "*Level_Message9-2",
                                      "*Level_Message10-1",
                                      "*Level_Message10-2",
                                      "*Special_Message8_Mecha",
                                      "*Special_Message8_Fighter",
                                      "*Special_Message8_Pikeman",
                                      "*Special_Message8_Archer",
                                      "*Special_Message8_Knight",
                                      "*Special_Message8_Atalanta",
                                      "*Special_Message8_Priestess",
                                      "*Special_Message8_Magician",
                                      "*Special_Message8_Assassin",
                                      "*Special_Message8_Shaman",
                                      "*Special_Message8_MartialArtist",
                                      "*Special_Message9"};
const int PET_MESSAGE_KEY_COUNT = static_cast<int>(sizeof PetMessageKeys / sizeof PetMessageKeys[0]);

namespace {

// Attack counts that must be exceeded, so the first battle line comes with the sixth attack. The
// values have to rise, as StepFights tests just the next one.
constexpr int BattleThresholds[PET_BATTLE_STEPS] = {5, 10, 20, 30, 35, 40, 50, 60, 70, 80, 90, 100};
// The level-8 fight page of classes 1..11.
constexpr const char* ClassFightPages[12] = {"",
                                             "*Special_Message8_Fighter",
                                             "*Special_Message8_Mecha",
                                             "*Special_Message8_Archer",
                                             "*Special_Message8_Pikeman",
                                             "*Special_Message8_Atalanta",
                                             "*Special_Message8_Knight",
                                             "*Special_Message8_Magician",
                                             "*Special_Message8_Priestess",
                                             "*Special_Message8_Assassin",
                                             "*Special_Message8_Shaman",
                                             "*Special_Message8_MartialArtist"};
constexpr const char* PetPortraitFiles[4] = {"Pet_terry-pose.tga", "Pet_nepsys-pose.tga", "Pet_io-pose.tga",
                                             "Pet-mute-pose.tga"};
constexpr int TOWN_FIELD_TYPE = 256;
constexpr int CLOSE_LEFT = 523, CLOSE_RIGHT = 571, CLOSE_TOP = 95, CLOSE_BOTTOM = 118;
constexpr int PC_BANG_SHOW_DELAY = 210;
// The tutorial window borrows the level-up hint's tiled box, at the hint box's own origin and as
// wide as puts the close button (522, 94) on its bottom right corner, with the portrait (10, 20)
// inside; four text rows right of the portrait, where the hint writes its lines. (A box of 3 by 3
// tiles left the lines running past it and the close button standing far off.)
constexpr int TUTORIAL_BOX_X = 5, TUTORIAL_BOX_Y = 5, TUTORIAL_BOX_COLUMNS = 31, TUTORIAL_ROWS = 4;
// Comes to (75, 33), just right of the 64 wide portrait that starts at 10; the rows then stand at
// 33, 48, 63 and 78.
constexpr int TUTORIAL_TEXT_X = TUTORIAL_BOX_X + 70, TUTORIAL_TEXT_Y = TUTORIAL_BOX_Y + 28,
              TUTORIAL_ROW_GAP = 15;

int32_t PetPortraits[4] = {-1, -1, -1, -1};
int32_t PcBangPortraits[4] = {-1, -1, -1, -1};
int32_t CloseButtonImages[2] = {-1, -1};
// PcBangArmed is 0 when idle, 1 while the delay counts and 2 while Main makes the delayed call of
// Show.
int PcBangArmed = 0, PcBangDelay = 0;

int PetOwnerLevel() {
    // Without a player the level is 0, which counts as below PET_LEVEL_LIMIT.
    return PlayerInfo ? PlayerInfo->level : 0;
}

bool InAttackMotion() {
    return PlayerUnit && PlayerUnit->motion && PlayerUnit->motion->stateCode == MOTION_STATE_ATTACK;
}

// The pointer leads into the section map, so it must not be kept across a reload, which clears the
// map.
const std::vector<std::string>* Section(const std::string& key) {
    const auto it = GuidePetState.sections.find(key);
    return it == GuidePetState.sections.end() ? nullptr : &it->second;
}

// Row kind - 1 of a name section, empty when missing.
std::string KindRow(const char* key) {
    const std::vector<std::string>* rows = Section(key);
    if (!rows || GuidePet::kind < 1 || GuidePet::kind > static_cast<int>(rows->size())) return {};
    return (*rows)[GuidePet::kind - 1];
}

void SetSpeech(const std::string& line) {
    char text[PET_SPEECH_SIZE];
    std::snprintf(text, sizeof text, "%s :   %s", KindRow("*PetName").c_str(), line.c_str());
    GuidePetState.speech = text;
    // From level 10 on the text is stored but no balloon opens.
    GuidePetState.speaking = PetOwnerLevel() < PET_LEVEL_LIMIT ? 1 : 0;
    GuidePetState.speechSteps = 0;
}

void FillIndexes(std::vector<int>& left, const char* key) {
    left.clear();
    const std::vector<std::string>* lines = Section(key);
    if (!lines) return;
    for (int i = 0; i < static_cast<int>(lines->size()); ++i)
        left.push_back(i);
}

// A random line of the section not said since the list was last filled; refilled when used up.
void SayFreshLine(std::vector<int>& left, const char* key) {
    // A new round starts from all indexes, so it may repeat the line said last. The second test
    // catches a section that is missing or has no lines.
    if (left.empty()) FillIndexes(left, key);
    if (left.empty()) return;
    const int pick = RandomRange(0, static_cast<int>(left.size()) - 1);
    const int index = left[static_cast<size_t>(pick)];
    left.erase(left.begin() + pick);
    const std::vector<std::string>* lines = Section(key);
    // The indexes may be older than the sections, which a reload can make shorter.
    if (!lines || index >= static_cast<int>(lines->size())) return;
    GuidePetState.lastKey = key;
    GuidePetState.lastIndex = index;
    SetSpeech((*lines)[static_cast<size_t>(index)]);
}

// The greeting proper: the delayed second call of Welcome.
int Greet() {
    if (PetOwnerLevel() >= PET_LEVEL_LIMIT) return 0;
    if (!LoadPetMessages()) return 0;
    // A kind already in range is kept; otherwise one of the four is picked at random.
    if (GuidePet::kind < 1 || GuidePet::kind > 4) GuidePet::kind = RandomRange(1, 4);
    auto welcome = GuidePetState.sections.find("*Welcom_ALL");
    if (welcome != GuidePetState.sections.end()) {
        std::vector<std::string>& lines = welcome->second;
        // Overwrites the stored line, so the name stays in it until the next load. The load above
        // brings the "%s" back for each greeting.
        if (lines.size() > 0) lines[0] = FillPetLine(lines[0], KindRow("*PetKind"));
        if (lines.size() > 1) lines[1] = FillPetLine(lines[1], KindRow("*PetName"));
    }
    GuidePet::Queue("*Welcom_ALL");
    const int classCode = PlayerInfo ? PlayerInfo->classCode : 0;
    // Codes 0 to 4, 9 and 11 get the first text; others, such as 5 to 8 and 10, get the second. A
    // missing player counts as code 0.
    const bool raceT = (classCode >= 0 && classCode <= 4) || classCode == 9 || classCode == 11;
    GuidePet::Queue(raceT ? "*Welcom_Tems" : "*Welcom_Mora");
    // The sections were just replaced, so index lists from before would no longer fit them.
    FillIndexes(GuidePetState.normalLeft, "*Normal_Message");
    FillIndexes(GuidePetState.battleLeft, "*Battle_Message");
    GuidePet::on = 1;
    GuidePet::SpawnPet();
    return 1;
}

void StepPages() {
    sGUIDE_PET_STATE& g = GuidePetState;
    if (g.showing) {
        // A page ends on its 1050th step or at the first step after a click, and the next queued
        // page opens in that same step.
        if (++g.pageSteps < PET_PAGE_STEPS && g.closeButton != 2) return;
        g.showing = 0;
        g.closeButton = 0;
        // Closing this page at level 10 or above sends the pet away, but leaves the switch as it
        // was.
        if (g.shownSection == "*Level_Message10-2" && PetOwnerLevel() > 9) GuidePet::Hide();
    }
    if (g.queued.empty()) return;
    g.shownSection = g.queued.front();
    g.queued.pop_front();
    g.showing = 1;
    g.pageSteps = 0;
}

void StepFights() {
    sGUIDE_PET_STATE& g = GuidePetState;
    const bool attacking = InAttackMotion();
    // Counts the change into the attack motion, not the steps spent in it, so a long swing is one
    // attack.
    if (attacking && !g.inAttack) ++g.fightCount;
    g.inAttack = attacking ? 1 : 0;
    if (!attacking) return;
    const int level = PetOwnerLevel();
    if (level < 8) {
        if (g.battleIndex < PET_BATTLE_STEPS && g.fightCount > BattleThresholds[g.battleIndex]) {
            SayFreshLine(g.battleLeft, "*Battle_Message");
            ++g.battleIndex;
        }
    } else if (level == 8 && !g.level8Queued && g.fightCount > 89) {
        // Marked before the class test, so a code outside 1 to 11 gets no page and is not tried
        // again. Attacks made at lower levels count too: with 90 or more already made, the page is
        // queued at the first attack seen at level 8.
        g.level8Queued = 1;
        const int classCode = PlayerInfo ? PlayerInfo->classCode : 0;
        if (classCode >= 1 && classCode <= 11) GuidePet::Queue(ClassFightPages[classCode]);
    } else if (level == 9 && !g.level9Queued && g.fightCount > 89) {
        g.level9Queued = 1;
        GuidePet::Queue("*Special_Message9");
    }
}

bool OnCloseButton(int x, int y) {
    return x >= CLOSE_LEFT && x <= CLOSE_RIGHT && y >= CLOSE_TOP && y <= CLOSE_BOTTOM;
}

} // namespace

// Walks the text line by line with at most one section open. Outside a section everything but the
// awaited key is skipped; inside one everything but "end" is stored, even a line that looks like a
// key.
int ReadPetMessages(const char* text, size_t size, PetSections& out) {
    out.clear();
    int next = 0, read = 0;
    std::vector<std::string>* open = nullptr;
    size_t at = 0;
    // The last section is read with next already equal to the count, so the bound must include it.
    while (at < size && next <= PET_MESSAGE_KEY_COUNT) {
        const char* start = text + at;
        const void* found = std::memchr(start, '\n', size - at);
        const size_t length =
            found ? static_cast<size_t>(static_cast<const char*>(found) - start) : size - at;
        // Steps over the newline; after a last line without one this goes one past size, which
        // ends the loop.
        at += length + 1;
        // The length is cut first, so a line of 254 characters loses its '\r' here and a shorter
        // one loses it in the next test.
        std::string line(start, std::min<size_t>(length, PET_LINE_MAX));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (open) {
            if (line == "end") {
                open = nullptr;
                ++read;
            } else {
                open->push_back(line);
            }
            continue;
        }
        if (next < PET_MESSAGE_KEY_COUNT && line == PetMessageKeys[next]) {
            // A map entry stays in place while others are added, so the pointer holds until the
            // section closes.
            open = &out[line];
            ++next;
        }
    }
    // A section cut short by the end of the file keeps the lines it had.
    if (open) ++read;
    return read;
}

int LoadPetMessages(const char* path) {
    // Opened as binary, so Windows line ends arrive whole and ReadPetMessages strips them. If the
    // file does not open, the sections loaded earlier stay.
    FILE* f = win_fopen(path, "rb");
    if (!f) return 0;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    ReadPetMessages(text.data(), text.size(), GuidePetState.sections);
    return 1;
}

std::string FillPetLine(const std::string& line, const std::string& name) {
    const size_t at = line.find("%s");
    if (at == std::string::npos) return line;
    return line.substr(0, at) + name + line.substr(at + 2);
}

void ResetGuidePet() {
    // The kind, on and shown values of both pets are static members and keep their values here.
    GuidePetState = sGUIDE_PET_STATE{};
    GuidePetState.lastIndex = -1;
    PcBangArmed = PcBangDelay = 0;
}

int GuidePet::Welcome() {
    // Main sets 2 just for its own delayed call. A call at another time goes on below and starts
    // the delay over, even when one is already running.
    if (GuidePetState.welcomeArmed == 2) return Greet();
    GuidePetState.welcomeArmed = 1;
    GuidePetState.welcomeDelay = 0;
    return 1;
}

int GuidePet::SpawnPet() {
    if (kind < 1 || kind > 4) return 0;
    // Below the limit the pet comes whatever the switch says; from level 10 on it needs the switch
    // set.
    if (PetOwnerLevel() >= PET_LEVEL_LIMIT && !on) return 0;
    StartLowLevelPet(PlayerUnit, kind - 1);
    shown = 1;
    return 1;
}

// Only the pet leaves: the player's switch (saved with the character) stays as it was.
int GuidePet::Hide() {
    shown = 0;
    // Closes the balloon at once. Queued pages stay and are still shown, as Main steps them
    // without the pet.
    GuidePetState.speaking = 0;
    StopLowLevelPet(PlayerUnit);
    return 1;
}

int GuidePet::Say(const char* key, int index) {
    if (!key || kind == 0 || !shown) return 0;
    sGUIDE_PET_STATE& g = GuidePetState;
    if (index == 0 && g.lastKey == key) {
        g.speechSteps = 0;
        return 1;
    }
    g.lastKey = key;
    g.lastIndex = index;
    const std::vector<std::string>* lines = Section(key);
    if (lines && index >= 0 && index < static_cast<int>(lines->size()))
        SetSpeech((*lines)[static_cast<size_t>(index)]);
    return 1;
}

int GuidePet::Queue(const char* key) {
    if (!key) return 0;
    // Works whether the pet is out or not, and a key queued twice is shown twice.
    GuidePetState.queued.emplace_back(key);
    return 1;
}

int GuidePet::OnChatCommand(const char* text) {
    if (!text || std::strcmp(text, "/도우미") != 0) return 0;
    if (PetOwnerLevel() >= PET_LEVEL_LIMIT) return 0;
    // Decided by shown, not by on: a pet that left through Hide with the switch still set comes
    // back on the first command.
    if (shown) {
        on = 0;
        Hide();
    } else {
        on = 1;
        SpawnPet();
    }
    return 1;
}

int GuidePet::Main() {
    sGUIDE_PET_STATE& g = GuidePetState;
    if (g.welcomeArmed == 1 && ++g.welcomeDelay >= PET_WELCOME_DELAY) {
        // The 2 lets Welcome through to the greeting, and the 0 after it lets a later Welcome arm
        // the delay again.
        g.welcomeArmed = 2;
        Welcome();
        g.welcomeArmed = 0;
    }
    // A click must last until StepPages reads it, so the mouse test leaves a 2 alone.
    if (g.showing && g.closeButton != 2) g.closeButton = OnCloseButton(MousePosX, MousePosY) ? 1 : 0;
    StepPages();
    if (g.speaking && ++g.speechSteps >= PET_SPEECH_STEPS) g.speaking = 0;
    // The pages and the balloon above run on without the pet; chatter and attack counting below do
    // not.
    if (!shown) return 1;
    // The count goes on outside a town, so after 2100 steps in the field the line comes on the
    // first step in town.
    if (++g.chatterSteps >= PET_CHATTER_STEPS && GetPlayerFieldType() == TOWN_FIELD_TYPE) {
        SayFreshLine(g.normalLeft, "*Normal_Message");
        g.chatterSteps = 0;
    }
    StepFights();
    return 1;
}

int GuidePet::LButtonDown(int x, int y) {
    // A press while no page is open has to be ignored, or the stored 2 would close the next page
    // right after it opened.
    if (GuidePetState.showing && OnCloseButton(x, y)) GuidePetState.closeButton = 2;
    return 1;
}

int GuidePet::Init() {
    return LoadImages();
}

int GuidePet::LoadImages() {
    char file[128];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(file, sizeof file, "Image\\DovArada\\PetData\\%s", PetPortraitFiles[i]);
        PetPortraits[i] = RegisterImage(file, nullptr, 0, 0, 0, 1);
    }
    CloseButtonImages[0] = RegisterImage("Image\\DovArada\\PetData\\close.tga", nullptr, 0, 0, 0, 1);
    CloseButtonImages[1] = RegisterImage("Image\\DovArada\\PetData\\close_.tga", nullptr, 0, 0, 0, 1);
    return 1;
}

int GuidePet::Draw() {
    const sGUIDE_PET_STATE& g = GuidePetState;
    if (!g.showing) return 1;
    LevelUpHint::DrawBox(TUTORIAL_BOX_X, TUTORIAL_BOX_Y, TUTORIAL_BOX_COLUMNS, TUTORIAL_ROWS);
    if (kind >= 1 && kind <= 4) DrawIndexedImage(PetPortraits[kind - 1], 10, 20, 64, 64, 255, 0);
    // The second image stands for a click, not for the mouse merely resting on the button.
    DrawIndexedImage(CloseButtonImages[g.closeButton == 2 ? 1 : 0], 522, 94, 47, 12, 255, 0);
    return 1;
}

int GuidePet::DrawText() {
    const sGUIDE_PET_STATE& g = GuidePetState;
    if (g.showing) {
        if (const std::vector<std::string>* lines = Section(g.shownSection)) {
            // Lines past the fourth are not drawn, as the box has four rows.
            for (size_t i = 0; i < lines->size() && i < TUTORIAL_ROWS; ++i)
                DrawDefaultFontText(TUTORIAL_TEXT_X, TUTORIAL_TEXT_Y + TUTORIAL_ROW_GAP * static_cast<int>(i),
                                    (*lines)[i].c_str(), 0xFFFFFFFF, 0);
        }
    }
    // The balloon stands over the pet where it was last drawn, unless it is behind the camera.
    if (g.speaking && shown && OwnPetScreenPoint.depth > 0)
        DrawChatBalloon(OwnPetScreenPoint.x, OwnPetScreenPoint.y - 30, g.speech.c_str(), 0, 0, "", 0xFFFFFFFF,
                        0, 0, 0);
    return 1;
}

int GuidePet::Close() {
    return 1;
}
int GuidePet::KeyDown() {
    return 1;
}
int GuidePet::LButtonUp(int, int) {
    return 1;
}
int GuidePet::RButtonDown(int, int) {
    return 1;
}
int GuidePet::RButtonUp(int, int) {
    return 1;
}

// ---- The second guide pet ----

int PcBangGuidePet::Show() {
    // A call from outside just starts the delay, or starts it over; Main comes back with 2 when it
    // has run out.
    if (PcBangArmed != 2) {
        PcBangArmed = 1;
        PcBangDelay = 0;
        return 1;
    }
    // A Hide during the wait clears shown and so cancels the pet. Show does not set the flag
    // itself, so it must be set before the delay ends.
    if (shown) SpawnPet();
    return 1;
}

int PcBangGuidePet::SpawnPet() {
    // Unlike GuidePet::SpawnPet, this turns a kind out of range into 1 instead of refusing it, and
    // no level is tested.
    if (kind < 1 || kind > 4) kind = 1;
    StartPcBangPet(PlayerUnit, kind - 1);
    shown = 1;
    return 1;
}

int PcBangGuidePet::Hide() {
    shown = 0;
    StopPcBangPet(PlayerUnit);
    return 1;
}

int PcBangGuidePet::IsShown() {
    return kind != 0 && shown ? 1 : 0;
}

int PcBangGuidePet::Main() {
    // Works like the greeting's delay: 210 steps, then one call of Show with 2, then idle again.
    if (PcBangArmed == 1 && ++PcBangDelay >= PC_BANG_SHOW_DELAY) {
        PcBangArmed = 2;
        Show();
        PcBangArmed = 0;
    }
    return 1;
}

int PcBangGuidePet::Init() {
    return LoadImages();
}

int PcBangGuidePet::LoadImages() {
    // One file serves all four kinds.
    for (int32_t& image : PcBangPortraits)
        image = RegisterImage("Effect\\PcBangPet\\Pet_Phoenimin\\Pet_terry01.TGA", nullptr, 0, 0, 0, 1);
    return 1;
}
