// The clan member list, the party window's clan page: the clan's other members read from the clan
// web service, a whisper target picked among them, the clan chat switch, and the voice-chat
// options panel while the companion is connected.
#include "base/input_state.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_services.h"
#include "clan/clan_text_draw.h"
#include "clan/voice/mic_mixer.h"
#include "clan/voice/voice_chat_bridge.h"
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_service.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "screens/start_screen_glue.h"
#include "world/world_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Steps the clan page through chatListState: Main queues the member read, waits for webResult,
// parses the reply, slides the panel in and then hands each pass to RunOpenList for the mouse. A
// missing clan mark detours through a download and back to the read. SetMenuLayout fills the rects
// that HitTest searches and Draw places its images by, so it has to run before either is of use.
// Rows are indexes into chatDisplayList, the one order that clicks, whispers and drawing share.
// The web worker is resumed for a request and suspended once its answer is in.
CLANEntity_chatting ClanChatWindow;

int chatListState = 0;
int chatListStep = 0;
int chatListOpen = 0;
int chatListFetched = 0;
// Main clears this at the start of each pass, so a request lasts only until the next one: 1 or 2
// for a page tab, 3 when the list closes.
int partyTabRequest = 0;
int voicePanelOpen = 0;
// This and chatTargetRow hold a display index plus CHAT_ROW_BASE, with 0 for none. They hold a
// place and not a name, so a change in the display order changes whom they mean.
int pendingRow = 0;
int chatTargetRow = 0;
int memberMarks[CLAN_MEMBER_MAX] = {};
char chatDisplayList[CLAN_MEMBER_MAX][CLAN_MEMBER_NAME_SIZE] = {};

namespace {

constexpr int LIST_STATE_CLOSING = 901;
constexpr int LIST_STATE_READING = 903;
constexpr int LIST_STATE_SLIDING = 904;
constexpr int LIST_STATE_OPEN = CLAN_STATE_CHAT_LIST_OPEN;
constexpr int LIST_STATE_MARK_DOWNLOAD = 910;
// Neither Main nor Draw has a branch for this state or for LIST_STATE_UNREACHABLE: the page stands
// still and undrawn until chatListState is set anew.
constexpr int LIST_STATE_WEB_ERROR = 254;
constexpr int LIST_STATE_UNREACHABLE = 1000;
constexpr int CHAT_WEB_NOT_REACHABLE = 1004;

// Rectangles of the open list.
constexpr int LIST_RECT_CHAT = 0, LIST_RECT_EXIT = 1, LIST_RECT_ICON = 4, LIST_RECT_SCROLL = 12,
              LIST_RECT_PAGE2 = 14, LIST_RECT_PAGE1 = 15, LIST_RECT_NAME = 16, LIST_RECT_MIKE = 24,
              LIST_RECT_PANEL_CLOSE = 25, LIST_RECT_ON = 26, LIST_RECT_OFF = 27, LIST_RECT_DOWN = 28,
              LIST_RECT_UP = 29;
// HitTest then searches rects 0..22 only, which keeps the microphone button and the voice panel's
// buttons (24..29) from taking hits.
constexpr int LIST_RECTS_WITHOUT_VOICE = 23;
constexpr int CHAT_MARKS_CLEARED = 40;
// The volume runs 0..90 in steps of 10. Draw adds the level to the mark's x as pixels, so a wider
// range would push the mark along past its ten places.
constexpr int CHAT_MAX_VOLUME_LEVEL = 90;
constexpr int CHAT_VOLUME_LEVEL_STEP = 10;
constexpr int CHAT_SCROLL_TOP = 193, CHAT_SCROLL_BOTTOM = 353;
constexpr int CHAT_THUMB_X = 765, CHAT_THUMB_Y = 195, CHAT_THUMB_HALF = 8;
constexpr int CHAT_HIDDEN_X = 800;
constexpr int CHAT_PANEL_SIZE = 256;

// The panel's x for each step. Main raises the step before it reads, so from 0 it passes entries
// 1..17 at 800 as a delay, moves through 18..28 (750 down to 539) and meets the -1 at 29, which
// ends the slide. CHAT_SLIDE_END must stay the index of that -1.
constexpr int ChatSlideTable[] = {800, 800, 800, 800, 800, 800, 800, 800, 800, 800, 800, 800, 800, 800, 800,
                                  800, 800, 800, 750, 700, 650, 600, 560, 550, 548, 546, 544, 540, 539, -1};
constexpr int CHAT_SLIDE_END = 29;
constexpr int CHAT_SLIDE_OPEN_X = 539;

// The order is that of ChatPanelTextureFiles: LoadImages puts file i into panelTextures[i], so an
// entry added or moved here must be added or moved there as well.
enum ChatPanelTexture {
    LIST_TEX_TITLE,
    LIST_TEX_CLOSE,
    LIST_TEX_EXIT,
    LIST_TEX_MEMBER_0,
    LIST_TEX_MEMBER_1,
    LIST_TEX_CHAT,
    LIST_TEX_CHAT_LIT,
    LIST_TEX_CHAT_TARGET,
    LIST_TEX_MIKE,
    LIST_TEX_MIKE_LIT,
    LIST_TEX_MIKE_TITLE,
    LIST_TEX_MIKE_LINE,
    LIST_TEX_MIKE_BOX,
    LIST_TEX_MIKE_MARK,
    LIST_TEX_MIKE_UPDOWN,
    LIST_TEX_MIKE_DOWN,
    LIST_TEX_MIKE_UP,
    LIST_TEX_TIP_MIKE,
    LIST_TEX_TIP_CHAT,
    LIST_TEX_TIP_EXIT,
};
constexpr const char* ChatPanelTextureFiles[CHAT_LIST_IMAGE_COUNT] = {
    "title-clan.bmp",    "close_.bmp",           "ButtonExit.bmp",          "party_man_0.bmp",
    "party_man_1.bmp",   "ButtonChatting_.bmp",  "ButtonChatting.bmp",      "chattng-icon-c.bmp",
    "ButtonMike_.bmp",   "ButtonMike.bmp",       "mike-title.bmp",          "mike-line.bmp",
    "mike-onoffbox.bmp", "mike-onoff.bmp",       "mike-updown.bmp",         "mike-btdown.bmp",
    "mike-btup.bmp",     "ButtonInfo-clan2.bmp", "ButtonInfo-chatting.bmp", "ButtonInfo-5.bmp",
};
constexpr char CHAT_PANEL_FOLDER[] = "image\\party\\";
// Indexes panelImages, so the order must match ChatPanelImageFiles.
enum ChatPanelImage { LIST_IMG_PARTY_WIN, LIST_IMG_TITLE, LIST_IMG_QUEST_WIN };
constexpr const char* ChatPanelImageFiles[CHAT_LIST_PANEL_IMAGES] = {
    "image\\party\\party_win.tga",
    "image\\party\\title-clan.tga",
    "image\\party\\quest_win.tga",
};

bool SameMemberName(const char* a, size_t aSize, const char* b, size_t bSize) {
    // The lengths are bounded by each field's own size, so a name that fills its field without a
    // terminator is still read within it. Lengths must agree too: "ab" does not match "abc", while
    // two empty names do match.
    const size_t la = strnlen(a, aSize), lb = strnlen(b, bSize);
    return la == lb && std::memcmp(a, b, la) == 0;
}

void CopyMemberName(char (&out)[CLAN_MEMBER_NAME_SIZE], const char* text, size_t size) {
    // A longer name is cut to leave room for the terminator, so entries of the display list can be
    // used as plain strings.
    const size_t length = std::min(strnlen(text, size), sizeof out - 1);
    std::memcpy(out, text, length);
    out[length] = 0;
}

// A display index that names an entry of the list.
bool ValidListRow(int row) {
    return row >= 0 && row < CLAN_MEMBER_MAX;
}

bool ListRowHasName(int row) {
    return ValidListRow(row) && chatDisplayList[row][0] != 0;
}

// The exit button's clearing, shared by the page tabs.
void CloseMemberList() {
    menuOpen = chatListState = chatListStep = mainBoxCapture = sideBoxCapture = 0;
    chatListOpen = voicePanelOpen = 0;
    // The page tabs write their own 1 or 2 over this after the call, so that assignment has to
    // stay behind it.
    partyTabRequest = 3;
}

bool ListRectHolds(const ClanRect& r, int x, int y) {
    // Both edges count as inside. An empty rect therefore needs left greater than right, as in the
    // {1, 1, 0, 0} that SetMenuLayout fills in.
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The row becomes the whisper target and a whisper to its name starts. The name is copied first:
// the whisper turns the clan chat off, which may change the list's selection.
void WhisperToRow(int target) {
    // The target is marked before the name is looked at, so a row without a name is still marked
    // though no whisper starts. The name check also keeps the index within the list for the copy
    // below.
    chatTargetRow = target;
    if (!ListRowHasName(target - CHAT_ROW_BASE)) return;
    char name[CLAN_MEMBER_NAME_SIZE];
    std::memcpy(name, chatDisplayList[target - CHAT_ROW_BASE], sizeof name);
    BeginWhisper(name);
}

void DrawListTexture(IDirect3DTexture9* texture, int x, int y, int width, int height) {
    CLANEntity::DrawImage(texture, x, y, width, height);
}

} // namespace

// Puts the leading members first. A chief sees the sub-chief and then the rest; a member or
// sub-chief sees the chief, then the sub-chief unless that is the player, then the rest. Other
// positions get an empty list. Draw calls this on each pass of the open list, so changes in cldata
// show at once.
int BuildClanChatDisplayList() {
    std::memset(chatDisplayList, 0, sizeof chatDisplayList);
    const size_t nameSize = CLAN_MEMBER_NAME_SIZE;
    if (cldata.myPos == CLAN_POS_CHIEF) {
        if (!cldata.subChip[0]) {
            // Copies the whole table in one go, which relies on clanWon having the same layout as
            // the display list; the loop then forces a terminator into each entry.
            std::memcpy(chatDisplayList, cldata.clanWon, sizeof chatDisplayList);
            for (auto& entry : chatDisplayList)
                entry[CLAN_MEMBER_NAME_SIZE - 1] = 0;
            return 1;
        }
        CopyMemberName(chatDisplayList[0], cldata.subChip, sizeof cldata.subChip);
        int out = 1;
        bool skipped = false;
        for (int i = 0; i < CLAN_MEMBER_MAX && out < CLAN_MEMBER_MAX; ++i) {
            // Leaves out the sub-chief's first entry, as he already stands at the top: with
            // members A, S, B and sub-chief S the list becomes S, A, B.
            if (!skipped &&
                SameMemberName(cldata.clanWon[i], nameSize, cldata.subChip, sizeof cldata.subChip)) {
                skipped = true;
                continue;
            }
            CopyMemberName(chatDisplayList[out++], cldata.clanWon[i], nameSize);
        }
        return 1;
    }
    if (cldata.myPos != CLAN_POS_MEMBER && cldata.myPos != CLAN_POS_SUB_CHIEF) return 1;
    CopyMemberName(chatDisplayList[0], cldata.clanZang, sizeof cldata.clanZang);
    int out = 1;
    const bool hasSub = cldata.subChip[0] != 0;
    if (hasSub &&
        !SameMemberName(cldata.subChip, sizeof cldata.subChip, cldata.ChaName, sizeof cldata.ChaName))
        CopyMemberName(chatDisplayList[out++], cldata.subChip, sizeof cldata.subChip);
    // Caps the list at one more than the reported count, the chief included: a count of 5 gives at
    // most 6 entries. The chief and sub-chief are skipped in the loop because they were placed
    // above.
    const int wanted = std::min(memberListCount + 1, CLAN_MEMBER_MAX);
    for (int i = 0; i < CLAN_MEMBER_MAX && out < wanted; ++i) {
        const char* name = cldata.clanWon[i];
        if (SameMemberName(name, nameSize, cldata.clanZang, sizeof cldata.clanZang)) continue;
        if (hasSub && SameMemberName(name, nameSize, cldata.subChip, sizeof cldata.subChip)) continue;
        CopyMemberName(chatDisplayList[out++], name, nameSize);
    }
    return 1;
}

// Switching the chat off also drops the pending row and the member marks, but leaves
// chatTargetRow, which has its own ClearClanChatTarget.
int SetClanChatInputOn(int on) {
    ClanChatWindow.clanChatInput = on;
    if (on == 0) {
        std::fill(memberMarks, memberMarks + CHAT_MARKS_CLEARED, 0);
        pendingRow = 0;
    }
    return 1;
}

int IsClanChatInputOn() {
    return ClanChatWindow.clanChatInput;
}

int ClearClanChatTarget() {
    // While a target is set the open list ignores its page tabs; clearing it lets them work again.
    chatTargetRow = 0;
    return 1;
}

int ClearClanChatListOpen() {
    chatListOpen = 0;
    return 1;
}

CLANEntity_chatting::CLANEntity_chatting() = default;

CLANEntity_chatting::~CLANEntity_chatting() {
    // Release sets the pointers to null, so textures it has already given back are not released a
    // second time here.
    for (IDirect3DTexture9*& texture : panelTextures)
        if (texture) texture->Release();
    if (markTexture) markTexture->Release();
}

int CLANEntity_chatting::Activate(int flag) {
    // With flag 0 both Main and Draw return at once; the slide is rewound either way, so the next
    // showing starts from the hidden place.
    ready = flag;
    return ResetSlide();
}

int CLANEntity_chatting::ResetSlide() {
    slideStep = 0;
    panelX = CHAT_HIDDEN_X;
    return 1;
}

int CLANEntity_chatting::SkipSlide() {
    // Stands the slide on its end marker without touching chatListState. The next sliding pass in
    // Main steps to 30, is held at 29, reads the -1 and opens the list at once.
    slideStep = CHAT_SLIDE_END;
    panelX = CHAT_SLIDE_OPEN_X;
    chatListOpen = 1;
    return 1;
}

int CLANEntity_chatting::LoadImages() {
    for (int i = 0; i < CHAT_LIST_IMAGE_COUNT; ++i) {
        // An image from an earlier load is given back first, so loading again does not leak it.
        if (panelTextures[i]) panelTextures[i]->Release();
        char path[96];
        std::snprintf(path, sizeof path, "%s%s", CHAT_PANEL_FOLDER, ChatPanelTextureFiles[i]);
        panelTextures[i] = LoadImageTexture(path);
    }
    return 1;
}

int CLANEntity_chatting::RegisterPanelImages() {
    for (int i = 0; i < CHAT_LIST_PANEL_IMAGES; ++i)
        panelImages[i] = RegisterImage(ChatPanelImageFiles[i], nullptr, 0, 0, 0, CLAN_INTERFACE_IMAGE_BLEND);
    return 1;
}

int CLANEntity_chatting::Release() {
    for (IDirect3DTexture9*& texture : panelTextures) {
        if (texture) texture->Release();
        texture = nullptr;
    }
    if (markTexture) markTexture->Release();
    markTexture = nullptr;
    // The path must go together with the texture: CheckMarkFile takes an equal path as a loaded
    // mark and would not load it again.
    markPath[0] = 0;
    return CLANEntity::Release();
}

// Returns the lowest index whose rect holds the mouse, or -1. Only the first rectCount rects are
// searched, the number SetMenuLayout chose by whether voice chat is connected.
int CLANEntity_chatting::HitTest() const {
    for (int i = 0; i < rectCount && i < CHAT_LIST_RECT_COUNT; ++i)
        if (ListRectHolds(rects[i], MousePosX, MousePosY)) return i;
    return -1;
}

// Returns false only after it has moved chatListState to the mark download; a caller must then
// leave that state as it is. A path kept in markPath means its texture was loaded, so calling this
// again for the same mark costs no file access.
bool CLANEntity_chatting::CheckMarkFile() {
    char path[CHAT_LIST_MARK_PATH_SIZE];
    // A mark number that names no file has nothing to load or download.
    if (!ClanDataPath(path, sizeof path, ServerGroupName, CLAN_DATA_MARK, cldata.markNumText)) return true;
    if (std::strcmp(path, markPath) == 0) return true;
    std::snprintf(markPath, sizeof markPath, "%s", path);
    if (markTexture) markTexture->Release();
    markTexture = LoadImageTexture(path);
    if (markTexture) return true;
    // Mend: the path of a failed load is forgotten. Kept, the check after the download (the list is
    // read again) found the same path and loaded nothing, so the downloaded mark never showed.
    markPath[0] = 0;
    chatListState = LIST_STATE_MARK_DOWNLOAD;
    chatListStep = 0;
    return false;
}

int CLANEntity_chatting::SetMenuLayout(int state) {
    if (state == LIST_STATE_SLIDING) {
        BuildClanChatDisplayList();
        firstRow = 0;
        return 1;
    }
    if (state != LIST_STATE_OPEN) return 1;
    rectCount = voiceConnected ? CHAT_LIST_RECT_COUNT : LIST_RECTS_WITHOUT_VOICE;
    firstRow = 0;
    BuildClanChatDisplayList();
    // The result can be ignored here: if the mark is missing, the state has already changed from
    // open to download, and Main follows it on its next pass. The layout is built again when the
    // list reopens.
    CheckMarkFile();
    for (ClanRect& r : rects)
        r = {1, 1, 0, 0}; // holds no point
    rects[LIST_RECT_CHAT] = {625, 375, 645, 395};
    rects[LIST_RECT_EXIT] = {740, 375, 760, 395};
    for (int k = 0; k < CHAT_LIST_ROWS; ++k) {
        // Rows lie 20 pixels apart and take 18, so row 0 covers y 204..221 and row 1 covers
        // 224..241; a press at 222 or 223 hits neither. The rects are fixed to the panel's open
        // place and do not follow the slide.
        rects[LIST_RECT_ICON + k] = {620, 204 + 20 * k, 633, 221 + 20 * k};
        rects[LIST_RECT_NAME + k] = {655, 204 + 20 * k, 719, 221 + 20 * k};
    }
    // With a short list this rect stays empty, so the scroll bar can be neither hit nor dragged.
    if (memberListCount > CHAT_LIST_ROWS) rects[LIST_RECT_SCROLL] = {770, 193, 778, 353};
    rects[LIST_RECT_PAGE2] = {665, 157, 715, 180};
    rects[LIST_RECT_PAGE1] = {603, 157, 659, 180};
    rects[LIST_RECT_MIKE] = {655, 375, 675, 395};
    rects[LIST_RECT_PANEL_CLOSE] = {560, 375, 580, 395};
    rects[LIST_RECT_ON] = {511, 249, 531, 269};
    rects[LIST_RECT_OFF] = {559, 249, 579, 269};
    rects[LIST_RECT_DOWN] = {438, 300, 458, 320};
    rects[LIST_RECT_UP] = {557, 300, 577, 320};
    // Turned off first, so that a list which now fits its rows does not keep the bar of a longer
    // one.
    ChatListScroll.Enable(0);
    if (memberListCount > CHAT_LIST_ROWS)
        ChatListScroll.Setup(CHAT_SCROLL_TOP, CHAT_SCROLL_BOTTOM, memberListCount, CHAT_LIST_ROWS);
    thumbX = CHAT_THUMB_X;
    thumbY = CHAT_THUMB_Y;
    return 1;
}

int CLANEntity_chatting::ClickMemberIcon(int row) {
    // The first icon click only makes its row pending. The next click on an icon starts the
    // whisper to that pending row, not to the row just clicked: with row 3 pending, a click on row
    // 5 whispers to row 3 and leaves nothing pending.
    if (pendingRow) {
        const int target = pendingRow;
        pendingRow = 0;
        WhisperToRow(target);
    } else {
        pendingRow = row;
    }
    const int index = row - CHAT_ROW_BASE;
    // Moves the single mark to the clicked row. This comes after the whisper because the whisper
    // switches the clan chat off, and SetClanChatInputOn(0) would wipe a mark set earlier.
    if (ValidListRow(index) && memberMarks[index] == 0) {
        std::fill(std::begin(memberMarks), std::end(memberMarks), 0);
        memberMarks[index] = 1;
    }
    return 1;
}

int CLANEntity_chatting::PickMemberName(int) {
    // Works on the row a press on a name left pending; the argument is not used. Picking the
    // present target again drops it, picking another row whispers to that one.
    if (!pendingRow) return 0;
    if (pendingRow == chatTargetRow) {
        chatTargetRow = 0;
        return 1;
    }
    WhisperToRow(pendingRow);
    return 1;
}

int CLANEntity_chatting::Main() {
    partyTabRequest = 0;
    if (!ready) return 1;
    switch (chatListState) {
    case LIST_STATE_CLOSING:
        menuOpen = chatListState = chatListStep = mainBoxCapture = sideBoxCapture = 0;
        partyTabRequest = 3;
        voicePanelOpen = 0;
        CloseClanChatList();
        return 1;
    case LIST_STATE_READING:
        if (chatListStep == 0) {
            chatListFetched = 1;
            sideBoxCapture = 1;
            // -1 stands for "no answer yet". It has to be set before the request is queued, or the
            // result of an earlier request would be taken for this one's.
            webResult = -1;
            ClanAuthWorker.Resume();
            ClanAuthWorker.QueueReadClanData(cldata.szID, cldata.gserver, cldata.clanZang);
            chatListStep = 1;
            return 1;
        }
        // Waits without blocking: each pass returns until the worker has written a result. Step -1
        // marks a finished request, so its answer is not handled twice.
        if (chatListStep != 1 || webResult == -1) return 1;
        ClanAuthWorker.Suspend();
        switch (webResult) {
        case 0:
        case 100:
            chatListState = LIST_STATE_CLOSING;
            chatListStep = -1;
            break;
        case 1:
            ParseClanMemberList(webReply);
            // A missing mark has already set the download state; going on would overwrite it with
            // the slide.
            if (!CheckMarkFile()) return 1;
            chatListState = LIST_STATE_SLIDING;
            SetMenuLayout(LIST_STATE_SLIDING);
            chatListStep = -1;
            break;
        case CHAT_WEB_NOT_REACHABLE:
            chatListState = LIST_STATE_UNREACHABLE;
            break;
        default:
            chatListState = LIST_STATE_WEB_ERROR;
            SetMenuLayout(LIST_STATE_WEB_ERROR);
            chatListStep = -1;
            break;
        }
        return 1;
    case LIST_STATE_SLIDING:
        ++slideStep;
        // Mend: a page opened at once stands at the end marker already (a missing mark sends it
        // through the download and the list read to here); the step would read past the table.
        if (slideStep > CHAT_SLIDE_END) slideStep = CHAT_SLIDE_END;
        if (ChatSlideTable[slideStep] < 0) {
            chatListOpen = 1;
            // Set before the layout call, since CheckMarkFile inside it may change the state to
            // the mark download, and a later assignment would undo that.
            chatListState = LIST_STATE_OPEN;
            SetMenuLayout(LIST_STATE_OPEN);
            // Steps back to 28, the last real position, so another slide without a reset reaches
            // the end marker on its first pass. panelX keeps its 539.
            --slideStep;
        } else {
            panelX = ChatSlideTable[slideStep];
        }
        return 1;
    case LIST_STATE_OPEN:
        return RunOpenList();
    case LIST_STATE_MARK_DOWNLOAD:
        if (chatListStep == 0) {
            webResult = -1;
            ClanAuthWorker.Resume();
            ClanAuthWorker.QueueReadClanImage(cldata.name, cldata.markNumText);
            chatListStep = 1;
            return 1;
        }
        if (chatListStep != 1 || webResult == -1) return 1;
        ClanAuthWorker.Suspend();
        chatListStep = -1;
        // Goes back to the read and not straight to the slide, so that CheckMarkFile runs again
        // and loads the file just fetched.
        if (webResult == 1) {
            chatListState = LIST_STATE_READING;
            chatListStep = 0;
        }
        return 1;
    default:
        return 1;
    }
}

// The order matters: the hover and wheel come first, then the press, which may make a row pending,
// and last the double click, which acts on that pending row.
int CLANEntity_chatting::RunOpenList() {
    const int hit = HitTest();
    if (hit == LIST_RECT_CHAT || hit == LIST_RECT_EXIT || hit == LIST_RECT_MIKE) {
        hover[hit] = 1;
    } else if (hit >= LIST_RECT_PANEL_CLOSE && hit <= LIST_RECT_UP) {
        if (voicePanelOpen) hover[hit] = 1;
    } else if (hit != LIST_RECT_SCROLL) {
        // Lit buttons go dark only here, when the mouse is on a row, a page tab or nothing at all.
        // Over the scroll bar the hover is left as it was.
        std::fill(std::begin(hover), std::end(hover), -1);
    }
    if (!guideShown && wheelDelta != 0) {
        thumbY = ChatListScroll.Wheel(wheelDelta, thumbY);
        // Mend: the wheel is taken while any clan bar is on; with the list's own bar off its first
        // line is -1, which hid the first name and shifted every row's click onto the name above.
        if (ChatListScroll.active) firstRow = ChatListScroll.FirstLine(thumbY);
        wheelDelta = 0;
    }
    if (clanMouseDown) {
        const bool iconRow = hit >= LIST_RECT_ICON && hit < LIST_RECT_ICON + CHAT_LIST_ROWS;
        const bool nameRow = hit >= LIST_RECT_NAME && hit < LIST_RECT_NAME + CHAT_LIST_ROWS;
        // The scroll bar, the page tabs and the names keep the press while the button is held.
        if (hit != LIST_RECT_SCROLL && hit != LIST_RECT_PAGE1 && hit != LIST_RECT_PAGE2 && !nameRow)
            clanMouseDown = 0;
        // Mend: the voice panel's buttons lie over the game beside the list. While the panel is
        // closed a press there is not theirs, as for the hover: it switched the microphone on unseen.
        const bool hiddenPanelButton = hit >= LIST_RECT_PANEL_CLOSE && hit <= LIST_RECT_UP && !voicePanelOpen;
        if (hiddenPanelButton) {
            // consumed, nothing else
        } else if (hit == LIST_RECT_CHAT) {
            ToggleClanChat();
        } else if (hit == LIST_RECT_EXIT) {
            CloseMemberList();
        } else if (iconRow) {
            // Turns the place on screen into a list index: with firstRow 2, the third icon is hit
            // 6 and gives row 2 + (6 - 4) = 4.
            const int row = firstRow + (hit - LIST_RECT_ICON);
            if (ListRowHasName(row)) ClickMemberIcon(row + CHAT_ROW_BASE);
        } else if (hit == LIST_RECT_SCROLL) {
            // The press is kept while the button is held, so this runs on each pass and the thumb
            // follows the mouse, centred on it: a mouse at y 273 puts the 16-pixel thumb at 265.
            firstRow = ChatListScroll.FirstLine(MousePosY);
            thumbY = MousePosY - CHAT_THUMB_HALF;
        } else if (hit == LIST_RECT_PAGE2 || hit == LIST_RECT_PAGE1) {
            // The tabs do nothing while a whisper target is chosen; picking the target again or
            // ClearClanChatTarget frees them.
            if (chatTargetRow == 0) {
                CloseClanChatList();
                CloseMemberList();
                partyTabRequest = hit == LIST_RECT_PAGE2 ? 2 : 1;
            }
        } else if (nameRow) {
            const int row = firstRow + (hit - LIST_RECT_NAME);
            if (ListRowHasName(row)) pendingRow = row + CHAT_ROW_BASE;
        } else if (hit == LIST_RECT_MIKE) {
            if (voicePanelOpen) {
                voicePanelOpen = 0;
            } else {
                voicePanelOpen = 1;
                // The mixer is opened at the first showing of the panel and kept, so the level is
                // read from the device just once; a failed opening is tried again the next time.
                // For example a volume of 7 with a step of 2 gives level 3, shown as 30.
                if (!micMixerOpen) {
                    micMixerOpen = OpenMicMixer();
                    if (micMixerOpen) {
                        const float volume = GetMicVolume(TheMicMixer.micLine);
                        const float step = TheMicMixer.volumeStep;
                        // Mend: a read that failed, or a step of 0, shows level 0 (the division
                        // by a 0 step gave no level at all), and a full volume the last level.
                        const int level = volume > 0 && step > 0 ? static_cast<int>(volume / step) : 0;
                        volumeLevel = std::min(CHAT_VOLUME_LEVEL_STEP * level, CHAT_MAX_VOLUME_LEVEL);
                    }
                }
            }
        } else if (hit == LIST_RECT_PANEL_CLOSE) {
            voicePanelOpen = 0;
        } else if (hit == LIST_RECT_ON) {
            // A request goes out only when the switch really changes; pressing On twice sends one.
            if (pushToTalk == 0) {
                pushToTalk = 1;
                RequestPushToTalk();
            }
        } else if (hit == LIST_RECT_OFF) {
            if (pushToTalk == 1) {
                pushToTalk = 0;
                RequestPushToTalk();
            }
        } else if (hit == LIST_RECT_DOWN) {
            if (micMixerOpen) {
                // From 30 this goes to 20 and writes 20 / 10 = 2 volume steps to the device. At 0
                // the level is put back to 0 and nothing is written.
                volumeLevel -= CHAT_VOLUME_LEVEL_STEP;
                if (volumeLevel < 0) {
                    volumeLevel = 0;
                } else {
                    const float volume =
                        static_cast<float>(volumeLevel) / CHAT_VOLUME_LEVEL_STEP * TheMicMixer.volumeStep;
                    SetMicVolume(TheMicMixer.micLine, std::max(0.0f, volume));
                }
            }
        } else if (hit == LIST_RECT_UP) {
            if (micMixerOpen) {
                // The level stops at 90, so at most nine volume steps are asked for, and the value
                // written is further held to the line's own steps.
                volumeLevel = std::min(volumeLevel + CHAT_VOLUME_LEVEL_STEP, CHAT_MAX_VOLUME_LEVEL);
                const float volume =
                    static_cast<float>(volumeLevel) / CHAT_VOLUME_LEVEL_STEP * TheMicMixer.volumeStep;
                SetMicVolume(TheMicMixer.micLine,
                             std::min(volume, static_cast<float>(TheMicMixer.micLine.steps)));
            }
        }
    }
    if (leftDoubleClick && hit >= LIST_RECT_NAME && hit < LIST_RECT_NAME + CHAT_LIST_ROWS) {
        // The press handled above has already made the name under the mouse pending, which is the
        // row this call takes.
        PickMemberName(-1);
        leftDoubleClick = 0;
    }
    return 1;
}

void CLANEntity_chatting::DrawPanel() {
    // Images drawn later cover earlier ones, so the window overlaps the lower part of the title
    // strip. The voice panel hangs 198 pixels left of the list, at x 341 once the list is open.
    DrawIndexedImage(panelImages[LIST_IMG_TITLE], panelX, 147, CHAT_PANEL_SIZE, 32, 255, 0);
    DrawIndexedImage(panelImages[LIST_IMG_PARTY_WIN], panelX, 155, CHAT_PANEL_SIZE, CHAT_PANEL_SIZE, 255, 0);
    if (voicePanelOpen)
        DrawIndexedImage(panelImages[LIST_IMG_QUEST_WIN], panelX - 198, 170, CHAT_PANEL_SIZE, CHAT_PANEL_SIZE,
                         255, 0);
}

int CLANEntity_chatting::Draw() {
    if (!ready) return 1;
    // While closing, reading or sliding only the frame is drawn: the buttons and rows have fixed
    // places that fit the panel just at its open x.
    if (chatListState == LIST_STATE_CLOSING || chatListState == LIST_STATE_READING ||
        chatListState == LIST_STATE_SLIDING) {
        DrawPanel();
        return 1;
    }
    if (chatListState != LIST_STATE_OPEN) return 1;
    BuildClanChatDisplayList();
    DrawPanel();
    IDirect3DTexture9* const* t = panelTextures;
    const ClanRect& chat = rects[LIST_RECT_CHAT];
    if (hover[LIST_RECT_CHAT] > 0) {
        DrawListTexture(t[LIST_TEX_CHAT_LIT], chat.left, chat.top, 20, 20);
        DrawListTexture(t[LIST_TEX_TIP_CHAT], chat.left - 28, chat.top - 23, 76, 27);
    } else {
        DrawListTexture(t[clanChatInput ? LIST_TEX_CHAT_LIT : LIST_TEX_CHAT], chat.left, chat.top, 20, 20);
    }
    const ClanRect& exit = rects[LIST_RECT_EXIT];
    if (hover[LIST_RECT_EXIT] > 0) {
        DrawListTexture(t[LIST_TEX_EXIT], exit.left, exit.top, 20, 20);
        DrawListTexture(t[LIST_TEX_TIP_EXIT], exit.left - 28, exit.top - 23, 76, 27);
    } else {
        DrawListTexture(t[LIST_TEX_CLOSE], exit.left, exit.top, 20, 20);
    }
    const ClanRect& mike = rects[LIST_RECT_MIKE];
    if (voiceConnected == 1) {
        if (hover[LIST_RECT_MIKE] > 0) {
            DrawListTexture(t[LIST_TEX_MIKE_LIT], mike.left, mike.top, 20, 20);
            DrawListTexture(t[LIST_TEX_TIP_MIKE], mike.left - 28, mike.top - 23, 76, 27);
        } else {
            DrawListTexture(t[LIST_TEX_MIKE], mike.left, mike.top, 20, 20);
        }
    }
    if (voicePanelOpen) {
        DrawListTexture(t[LIST_TEX_MIKE_TITLE], 446, 196, 17, 23);
        DrawListTexture(t[LIST_TEX_MIKE_LINE], 419, 225, 174, 3);
        DrawListTexture(t[LIST_TEX_MIKE_BOX], 511, 249, 14, 14);
        DrawListTexture(t[LIST_TEX_MIKE_BOX], 559, 249, 14, 14);
        if (micMixerOpen) DrawListTexture(t[LIST_TEX_MIKE_UPDOWN], 438, 300, 135, 16);
        DrawListTexture(t[LIST_TEX_MIKE_LIT], mike.left, mike.top, 20, 20);
        const ClanRect& close = rects[LIST_RECT_PANEL_CLOSE];
        if (hover[LIST_RECT_PANEL_CLOSE] == 1) {
            DrawListTexture(t[LIST_TEX_EXIT], close.left, close.top, 20, 20);
            DrawListTexture(t[LIST_TEX_TIP_EXIT], close.left - 28, close.top - 23, 76, 27);
        } else {
            DrawListTexture(t[LIST_TEX_CLOSE], close.left, close.top, 20, 20);
        }
        // The 10-pixel mark is set 2 pixels in, which centres it in the 14-pixel box of the
        // present choice.
        const ClanRect& onOff = rects[pushToTalk == 1 ? LIST_RECT_ON : LIST_RECT_OFF];
        DrawListTexture(t[LIST_TEX_MIKE_MARK], onOff.left + 2, onOff.top + 2, 10, 10);
        if (micMixerOpen) {
            if (hover[LIST_RECT_DOWN] == 1)
                DrawListTexture(t[LIST_TEX_MIKE_DOWN], rects[LIST_RECT_DOWN].left, rects[LIST_RECT_DOWN].top,
                                16, 16);
            if (hover[LIST_RECT_UP] == 1)
                DrawListTexture(t[LIST_TEX_MIKE_UP], rects[LIST_RECT_UP].left, rects[LIST_RECT_UP].top, 16,
                                16);
            // The level is used as pixels: 30 puts the mark at x 485, and the full range runs from
            // 455 to 545.
            DrawListTexture(t[LIST_TEX_MIKE_MARK], 455 + volumeLevel, 304, 10, 10);
        }
        DrawClanTextRGB("Voice Chatting Option", 470, 200, 154, 236, 252, CLAN_TEXT_SHADOW);
        DrawClanTextRGB("Microphone", 438, 251, 255, 255, 255, CLAN_TEXT_PLAIN);
        DrawClanTextRGB("On", 492, 251, 255, 255, 255, CLAN_TEXT_PLAIN);
        DrawClanTextRGB("Off", 539, 251, 255, 255, 255, CLAN_TEXT_PLAIN);
        if (micMixerOpen) {
            DrawClanTextRGB("Volume : ", 438, 283, 255, 255, 255, CLAN_TEXT_PLAIN);
            DrawClanTextRGB("Low", 438, 320, 255, 255, 255, CLAN_TEXT_PLAIN);
            DrawClanTextRGB("High", 560, 320, 255, 255, 255, CLAN_TEXT_PLAIN);
        } else {
            DrawClanTextRGB("Microphone in Windows", 438, 283, 255, 255, 255, CLAN_TEXT_PLAIN);
            DrawClanTextRGB("Check your Volume.", 438, 303, 255, 255, 255, CLAN_TEXT_PLAIN);
        }
        if (voiceConnected == 1 && voiceStatusText[0])
            DrawClanTextRGB(voiceStatusText, 438, 360, 255, 255, 255, CLAN_TEXT_PLAIN);
    }
    for (int k = 0; k < CHAT_LIST_ROWS && k < memberListCount; ++k) {
        const int row = firstRow + k;
        // The scroll position may point past the end of the list, and this check keeps the name
        // lookup within it.
        if (!ValidListRow(row)) continue;
        const char* name = chatDisplayList[row];
        const ClanRect& icon = rects[LIST_RECT_ICON + k];
        const int textX = icon.left + 35, textY = icon.top + 3;
        // The whisper target comes first and skips the rest, so it shows its own icon and a red
        // name in place of its rank, even if it is pending as well.
        if (row + CHAT_ROW_BASE == chatTargetRow) {
            DrawListTexture(t[LIST_TEX_CHAT_TARGET], icon.left, icon.top, 16, 16);
            DrawClanTextRed(name, textX, textY, CLAN_TEXT_PLAIN);
            continue;
        }
        // The icon shows the rank: the clan's small mark for the chief, the chief image for the
        // sub-chief and the plain figure for the others. An empty sub-chief field is ruled out
        // first, because two empty names compare as equal.
        if (SameMemberName(name, CLAN_MEMBER_NAME_SIZE, cldata.clanZang, sizeof cldata.clanZang))
            DrawListTexture(cldata.markImage16, icon.left, icon.top, 16, 16);
        else if (cldata.subChip[0] &&
                 SameMemberName(name, CLAN_MEMBER_NAME_SIZE, cldata.subChip, sizeof cldata.subChip))
            DrawListTexture(images[CLAN_IMG_MEMBER_CHIEF], icon.left, icon.top, 13, 17);
        else
            DrawListTexture(t[LIST_TEX_MEMBER_0], icon.left, icon.top, 13, 17);
        if (row + CHAT_ROW_BASE == pendingRow)
            DrawClanTextGreen(name, textX, textY, CLAN_TEXT_PLAIN);
        else
            DrawClanText(name, textX, textY, CLAN_TEXT_PLAIN);
    }
    if (memberListCount > CHAT_LIST_ROWS) {
        const ClanRect& bar = rects[LIST_RECT_SCROLL];
        DrawListTexture(images[CLAN_IMG_LIST_SCROLL_BAR], bar.left, bar.top, 8, 160);
        DrawIndexedImage(scrollImages[CLAN_SCROLL_ICON], thumbX, thumbY, 16, 16, 255, 0);
    }
    // Three bytes more than the name: two brackets and the terminator. The precision bounds the
    // read, so a name that fills its field without a terminator is not read past its end.
    char title[sizeof cldata.name + 3];
    std::snprintf(title, sizeof title, "[%.*s]", static_cast<int>(strnlen(cldata.name, sizeof cldata.name)),
                  cldata.name);
    DrawClanTextGreen(title, panelX + 115, 185, CLAN_TEXT_PLAIN);
    return 1;
}
