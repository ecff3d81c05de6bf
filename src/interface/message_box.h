// The message box object's tables and state: the timed one-line messages, the amount boxes, the
// confirm boxes and the three special boxes (vanished item, star purchase, reward offer). The newer
// interface's title banners read the message rows by index.
#pragma once

#include "protocol/event_messages.h" // the star price
#include <cstdint>

struct IDirect3DTexture9;

constexpr int MESSAGE_ROWS = 130;
constexpr int AMOUNT_KINDS = 20;
constexpr int CONFIRM_KINDS = 76;
// The row ShowText writes its free text into.
constexpr int MESSAGE_FREE_ROW = 49;
// The row that prefixes the current repeat quest's name.
constexpr int MESSAGE_REWARD_ROW = 67;
constexpr int MESSAGE_TEXT_SIZE = 192;
// Texts are UTF-8: a line of the boxes holds 31 characters of up to three bytes.
constexpr int BOX_LINE_SIZE = 96;
constexpr int BOX_CALLER_SIZE = 64;
constexpr int AMOUNT_TEXT_SIZE = 64;
// The most digits a typed amount may have.
constexpr int AMOUNT_MAX_DIGITS = 9;
// Where every amount and confirm box opens.
constexpr int BOX_X = 300;
constexpr int BOX_Y = 200;
// The origin of the special boxes.
constexpr int SPECIAL_BOX_X = 101;
constexpr int SPECIAL_BOX_Y = 114;
constexpr uint32_t GIFT_VOUCHER_CODE = 0x08040100;
constexpr uint32_t GOLD_ITEM_CODE = 0x05010100;
constexpr int WAREHOUSE_GOLD_MAX = 100000000;

struct sMESSAGE_ROW {
    char text[MESSAGE_TEXT_SIZE];
    int32_t open;
    int32_t length;
    int32_t x, y;
    int32_t segments;
};

struct sAMOUNT_BOX {
    char line1[BOX_LINE_SIZE];
    char line2[BOX_LINE_SIZE];
    int32_t open;
    int32_t amount;
    char amountText[AMOUNT_TEXT_SIZE];
    int32_t x, y;
    int32_t numberX;
    int32_t digits;
};

struct sCONFIRM_BOX {
    char line1[BOX_LINE_SIZE];
    char line3[BOX_LINE_SIZE];
    int32_t open;
    int32_t x, y;
    char callerText[BOX_CALLER_SIZE];
};

// An item as the special boxes show it: its code, image and size.
struct sBOX_ITEM {
    uint32_t code;
    int32_t image; // registered interface image, 0 none
    int32_t width, height;
};

struct sVANISHED_NOTICE {
    int32_t open;
    sBOX_ITEM items[2]; // an empty code means no second item
    char name[BOX_LINE_SIZE];
    int32_t nameShown; // 0: the words for a quest item
    int32_t okHover;
};

struct sSTAR_BOX {
    int32_t open;
    int32_t closeHover;
    int32_t buyHover;
};

struct sREWARD_OFFER {
    int32_t open;
    sBOX_ITEM item;
    int32_t gold, experience, potions; // at most one non-zero
    char itemName[64];
    char title[128];
    int32_t needsNumber; // the player types a control number (confirm kind 11)
    int32_t yesHover, noHover;
};

struct sMESSAGE_BOX_STATE {
    int32_t counter;     // one step counter shared by every open message
    int32_t buttonHover; // 0 none, 1 OK / Yes, 2 Cancel / No
    int32_t arrowHover;  // 0 none, 1 up, 2 down
    int32_t donationPending;
    int32_t donationAmount;
    char donationText[AMOUNT_TEXT_SIZE];
    int32_t voucherTotal;
    int32_t starCount;
    int32_t skillResetOffer; // the next left release opens confirm kind 3
    int32_t chatLent;        // confirm kind 11 holds the chat input field
    sVANISHED_NOTICE vanished;
    sSTAR_BOX star;
    sREWARD_OFFER reward;
};

extern sMESSAGE_ROW MessageRows[MESSAGE_ROWS];
extern sAMOUNT_BOX AmountBoxes[AMOUNT_KINDS];
extern sCONFIRM_BOX ConfirmBoxes[CONFIRM_KINDS];
extern sMESSAGE_BOX_STATE MessageBoxState;

// The compiled-in texts the tables start from (rows 49 and 67 rewrite their own text).
extern const char* const MessageTexts[MESSAGE_ROWS];
struct sBOX_LINES {
    const char* first;
    const char* second;
};
extern const sBOX_LINES AmountBoxLines[AMOUNT_KINDS];
extern const sBOX_LINES ConfirmBoxLines[CONFIRM_KINDS];
// Puts every table back to its compiled-in texts with nothing open.
void ResetMessageBoxTables();
// 1 while an amount or a confirm box is up.
int AnyMessageBoxUp();

// The registered images and textures of the boxes.
enum eMESSAGE_BOX_IMAGE {
    MB_IMG_LEFT,
    MB_IMG_RIGHT,
    MB_IMG_CENTER,
    MB_IMG_MAIN,
    MB_IMG_PR_BOX,
    MB_IMG_COUNT
};
enum eMESSAGE_BOX_TEXTURE {
    MB_TEX_YES_HI,
    MB_TEX_YES,
    MB_TEX_NO_HI,
    MB_TEX_NO,
    MB_TEX_TITLE2,
    MB_TEX_ARROW_UP,
    MB_TEX_ARROW_DOWN,
    MB_TEX_NO2,
    MB_TEX_NO2_HI,
    MB_TEX_YES2,
    MB_TEX_YES2_HI,
    MB_TEX_OK,
    MB_TEX_OK_HI,
    MB_TEX_CANCEL,
    MB_TEX_CANCEL_HI,
    MB_TEX_COUNT_FIELD,
    MB_TEX_STAR,
    MB_TEX_CLOSE,
    MB_TEX_CLOSE_HI,
    MB_TEX_COUNT
};
extern int32_t MessageBoxImages[MB_IMG_COUNT];
extern IDirect3DTexture9* MessageBoxTextures[MB_TEX_COUNT];

// ---- Rules the boxes share ----

// The step count after which a message row closes.
int MessageLifetime(int row);
// The amount after the kind's limits; arrow is set for an arrow click (its shortfalls are shown).
int ClampAmount(int kind, int amount, int arrow);
// The digit count of an amount, 1..9 (from the table of powers of ten).
int CountAmountDigits(int amount);
// Parses at most AMOUNT_MAX_DIGITS leading digits; 0 for none.
int ParseAmountText(const char* text);
// The mask the reward offer's control number is drawn with (as many '*' as characters).
void MaskText(const char* text, char* out, int size);
// The number of UTF-8 characters of a text: the boxes are laid out by characters.
int TextCharCount(const char* text);
// Strictly inside the rectangle: the hover test of every box.
inline bool InsideStrict(int x, int y, int left, int top, int right, int bottom) {
    return left < x && x < right && top < y && y < bottom;
}
// Copies at most size - 1 bytes, never cutting a UTF-8 character; always terminated.
void CopyBoxText(char* out, int size, const char* text);
// Closes the box of kind (none for -1) and clears the flags every confirm answer clears; the
// box-open flag stays while another box is open.
void CloseConfirmBox(int kind);
// Closes the amount box of kind and clears the box-open and castle price-entry flags.
void CloseAmountBox(int kind);
// Accepts the reward offer: sends its item code with the typed control number (null when none
// was asked for) and closes the offer; a gold offer over the gold cap is refused.
int AcceptRewardOffer(const char* typedNumber);
// Opens the reward offer box with what the server offers: the item code, its amount (gold,
// experience or a potion count by the code), the item's name, the offer's title, and whether a
// control number must be typed. Any offer shown before is replaced.
int OpenRewardOffer(uint32_t code, int32_t amount, const char* name, const char* title, int needsNumber);
// True when one of the special boxes (the reward offer, the vanished-item notice, the star box) is
// open and its frame covers (x, y).
bool SpecialBoxHoldsPoint(int x, int y);
// The 24-byte requests of the boxes (size, code, four values); the last one is kept.
struct sBOX_REQUEST {
    int32_t size;
    uint32_t code;
    int32_t values[4];
};
static_assert(sizeof(sBOX_REQUEST) == 24);
extern sBOX_REQUEST LastBoxRequest;
int SendBoxRequest(uint32_t code, int32_t a, int32_t b, int32_t c, int32_t d);
int RegisterBoxImage(const char* file);
