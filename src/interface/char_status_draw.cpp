// The status panel's pictures and the bottom chat frame the same window draws: its tabs, its size
// button, the microphone and the scroll bar, and the mouse on the tabs and the size button.
#include "interface/char_status.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/voice/voice_chat_bridge.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "interface/main_bar.h"
#include "net/chat_channels.h"
#include "net/chat_log.h"
#include "gamedata/unit_info.h"
#include "world/world_services.h"

#include <cstdio>

namespace {

// The order is relied on by arithmetic as well as by StatusTextureFiles: the info pictures are
// picked as BIO_INFO + infoHover - 1, the tab strips as TAB1 + chatTab and the size pictures as
// SIZE1 + chatSize. Each of these runs must stay unbroken and in order.
enum StatusTexture {
    STATUS_TEX_BIO_INFO,
    STATUS_TEX_FIRE_INFO,
    STATUS_TEX_ICE_INFO,
    STATUS_TEX_POISON_INFO,
    STATUS_TEX_LIGHT_INFO,
    STATUS_TEX_CHANGE_ARROW,
    STATUS_TEX_SELECT_ARROW,
    STATUS_TEX_SELECT_ARROW2,
    STATUS_TEX_POINTS,
    STATUS_TEX_PANEL,
    STATUS_TEX_TAB1, // five tab strips, one per selected tab
    STATUS_TEX_SIZE1 = STATUS_TEX_TAB1 + CHAT_TAB_COUNT,
    STATUS_TEX_SIZE2,
    STATUS_TEX_SIZE3,
    STATUS_TEX_DIVIDER,
    STATUS_TEX_COUNT
};
// One path per StatusTexture value, in the same order. A value added to the enum without a path
// here would leave a null file name for LoadCharStatusTextures to pass on.
const char* const StatusTextureFiles[STATUS_TEX_COUNT] = {
    "Image\\DovArada\\Status\\RegiInfo\\BioInfo.bmp",   "Image\\DovArada\\Status\\RegiInfo\\FireInfo.bmp",
    "Image\\DovArada\\Status\\RegiInfo\\IceInfo.bmp",   "Image\\DovArada\\Status\\RegiInfo\\PoisonInfo.bmp",
    "Image\\DovArada\\Status\\RegiInfo\\LightInfo.bmp", "Image\\DovArada\\Status\\ChangeArrow.bmp",
    "Image\\DovArada\\Status\\SelectArrow.bmp",         "Image\\DovArada\\Status\\SelectArrow2.bmp",
    "Image\\DovArada\\Status\\StatusPoint.bmp",         "Image\\DovArada\\Status\\Status.bmp",
    "Image\\DovArada\\Inter\\Chat\\ChatTap_01.bmp",     "Image\\DovArada\\Inter\\Chat\\ChatTap_02.bmp",
    "Image\\DovArada\\Inter\\Chat\\ChatTap_03.bmp",     "Image\\DovArada\\Inter\\Chat\\ChatTap_04.bmp",
    "Image\\DovArada\\Inter\\Chat\\ChatTap_05.bmp",     "Image\\DovArada\\Inter\\Chat\\ChatTap_N11.bmp",
    "Image\\DovArada\\Inter\\Chat\\ChatTap_N12.bmp",    "Image\\DovArada\\Inter\\Chat\\ChatTap_N22.bmp",
    "Image\\DovArada\\Inter\\Chat\\n_line.bmp",
};
// This file owns these: LoadCharStatusTextures fills them and CharStatusWindow::ReleaseImages
// releases and nulls them.
IDirect3DTexture9* StatusTextures[STATUS_TEX_COUNT] = {};

enum StatusImage {
    STATUS_IMG_CHAT_BACK,
    STATUS_IMG_MIKE,
    STATUS_IMG_THUMB,
    STATUS_IMG_BAR,
    STATUS_IMG_COUNT
};
const char* const StatusImageFiles[STATUS_IMG_COUNT] = {
    "Image\\DovArada\\Inter\\Chat\\Chatting06.tga",
    "Image\\DovArada\\Inter\\mike.tga",
    "Image\\DovArada\\Help\\scl_icon.tga",
    "Image\\DovArada\\Help\\scl_bar.tga",
};
// Indexes handed out by RegisterImage, not textures, so RegisterCharStatusImages has to run before
// the chat frame is drawn.
int32_t StatusImages[STATUS_IMG_COUNT] = {};

// Indexed from 0 like chatTab, while tabHover counts from 1, hence the tabHover - 1 at each use.
const char* const ChatTabHints[CHAT_TAB_COUNT] = {"*ChatTab_All", "*ChatTab_Clan", "*ChatTab_Party",
                                                  "*ChatTab_Trade", "*ChatTab_Whisper"};

// The chat log's area number that shows the second tab on arrival.
constexpr int TAB_SWITCH_FIELD = 39;

void DrawStatusPicture(int texture, int x, int y, int w, int h) {
    DrawClippedImage(x, y, StatusTextures[texture], 0, 0, w, h, 1);
}

// A negative index is skipped, which also covers the MainBarImages entries drawn through here.
void DrawStatusImage(int image, int x, int y, int w, int h) {
    if (image >= 0) DrawIndexedImage(image, x, y, w, h, 255, 0);
}

// All four edges count as inside, so a box from left to left + 16 takes 17 columns.
bool InsideChatBox(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// The panel rises with the slide offset. At 256 its top is 656 - 256 = 400, and the + 256 on the
// button boxes cancels out, so they stand exactly at their layout positions; smaller offsets move
// everything down together.
void DrawStatusPanel() {
    const sCHAR_STATUS_STATE& s = CharStatusState;
    const int slide = WindowSlideOffsets[0].offset;
    if (slide <= 0) return;
    DrawStatusPicture(STATUS_TEX_PANEL, 0, 656 - slide, 800, 200);
    if (PlayerInfo && PlayerInfo->questCode > 0) {
        DrawStatusPicture(STATUS_TEX_POINTS, 520, 787 - slide, 115, 19);
        for (int i = 0; i < 5; ++i) {
            const sSTATUS_BOX& b = StatusPointButtons[i];
            DrawStatusPicture(STATUS_TEX_CHANGE_ARROW, b.left, b.top - slide + 256, 18, 17);
        }
        // buttonHover is 1 to 6, with 0 for none. The loop above draws arrows for the five stats
        // only; the sixth, take-back button gets a picture just while it is pressed, and a
        // different one.
        if (CharStatusWindow::pressed && s.buttonHover) {
            const sSTATUS_BOX& b = StatusPointButtons[s.buttonHover - 1];
            DrawStatusPicture(s.buttonHover == 6 ? STATUS_TEX_SELECT_ARROW2 : STATUS_TEX_SELECT_ARROW, b.left,
                              b.top - slide + 256, 18, 17);
        }
    }
    // With the panel fully up the picture's top is b.top - 27, and it is 27 high, so it sits
    // directly above its area.
    if (s.infoHover) {
        const sSTATUS_BOX& b = StatusInfoAreas[s.infoHover - 1];
        DrawStatusPicture(STATUS_TEX_BIO_INFO + s.infoHover - 1, b.left + 3, b.top - slide + 229, 70, 27);
    }
}

// thumbBottom is the thumb's y at scroll 0, and each line scrolled back lifts it by step: in the
// raised chat, scroll 10 gives 395 - 3 * 10 = 365. Nothing is drawn when the lines fit within
// limit.
void DrawChatScroll(int lines, int limit, int barX, int barY, int barHeight, int thumbX, float thumbBottom,
                    float step) {
    if (lines <= limit) return;
    DrawStatusImage(StatusImages[STATUS_IMG_BAR], barX, barY, 7, barHeight);
    DrawStatusImage(StatusImages[STATUS_IMG_THUMB], thumbX,
                    static_cast<int>(thumbBottom - step * ChatHistoryScroll), 16, 16);
}

void DrawChatFrame() {
    if (!IsChatBoxShown()) return;
    sCHAR_STATUS_STATE& s = CharStatusState;
    if (GetPlayerFieldNumber() == TAB_SWITCH_FIELD) {
        // The switch happens once per arrival, so the player can then choose another tab and keep
        // it. Leaving the field clears the flag and arms it again. Tabs count from 0, so 2 is the
        // one with the party hint.
        if (!s.areaTabDone) {
            s.areaTabDone = 1;
            s.chatTab = 2;
            SetChatLogFilter(2);
        }
    } else {
        s.areaTabDone = 0;
    }
    const int raise = MainBarState.chatRaise;
    const int lines = ChatLinesInShownTab();
    // The raised chat has no tabs, size button or microphone. The hover and click functions test
    // chatRaise too, so that those spots do not react while nothing is drawn there.
    if (raise) {
        DrawStatusImage(MainBarImages[BAR_IMG_CHAT_DEFAULT1], 4, 576 - raise, 242, 32);
        DrawStatusImage(MainBarImages[BAR_IMG_CHAT_DEFAULT2], 246, 576 - raise, 164, 32);
        DrawStatusImage(MainBarImages[BAR_IMG_CHAT_DOC1], 0, 294, 300, 116);
        DrawChatScroll(lines, 9, 285, 302, 100, 281, 395.0f, 3.0f);
        return;
    }
    DrawStatusImage(MainBarImages[BAR_IMG_CHAT_SMALL1], 4, 576, 296, 32);
    DrawStatusImage(StatusImages[STATUS_IMG_CHAT_BACK], 0, 408, 305, 210);
    DrawStatusPicture(STATUS_TEX_TAB1 + s.chatTab, 100, 564, 256, 16);
    DrawStatusPicture(STATUS_TEX_SIZE1 + s.chatSize, 4, 564, 45, 16);
    if (s.chatSize == 1) DrawStatusPicture(STATUS_TEX_DIVIDER, 10, 460, 287, 3);
    if (voiceConnected)
        DrawStatusImage(StatusImages[STATUS_IMG_MIKE], 283, s.chatSize == 1 ? 464 : 409, 32, 32);
    DrawChatScroll(lines, 13, 289, 416, 140, 285, 549.0f, 4.2f);
}

} // namespace

int ChatLinesInShownTab() {
    // The selected tab's channel, as the chat draws it, not the whole log.
    SplitChatChannels();
    // A mode outside the channel range falls back to channel 0, which keeps the index into the
    // ring counts valid.
    const int tab = ChatMode < 0 || ChatMode >= CHAT_CHANNELS ? 0 : ChatMode;
    const int written = ChatChannelRings.count[tab];
    return written < 0 ? 0 : written > CHAT_CHANNEL_LINES ? CHAT_CHANNEL_LINES : written;
}

int LoadCharStatusTextures() {
    // Releasing first keeps a repeated load from leaking the textures already held.
    CharStatusWindow::ReleaseImages();
    for (int i = 0; i < STATUS_TEX_COUNT; ++i)
        StatusTextures[i] = LoadImageTexture(StatusTextureFiles[i]);
    return 1;
}

int CharStatusWindow::ReleaseImages() {
    for (IDirect3DTexture9*& t : StatusTextures) {
        if (!t) continue;
        t->Release();
        t = nullptr;
    }
    return 1;
}

int RegisterCharStatusImages() {
    // The image set is made anew for each game: the images register again.
    for (int i = 0; i < STATUS_IMG_COUNT; ++i)
        StatusImages[i] = RegisterImage(StatusImageFiles[i], nullptr, 0, 0, 0, 1);
    return 1;
}

int CharStatusWindow::Draw() {
    // The chat frame goes first so that the panel, sliding up over the same part of the screen,
    // covers it.
    DrawChatFrame();
    DrawStatusPanel();
    return 1;
}

namespace {

// Returns the tab from 1, or 0 for none. Both side edges are excluded: 101 to 139 is tab 1, 141 to
// 179 is tab 2, and x = 140 belongs to neither.
int ChatTabAt(int x, int y) {
    for (int n = 1; n <= CHAT_TAB_COUNT; ++n)
        if (x > 100 + 40 * (n - 1) && x < 140 + 40 * (n - 1) && y >= 564 && y <= 578) return n;
    return 0;
}

bool OnChatSizeButton(int x, int y) {
    return x >= 1 && x <= 44 && y >= 564 && y < 579;
}

} // namespace

int ChatFrameButtonAt(int x, int y) {
    if (!IsChatBoxShown() || MainBarState.chatRaise) return 0;
    return ChatTabAt(x, y) || OnChatSizeButton(x, y) ? 1 : 0;
}

int CharStatusChatHover(int x, int y) {
    sCHAR_STATUS_STATE& s = CharStatusState;
    // Cleared before the early return, so no old hover survives when the chat is hidden or raised.
    s.tabHover = 0;
    s.sizeHover = 0;
    if (!IsChatBoxShown() || MainBarState.chatRaise) return 0;
    s.tabHover = ChatTabAt(x, y);
    s.sizeHover = OnChatSizeButton(x, y);
    if (s.tabHover) GuidePet::Say(ChatTabHints[s.tabHover - 1], 0);
    return s.tabHover || s.sizeHover;
}

int CharStatusChatClick(int x, int y, int rightButton) {
    sCHAR_STATUS_STATE& s = CharStatusState;
    // Runs the hover test for this very position, so the click does not depend on hover state from
    // an earlier mouse move.
    if (!CharStatusChatHover(x, y)) return 0;
    if (s.tabHover) {
        GuidePet::Say(ChatTabHints[s.tabHover - 1], rightButton ? 2 : 1);
        if (!rightButton) {
            s.chatTab = s.tabHover - 1;
            SetChatLogFilter(s.chatTab);
        }
        return 1;
    }
    // Cycles 0, 1, 2, 0. A right click here changes nothing but still returns 1, as taken by the
    // chat frame.
    if (!rightButton) s.chatSize = (s.chatSize + 1) % 3;
    return 1;
}

namespace {

// The thumb's track of the shown chat: the large (raised) chat's by screen height, the small
// chat's standing on the bottom edge the same way; the lines shown at once below the scroll.
struct sCHAT_TRACK {
    float x, minY, maxY;
    int shownLines, lineCap;
};
// Positions are in window pixels. At a height of 768 the lift is 168, so the small chat's track
// runs from 575 to 715. In both chats lineCap less shownLines is 96, the furthest the thumb can
// scroll.
sCHAT_TRACK ChatTrack() {
    const float lift = static_cast<float>(WinSizeY - 600);
    if (MainBarState.chatRaise) {
        if (WinSizeY >= 1024) return {280.0f, 721.0f, 816.0f, 8, 104};
        if (WinSizeY >= 768) return {280.0f, 465.0f, 560.0f, 8, 104};
        return {280.0f, 297.0f, 392.0f, 8, 104};
    }
    return {283.0f, 407.0f + lift, 547.0f + lift, 12, 108};
}

} // namespace

int UpdateChatThumb() {
    sCHAR_STATUS_STATE& s = CharStatusState;
    const sCHAT_TRACK track = ChatTrack();
    int lines = ChatLinesInShownTab();
    if (lines > track.lineCap) lines = track.lineCap;
    s.thumbX = track.x;
    // With nothing to scroll the thumb rests at the bottom and ChatHistoryScroll is left as it is.
    // This return also keeps the divisor below above zero.
    if (lines <= track.shownLines) {
        s.thumbY = track.maxY;
        return 0;
    }
    // Pixels per line. Small chat, height 600, 40 lines: 140 / (40 - 12) = 5, so scroll 6 puts the
    // thumb at 547 - 30 = 517, and dragging it to 517 gives scroll 6 again.
    const float step = (track.maxY - track.minY) / static_cast<float>(lines - track.shownLines);
    if (s.thumbDragging) {
        // Taking off 8, half the thumb's 16 pixels, keeps its middle under the pointer.
        float y = static_cast<float>(FrameMouseY - 8);
        y = y < track.minY ? track.minY : y > track.maxY ? track.maxY : y;
        s.thumbY = y;
        int scrolled = static_cast<int>((track.maxY - y) / step);
        if (scrolled > lines - track.shownLines) scrolled = lines - track.shownLines;
        ChatHistoryScroll = scrolled;
    } else {
        float y = track.maxY - step * static_cast<float>(ChatHistoryScroll);
        // A scroll kept from a longer tab could place the thumb above its track; only the position
        // is held at the top, the scroll itself is not changed.
        s.thumbY = y < track.minY ? track.minY : y;
    }
    return 1;
}

int PressChatThumb(int x, int y) {
    sCHAR_STATUS_STATE& s = CharStatusState;
    // UpdateChatThumb comes first so that the press is tested against the thumb's current place,
    // and its 0 rejects presses when there is nothing to scroll.
    if (!IsChatBoxShown() || !UpdateChatThumb()) return 0;
    // Mend: the thumb's place is kept in the window's coordinates (its drag follows the frame's
    // unmoved pointer), but the press comes moved into the interface's layout, so in a window taller
    // than 600 a press on the thumb where it is drawn did not take it. The press is compared with
    // the thumb's place in the layout.
    const int left = static_cast<int>(s.thumbX), top = static_cast<int>(s.thumbY) - (WinSizeY - 600);
    if (!InsideChatBox(x, y, left, top, left + 16, top + 16)) return 0;
    s.thumbDragging = 1;
    return 1;
}
