// The two start screens of the opening mode: the login screen with its intro flight and login
// thread, and the character-selection screen with its 3D scene; and the start-screen helpers the
// shell calls.
#pragma once

#include "engine/engine_math.h"
#include "screens/start_boxes.h"
#include "win32.h"

#include <atomic>

class smSTAGE;
struct smUNIT;
struct IDirect3DTexture9;
struct ID3DXFont;

// The login screen's image handles.
enum OpeningImage {
    OPENING_LOGO1 = 0, // GameLogo1..6
    OPENING_SELECT_CHANNEL = 6,
    OPENING_LOGIN = 7, // normal, hover
    OPENING_NEW = 9,
    OPENING_EXIT = 11,
    OPENING_TITLE = 13,
    OPENING_BLACK = 14,
    OPENING_WHITE = 15,
    OPENING_IMAGE_COUNT = 16,
};

class OpeningScreen {
  public:
    OpeningScreen();
    virtual ~OpeningScreen();
    int Init();
    int Main(); // 2 when the login is done and character selection follows
    int Draw();

    // Login thread and server selection.
    int StartLoginThread();
    int SelectServer(int row);
    // The login thread's body; also run directly by the tests.
    static DWORD WINAPI LoginThreadProc(void* screen);
    // The login answer, the lists, the greeting and the time-out, while waiting (main thread).
    void HandleWaiting();
    // Takes what a finished login thread left (main thread); true when one had finished.
    bool TakeLoginThreadResult();

    void LoadScene();
    void ReleaseScene();
    void StartFade();
    void StepFade();
    void CheckSkip();
    void SpawnShootingStar();
    // Filters the focused field's text as typed (length, tab, space).
    void FilterLoginField();
    void Layout();
    // Wipes the password from this object and from the edit control.
    void WipePassword();
    // Shows a notice of this program's own in a box over the panel (printf rules; drawn wrapped at
    // word ends): what the screen could not do, and why. It stays until a press or a
    // key after NOTICE_MIN_STEPS steps (the press that caused it does not close it); the panel
    // takes no other input meanwhile.
    void ShowNotice(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Counts the notice's steps and closes it on a press or a key; true while one is shown.
    bool StepNotice();
    void DrawNotice();
    // The New button: the new-account page opened (and the quit raised), or a notice that says it
    // could not be.
    void OpenNewAccountPage();
    // The account field takes the edit control: its text, with the caret at its end.
    void TakeAccountField();

    smSTAGE* scene = nullptr;
    int images[OPENING_IMAGE_COUNT];
    // Where each image shows, read from the texture it was read from (compared, never used).
    ImageBounds imageBounds[OPENING_IMAGE_COUNT];
    const IDirect3DTexture9* imageBoundsOf[OPENING_IMAGE_COUNT] = {};
    // An image of the logo or the panel: they lie over the flight with wide clear margins, and
    // nothing drawn after them tests depth.
    void DrawPanelImage(int image, int x, int y, int srcX, int srcY, int width, int height, int alpha);
    int flashStarted = 0, flashPhase = 0, flashAlpha = 0;
    int exitRequested = 0, focusField = 0;
    int state = 1, shownState = 1;
    int waiting = 0, loggedIn = 0, waitSteps = 0, errorMessage = 0, errorSteps = 0;
    static constexpr int NOTICE_SIZE = 512;
    static constexpr int NOTICE_MIN_STEPS = 35;
    static constexpr int NOTICE_COLUMNS = 60;
    char notice[NOTICE_SIZE] = ""; // drawn wrapped at NOTICE_COLUMNS
    int noticeSteps = 0;
    StartConfirmBox confirmBox;
    StartNoticeBox noticeBox;
    int editTaken = 0, clickLock = 0;
    int blackReached = 1, fadeDirection = 1, blackAlpha = 255, logoAlpha = 0, panelAlpha = 0;
    int selectedRow = -1, musicVolume = 350;
    // Layout, recomputed from the window size: the 800 x 600 panel's origin and the login box's.
    int baseX = 0, baseY = 0;
    int originX = 0, originY = 0;
    smMAT256 cameraMatrix{};
    int trackResult = 1, trackSpeed = 50, starSteps = 0;
    int caretBlink = 0;
    // The password typed, kept here only until the login request is built.
    char password[256];

    // The login thread: running while set; its outcome is taken by the main thread's step.
    HANDLE loginThread = nullptr;
    std::atomic<int> loginThreadDone{0};
    std::atomic<int> loginThreadFailed{0};
};

// The character-selection screen's image handles.
enum CharSelectImage {
    CS_FRAME_L = 0,
    CS_FRAME_T,
    CS_FRAME_R,
    CS_FRAME_D,
    CS_CORNER1, // ..4
    CS_TITLE_BOX = CS_CORNER1 + 4,
    CS_TITLE_TEXT,
    CS_MARK_T,
    CS_TITLE_T,
    CS_MARK_M,
    CS_TITLE_M,
    CS_EX_T,
    CS_EX_M,
    CS_MARK_BOX1,
    CS_MARK_BOX2,
    CS_LOGO, // 4 logos, loaded, not drawn
    CS_CLASS_BOX1 = CS_LOGO + 4,
    CS_CLASS_BOX2,
    CS_CLASS_LABEL,                         // [tribe][slot][plain, highlighted]: 2 x 6 x 2
    CS_CLASS_PICTURE = CS_CLASS_LABEL + 24, // [tribe][slot]: 2 x 6
    CS_FACE_BIG1 = CS_CLASS_PICTURE + 12,   //
    CS_FACE_BIG2,                           //
    CS_FACE_BOX_PLAIN,                      //
    CS_FACE_BOX,                            //
    CS_FACE_BOX2,                           //
    CS_FACE = CS_FACE_BOX2 + 1,             // [tribe][slot][face][plain, highlighted]: 2 x 6 x 3 x 2
    CS_NEW_CHAR = CS_FACE + 72,             //
    CS_USER_INFO,                           //
    CS_CHAR_INFO,                           //
    CS_BLACK,                               //
    CS_IMAGE_COUNT,
};

constexpr int CHAR_SLOTS = 6;
// Chat box widths (pixels) while the login screen or character selection shows.
constexpr int LOGIN_CHAT_WIDTH = 860;
constexpr int SELECT_CHAT_WIDTH = 683;
constexpr int LOADING_IMAGE_COUNT = 19;
extern const char* const LoadingImageNames[LOADING_IMAGE_COUNT];

// A row of the new-character table: files in "char\tmABCD\".
struct NewCharacterRow {
    const char* body;
    const char* heads[3];
    int job;
    int values[5];
};
extern const NewCharacterRow NewCharacterTable[2][CHAR_SLOTS];
extern const int NewCharacterCount[2];

class CharSelectScreen {
  public:
    explicit CharSelectScreen(int twoTribes = 1);
    virtual ~CharSelectScreen();
    int Init();
    int Main(); // 2 back to the opening screen, 3 to enter the game
    int Draw();
    // Puts the scene camera back at its start values (after a resize).
    void ResetSceneCamera();

    int AddCharacterModel(const char* body, const char* head);
    int SetCandidate(const char* body, const char* head, int slot);
    int ChangeCandidateModel(const char* body, const char* head, int slot);
    void ReleaseCharacters();
    void ReleaseCandidates();

    // Scene and drawing.
    void LoadScene();
    void ReleaseScene();
    void StartFade();
    void StepFade();
    void HandleButtons();
    void OnMessageBox();
    void FilterName();
    void ShowLoadingImage(const char* name);
    // The unit slot under the mouse among used slots, or -1 (page 0: characters, page 2: candidates).
    int PickUnit(smUNIT* units, int count);
    void DrawFrame();
    void DrawPageImages();
    void DrawInfoPanel(int index);
    void DrawFacePage();
    void DrawNotice();
    void OpenNotice(int number);
    void ChooseTribe(int chosen);
    void ChooseCandidate();
    void AskCreate();

    int tribe = 0;
    int twoTribes = 1;
    int clanMerged = 0;
    int noticeTimerOn = 0, noticeSteps = 0;
    int centreX = 0; // half the window width
    smSTAGE* stage = nullptr;
    int cameraAngleX = 90, cameraAngleY = 0, cameraAngleZ = 0;
    int cameraOffsetX = 0, cameraOffsetY = 4096, cameraOffsetZ = 0;
    int cameraDistance = 76800;
    int cameraSpeed = 1000;
    int bobSteps = 0;
    int candidateArrived = 0, relineRequested = 0;
    int page = 0, targetPage = 0;
    int confirmMode = 0;
    int nameFocusWanted = 0;
    int notice = 0;
    StartButton selectButton, backButton, exitButton, deleteButton, newButton;
    smUNIT* characters = nullptr; // CHAR_SLOTS
    int characterCount = 0;
    smUNIT* candidates = nullptr; // CHAR_SLOTS
    int candidateCount = 0;
    int selected = -1, hovered = -1, chosenClass = -1, chosenFace = -1;
    char newName[256];
    IDirect3DTexture9* loadingImage = nullptr;
    IDirect3DTexture9* faceTexture = nullptr; // loaded with the scene, never drawn
    StartNoticeBox noticeBox;
    StartConfirmBox confirmBox;
    int tribeAlpha = 0, markSize = 0, musicVolume = 0;
    int blackReached = 1, fadeDirection = 1, blackAlpha = 255;
    float pulseAlpha = 50.0f;
    int pulseRising = 1;
    int faceLoaded = 0;
    int caretBlink = 0;
    int images[CS_IMAGE_COUNT];
    ID3DXFont* font = nullptr; // the information panel's text
};

// Makes login-server row i the Data link's host and port: 1, or 0 for a row that is not listed.
int UseLoginServerRow(int row);
// The login answer's result as a login message number (0 shows nothing).
int LoginResultMessage(int result);

// Balloon frames: 1 every speech balloon framed, 0 only those with a speaker name.
int SetBalloonBoxMode(int on);

// The account text of the login (256 bytes); a character list is taken only for this account.
constexpr int LOGIN_ACCOUNT_SIZE = 256;
extern char LoginAccount[LOGIN_ACCOUNT_SIZE];
// The name of the character chosen for play, handed over by character selection.
constexpr int CHAR_NAME_SIZE = 64;
extern char szCharName[CHAR_NAME_SIZE];
// The hand-over to the game start: the chosen character's model files, job and start place, and
// for a new character its table values (job first).
extern char HandOverBodyFile[256];
extern char HandOverHeadFile[256];
extern int HandOverJob;
extern int HandOverStartField; // -1 the home town
extern int HandOverStartX, HandOverStartZ;
extern int HandOverNewValues[6];
// Hands a character of the server's list over to the game start (the name included).
struct CharListRow;
void HandOverListedCharacter(const CharListRow& row);

// The account setting of the login screen.
constexpr char LOGIN_SETTINGS_KEY[] = "SOFTWARE\\Solmark Pictures\\VeradunSaga";
// The operator's page the New button opens (http or https only; "update.ini" names it).
extern char NewAccountPage[256];

// Clears the shown flags of the start screens' notice and confirm boxes.
void ResetStartMessageBoxes();
