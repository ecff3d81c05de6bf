// The chat globals a chat test changes, put back when it ends: the filters' state, the input
// history, the log and its counters, the game clock, the settings the chat commands switch and the
// quest record one of them clears.
#pragma once

#include "base/process_globals.h"
#include "engine/camera_state.h"
#include "interface/quest_window.h"
#include "messages/chat_filters.h"
#include "messages/chat_input.h"
#include "net/connection_table.h"
#include "support/guards.h"
#include "world/world_services.h"

#include <memory>
#include <string>

namespace net_test {

class ChatGlobalsGuard {
  public:
    ChatGlobalsGuard() {
        std::memset(&ChatFilterState, 0, sizeof ChatFilterState);
        std::memset(&ChatInputHistory, 0, sizeof ChatInputHistory);
        std::memset(&ChatLogRing, 0, sizeof ChatLogRing);
        CheerMotionDeadline = 0;
    }

  private:
    testing_support::ScopedBytes<sCHAT_FILTER_STATE> filters_{ChatFilterState};
    testing_support::ScopedBytes<sCHAT_INPUT_HISTORY> history_{ChatInputHistory};
    std::unique_ptr<testing_support::ScopedBytes<smCHAT_LOG_RING>> log_ =
        std::make_unique<testing_support::ScopedBytes<smCHAT_LOG_RING>>(ChatLogRing);
    std::unique_ptr<testing_support::ScopedBytes<sREPEAT_QUEST_DATA>> quest_ =
        std::make_unique<testing_support::ScopedBytes<sREPEAT_QUEST_DATA>>(RepeatQuestData);
    testing_support::ScopedValue<int> show_{ChatShowCounter};
    testing_support::ScopedValue<int> scroll_{ChatHistoryScroll};
    testing_support::ScopedValue<int> mode_{ChatMode};
    testing_support::ScopedValue<DWORD> cheer_{CheerMotionDeadline};
    testing_support::ScopedValue<DWORD> clock_{GameClock};
    testing_support::ScopedValue<int> poll_{RecvPollInterval};
    testing_support::ScopedValue<int> wave_{CameraShakeEnabled};
    testing_support::ScopedValue<int32_t> ranker_{TopRankerEffectOn};
    testing_support::ScopedValue<DWORD> save_{dwSaveSentTime};
};

// The chat log's line fromNewest lines back from the newest ("" when there is none), and its type.
inline std::string LogLine(int fromNewest) {
    const int index = ChatLogRing.writeCount - 1 - fromNewest;
    return index < 0 ? "" : ChatLogRing.lines[index % CHAT_LOG_LINES].text;
}
inline int LogType(int fromNewest) {
    const int index = ChatLogRing.writeCount - 1 - fromNewest;
    return index < 0 ? -1 : ChatLogRing.lines[index % CHAT_LOG_LINES].type;
}

} // namespace net_test
