// Keeps the clan module's process-wide state for the life of the object and puts it back after:
// the dialog and its box, the web outcome, the notice pages, the player's clan record, the
// character checks, the input flags the window procedure sets, the scroll bars, the texts and
// their blink counters, the skin, the windows' flags, images and fields, the pending invitation,
// the member list and the voice-chat bridge's state, the guide and the hint box, and the chief's and
// member's menus. Any test whose code reaches the clan module (the interface's start, step and close, the
// selection screen, the window procedure, the clan messages) declares one.
#pragma once

#include "base/input_state.h"
#include "clan/char_clan_checks.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan/clan_interface.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_draw.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "clan/clan_windows.h"
#include "clan/level_up_guide.h"
#include "clan/voice/mic_mixer.h"
#include "clan/voice/voice_chat_bridge.h"
#include "support/kept_globals.h"

namespace testing_support {

class ClanModuleGuard : private KeptGlobals {
  public:
    ClanModuleGuard() {
        Keep(C_menuN), Keep(C_menuN2), Keep(menuOpen), Keep(menuSubKind);
        Keep(mainBoxCapture), Keep(sideBoxCapture), Keep(boxX), Keep(boxY), Keep(boxShown);
        Keep(webResult), Keep(webReply), Keep(clanServiceEnabled), Keep(clanHostMissing);
        Keep(mainFrameCount), Keep(hitCount), Keep(hitRects), Keep(hover), Keep(guideShown);
        Keep(markRing), Keep(markRingIndex);
        Keep(noticeUrl), Keep(PendingNoticeUrl), Keep(noticePending), Keep(noticeIndex), Keep(pageLines);
        Keep(webTraceOn), Keep(voiceClanReport);
        Keep(cldata), Keep(memberListCount), Keep(creationCost), Keep(NFlagCopy), Keep(memberNoticeBuffer);
        Keep(charCheckQueue), Keep(charCheckCount), Keep(charCheckDone), Keep(charClanCache);
        Keep(cacheCopyPending);
        Keep(guideInput), Keep(guideInput2), Keep(upHeld), Keep(downHeld), Keep(clanMouseDown);
        Keep(guideDrag), Keep(wheelDelta), Keep(clanNameConfirm);
        Keep(leftClickPending), Keep(leftDoubleClick);
        Keep(ClanListScroll), Keep(ChatListScroll), Keep(GuideScroll);
        Keep(ClanTexts), Keep(ClanTextBlink), Keep(ClanTextRedBlink), Keep(ClanTextGreenBlink);
        Keep(ClanTextRgbBlink);
        Keep(ClanWebParams), Keep(ClanTextLines), Keep(ClanTextLineCount);
        Keep(ClanInterface::skin), Keep(ClanInterface::frameColumns);
        CLANEntity* const windows[] = {
            &ClanMainMenu,   &ClanMembershipWindow, &ClanReportWindow, &ClanMakeWindow, &ClanChipWindow,
            &ClanUserWindow, &ClanJoinWindow,       &ClanNoticeWindow, &ClanChatWindow, &ClanGuideWindow};
        for (CLANEntity* window : windows) {
            Keep(window->ready), Keep(window->parent), Keep(window->scrollImages), Keep(window->images);
            Keep(window->itemButtons), Keep(window->text1), Keep(window->message), Keep(window->markChanged);
        }
        Keep(chatListState), Keep(chatListStep), Keep(chatListOpen), Keep(chatListFetched),
            Keep(partyTabRequest);
        Keep(voicePanelOpen), Keep(pendingRow), Keep(chatTargetRow), Keep(memberMarks), Keep(chatDisplayList);
        CLANEntity_chatting& chat = ClanChatWindow;
        Keep(chat.markPath), Keep(chat.markTexture), Keep(chat.panelTextures), Keep(chat.panelImages);
        Keep(chat.firstRow), Keep(chat.thumbX), Keep(chat.thumbY), Keep(chat.slideStep), Keep(chat.panelX);
        Keep(chat.rects), Keep(chat.rectCount), Keep(chat.clanChatInput), Keep(chat.volumeLevel);
        Keep(micMixerOpen), Keep(TheMicMixer);
        Keep(VoiceBridge), Keep(voiceServerIp), Keep(voiceServerPort), Keep(voiceConnected), Keep(pushToTalk);
        Keep(clanInfoSent), Keep(recentSpeakers), Keep(voiceStatusText);
        CGuideHelp& guide = ClanGuideWindow;
        Keep(guide.mode), Keep(guide.autoGuide), Keep(guide.visible), Keep(guide.page), Keep(guide.pageLevel);
        Keep(guide.thumbX), Keep(guide.thumbY), Keep(guide.firstLine), Keep(guide.titles),
            Keep(guide.entryCount);
        Keep(guide.rowLit), Keep(guide.maxFirstRow), Keep(guide.icons), Keep(guide.toggleOn),
            Keep(guide.toggleOff);
        Keep(ClanLevelHint), Keep(pendingHint), Keep(GuideTextBlink), Keep(GuideTextLitBlink);
        Keep(ClanMakeWindow.makeText), Keep(ClanMakeWindow.holdsChatEdit), Keep(ClanMakeWindow.oldLimit);
        Keep(ClanMakeWindow.backToName);
        Keep(ClanReportWindow.boxText);
        Keep(ClanJoinWindow.accepted), Keep(ClanJoinWindow.joinText), Keep(ClanJoinWindow.resultText);
        Keep(ClanJoinWindow.savedErrorText), Keep(ClanPendingInvite);
        Keep(ClanNoticeWindow.pages), Keep(ClanNoticeWindow.thumbX), Keep(ClanNoticeWindow.thumbY);
        Keep(ClanNoticeWindow.firstLine);
        Keep(kflagStage), Keep(clwonItem), Keep(clwonList), Keep(clwonCounter);
        CLANEntity_chip& chip = ClanChipWindow;
        Keep(chip.markedCount), Keep(chip.subReleaseFirst), Keep(chip.firstRow), Keep(chip.thumbX);
        Keep(chip.thumbY), Keep(chip.banishList), Keep(chip.breakUpText), Keep(chip.skipNotices);
        Keep(chip.noticeText), Keep(chip.enoughLeft), Keep(chip.replaceSubChip), Keep(chip.chosenMember);
        CLANEntity_user& user = ClanUserWindow;
        Keep(user.firstLine), Keep(user.thumbX), Keep(user.thumbY), Keep(user.noticeText),
            Keep(user.promptText);
        Keep(user.subReleaseFirst);
    }
};

} // namespace testing_support
