// The base of every clan window. A window acts on the shared clan dialog state, lays its buttons
// out in the module's hit rectangles and draws with the images the main clan menu loads and
// shares. The base instance is the main clan menu itself.
#pragma once

struct IDirect3DTexture9;

// The images every window may draw, in the order LoadCommonImages loads them. "_LIT" is the image
// of a hovered button.
enum ClanImage {
    CLAN_IMG_MARK_BOX,
    CLAN_IMG_HELP_BUTTON,
    CLAN_IMG_OK,
    CLAN_IMG_OK_LIT,
    CLAN_IMG_CANCEL,
    CLAN_IMG_CANCEL_LIT,
    CLAN_IMG_YES,
    CLAN_IMG_YES_LIT,
    CLAN_IMG_NO,
    CLAN_IMG_NO_LIT,
    CLAN_IMG_TITLE_PLATE,
    CLAN_IMG_LEADER_WHC,
    CLAN_IMG_LEADER_WHC_LIT,
    CLAN_IMG_LEADER_WHR,
    CLAN_IMG_LEADER_WHR_LIT,
    CLAN_IMG_LEADER_M,
    CLAN_IMG_LEADER_M_LIT,
    CLAN_IMG_LEADER_R,
    CLAN_IMG_LEADER_R_LIT,
    CLAN_IMG_LEADER_CR,
    CLAN_IMG_LEADER_CR_LIT,
    CLAN_IMG_LEADER_H,
    CLAN_IMG_LEADER_H_LIT,
    CLAN_IMG_SMALL_O,
    CLAN_IMG_SMALL_O_LIT,
    CLAN_IMG_SMALL_S,
    CLAN_IMG_SMALL_S_LIT,
    CLAN_IMG_SMALL_C,
    CLAN_IMG_SMALL_C_LIT,
    CLAN_IMG_MEMBER_0,
    CLAN_IMG_MEMBER_1,
    CLAN_IMG_MEMBER_CHIEF,
    CLAN_IMG_HELP,
    CLAN_IMG_BUTTON_PLATE, // 48 x 23
    CLAN_IMG_TITLE,
    CLAN_IMG_EXPEL,
    CLAN_IMG_EXPEL_LIT,
    CLAN_IMG_LIST_SCROLL_BAR,
    CLAN_IMG_MESSAGE_BOX,
    CLAN_IMG_CLAN_NAME, // 100 x 20
    CLAN_IMG_CAPTION_R,
    CLAN_IMG_CAPTION_R_LIT,
    CLAN_IMG_CAPTION_CR,
    CLAN_IMG_CAPTION_CR_LIT,
    CLAN_IMG_CAPTION_M,
    CLAN_IMG_CAPTION_M_LIT,
    CLAN_IMG_CAPTION_H,
    CLAN_IMG_CAPTION_H_LIT,
    CLAN_IMG_CAPTION_OUT,
    CLAN_IMG_CAPTION_OUT_LIT,
    CLAN_IMG_CAPTION_LC,
    CLAN_IMG_CAPTION_LC_LIT,
    CLAN_IMG_CAPTION_SUB,
    CLAN_IMG_CAPTION_SUB_LIT,
    CLAN_IMG_COUNT
};
// The files of the images, by ClanImage.
extern const char* const ClanImageFiles[CLAN_IMG_COUNT];

// The registered scroll images (image indices).
constexpr int CLAN_SCROLL_BAR = 0;
constexpr int CLAN_SCROLL_ICON = 1;
constexpr int CLAN_BOX_LINE = 2;
constexpr int CLAN_SCROLL_IMAGE_COUNT = 3;
// Registered interface images take no alpha file and this blend.
constexpr int CLAN_INTERFACE_IMAGE_BLEND = 1;
extern const char* const ClanScrollImageFiles[CLAN_SCROLL_IMAGE_COUNT];

constexpr int CLAN_ITEM_BUTTON_COUNT = 100;
constexpr int CLAN_WINDOW_TEXT_SIZE = 256;

// A per-item button of the leader menu: its images and a value of the menu's.
struct ClanItemButton {
    IDirect3DTexture9* images[3];
    int value;
};

// Button sizes of the shared drawing.
constexpr int CLAN_BUTTON_WIDTH = 32;
constexpr int CLAN_BUTTON_HEIGHT = 16;
constexpr int CLAN_PLATE_WIDTH = 48;
constexpr int CLAN_PLATE_HEIGHT = 23;

class CLANEntity {
  public:
    CLANEntity();
    virtual ~CLANEntity();
    CLANEntity(const CLANEntity&) = delete;
    CLANEntity& operator=(const CLANEntity&) = delete;

    virtual int Init();
    virtual int Clear();
    // The window's states each step; the base's are the main clan menu's.
    virtual int Main();
    // Kept empty by every clan window; nothing calls it.
    virtual void Unused();
    virtual int Draw();
    // Sets hitRects and hitCount for a state.
    virtual int SetMenuLayout(int state);
    // Releases every image texture the window holds (not the image indices).
    virtual int Release();

    // Loads the shared images (after releasing what the window held): the main menu's.
    int LoadCommonImages();
    // Hands the shared images, or only the scroll images and the clan name field, to a window.
    void ShareImages(CLANEntity* target) const;
    void ShareScrollImages(CLANEntity* target) const;

    // The first rectangle below hitCount that holds the mouse (bounds included), -1 none.
    static int HitTest();
    // The button rule of every window's step: hover marks set from HitTest; when the left click
    // is pending it is taken and the hovered index returned (-1 over nothing); -1 without a click.
    static int TakeButtonClick();
    // An image at full size from its top left corner.
    static void DrawImage(IDirect3DTexture9* image, int x, int y, int width, int height);
    // A button: the plate at the plate rectangle, then the lit image while hovered, else the grey.
    void DrawPlateButton(int button, int plate, ClanImage grey, ClanImage lit) const;

    int ready = 0;
    CLANEntity* parent = nullptr;
    int scrollImages[CLAN_SCROLL_IMAGE_COUNT] = {};
    IDirect3DTexture9* images[CLAN_IMG_COUNT] = {};
    ClanItemButton itemButtons[CLAN_ITEM_BUTTON_COUNT] = {};
    char text1[CLAN_WINDOW_TEXT_SIZE] = {};
    char message[CLAN_WINDOW_TEXT_SIZE] = {};
    int markChanged = 0;
};

// The main clan menu: the base window itself.
extern CLANEntity ClanMainMenu;
