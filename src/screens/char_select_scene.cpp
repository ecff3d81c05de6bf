// The character-selection scene: what the screen loads, the camera, the fade, and where every
// panel, button and text of its pages is drawn.
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/char_clan_checks.h"
#include "d3d9.h"
#include "d3dx9.h"
#include "effects/objects/effect_services.h"
#include "engine/ase_stage.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "gamedata/job_table.h"
#include "interface/interface_services.h"
#include "screens/screen_input.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "sound/bgm_stream.h"
#include "sound/sound_buffers.h"
#include "units/unit.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Loads, steps and draws the character selection, which moves through numbered pages: 0 the
// account's characters, 1 the tribes, 2 the classes, 3 the face and name, 5 and 6 the loading
// picture. LoadScene fills the images table that the drawing methods index, so it comes before
// Draw. Draw steps the fade first, then reads the mouse for the current page, draws the units,
// panels and boxes, and lays the fade's black over it all last. Page input waits until page equals
// targetPage, and many steps clear LeftButtonHeld after using a press so that later ones don't act
// on it again.
const char* const LoadingImageNames[LOADING_IMAGE_COUNT] = {
    "Map",         "map-all-all",   "map-all-mrin",  "map-all-tscr", "map-ch-ac",
    "map-ch-at",   "map-ch-ft",     "map-ch-knight", "map-ch-meca",  "map-ch-mg",
    "map-ch-pk",   "map-ch-pt",     "map-logo-RNS2", "map-logo-RNS", "map-SOD",
    "map-tw-nvsc", "map-tw-pillai", "map-tw-rica",   "map-user_001",
};

namespace {

// Register and ShowLoadingImage put this in front of their names, so the paths given to them, and
// those built by FaceFiles, are relative to it.
constexpr char LOGIN_FOLDER[] = "StartImage\\Login\\";

// One notice: number is what CharSelectScreen::notice must equal for it to show, and width is how
// far left of the screen's centre its box starts, so about half the box's width.
struct NoticeText {
    int number;
    int width;
    const char* text;
};
// DrawNotice looks a notice up here by number. A number without a row draws no box while a nonzero
// notice still holds back the page's input, so a new notice needs its row.
const NoticeText Notices[] = {
    {10, 100, "Hãy điền tên nhân vật"},
    {20, 128, "Vượt quá giới hạn số nhân vật cho phép."},
    {30, 128, "Tên nhân vật đã tồn tại"},
    {40, 100, "  Chọn một nhân vật   "},
    {50, 100, "    Chọn một bộ lạc     "},
    {60, 100, "    Chọn một class     "},
    {80, 100, "    Chọn khuôn mặt     "},
    {90, 128, "Không thể xóa nhân vật là chủ một clan"},
    {100, 128, "Không thể xác định thông tin clan"},
};

// Rows are tribes, columns class slots. Each name stands for two files: with "_" added it is the
// plain label, without it the lit one. The second row ends in nullptr, so NewCharacterCount[1]
// must not exceed 5, or LoadScene would format a null name.
const char* const ClassLabels[2][CHAR_SLOTS] = {
    {"T_cls-meca", "T_cls-ft", "T_cls-pkm", "T_cls-ac", "T_cls-assa", "T_cls-ma"},
    {"T-cls-knt", "T_cls-atlt", "T_cls-prts", "T_cls-mgc", "T_cls-sha", nullptr},
};
// Indexed by tribe and slot exactly as ClassLabels, so an added or moved class must change in both
// tables.
const char* const ClassPictures[2][CHAR_SLOTS] = {
    {"T_chr-meca", "T_chr-ft", "T_chr-pkm", "T_chr-ac", "T_chr-assa", "T_chr-ma"},
    {"T_chr-knt", "T_chr-atlt", "T_chr-prts", "T_chr-mgc", "T_chr-sha", nullptr},
};

// The returned number is what the callers keep in images and later pass to the 2D draw calls.
int Register(const char* file, int blend) {
    char path[128];
    std::snprintf(path, sizeof path, "%s%s", LOGIN_FOLDER, file);
    return RegisterImage(path, nullptr, 0, 0, 0, blend);
}

// The face picture files of a class slot: plain and highlighted, face 0..2.
void FaceFiles(int tribe, int slot, int face, char* plain, char* lit, size_t size) {
    if (tribe == 0) {
        if (slot <= 2) {
            // The slot picks the letter and the face counts from 1 in the file name: slot 1, face
            // 0 gives CharSelect\TmB01-01.tga for plain and TmB01-02.tga for lit.
            std::snprintf(plain, size, "CharSelect\\Tm%c%02d-01.tga", 'A' + slot, face + 1);
            std::snprintf(lit, size, "CharSelect\\Tm%c%02d-02.tga", 'A' + slot, face + 1);
        } else if (slot == 3) {
            std::snprintf(plain, size, "CharSelect\\TfD%02d-01.tga", face + 1);
            std::snprintf(lit, size, "CharSelect\\TfD%02d-02.tga", face + 1);
        } else {
            // Slots 4 and 5 mark plain and lit with -a and -b where the slots before them use -01
            // and -02, which is why they can't share the formats above.
            const char letter = slot == 4 ? 'E' : 'F';
            std::snprintf(plain, size, "CharSelect\\Tf%c%02d-a.tga", letter, face + 1);
            std::snprintf(lit, size, "CharSelect\\Tf%c%02d-b.tga", letter, face + 1);
        }
        return;
    }
    // Five stems for the second tribe's five classes, so slot must stay in 0 to 4 here.
    static const char* const Stems[5] = {"MmA0", "MfB0", "Mfc0", "Mmd0", "Mme0"};
    // The second class's faces are stored in the order 2, 1, 3.
    const int number = slot == 1 ? (face == 0 ? 2 : face == 1 ? 1 : 3) : face + 1;
    // Slot 1 with face 0 becomes number 2 and gives Moryon\MfB02-a.tga; any other slot with face 0
    // has number 1.
    std::snprintf(plain, size, "Moryon\\%s%d-a.tga", Stems[slot], number);
    std::snprintf(lit, size, "Moryon\\%s%d-b.tga", Stems[slot], number);
}

// A key pressed in this frame's key table: it dismisses a notice like a click.
bool AnyKeyPressed() {
    // Only the value 1 counts as a press; an entry holding anything else doesn't dismiss the
    // notice.
    for (BYTE k : KeyDownTable)
        if (k == 1) return true;
    return false;
}

} // namespace

void CharSelectScreen::LoadScene() {
    // Without a device no font is made. DrawInfoPanel tests font and falls back to DrawStartText,
    // so the panel's text doesn't depend on it.
    if (lpD3DDevice)
        D3DXCreateFontA(lpD3DDevice, 16, 0, 400, 1, FALSE, 163, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        VARIABLE_PITCH, "Tahoma", &font);
    stage = LoadAseStage("cSelect\\Login.ASE", nullptr);
    if (stage) stage->ready = 1;
    // The stage's own textures are loaded here, ahead of SyncTextures, which works on the stage's
    // material set. The images registered further down get their own pass at the end of the
    // method.
    LoadPendingTextures();
    if (stage && stage->materialSet) stage->materialSet->SyncTextures();
    selectButton.Init("StartImage\\Login\\CharSelect\\Bt_select.tga", 128, 32);
    // The range is narrower than the 128 by 32 picture, so the picture's left and right margins
    // don't react to the mouse.
    selectButton.SetHitRange(10, 0, 110, 32);
    backButton.Init("StartImage\\Login\\CharSelect\\Bt_back.tga", 128, 32);
    backButton.SetHitRange(20, 0, 103, 32);
    exitButton.Init("StartImage\\Login\\CharSelect\\Bt_exit.tga", 128, 32);
    exitButton.SetHitRange(15, 0, 108, 32);
    deleteButton.Init("StartImage\\Login\\CharSelect\\Bt_delet.tga", 128, 32);
    deleteButton.SetHitRange(10, 0, 108, 32);
    newButton.Init("StartImage\\Login\\CharSelect\\bt-NewChar.tga", 128, 32);
    newButton.SetHitRange(10, 0, 110, 32);

    // The order must follow the CS_ constants from CS_FRAME_L on, since the index alone ties a
    // file to its place: entry 4, mainbox_CN1, is the first corner and entry 8 the title box.
    const char* frame[] = {"mainbox_L",   "mainbox_T",   "mainbox_R",   "mainbox_D", "mainbox_CN1",
                           "mainbox_CN2", "mainbox_CN3", "mainbox_CN4", "title-box", "title-txt30"};
    for (int i = 0; i < 10; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "CharSelect\\%s.tga", frame[i]);
        images[CS_FRAME_L + i] = Register(file, 1);
    }
    const char* tribePage[] = {"mark_T",    "T-tempscron", "mark_M",    "T-Didazo",
                               "T-ex_tscr", "T-ex_mrin",   "mark_box1", "mark_box2"};
    for (int i = 0; i < 8; ++i) {
        // The second tribe's mark, title and description are registered only when that tribe is
        // offered. Skipping with continue leaves i counting, so the files after them still land at
        // their own places.
        if (!twoTribes && (i == 2 || i == 3 || i == 5)) continue;
        char file[64];
        std::snprintf(file, sizeof file, "CharSelect\\%s.tga", tribePage[i]);
        images[CS_MARK_T + i] = Register(file, 0);
    }
    const char* logos[] = {"LogoNight", "LogoAt", "LogoPristess", "LogoMegi"};
    for (int i = 0; i < 4; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "Moryon\\%s.tga", logos[i]);
        images[CS_LOGO + i] = Register(file, 0);
    }
    images[CS_CLASS_BOX1] = Register("CharSelect\\T_cls-box1.tga", 0);
    images[CS_CLASS_BOX2] = Register("CharSelect\\T_cls-box2.tga", 0);
    // Labels and faces are stored in pairs, plain then lit, with CHAR_SLOTS places kept for each
    // tribe even where it has fewer classes. With CHAR_SLOTS at 6, tribe 1 and slot 2 have their
    // labels at offsets 16 and 17, and the pair for face 1 at ((6 + 2) * 3 + 1) * 2 = 50 and 51.
    // DrawPageImages and DrawFacePage repeat these sums, so a change here must be made there too.
    for (int t = 0; t < (twoTribes ? 2 : 1); ++t) {
        for (int s = 0; s < NewCharacterCount[t]; ++s) {
            char file[64];
            std::snprintf(file, sizeof file, "CharSelect\\%s_.tga", ClassLabels[t][s]);
            images[CS_CLASS_LABEL + (t * CHAR_SLOTS + s) * 2] = Register(file, 0);
            std::snprintf(file, sizeof file, "CharSelect\\%s.tga", ClassLabels[t][s]);
            images[CS_CLASS_LABEL + (t * CHAR_SLOTS + s) * 2 + 1] = Register(file, 0);
            std::snprintf(file, sizeof file, "CharSelect\\%s.tga", ClassPictures[t][s]);
            images[CS_CLASS_PICTURE + t * CHAR_SLOTS + s] = Register(file, 0);
            for (int f = 0; f < 3; ++f) {
                char plain[64], lit[64];
                FaceFiles(t, s, f, plain, lit, sizeof plain);
                const int index = CS_FACE + ((t * CHAR_SLOTS + s) * 3 + f) * 2;
                images[index] = Register(plain, 0);
                images[index + 1] = Register(lit, 0);
            }
        }
    }
    images[CS_FACE_BIG1] = Register("CharSelect\\face_bigbox1.tga", 0);
    images[CS_FACE_BIG2] = Register("CharSelect\\face_bigbox2.tga", 0);
    images[CS_FACE_BOX_PLAIN] = Register("CharSelect\\face_box_.tga", 0);
    images[CS_FACE_BOX] = Register("CharSelect\\face_box.tga", 0);
    images[CS_FACE_BOX2] = Register("CharSelect\\face_box2.tga", 0);
    images[CS_NEW_CHAR] = Register("CharSelect\\New_char.tga", 0);
    images[CS_USER_INFO] = Register("UserCharacterInfo.tga", 0);
    images[CS_CHAR_INFO] = Register("CharacterInfo.tga", 0);
    images[CS_BLACK] = Register("BlackBox.tga", 1);
    faceTexture = LoadImageTexture("StartImage\\Login\\SelectFace.bmp");
    noticeBox.LoadImages();
    confirmBox.LoadImages();
    // Second pass, for what was registered since the first one. It has to stay after the two
    // boxes' LoadImages so that their pictures are included.
    LoadPendingTextures();
}

// Each pointer is cleared once its object is given back, so a second call doesn't release it again
// and the null tests in Draw and DrawInfoPanel keep working.
void CharSelectScreen::ReleaseScene() {
    if (font) font->Release();
    font = nullptr;
    ClearPortrait();
    delete stage;
    stage = nullptr;
    ReleaseCharacters();
    ReleaseCandidates();
    if (loadingImage) loadingImage->Release();
    loadingImage = nullptr;
    // Released with the scene rather than left behind with every new selection screen.
    if (faceTexture) faceTexture->Release();
    faceTexture = nullptr;
    ReleaseClanModuleImages();
}

// Gives back the previous picture first, as only one is held. The name "Map" gives
// StartImage\Login\Loading\Map.bmp. If nothing could be loaded the pointer is null and Draw leaves
// pages 5 and 6 plain black.
void CharSelectScreen::ShowLoadingImage(const char* name) {
    if (loadingImage) loadingImage->Release();
    char path[128];
    std::snprintf(path, sizeof path, "%sLoading\\%s.bmp", LOGIN_FOLDER, name);
    loadingImage = LoadImageTexture(path);
}

// Sets the angles and offsets from which Draw works out the camera in each frame. cameraDistance
// is not touched, so a caller that needs a certain distance sets it separately.
void CharSelectScreen::ResetSceneCamera() {
    cameraAngleX = 90, cameraAngleY = 0, cameraAngleZ = 0;
    cameraOffsetX = 0, cameraOffsetY = 4096, cameraOffsetZ = 0;
    bobSteps = 0;
}

// The side the last finished fade ended on decides the direction: from full black it clears,
// otherwise it darkens. A fade is running for as long as fadeDirection differs from blackReached,
// and only StepFade brings them together. A call during a fade starts the same fade again from its
// beginning.
void CharSelectScreen::StartFade() {
    if (blackReached == 1) {
        fadeDirection = 0;
        blackAlpha = 255;
        musicVolume = 0;
    } else {
        fadeDirection = 1;
        blackAlpha = 0;
        musicVolume = 350;
    }
}

// Moves the fade one step per Draw. Darkening adds 8, so 255 is reached on the 32nd step; clearing
// takes off 6 and ends on the 43rd. The min and max stop the last step at exactly 255 or 0, which
// the end tests compare with.
void CharSelectScreen::StepFade() {
    // On the loading pages the picture still fades but no volume is sent to the music or the
    // sounds.
    const bool quiet = page == 5 || page == 6;
    if (fadeDirection != blackReached) {
        // A key or a press ends the fade at once; the press is used up.
        bool skip = LeftButtonHeld != 0;
        for (BYTE k : KeyDownTable)
            if (k == 1) skip = true;
        // Only sets the values to their end. The step below then clamps them there and marks the
        // fade finished in this same call. Clearing LeftButtonHeld keeps the press from also
        // choosing something on the page, as Draw reads it after StepFade.
        if (skip) {
            LeftButtonHeld = 0;
            if (fadeDirection == 0)
                blackAlpha = 0, musicVolume = 350;
            else
                blackAlpha = 255, musicVolume = 0;
        }
        if (fadeDirection == 1) {
            blackAlpha = std::min(blackAlpha + 8, 255);
            if (!quiet) musicVolume = std::max(musicVolume - 10, 0);
            if (blackAlpha == 255) {
                blackReached = 1;
                // The black is full before the music is silent: 32 steps of 10 take 350 down to
                // 30, so the rest is dropped here.
                musicVolume = quiet ? musicVolume : 0;
            }
        } else {
            blackAlpha = std::max(blackAlpha - 6, 0);
            if (!quiet) musicVolume = std::min(musicVolume + 10, 350);
            if (blackAlpha == 0) blackReached = 0;
        }
        if (!quiet) {
            // The three sounds follow the music's volume, with 9 and 10 held 50 above it.
            SetBgmVolume(musicVolume);
            SetWavVolume(8, DWORD(musicVolume));
            SetWavVolume(9, DWORD(musicVolume + 50));
            SetWavVolume(10, DWORD(musicVolume + 50));
        }
    }
}

// Returns the index of the unit under the mouse, or -1. When several projected boxes hold the
// mouse the one with the smallest depth wins, so a unit in front hides those behind it; at equal
// depth the lower index stays.
int CharSelectScreen::PickUnit(smUNIT* units, int count) {
    int best = -1, bestDepth = 0;
    for (int i = 0; i < count && i < CHAR_SLOTS; ++i) {
        if (!units[i].inUse) continue;
        int rect[4];
        const int depth = MainPipeline.ProjectBox(units[i].pX, units[i].pY + 8192, units[i].pZ, 8192,
                                                  8192 * 2, rect, nullptr);
        // A depth of 0 or less means there is no usable rectangle on the screen, so rect isn't
        // read.
        if (depth <= 0) continue;
        if (StartInside(MousePosX, MousePosY, rect[0], rect[1], rect[2], rect[3]) &&
            (best < 0 || depth < bestDepth)) {
            best = i;
            bestDepth = depth;
        }
    }
    return best;
}

void CharSelectScreen::DrawFrame() {
    const int w = WinSizeX, h = WinSizeY;
    DrawImagePart(images[CS_BLACK], 0, 0, float(w), 70, 0, 0, 32, 32, 150);
    DrawImagePart(images[CS_BLACK], 0, float(h - 50), float(w), 70, 0, 0, 32, 32, 150);
    // The strips are built from 64-pixel tiles and a cut last one: a width of 800 takes 12 whole
    // tiles and a piece of 32, a width of 1280 exactly 20 and no piece.
    const int tiles = w / 64, rest = w % 64;
    for (int i = 0; i < tiles; ++i) {
        DrawImageRect(images[CS_FRAME_T], 4 + 64 * i, 68, 0, 0, 64, 8, 255);
        DrawImageRect(images[CS_FRAME_D], 4 + 64 * i, h - 54, 0, 0, 64, 8, 255);
    }
    if (rest) {
        DrawImageRect(images[CS_FRAME_T], 4 + 64 * tiles, 68, 0, 0, rest, 8, 255);
        DrawImageRect(images[CS_FRAME_D], 4 + 64 * tiles, h - 54, 0, 0, rest, 8, 255);
    }
    // The side strips fill what the top 70 pixels and the lower part leave over: a height of 600
    // gives 460, which is 7 tiles and a piece of 12. The max gives no tiles instead of a negative
    // count in a very low window.
    const int side = std::max(h - 140, 0), rows = side / 64, restRows = side % 64;
    for (int i = 0; i < rows; ++i) {
        DrawImageRect(images[CS_FRAME_L], 0, 70 + 64 * i, 0, 0, 8, 64, 255);
        DrawImageRect(images[CS_FRAME_R], w - 8, 70 + 64 * i, 0, 0, 8, 64, 255);
    }
    if (restRows) {
        DrawImageRect(images[CS_FRAME_L], 0, 70 + 64 * rows, 0, 0, 8, restRows, 255);
        DrawImageRect(images[CS_FRAME_R], w - 8, 70 + 64 * rows, 0, 0, 8, restRows, 255);
    }
    // Drawn after the strips so that the corners cover their ends.
    DrawImageRect(images[CS_CORNER1], 0, 68, 0, 0, 130, 64, 255);
    DrawImageRect(images[CS_CORNER1 + 1], w - 130, 68, 0, 0, 130, 64, 255);
    DrawImageRect(images[CS_CORNER1 + 2], 0, h - 112, 0, 0, 130, 64, 255);
    DrawImageRect(images[CS_CORNER1 + 3], w - 130, h - 112, 0, 0, 130, 64, 255);
}

// Draws the buttons and pictures of the current page. Draw calls it only when no page change is
// under way, so page alone decides what appears.
void CharSelectScreen::DrawPageImages() {
    const int w = WinSizeX, h = WinSizeY, mx = MousePosX, my = MousePosY;
    const bool boxOpen = confirmBox.shown || notice;
    if (page == 0) {
        // The same rectangle Draw tests for a press that starts a new character; the two must
        // change together, or the lit picture would no longer show where a press counts. At a
        // height of 600 it runs from y 70 to 280.
        const bool inNewArea =
            StartInside(mx, my, centreX - 128, h / 4 - 80, centreX + 128, h / 4 + 130) && !boxOpen;
        // With no characters yet the picture is shown all the time at the pulsing alpha. Otherwise
        // it appears only under the mouse, at full strength.
        if (characterCount == 0 || inNewArea)
            DrawImageRect(images[CS_NEW_CHAR], centreX - 128, 150, 0, 0, 256, 64,
                          inNewArea ? 255 : int(pulseAlpha));
        if (selected >= 0) deleteButton.Draw(0, h - 40, 255);
        (characterCount == 0 ? newButton : selectButton).Draw(centreX - 120, h - 40, 255);
        exitButton.Draw(centreX - 10, h - 40, 255);
    } else if (page >= 1 && page <= 3) {
        selectButton.Draw(centreX - 150, h - 40, 255);
        backButton.Draw(centreX - 50, h - 40, 255);
        exitButton.Draw(centreX + 50, h - 40, 255);
    }
    if (page == 1) {
        const int top = h / 5;
        // The marks react only from alpha 200 on, the same limit Draw sets for the press, so a
        // mark never lights up before it can be chosen.
        const bool onT =
            tribeAlpha >= 200 && !notice && StartInside(mx, my, w / 2 - 140, top, w / 2 - 10, top + 130);
        const bool onM =
            tribeAlpha >= 200 && !notice && StartInside(mx, my, w / 2 + 12, top, w / 2 + 142, top + 130);
        DrawImageRect(images[CS_MARK_T], w / 2 - 140, top, 0, 0, 128, 128, onT ? 255 : tribeAlpha);
        DrawImageRect(images[CS_TITLE_T], w / 2 - 146, top + 118, 0, 0, 128, 32, onT ? 255 : tribeAlpha);
        if (onT) {
            DrawImageRect(images[CS_MARK_BOX1], w / 2 - 315, top + 150, 0, 0, 256, 256, 255);
            DrawImageRect(images[CS_MARK_BOX2], w / 2 - 59, top + 150, 0, 0, 32, 256, 255);
            DrawImageRect(images[CS_EX_T], w / 2 - 296, top + 162, 0, 0, 256, 128, 255);
        }
        DrawImageRect(images[CS_MARK_M], w / 2 + 12, top, 0, 0, 128, 128, onM ? 255 : tribeAlpha);
        DrawImageRect(images[CS_TITLE_M], w / 2 + 6, top + 118, 0, 0, 128, 32, onM ? 255 : tribeAlpha);
        if (onM) {
            DrawImageRect(images[CS_MARK_BOX1], w / 2 + 12, top + 150, 0, 0, 256, 256, 255);
            DrawImageRect(images[CS_MARK_BOX2], w / 2 + 268, top + 150, 0, 0, 32, 256, 255);
            DrawImageRect(images[CS_EX_M], w / 2 + 31, top + 162, 0, 0, 256, 256, 255);
        }
    } else if (page == 2) {
        for (int i = 0; i < candidateCount; ++i) {
            int rect[4];
            // The class label hangs on the projected box of its unit, and a unit without a usable
            // projection gets none. The last size is half the one PickUnit uses, so the label's
            // rectangle is not the one the mouse is tested against.
            if (MainPipeline.ProjectBox(candidates[i].pX, candidates[i].pY + 8192, candidates[i].pZ, 8192,
                                        8192, rect, nullptr) <= 0)
                continue;
            const bool lit = i == hovered || i == chosenClass;
            DrawImageRect(images[CS_CLASS_LABEL + (tribe * CHAR_SLOTS + i) * 2 + (lit ? 1 : 0)], rect[0] - 10,
                          rect[1] - 15, 0, 0, 128, 32, 255);
        }
        // The large class picture is only a preview: it goes away once the class under the mouse
        // is the chosen one, leaving the view of the model free.
        if (hovered >= 0 && hovered != chosenClass) {
            DrawImageRect(images[CS_CLASS_BOX1], w / 2 - 140, h / 5, 0, 0, 256, 256, 255);
            DrawImageRect(images[CS_CLASS_BOX2], w / 2 + 116, h / 5, 0, 0, 32, 256, 255);
            DrawImageRect(images[CS_CLASS_PICTURE + tribe * CHAR_SLOTS + hovered], w / 2 - 130, h / 5 + 4, 0,
                          0, 256, 256, 255);
        }
    } else if (page == 3) {
        DrawImagePart(images[CS_BLACK], 150, 410, 500, 138, 0, 0, 32, 32, 20);
    }
}

void CharSelectScreen::DrawInfoPanel(int index) {
    // PickUnit's -1 for no unit arrives here unfiltered and is turned away by this test. The index
    // is a character's slot and is used directly as its row in CharListRows.
    if (index < 0 || index >= CharListCount || notice) return;
    const CharListRow& row = CharListRows[index];
    const int w = WinSizeX, h = WinSizeY;
    const int y0 = h / 5 + h / 2;
    // The clan's panel lies over the plain one; without a clan only its lower part does.
    DrawImageRect(images[CS_USER_INFO], w / 2 - 128, y0, 0, 0, 256, 128, 255);
    if (row.hasClan)
        DrawImageRect(images[CS_CHAR_INFO], w / 2 - 128, y0, 0, 0, 256, 128, 255);
    else
        DrawImageRect(images[CS_CHAR_INFO], w / 2 - 128, y0 + 13, 0, 33, 256, 95, 255);
    // The text moves with the panel's form. At a height of 600 y0 is 420, so the name's line is at
    // 455 with a clan and at 435 without one.
    const int y1 = row.hasClan ? y0 + 15 : y0 - 5, x = w / 2 - 13;
    char level[16];
    std::snprintf(level, sizeof level, "%d", row.level);
    // Job codes 5 to 8 and 10 belong to the second tribe; any other code, 9 included, is shown
    // under the first tribe's name.
    const bool didazo = (row.jobCode >= 5 && row.jobCode <= 8) || row.jobCode == 10;
    const sJOB_DATA* job = GetJobData(row.jobCode, 0);
    auto text = [this](int tx, int ty, const char* t, int n, DWORD colour) {
        if (font)
            DrawFontText(font, tx, ty, t, n, colour);
        else
            DrawStartText(tx, ty, t, n, colour);
    };
    // strnlen stops at the array's end, so a name that fills its field without a closing zero
    // isn't read past it.
    text(x, y1 + 20, row.name, int(strnlen(row.name, sizeof row.name)), RGB(255, 250, 235));
    text(x, y1 + 40, level, int(std::strlen(level)), RGB(255, 220, 100));
    const char* tribeName = didazo ? "Didazo" : "Didudovov";
    text(x, y1 + 60, tribeName, int(std::strlen(tribeName)), RGB(255, 250, 235));
    if (job && job->name) text(x, y1 + 80, job->name, int(std::strlen(job->name)), RGB(255, 250, 235));
    if (row.hasClan) {
        text(w / 2 + 4, y1, row.clanName, int(strnlen(row.clanName, sizeof row.clanName)),
             RGB(230, 240, 255));
        // clanMark counts from 1, with 0 for no mark, so mark 3 is entry 2 of charClanCache. A
        // value outside the cache passes a null texture instead of reading beyond the array.
        const int mark = row.clanMark;
        DrawClippedImage(w / 2 - 16, y1 + 77,
                         mark > 0 && mark <= CHAR_CLAN_CACHE_SIZE ? charClanCache[mark - 1].markImage16
                                                                  : nullptr,
                         0, 0, 16, 16, 1);
    }
}

// Mixes two layouts: the large portrait box grows with the window from an 800 by 600 plan, while
// the three face boxes keep their size in an 800-wide strip centred in the window.
void CharSelectScreen::DrawFacePage() {
    const int w = WinSizeX, h = WinSizeY, left = w / 2 - 400;
    // Whole-number scaling that drops the fraction: a width of 1024 gives 327.
    const int size = w * 256 / 800;
    // 1280 by 1024 is not 4:3, and the plain sum would put the top at 139; this size has its own
    // value.
    const int top = (w == 1280 && h == 1024) ? 170 : h * 82 / 600;
    DrawImagePart(images[CS_FACE_BIG1], float(w * 272 / 800), float(top), float(size), float(size), 0, 0, 256,
                  256, 255);
    DrawImagePart(images[CS_FACE_BIG2], float(w * 272 / 800), float(top + size), float(size),
                  float(h * 128 / 600), 0, 0, 256, 128, 255);
    DrawCharPortrait(0.5f, 0.4f, 1);
    // The face pictures are found by class, so without one the index below would point in front of
    // the class's places. The portrait above needs no class.
    if (chosenClass < 0) return;
    const int offsets[3] = {208, 336, 464};
    for (int f = 0; f < 3; ++f) {
        const int x = left + offsets[f], y = h - 178;
        const int index = CS_FACE + ((tribe * CHAR_SLOTS + chosenClass) * 3 + f) * 2;
        if (f == chosenFace) {
            DrawImageRect(images[CS_FACE_BOX], x, y, 0, 0, 128, 128, 255);
            DrawImageRect(images[index + 1], x, y, 0, 0, 128, 128, 255);
        } else if (StartInside(MousePosX, MousePosY, x, h - 198, x + 128, h - 70)) {
            DrawImageRect(images[CS_FACE_BOX], x, y, 0, 0, 128, 128, 180);
            DrawImageRect(images[index], x, y, 0, 0, 128, 128, 200);
        } else {
            DrawImageRect(images[CS_FACE_BOX_PLAIN], x, y, 0, 0, 128, 128, 150);
            DrawImageRect(images[index], x, y, 0, 0, 128, 128, 150);
        }
    }
    DrawImageRect(images[CS_FACE_BOX2], left + 305, h - 66, 0, 0, 64, 16, 255);
    DrawImageRect(images[CS_FACE_BOX2], left + 433, h - 66, 0, 0, 64, 16, 255);
}

void CharSelectScreen::DrawNotice() {
    const int w = WinSizeX, h = WinSizeY;
    for (const NoticeText& n : Notices)
        if (n.number == notice) noticeBox.DrawTextBox(w / 2 - n.width, h / 2 + h / 6, n.text, 0, 0, 0);
    static const char* const Questions[4] = {"", "Bạn có muốn xóa?", "Tiếp tục với nhân vật này?",
                                             "Đồng ý tạo nhân vật này?"};
    // confirmMode is the index into Questions, so only 1 to 3 may pass. Mode 1, the deletion, is
    // asked in red.
    if (confirmBox.shown && confirmMode >= 1 && confirmMode <= 3) {
        const int width = confirmMode == 3 ? 150 : 128;
        confirmBox.Draw(w / 2 - width, h / 2 + h / 6, Questions[confirmMode],
                        confirmMode == 1 ? RGB(255, 0, 0) : RGB(255, 255, 255));
        // Darkens the button row, whose buttons stand at h - 40, while a question is open.
        DrawImagePart(images[CS_BLACK], 0, float(h - 47), float(w), float(h), 0, 0, 32, 32, 120);
    }
}

// One frame of the screen, input and drawing together. The order matters twice: the fade and the
// notice take their press before the page can, and what is drawn later lies over what came before.
int CharSelectScreen::Draw() {
    const int w = WinSizeX, h = WinSizeY, mx = MousePosX, my = MousePosY;
    StepFade();
    // Any click or key closes the notice, and the press is used up so that it doesn't also select
    // what lies behind the box. Notice 10 asks for a name, so closing it sends the typing back to
    // the name field.
    if (notice && (LeftButtonHeld || CharSelectDoubleClick || AnyKeyPressed())) {
        if (notice == 10) nameFocusWanted = 1;
        notice = 0;
        LeftButtonHeld = 0;
    }
    OnMessageBox();

    // Turns a point cameraDistance behind the origin by the camera's angles. The result comes back
    // in the global TransformResult, so it is copied out before anything else can use it.
    smRotatePoint(0, 0, -cameraDistance, cameraAngleX, cameraAngleY, cameraAngleZ);
    const int cx = TransformResult.x + cameraOffsetX, cy = TransformResult.y + cameraOffsetY,
              cz = TransformResult.z + cameraOffsetZ;
    if (lpD3DDevice) lpD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    MainPipeline.SetView(cx, cy, cz, cameraAngleX, cameraAngleY, cameraAngleZ);
    SetUnitDrawCamera(cx, cy, cz, cameraAngleX, cameraAngleY, cameraAngleZ);
    if (stage) stage->DrawWithProps(cx, cy, cz, cameraAngleX, cameraAngleY, cameraAngleZ);

    // settled means no page change is pending, idle that no fade is running. The page's input asks
    // only for settled, since StepFade already uses up a press made during a fade.
    const bool settled = page == targetPage;
    const bool idle = fadeDirection == blackReached;
    if (settled && !confirmBox.shown && !notice) {
        if (page == 0) {
            // Updated only while no question or notice is open, so the unit under the mouse at
            // that moment stays lit behind the box.
            hovered = PickUnit(characters, CHAR_SLOTS);
            if (LeftButtonHeld) {
                // The flag stays set while the button is held: the click sound plays for a new
                // selection only, not again each time it ends under a held button.
                if (hovered >= 0) {
                    if (selected != hovered && !IsWavPlaying(7)) PlayWav(7, 0, 400, 2205);
                    selected = hovered;
                } else if (StartInside(mx, my, 0, 60, w, h - 60)) {
                    selected = -1;
                }
                const bool inNewArea =
                    StartInside(mx, my, centreX - 128, h / 4 - 80, centreX + 128, h / 4 + 130);
                // Mend: the characters' upper bodies stand in the area, and a press that selected one
                // opened the tribe page as well. A press on a character model in the area selects
                // it and stays on the page.
                if (inNewArea && hovered < 0) {
                    LeftButtonHeld = 0;
                    // Up to 5 existing characters leave room for another; with 6 notice 20 is
                    // shown and the page stays.
                    if (characterCount <= 5) {
                        PlayWav(4, 0, 400, 2205);
                        targetPage = 1;
                    } else {
                        OpenNotice(20);
                    }
                }
            }
            // The button row is left out, so two quick clicks on a button don't also ask whether
            // to continue with the character.
            if (CharSelectDoubleClick && selected >= 0 && my < h - 50) {
                CharSelectDoubleClick = 0;
                confirmMode = 2;
                confirmBox.shown = 1;
            }
        } else if (page == 1 && LeftButtonHeld && tribeAlpha >= 200) {
            const int top = h / 5;
            if (StartInside(mx, my, w / 2 - 140, top - 1, w / 2 - 10, top + 131)) {
                LeftButtonHeld = 0;
                // The second tribe can be pressed only when twoTribes is set. Both rectangles
                // reach one pixel further up and down than those that light the marks.
                ChooseTribe(0);
            } else if (twoTribes && StartInside(mx, my, w / 2 + 12, top - 1, w / 2 + 142, top + 131)) {
                LeftButtonHeld = 0;
                ChooseTribe(1);
            }
        } else if (page == 2) {
            hovered = PickUnit(candidates, candidateCount);
            if (LeftButtonHeld) {
                if (hovered >= 0) {
                    if (chosenClass != hovered && !IsWavPlaying(7)) PlayWav(7, 0, 400, 2205);
                    // On this page selected repeats chosenClass, and the two are cleared together
                    // as well.
                    selected = chosenClass = hovered;
                } else if (StartInside(mx, my, 0, 70, w, h - 50)) {
                    selected = chosenClass = -1;
                }
            }
            // The mouse must still be over the chosen class, so a double click on empty ground or
            // on the buttons doesn't accept it.
            if (CharSelectDoubleClick && chosenClass >= 0 && hovered == chosenClass) {
                CharSelectDoubleClick = 0;
                ChooseCandidate();
            }
        } else if (page == 3 && LeftButtonHeld && chosenClass >= 0) {
            const int left = w / 2 - 400, offsets[3] = {208, 336, 464};
            int face = -1;
            for (int f = 0; f < 3; ++f)
                if (StartInside(mx, my, left + offsets[f] - 1, h - 198, left + offsets[f] + 128, h - 70))
                    face = f;
            if (face >= 0) {
                LeftButtonHeld = 0;
                // Models are changed only for a different face. A press on the current one just
                // asks for the name field again.
                if (face != chosenFace) {
                    char body[128], head[128];
                    const NewCharacterRow& row = NewCharacterTable[tribe][chosenClass];
                    std::snprintf(body, sizeof body, "char\\tmABCD\\%s", row.body);
                    std::snprintf(head, sizeof head, "char\\tmABCD\\%s", row.heads[face]);
                    ChangeCandidateModel(body, head, chosenClass);
                }
                chosenFace = face;
                nameFocusWanted = 1;
            } else if (StartInside(mx, my, 0, 0, 800, 546)) {
                chosenFace = -1;
            }
        }
    }
    // Both sets go through the same loop, since inUse tells which units exist. On page 0
    // characters can light up and on page 2 candidates; on other pages nobody does.
    for (int i = 0; i < CHAR_SLOTS; ++i) {
        for (smUNIT* unit : {&characters[i], &candidates[i]}) {
            if (!unit->inUse) continue;
            const bool isCharacter = unit == &characters[i];
            const bool lit = isCharacter ? (page == 0 && (i == hovered || i == selected))
                                         : (page == 2 && (i == hovered || i == chosenClass));
            const bool chosen = isCharacter ? i == selected : i == chosenClass;
            // A lit unit that is chosen gets 120 and one merely under the mouse 50, so the choice
            // stays the brighter of the two.
            const int add = lit ? (chosen ? 120 : 50) : 0;
            MainPipeline.colourOffsetR = MainPipeline.colourOffsetG = MainPipeline.colourOffsetB = add;
            unit->Draw();
        }
    }
    // The offsets belong to the shared pipeline and not to a unit; left set, they would tint the
    // effects and whatever else is drawn through it next.
    MainPipeline.colourOffsetR = MainPipeline.colourOffsetG = MainPipeline.colourOffsetB = 0;
    DrawEffectSystems(cx, cy, cz, cameraAngleX, cameraAngleY, cameraAngleZ);

    if (targetPage != 6) DrawFrame();
    DrawImageRect(images[CS_TITLE_BOX], w / 2 - 128, 0, 0, 0, 256, 128, 255);
    if (page >= 0 && page <= 3)
        DrawImageRect(images[CS_TITLE_TEXT], w / 2 - 64, 53, 0, 30 * page, 128, 30, 255);
    // Buttons stay while the screen darkens, when blackReached is still 0, but are held back while
    // it clears from black, until that fade is finished.
    if (settled && (idle || blackReached == 0)) {
        HandleButtons();
        DrawPageImages();
    }
    // Between the tribe and class pages the chosen tribe's mark is shown around a fixed centre.
    // markSize serves as both its side and its alpha, so the mark is fainter the smaller it is.
    if (page == 1 && targetPage == 2 && markSize > 0) {
        const int s = markSize;
        DrawImageRect(images[tribe ? CS_MARK_M : CS_MARK_T], w / 2 - s / 2, h / 3 - s / 2 - 40, 0, 0, s, s,
                      s);
    }
    NextTextureFrame();
    if (settled && idle) {
        if (page == 0) DrawInfoPanel(hovered);
        if (page == 3) {
            // Entering the page with a face already chosen involves no press on a face, so its
            // model is put on here. faceLoaded keeps this from being repeated in each frame.
            if (!faceLoaded && chosenClass >= 0 && chosenFace >= 0) {
                faceLoaded = 1;
                char body[128], head[128];
                const NewCharacterRow& row = NewCharacterTable[tribe][chosenClass];
                std::snprintf(body, sizeof body, "char\\tmABCD\\%s", row.body);
                std::snprintf(head, sizeof head, "char\\tmABCD\\%s", row.heads[chosenFace]);
                ChangeCandidateModel(body, head, chosenClass);
            }
            DrawFacePage();
            if (chosenFace >= 0 && ChatEdit) {
                if (nameFocusWanted && ActiveChatEdit != ChatEdit && !confirmBox.shown && !notice) {
                    ActiveChatEdit = ChatEdit;
                    SetWindowTextA(ChatEdit, newName);
                }
                if (ActiveChatEdit == ChatEdit) {
                    FilterName();
                } else if (nameFocusWanted && !confirmBox.shown && !notice) {
                    // Enter ended the typing: the name is asked for.
                    nameFocusWanted = 0;
                    AskCreate();
                }
                DWORD start = 0;
                // With nothing selected the start of the selection is the caret's place, and each
                // character counts as 6 pixels when the bar is placed.
                SendMessageA(ChatEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
                // Runs from 0 to 12, so the bar shows for 6 frames out of 13.
                caretBlink = caretBlink >= 12 ? 0 : caretBlink + 1;
                if (caretBlink < 6 && ActiveChatEdit == ChatEdit)
                    DrawWhiteText(w * 356 / 800 + 13 + int(start) * 6, h * 397 / 600, "|", 2);
                DrawWhiteText(w * 358 / 800 + 13, h * 398 / 600, newName, int(std::strlen(newName)) + 1);
            }
            if (CharSelectDoubleClick && chosenClass >= 0 && chosenFace >= 0 && !confirmBox.shown &&
                !notice) {
                CharSelectDoubleClick = 0;
                // Takes the typing away from the name field before the question opens.
                ActiveChatEdit = nullptr;
                AskCreate();
            }
        }
    }
    DrawNotice();
    // The loading pages cover everything drawn so far, notices included. The fade's black comes
    // after them, so the loading picture fades in and out as well.
    if (page == 5 || page == 6) {
        DrawImagePart(images[CS_BLACK], 0, 0, float(w), float(h), 0, 0, 32, 32, 255);
        if (loadingImage) DrawClippedImage(w / 2 - 400, h / 2 - 300, loadingImage, 0, 0, 800, 600, 1);
    }
    if (blackAlpha > 0 && blackAlpha <= 255)
        DrawImagePart(images[CS_BLACK], 0, 0, float(w), float(h), 0, 0, 32, 32, blackAlpha);
    return 1;
}

// Closes open boxes on whichever of the two screens exists. confirmMode can keep its old value, as
// DrawNotice looks at shown first.
void ResetStartMessageBoxes() {
    if (lpOpeningScreen) lpOpeningScreen->confirmBox.shown = 0;
    if (lpCharSelectScreen) {
        lpCharSelectScreen->confirmBox.shown = 0;
        lpCharSelectScreen->notice = 0;
    }
}
