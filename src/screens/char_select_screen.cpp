// The character-selection screen: the account's characters, the pages of a new character (tribe,
// class, face and name), the requests to delete and create, and the hand-over to the game start.
#include "base/input_state.h"
#include "base/process_globals.h"
#include "clan/char_clan_checks.h"
#include "clan/clan_windows.h"
#include "effects/master/live_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "engine/fog_lights.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "messages/chat_input.h"
#include "net/login_request.h"
#include "net/server_links.h"
#include "screens/screen_input.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "sound/bgm_stream.h"
#include "sound/sound_buffers.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs the character-selection screen as a small state machine: page is where the screen stands,
// targetPage is where it is heading, and confirmMode is the question or request in progress. The
// button handler and the message-box handler only set these values and open notices; Main moves
// the camera between pages, drives the units and finally returns a code. The selected index serves
// both the unit slots and the rows of the character list, so the two must stay aligned. Starting
// with a character ends in the HandOver globals, which are filled just before Main returns 3.
int CharSelectDoubleClick = 0;
char szCharName[CHAR_NAME_SIZE];
char HandOverBodyFile[256];
char HandOverHeadFile[256];
int HandOverJob = 0;
int HandOverStartField = -1;
int HandOverStartX = 0, HandOverStartZ = 0;
// Index 0 holds the job code and 1 to 5 the starting values of a new character; for a listed
// character all six are zero.
int HandOverNewValues[6];

// Copies the row's texts into the globals instead of keeping pointers, so the hand-over does not
// depend on the list staying as it is. Texts too long for their buffer are cut and still
// terminated.
void HandOverListedCharacter(const CharListRow& row) {
    std::snprintf(HandOverBodyFile, sizeof HandOverBodyFile, "%s", row.modelFile);
    std::snprintf(HandOverHeadFile, sizeof HandOverHeadFile, "%s", row.headModelFile);
    std::snprintf(szCharName, sizeof szCharName, "%s", row.name);
    HandOverJob = row.jobCode;
    HandOverStartField = row.startField;
    HandOverStartX = row.startX;
    HandOverStartZ = row.startZ;
    std::memset(HandOverNewValues, 0, sizeof HandOverNewValues); // its record brings its stats
}

// Indexed by tribe, then slot. Each filled row gives a body, three heads to choose from, a job
// code and five starting values, which add up to 99 in each of them, for example 24+8+25+18+24.
// The empty last row only fills out the second tribe's array.
const NewCharacterRow NewCharacterTable[2][CHAR_SLOTS] = {
    {
        {"a001.ini", {"tmh-a01.inf", "tmh-a02.inf", "tmh-a03.inf"}, 2, {24, 8, 25, 18, 24}},
        {"b001.ini", {"tmh-b01.inf", "tmh-b02.inf", "tmh-b03.inf"}, 1, {28, 6, 21, 17, 27}},
        {"c001.ini", {"tmh-c01.inf", "tmh-c02.inf", "tmh-c03.inf"}, 4, {26, 9, 20, 19, 25}},
        {"d001.ini", {"tfh-D01.inf", "tfh-d02.inf", "tfh-d03.inf"}, 3, {17, 11, 21, 27, 23}},
        {"e001.ini", {"tfh-e01.inf", "tfh-e02.inf", "tfh-e03.inf"}, 9, {25, 10, 22, 20, 22}},
        {"F001.ini", {"tfh-f01.inf", "tfh-f02.inf", "tfh-f03.inf"}, 11, {26, 9, 20, 20, 24}},
    },
    {
        {"ma001.ini", {"Mmh-A01.inf", "Mmh-A02.inf", "Mmh-A03.inf"}, 6, {26, 13, 17, 19, 24}},
        {"mb001.ini", {"Mfh-B01.inf", "Mfh-B02.inf", "Mfh-B03.inf"}, 5, {23, 15, 19, 19, 23}},
        {"mc001.ini", {"Mfh-C01.inf", "Mfh-C02.inf", "Mfh-C03.inf"}, 8, {15, 28, 21, 15, 20}},
        {"md001.ini", {"Mmh-D01.inf", "Mmh-D02.inf", "Mmh-D03.inf"}, 7, {16, 29, 19, 14, 21}},
        {"me001.ini", {"Mmh-E01.inf", "Mmh-E02.inf", "Mmh-E03.inf"}, 10, {15, 27, 20, 15, 22}},
        {nullptr, {nullptr, nullptr, nullptr}, 0, {0, 0, 0, 0, 0}},
    },
};
// Filled rows per tribe. ChooseTribe loops up to this count, which keeps it off the null row, so
// the count must change together with the table.
const int NewCharacterCount[2] = {6, 5};

namespace {

constexpr char NEW_CHAR_FOLDER[] = "char\\tmABCD\\";
// Camera distance for pages 0 to 4, in 1/256 of a whole unit: 76800 is 300. Pages 5, 6 and 7 have
// no entry, so Main checks the range before indexing.
constexpr int PageDistance[5] = {76800, 94720, 140800, 184320, 179200};
// Whole units as x and z; PlaceUnit scales them by 256. The slots fill from the middle outwards in
// left and right pairs.
constexpr int CharacterPlaces[CHAR_SLOTS][2] = {{-10, -110}, {10, -110}, {-30, -95},
                                                {30, -95},   {-50, -80}, {50, -80}};
constexpr int CandidatePlaces[CHAR_SLOTS][2] = {{-100, -320}, {-60, -325}, {-20, -330},
                                                {20, -330},   {60, -325},  {100, -320}};
// Unlike the unit places, these points are already scaled by 256 and go to the particle script as
// they are.
constexpr int FirePoints[7][3] = {{-17920, 14080, -39936}, {-17920, 14080, -39936}, {-19712, 15360, -36608},
                                  {-20736, 16640, -36608}, {17920, 14336, -39680},  {19200, 15360, -38912},
                                  {20736, 16896, -36352}};
// Counted in calls of Main, not in milliseconds, so how long a notice stays up depends on the
// frame rate.
constexpr int NOTICE_STEPS = 100;
constexpr int NAME_TYPED_MAX = 15;

void PlaySelectSound(int slot) {
    PlayWav(slot, 0, 400, 2205);
}

// A null file name gives the folder alone, since a null pointer must not reach the %s.
void FilePath(char* out, size_t size, const char* file) {
    std::snprintf(out, size, "%s%s", NEW_CHAR_FOLDER, file ? file : "");
}

// Puts a unit loaded with its models at a place of the scene (whole units), facing the camera.
// A unit whose model does not load still stands there: its slot keeps its place for picking and
// its label. 1 when the model loaded.
int PlaceUnit(smUNIT& unit, smSTAGE* stage, const char* body, const char* head, int x, int z) {
    // Init comes before the load, because resetting the unit afterwards would undo what the load
    // has set.
    unit.Init();
    const int loaded = LoadUnitModel(&unit, body, head, nullptr, nullptr);
    unit.ownStage = stage;
    // Positions are fixed point with 256 steps to the unit: the first character place, -10 and
    // -110, becomes -2560 and -28160. TopHeight takes the scaled values, and without a stage the
    // unit stands at height 0.
    const int wx = x * 256, wz = z * 256;
    const int y = stage ? stage->TopHeight(wx, wz) : 0;
    unit.SetPosition(wx, y, wz, 0, 2048, 0);
    if (loaded) unit.SetMotionIndex(10, 0);
    unit.inUse = 1;
    return loaded;
}

} // namespace

// The trailing parentheses on the array allocations value-initialise the units. LoadScene comes
// last, when the counts, choices and image slots already have their starting values.
CharSelectScreen::CharSelectScreen(int twoTribesFlag) {
    twoTribes = twoTribesFlag;
    characters = new smUNIT[CHAR_SLOTS]();
    candidates = new smUNIT[CHAR_SLOTS]();
    characterCount = candidateCount = 0;
    selected = hovered = chosenClass = chosenFace = -1;
    std::fill(std::begin(images), std::end(images), -1);
    std::memset(newName, 0, sizeof newName);
    LoadScene();
}

// ReleaseScene runs while both unit arrays still exist; they are deleted only after it.
CharSelectScreen::~CharSelectScreen() {
    ReleaseScene();
    delete[] characters;
    delete[] candidates;
}

// Goes through all slots, not just characterCount of them, because a deleted character leaves a
// gap and a later slot may still be in use. Models are released before Init resets the unit that
// refers to them.
void CharSelectScreen::ReleaseCharacters() {
    for (int i = 0; i < CHAR_SLOTS; ++i) {
        characters[i].ReleaseModels();
        characters[i].Init();
    }
    characterCount = 0;
}

// Setting the count back to 0 matters to ChooseTribe, whose calls append at candidateCount and
// expect to begin at slot 0.
void CharSelectScreen::ReleaseCandidates() {
    for (int i = 0; i < CHAR_SLOTS; ++i) {
        candidates[i].ReleaseModels();
        candidates[i].Init();
    }
    candidateCount = 0;
}

// Takes the first free slot and returns 0 when all are taken. Slot and row agree because Init
// empties the slots first and then adds the rows in list order.
int CharSelectScreen::AddCharacterModel(const char* body, const char* head) {
    for (int k = 0; k < CHAR_SLOTS; ++k) {
        if (characters[k].inUse) continue;
        // A model that does not load still takes its slot: the slot index is the row index.
        PlaceUnit(characters[k], stage, body, head, CharacterPlaces[k][0], CharacterPlaces[k][1]);
        characters[k].inUse = 1;
        ++characterCount;
        LoadPendingTextures();
        return 1;
    }
    return 0;
}

// A negative slot appends at candidateCount and raises it; an explicit slot replaces that place
// and leaves the count alone. Returns 1 even when the model did not load, and 0 only for a slot
// out of range.
int CharSelectScreen::SetCandidate(const char* body, const char* head, int slot) {
    if (slot < 0) slot = candidateCount++;
    if (slot < 0 || slot >= CHAR_SLOTS) return 0;
    PlaceUnit(candidates[slot], stage, body, head, CandidatePlaces[slot][0], CandidatePlaces[slot][1]);
    candidates[slot].inUse = 1;
    candidates[slot].smCharInfo.szName[0] = 0;
    return 1;
}

// Swaps the models without Init, then puts the unit back at its old x, z and heading, so a changed
// face does not send it back to its place in the row. The height is set to 10 rather than read
// from the stage.
int CharSelectScreen::ChangeCandidateModel(const char* body, const char* head, int slot) {
    if (slot < 0 || slot >= CHAR_SLOTS) return 0;
    smUNIT& unit = candidates[slot];
    const int x = unit.pX, z = unit.pZ, heading = unit.angleY;
    LoadUnitModel(&unit, body, head, nullptr, nullptr);
    unit.ownStage = stage;
    unit.inUse = 1;
    unit.SetPosition(x, 10, z, 0, heading, 0);
    return 1;
}

// Resets the screen for a fresh visit; the constructor's scene and arrays are reused. Old clan
// checks and units are cleared before the list is walked, so that each listed character gets one
// slot and one queued check.
int CharSelectScreen::Init() {
    noticeTimerOn = clanMerged = 0;
    notice = 0;
    ClearParticleScripts();
    InitLiveEffects();
    for (const auto& p : FirePoints)
        StartParticleScript("Fire", p[0], p[1], p[2], 0);
    nameFocusWanted = candidateArrived = relineRequested = 0;
    pulseAlpha = 50.0f;
    pulseRising = 1;
    std::memset(newName, 0, sizeof newName);
    cameraDistance = PageDistance[0];
    cameraSpeed = 1000;
    page = targetPage = confirmMode = 0;
    cameraAngleX = 90, cameraAngleY = 0, cameraAngleZ = 0;
    cameraOffsetX = 0, cameraOffsetY = 4096, cameraOffsetZ = 0;
    ChatWidth = SELECT_CHAT_WIDTH;
    bobSteps = 0;
    ScreenCentreX = WinSizeX / 2;
    ScreenCentreY = WinSizeY / 2;
    selected = hovered = chosenClass = chosenFace = -1;
    tribeAlpha = 0;
    blackReached = fadeDirection = 1;
    confirmBox.shown = 0;
    StopBgm();
    OpenBgm("StartImage\\Login\\CharacterSelect.wav");
    PlayBgm();
    for (int slot : {8, 9, 10})
        PlayWav(slot, 1, 0, 2205);
    // The stored volume and the stream's volume are both set to 0, so the music starts silent and
    // the two agree.
    musicVolume = 0;
    SetBgmVolume(0);
    StartFade();
    SetFogAndClearColor(0, 0, 0);
    MainPipeline.colourOffsetR = MainPipeline.colourOffsetG = MainPipeline.colourOffsetB = 0;

    ClearCharacterClanChecks();
    InitClanWebService();
    InitClanModule(0);
    ReleaseClanModuleImages();
    ReleaseCharacters();
    // Both bounds are needed: the list may hold more rows than there are slots, and a slot without
    // a row must stay empty.
    for (int i = 0; i < CharListCount && i < CHAR_SLOTS; ++i) {
        AddCharacterModel(CharListRows[i].modelFile, CharListRows[i].headModelFile);
        QueueCharacterClanCheck(LoginAccount, CharListRows[i].name);
    }
    LoadPendingTextures();
    centreX = WinSizeX / 2;
    return 1;
}

// Only starts the notice. Main counts the steps and closes it, and HandleButtons ignores clicks
// until then. A second call replaces the number and restarts the count.
void CharSelectScreen::OpenNotice(int number) {
    notice = number;
    noticeTimerOn = 1;
    noticeSteps = 0;
}

// The argument indexes the tables directly, so it must be 0 or 1. Earlier candidates are released
// first, then one is built for each filled row with its first head; tribe 1 ends with
// candidateCount at 5.
void CharSelectScreen::ChooseTribe(int chosen) {
    tribe = chosen;
    ReleaseCandidates();
    PlaySelectSound(4);
    targetPage = 2;
    markSize = 128;
    for (int slot = 0; slot < NewCharacterCount[chosen]; ++slot) {
        const NewCharacterRow& row = NewCharacterTable[chosen][slot];
        char body[128], head[128];
        FilePath(body, sizeof body, row.body);
        FilePath(head, sizeof head, row.heads[0]);
        SetCandidate(body, head, -1);
        // Using the loop's slot here relies on the append above having landed on the same index,
        // which holds because ReleaseCandidates reset the count.
        candidates[slot].smCharInfo.classCode = row.job;
    }
    LoadPendingTextures();
}

// Sends the chosen unit walking out of the row and heads for page 3. Main ends the walk once the
// unit is far enough, and relineRequested makes it restore the row if the player comes back to
// page 2.
void CharSelectScreen::ChooseCandidate() {
    if (chosenClass < 0 || chosenClass >= candidateCount) return;
    smUNIT& unit = candidates[chosenClass];
    unit.WalkTo(0, -420);
    SetPortraitChar(&unit);
    relineRequested = 1;
    targetPage = 3;
}

// An empty name opens notice 10 instead of the question; when that notice closes, Main asks for
// the name field's focus again.
void CharSelectScreen::AskCreate() {
    if (newName[0])
        confirmMode = 3, confirmBox.shown = 1;
    else
        OpenNotice(10);
}

// One step of the screen. Returns 1 while it goes on, 2 after leaving through page 7 with the
// server links closed, and 3 once the HandOver globals describe the character to start.
int CharSelectScreen::Main() {
    if (notice) {
        // The counter is raised before the test, so the notice closes on the 101st call after it
        // opened.
        if (++noticeSteps > NOTICE_STEPS) {
            if (notice == 10) nameFocusWanted = 1;
            notice = 0;
            noticeTimerOn = 0;
            // A click made while the notice was up is dropped here, so that it does not press
            // whatever lies under it once the buttons work again.
            LeftButtonHeld = 0;
            CharSelectDoubleClick = 0;
        }
    }
    ClanModuleMain();
    // clanMerged makes the merge run once per Init, even if CharSelectClanMain keeps returning 1.
    // Records are matched to rows by name without regard to case, and a row that already has a
    // clan is left alone.
    if (CharSelectClanMain() == 1 && !clanMerged) {
        clanMerged = 1;
        for (int k = 0; k < CHAR_CLAN_CACHE_SIZE; ++k) {
            const sCLAN_DATA& record = charClanCache[k];
            if (!record.ChaName[0]) continue;
            for (int i = 0; i < CharListCount && i < CHAR_LIST_MAX; ++i) {
                CharListRow& row = CharListRows[i];
                if (row.hasClan || lstrcmpiA(row.name, record.ChaName)) continue;
                // The precision limits how much of the record's name is read, so a name that fills
                // its array without a terminator is still copied within bounds.
                std::snprintf(row.clanName, sizeof row.clanName, "%.*s", int(sizeof record.name),
                              record.name);
                row.hasClan = 1;
                // The image stays with the cached record, which releases it; the row keeps which
                // record holds it (1-based, 0 none).
                if (record.markImage16) row.clanMark = k + 1;
            }
        }
    }
    MainEffectSystems();
    // Slow camera bob: 80 steps of 4 raise it by 320, the next 80 bring it back, so each cycle of
    // 160 ends at the height it began.
    cameraOffsetY += bobSteps < 80 ? 4 : -4;
    bobSteps = (bobSteps + 1) % 160;
    if (page == 0) {
        // A full sweep between 100 and 255 takes 124 steps of 1.25.
        pulseAlpha += pulseRising ? 1.25f : -1.25f;
        // It turns at 255 and at 100; from its start at 50 it rises through 100 gradually.
        if (pulseAlpha >= 255.0f) pulseRising = 0;
        if (pulseAlpha <= 100.0f) pulseRising = 1;
    }

    // confirmMode still tells which kind of character was confirmed: 2 for a listed one, 4 for a
    // newly created one. Clearing it means the hand-over is reported once.
    if (page == 6 && blackReached == 0) {
        if (confirmMode == 2 && selected >= 0 && selected < CharListCount) {
            HandOverListedCharacter(CharListRows[selected]);
            confirmMode = 0;
            return 3;
        }
        if (confirmMode == 4 && chosenClass >= 0 && chosenFace >= 0) {
            confirmMode = 0;
            const NewCharacterRow& row = NewCharacterTable[tribe][chosenClass];
            FilePath(HandOverBodyFile, sizeof HandOverBodyFile, row.body);
            FilePath(HandOverHeadFile, sizeof HandOverHeadFile, row.heads[chosenFace]);
            HandOverJob = row.job;
            HandOverStartField = -1; // a new character starts in the home town
            HandOverStartX = HandOverStartZ = 0;
            HandOverNewValues[0] = row.job;
            for (int i = 0; i < 5; ++i)
                HandOverNewValues[i + 1] = row.values[i];
            return 3;
        }
    }
    // The units stand still during the closing pages 5 and 6.
    if (page != 5 && page != 6) {
        for (int i = 0; i < CHAR_SLOTS; ++i) {
            if (characters[i].inUse) characters[i].Main();
            if (candidates[i].inUse) candidates[i].Main();
        }
    }
    if (page == targetPage) {
        if (page == 1 && tribeAlpha < 200) tribeAlpha += 4;
        // Runs only when page 2 is reached again: the request is made while leaving for page 3,
        // when page and targetPage already differ. Clearing candidateArrived lets the next chosen
        // unit walk and be stopped anew.
        if (page == 2 && relineRequested) {
            for (int i = 0; i < candidateCount; ++i) {
                smUNIT& unit = candidates[i];
                const int wx = CandidatePlaces[i][0] * 256, wz = CandidatePlaces[i][1] * 256;
                unit.SetPosition(wx, stage ? stage->TopHeight(wx, wz) : 0, wz, 0, 2048, 0);
                unit.SetMotionIndex(10, 0);
            }
            relineRequested = candidateArrived = 0;
        }
        if (page == 3) UpdatePortraitChar();
        if (page == 5) {
            // Page 5 moves on to page 6 either when the fade values are both 1, which starts
            // another fade, or at a click, which does not start one.
            if (blackReached == 1 && fadeDirection == 1) {
                targetPage = 6;
                StartFade();
            } else if (LeftButtonHeld || CharSelectDoubleClick) {
                targetPage = 6;
            }
        }
    }
    if (blackReached == 1 && fadeDirection == 1 && targetPage == 7) {
        if (lpConnData) CloseAllServerLinks();
        ReleaseCharacters();
        return 2;
    }
    // Camera travel between pages. The closing pages are left out, which also keeps the selected
    // index alive until the hand-over needs it.
    if (page != targetPage && page != 5 && page != 6 && targetPage != 5 && targetPage != 6) {
        // The way from page 1 to 2 takes 73 steps, so the mark shrinks from 128 to 55.
        if (page == 1 && targetPage == 2 && markSize > 0) --markSize;
        selected = hovered = -1;
        tribeAlpha = 0;
        if (page >= 0 && page <= 4 && targetPage >= 0 && targetPage <= 4) {
            // From page 0 to 1 the span is 17920: 17 steps of 1000 pass the 16800 mark, then 18
            // steps of 100 go more than 800 past the target, and the distance snaps to 94720. The
            // sign makes the same tests work for the way back.
            const int from = PageDistance[page], to = PageDistance[targetPage];
            const int span = std::abs(to - from);
            const int sign = to > from ? 1 : -1;
            cameraDistance += sign * cameraSpeed;
            // The last sixteenth of the way is slow; the camera runs 800 past and snaps back.
            if (sign * (cameraDistance - from) > span * 15 / 16) cameraSpeed = 100;
            if (sign * (cameraDistance - to) > 800) {
                cameraDistance = to;
                page = targetPage;
                cameraSpeed = 1000;
            }
        }
    }
    // The page changes only once the two fade values agree, so the old page stays current until
    // then.
    if (targetPage == 5 && (fadeDirection == blackReached)) page = 5;
    if (targetPage == 6) page = 6;
    // Going back from the face and name page drops the class, face and typed name, and the edit
    // field is emptied along with newName so the two do not differ.
    if (page == 3 && targetPage == 2) {
        chosenClass = chosenFace = -1;
        std::memset(newName, 0, sizeof newName);
        if (ChatEdit) SetWindowTextA(ChatEdit, "");
        ActiveChatEdit = nullptr;
    }
    // Entering page 3 preselects the middle of the three faces. The test for a negative face makes
    // this happen once per visit, so it does not overwrite the player's later choice.
    if (page == 2 && targetPage == 3 && chosenFace < 0) {
        chosenFace = 1;
        nameFocusWanted = 1;
        faceLoaded = 0;
    }
    // The unit walks towards negative z. Once past -106240, which is -415 whole units, it is
    // stopped and set exactly at -429, facing the camera; candidateArrived keeps this from
    // repeating.
    if (targetPage == 3 && chosenClass >= 0 && !candidateArrived) {
        smUNIT& unit = candidates[chosenClass];
        if (unit.pZ < -106240) {
            unit.SetMoveFlag(0);
            unit.SetPosition(unit.pX, unit.pY, -109824, 0, 2048, 0);
            candidateArrived = 1;
        }
    }
    return 1;
}

// Handles at most one button per call, each hit returning before the next is tested. Nothing
// reacts while a question or a notice is open.
void CharSelectScreen::HandleButtons() {
    if (confirmBox.shown || notice) return;
    const int mx = MousePosX, my = MousePosY, down = LeftButtonHeld;
    const bool noCharacters = characterCount == 0;
    // With no characters on page 0 the New button is tested in place of the select button; on
    // other pages the select button means go on.
    if (page == 0 && noCharacters ? newButton.HitTest(mx, my, down) : selectButton.HitTest(mx, my, down)) {
        // The New button in the select button's place opens the tribe page with that page's sound.
        PlaySelectSound(page == 0 && noCharacters ? 4 : 3);
        if (page == 0) {
            if (noCharacters) {
                targetPage = 1;
            } else if (selected < 0) {
                OpenNotice(40);
            } else {
                confirmMode = 2;
                confirmBox.shown = 1;
            }
        } else if (page == 1) {
            OpenNotice(50);
        } else if (page == 2) {
            if (chosenClass >= 0)
                ChooseCandidate();
            else
                OpenNotice(60);
        } else if (page == 3) {
            // Typing ends before the checks, whether or not the question then opens.
            ActiveChatEdit = nullptr;
            if (chosenClass < 0 || chosenFace < 0)
                OpenNotice(80);
            else
                AskCreate();
        }
        return;
    }
    if (exitButton.HitTest(mx, my, down)) {
        PlaySelectSound(3);
        // Leaving asks no question: the box stays hidden and OnMessageBox acts on mode 5 directly.
        confirmMode = 5;
        return;
    }
    if (page > 0 && backButton.HitTest(mx, my, down)) {
        PlaySelectSound(6);
        targetPage = page - 1;
        return;
    }
    if (page == 0 && selected >= 0 && deleteButton.HitTest(mx, my, down)) {
        PlaySelectSound(3);
        confirmMode = 1;
        confirmBox.shown = 1;
    }
}

// Carries out confirmMode: 1 deletes, 2 starts a listed character, 3 asks to create, 4 waits for
// the server's answer and 5 leaves. Once the screen is heading for page 5 or 6 it does nothing, so
// a confirmed start cannot be answered twice.
void CharSelectScreen::OnMessageBox() {
    if (targetPage == 5 || targetPage == 6) return;
    const int mx = MousePosX, my = MousePosY;
    if (confirmMode == 5) {
        StartFade();
        targetPage = 7;
        confirmMode = 0;
        confirmBox.shown = 0;
        return;
    }
    if (confirmMode == 4) {
        // Without a reply the mode stays 4 and the next call looks again.
        if (!CharSelectReply) return;
        // Mend: the result was read at offset 12 whatever the reply's size; the kept reply buffer
        // still holds an earlier, longer reply's bytes behind a short one, so a reply too short to
        // carry a result is a refusal, not whatever lies there.
        int32_t size = 0, result = 0;
        std::memcpy(&size, CharSelectReply, 4);
        if (size >= CHAR_ANSWER_MIN_SIZE)
            std::memcpy(&result,
                        static_cast<const char*>(CharSelectReply) + offsetof(smLOGIN_REQUEST, result),
                        sizeof result);
        // Cleared after the result has been copied out, so one reply is handled once.
        CharSelectReply = nullptr;
        // On success confirmMode is left at 4, because Main needs it on page 6 to hand over the
        // new character; a refusal resets it and empties the name.
        if (result == 1) {
            targetPage = 5;
            StartFade();
            std::snprintf(szCharName, sizeof szCharName, "%s", newName);
        } else {
            std::memset(newName, 0, sizeof newName);
            if (ChatEdit) SetWindowTextA(ChatEdit, "");
            OpenNotice(30);
            confirmMode = 0;
        }
        confirmBox.shown = 0;
        return;
    }
    if (!confirmBox.shown) return;
    int answer = confirmBox.Answer(mx, my, LeftButtonHeld);
    // Enter counts as yes for starting and creating, but not for deletion, which needs a click.
    // The key is cleared so that one press gives one answer.
    if (!answer && (confirmMode == 2 || confirmMode == 3) && KeyDownTable[VK_RETURN]) {
        KeyDownTable[VK_RETURN] = 0;
        answer = 1;
        confirmBox.shown = 0;
    }
    if (!answer) return;
    if (confirmMode == 1) {
        PlaySelectSound(3);
        if (answer == 1 && selected >= 0 && selected < CHAR_SLOTS && selected < CharListCount &&
            characters[selected].inUse) {
            // Positions 1 and 102 allow the deletion; 100 and 101 open notice 90 and other values
            // notice 100.
            const int position = IsCharacterInClan(&CharListRows[selected]);
            if (position == 1 || position == 102) {
                PlaySelectSound(5);
                characters[selected].ReleaseModels();
                // The slot is emptied but the later ones are not moved up, so their indices still
                // match their rows in the list.
                characters[selected].Init();
                --characterCount;
                if (lpConnData)
                    SendLoginRequest(MSG_LOGIN_REQUEST_B, LoginAccount, CharListRows[selected].name);
                selected = -1;
            } else if (position == 100 || position == 101) {
                OpenNotice(90);
            } else {
                OpenNotice(100);
            }
        }
        confirmMode = 0;
    } else if (confirmMode == 2) {
        if (answer == 1) {
            PlaySelectSound(11);
            targetPage = 5;
            // Up to level 10 the first loading image is shown; from 11 on one is picked at random.
            const int level = selected >= 0 ? CharListRows[selected].level : 0;
            ShowLoadingImage(level > 10 ? LoadingImageNames[std::rand() % LOADING_IMAGE_COUNT]
                                        : LoadingImageNames[0]);
            StartFade();
        } else {
            PlaySelectSound(3);
            confirmMode = 0;
        }
    } else if (confirmMode == 3) {
        if (answer == 1) {
            PlaySelectSound(11);
            // An old reply must be gone before the request is sent, or mode 4 would take it for
            // the answer to this one.
            CharSelectReply = nullptr;
            SendLoginRequest(MSG_LOGIN_REQUEST_C, LoginAccount, newName);
            confirmMode = 4;
            ShowLoadingImage(LoadingImageNames[0]);
        } else {
            PlaySelectSound(3);
            confirmMode = 0;
            nameFocusWanted = 1;
        }
    }
}

// Keeps newName equal to the valid start of the edit field: ASCII letters and digits up to the
// first other character, at most 15. Typing "Ab c" leaves "Ab" in both.
void CharSelectScreen::FilterName() {
    if (!ChatEdit) return;
    SendMessageA(ChatEdit, EM_LIMITTEXT, NAME_TYPED_MAX, 0);
    const bool paste = ((KeyDownTable[VK_CONTROL]) && (KeyDownTable['V'] || KeyDownTable['v'])) ||
                       (KeyDownTable[VK_SHIFT] && KeyDownTable[VK_INSERT]);
    // A paste is undone by writing back the last accepted name.
    if (paste) {
        SetWindowTextA(ChatEdit, newName);
        return;
    }
    char text[256] = "";
    GetWindowTextA(ChatEdit, text, sizeof text);
    int i = 0;
    while (text[i]) {
        const unsigned char c = (unsigned char)text[i];
        // Setting bit 0x20 folds upper case onto lower case, so one range test covers both.
        const bool ok = c < 128 && ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'));
        if (!ok) break;
        ++i;
    }
    // Must be read before the next line writes the terminator, which would hide that something was
    // cut off.
    const bool cut = text[i] != 0;
    text[std::min(i, NAME_TYPED_MAX)] = 0;
    std::snprintf(newName, sizeof newName, "%s", text);
    if (cut) {
        SetWindowTextA(ChatEdit, newName);
        const int n = int(std::strlen(newName));
        // Replacing the text moves the caret to the start; an empty selection at the end puts it
        // back where typing continues.
        SendMessageA(ChatEdit, EM_SETSEL, n, n);
    }
}
