// The chat filters and the client commands, without links: the flood limit, forbidden words,
// cheers, repeats and the answers of the commands.
#include "messages/chat_filters.h"
#include "gamedata/model_info.h"
#include "net/chat_history.h"
#include "messages/chat_input.h"
#include "net/chat_test_globals.h"
#include "support/effect_guards.h"
#include "units/unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace net_test {
namespace {

using testing_support::ScopedValue;

class ChatFiltersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::snprintf(own_->smCharInfo.szName, sizeof own_->smCharInfo.szName, "Ana");
        // Far from lastLineTime, which starts at 0, so a test's first line does not count as a
        // quick one.
        GameClock = 100000;
    }

    ChatGlobalsGuard chat_;
    std::unique_ptr<smUNIT> own_ = std::make_unique<smUNIT>();
    // Declared after own_, whose pointer it takes; destruction runs the other way, so the override
    // ends before the unit is freed.
    ScopedValue<smUNIT*> player_{PlayerUnit, own_.get()};
    // The top-ranker mark is a kept effect on the player.
    testing_support::ScopedLiveEffects liveEffects_;
    ScopedValue<smCONNECTION*> main_{lpConnMain, nullptr}, data_{lpConnData, nullptr},
        user_{lpConnUser, nullptr}, extend_{lpConnExtend, nullptr};
};

TEST_F(ChatFiltersTest, TheEleventhQuickLineMutesForSevenSecondsAndTheMuteRepeatsUntilAPause) {
    EXPECT_EQ(ProcessChatInput("/hi 0"), 1); // the first line only starts the clock
    for (int i = 1; i <= 10; ++i) {
        GameClock += 1000;
        EXPECT_EQ(ProcessChatInput(("/hi " + std::to_string(i)).c_str()), 1) << "quick line " << i;
    }
    GameClock += 1000;
    EXPECT_EQ(ProcessChatInput("/hi 11"), 0);
    EXPECT_EQ(std::string(own_->speechText), "Ana : Tôi nói nhiều đến mức cứng cả lưỡi lại rồi! WOW q^_^p");
    EXPECT_EQ(own_->speechEndTime, GameClock + 7000u);
    const DWORD muteEnd = GameClock + 7000; // muted for 7 s
    // The list is built before the loop moves GameClock, so the times are one millisecond into the
    // mute and one before its end.
    for (DWORD at : {GameClock + 1, muteEnd - 1}) {
        GameClock = at;
        EXPECT_EQ(ProcessChatInput("/during the mute"), 0);
    }
    // The count stays above the limit: a line soon after the mute mutes again.
    GameClock = muteEnd + 1000;
    EXPECT_EQ(ProcessChatInput("/too soon"), 0);
    // lastLineTime doubles as the end of the mute. It is counted from this line; the lines refused
    // during the first mute did not lengthen that one.
    EXPECT_EQ(ChatFilterState.lastLineTime, GameClock + 7000u);
    GameClock += 7000 + 3000;
    EXPECT_EQ(ProcessChatInput("/after a pause"), 1);
    EXPECT_EQ(ChatFilterState.rapidCount, 0);
}

TEST_F(ChatFiltersTest, WhisperLinesNeverRaiseTheCountAndResetIt) {
    EXPECT_EQ(ProcessChatInput("/hi"), 1);
    for (int i = 0; i < 9; ++i) {
        GameClock += 100;
        ProcessChatInput("/hi again");
    }
    EXPECT_EQ(ChatFilterState.rapidCount, 9);
    // The first whisper must clear the 9. The second comes just 100 ms later and must leave the
    // count at 0, not raise it to 1.
    for (const char* whisper : {"/:Bob hello", "/;Bob hello"}) {
        GameClock += 100;
        EXPECT_EQ(ProcessChatInput(whisper), 1) << whisper;
        EXPECT_EQ(ChatFilterState.rapidCount, 0) << whisper;
    }
}

TEST_F(ChatFiltersTest, OnlyAMuteRunningNowRefusesALineWhereverTheClockStands) {
    struct Case {
        const char* name;
        DWORD last, now; // the last line's time (or the mute's end) and the clock
        int result;
    };
    // The difference of two 32-bit ticks stays right across the wrap: 0x0A00 - 0xFFFFF000 is
    // 0x1A00, 6656 ms, within a mute's 7000. In the last case it is 0x7FFFFFFF, positive as a
    // signed number, so the sign alone would take an old line for a mute.
    const Case cases[] = {
        {"muted, 7 s left", 107000, 100000, 0},
        {"muted, 1 ms left", 100001, 100000, 0},
        {"the mute ends now", 100000, 100000, 1},
        {"a line before the tick count wrapped", 0xFFFFF000u, 0x00000100u, 1},
        {"a mute running over the wrap", 0x00000A00u, 0xFFFFF000u, 0},
        {"the last line 25 days ago", 1000, 1000 + 0x80000001u, 1},
    };
    for (const Case& c : cases) {
        ChatFilterState.lastLineTime = c.last;
        // Well below the limit, so a refusal can come from a running mute and not from the count.
        ChatFilterState.rapidCount = 3;
        GameClock = c.now;
        EXPECT_EQ(CheckChatFlood("Ana: hi"), c.result) << c.name;
    }
}

TEST_F(ChatFiltersTest, ACheerPlaysTheGestureUnlessABusyMotionRuns) {
    auto def = std::make_unique<smMODELDEF>();
    const int states[] = {64, 544, 300};
    for (int i = 0; i < 3; ++i) {
        def->motions[i + 1].stateCode = states[i];
        def->motions[i + 1].startFrame = 10 * (i + 1);
        def->motions[i + 1].endFrame = 10 * (i + 1) + 8;
    }
    def->motionCount = 4;
    own_->primaryDef = def.get();
    struct Case {
        int motionIndex; // 0: no motion
        const char* line;
        int stateAfter; // -1: still no motion
    };
    const Case cases[] = {
        {1, "Ana: yahoo", 544}, // standing: cheers
        {3, "Ana: Yes!", 300},  // a motion at 256 or above is not interrupted
        {1, "Ana: hello", 64},  // no cheer word
        {0, "Ana: yahoo", -1},  // no current motion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Drops the motion the case before left, since a 544 still running would itself be too
        // busy to interrupt.
        own_->motion = nullptr;
        if (c.motionIndex) own_->SetMotionIndex(c.motionIndex, 0);
        CheckCheerLine(c.line);
        if (c.stateAfter < 0) {
            EXPECT_EQ(own_->motion, nullptr);
        } else {
            ASSERT_NE(own_->motion, nullptr);
            EXPECT_EQ(own_->motion->stateCode, c.stateAfter);
        }
    }
    // def is freed at the end of the test while own_ lives on in the fixture, so both pointers
    // into it are cleared first.
    own_->motion = nullptr;
    own_->primaryDef = nullptr;
}

TEST_F(ChatFiltersTest, ALineWithAForbiddenWordBecomesTheFriendlySentence) {
    struct Case {
        std::string line;
        bool replaced;
    };
    const Case cases[] = {
        {std::string("you are ") + ForbiddenChatWords[0], true},
        {std::string(ForbiddenChatWords[FORBIDDEN_WORDS_COUNT - 1]) + "!", true},
        {std::string("x") + ForbiddenChatWordsB[FORBIDDEN_WORDS_B_COUNT - 1] + "x", true}, // inside a word
        {"wtfish", true},
        {"Wtf", false}, // case-sensitive: only the listed spellings
        {"a friendly line", false},
    };
    for (const Case& c : cases) {
        // The filter writes the sentence over the line, and the sentence can be longer than the
        // line it replaces, so the buffer has the full chat size.
        char line[CHAT_BUFFER_SIZE];
        std::snprintf(line, sizeof line, "%s", c.line.c_str());
        const int before = ChatLogRing.writeCount;
        EXPECT_EQ(FilterChatWords(line, sizeof line), c.replaced ? 1 : 0) << c.line;
        if (c.replaced) {
            EXPECT_EQ(std::string(line), "Ana: Tôi yêu các bạn và Marvik");
            EXPECT_EQ(LogLine(0),
                      "> Câu của bạn có sử dụng từ không cho phép.Vì vậy chúng tôi thay thế từ khác");
            EXPECT_EQ(LogType(0), CHAT_LINE_SYSTEM);
        } else {
            EXPECT_EQ(std::string(line), c.line);
            EXPECT_EQ(ChatLogRing.writeCount, before);
        }
    }
}

TEST_F(ChatFiltersTest, EveryListedWordIsFound) {
    for (const char* const* list : {ForbiddenChatWords, ForbiddenChatWordsB}) {
        const int count = list == ForbiddenChatWords ? FORBIDDEN_WORDS_COUNT : FORBIDDEN_WORDS_B_COUNT;
        for (int i = 0; i < count; ++i) {
            ASSERT_NE(list[i], nullptr);
            // An empty string is part of every line, so one empty entry would have every line
            // replaced.
            ASSERT_NE(list[i][0], '\0');
            char line[CHAT_BUFFER_SIZE];
            std::snprintf(line, sizeof line, "Ana: %s", list[i]);
            EXPECT_EQ(FilterChatWords(line, sizeof line), 1) << list[i];
        }
    }
}

TEST_F(ChatFiltersTest, AWhisperWithAForbiddenWordIsSpokenAloudAsTheSentence) {
    // The words are checked before the line is routed. The replacement starts with "Ana: " instead
    // of "/:", so it goes on as a plain line, logged after the filter's notice and kept out of the
    // input history.
    const std::string whisper = std::string("/:Bob ") + ForbiddenChatWordsB[0];
    EXPECT_EQ(ProcessChatInput(whisper.c_str()), 1);
    EXPECT_EQ(LogLine(0), "Ana: Tôi yêu các bạn và Marvik");
    EXPECT_EQ(LogType(0), CHAT_LINE_OWN);
    EXPECT_EQ(std::string(own_->speechText), "Ana: Tôi yêu các bạn và Marvik");
    EXPECT_EQ(ChatInputHistory.count, 0) << "the replaced line lost its whisper prefix";
}

TEST_F(ChatFiltersTest, OnlyACheerWordAfterTheSpeakersColonCheers) {
    // Bytes 0 to 63 are scanned for the colon, so 63 is the last place that counts and 64 the
    // first that does not.
    const std::string far = std::string(63, 'a') + ": yahoo";  // colon at byte 63: still scanned
    const std::string past = std::string(64, 'a') + ": yahoo"; // colon at byte 64: not scanned
    struct Case {
        std::string line;
        bool cheers;
    };
    // A cheer word must be the whole rest of the line after the colon and one space: an added or
    // missing "!" or a missing space is no match.
    const Case cases[] = {
        {"Ana: yahoo", true},
        {"Ana: Yes!", true},
        {"Ana: YAHOO", true},
        {"Ana: yes!", true},
        {"Ana: yahoo!", false},
        {"Ana: Yes", false},
        {"yahoo", false},
        {"Ana:yahoo", false},
        {"Ana: hi: yahoo", false}, // only the first colon counts
        {far, true},
        {past, false},
    };
    for (const Case& c : cases) {
        CheerMotionDeadline = 0;
        EXPECT_EQ(CheckCheerLine(c.line.c_str()), c.cheers ? 1 : 0) << c.line;
        EXPECT_EQ(CheerMotionDeadline, c.cheers ? GameClock + 60000u : 0u) << c.line;
    }
}

TEST_F(ChatFiltersTest, ACheerIsAbsorbedAndNeitherShownNorRemembered) {
    // The result is 1 as for an accepted line, but the cheer ends the processing before the line
    // is logged, spoken or remembered, so lastLineTime keeps its starting 0.
    EXPECT_EQ(ProcessChatInput("Ana: yahoo"), 1);
    EXPECT_EQ(ChatLogRing.writeCount, 0);
    EXPECT_EQ(own_->speechText[0], '\0');
    EXPECT_EQ(ChatFilterState.lastLineTime, 0u);
}

TEST_F(ChatFiltersTest, ThePlainLineRepeatedWithinFiveSecondsIsDropped) {
    struct Case {
        DWORD gap;
        const char* line;
        bool repeated;
    };
    // The limit lies just below 5000 ms: 4999 is a repeat and 5000 is not. Case is ignored, but
    // the whole line must agree, not just its beginning.
    const Case cases[] = {
        {1000, "Ana: hello", true},
        {4999, "ANA: HELLO", true},
        {5000, "Ana: hello", false},
        {1000, "Ana: hello there", false},
    };
    for (const Case& c : cases) {
        std::snprintf(ChatFilterState.lastLine, sizeof ChatFilterState.lastLine, "Ana: hello");
        ChatFilterState.lastLineTime = GameClock;
        GameClock += c.gap;
        EXPECT_EQ(IsRepeatedChatLine(c.line), c.repeated ? 1 : 0) << c.line << " after " << c.gap;
    }
}

TEST_F(ChatFiltersTest, TheRoutedLineIsCutAfter78BytesAtAWholeCharacter) {
    struct Case {
        std::string line;
        size_t kept;
    };
    // In the last case the character takes bytes 77 and 78, counted from 0, so a cut after 78
    // bytes would split it and the cut moves back to 77.
    const Case cases[] = {
        {std::string(120, 'x'), 78},
        {std::string(78, 'x'), 78},
        {std::string(77, 'x') + "ô" + "yy", 77}, // "ô" would straddle byte 78
    };
    for (const Case& c : cases) {
        char line[CHAT_BUFFER_SIZE];
        std::snprintf(line, sizeof line, "%s", c.line.c_str());
        RememberRoutedLine(line);
        EXPECT_EQ(std::strlen(line), c.kept);
        // The copy is made before the cut. The repeat check compares whole lines, so a long line
        // kept in its cut form would not match when entered again.
        EXPECT_EQ(std::string(ChatFilterState.lastLine), c.line) << "the last line is kept whole";
        EXPECT_EQ(ChatFilterState.lastLineTime, GameClock);
    }
}

TEST_F(ChatFiltersTest, TheLatencyCommandSetsThePollingIntervalItReports) {
    struct Case {
        const char* line;
        int interval;
    };
    // 10, 250 and 500 are taken as they are and 5 becomes 0. A number that is too large (600),
    // negative, missing or unreadable gives 30.
    const Case cases[] = {
        {"/latency 5", 0},   {"/latency 600", 30},  {"/latency", 30},    {"/latency 250", 250},
        {"/LATENCY 10", 10}, {"/latency 500", 500}, {"/latency -5", 30}, {"/latency abc", 30},
    };
    for (const Case& c : cases) {
        RecvPollInterval = 77;
        // Ten seconds between commands keep them from counting as quick lines for the flood limit.
        GameClock += 10000;
        EXPECT_EQ(ProcessChatInput(c.line), 1) << c.line;
        EXPECT_EQ(RecvPollInterval, c.interval) << c.line;
        EXPECT_EQ(LogLine(0), ">latency ( " + std::to_string(c.interval) + " ms )") << c.line;
        EXPECT_EQ(LogType(0), CHAT_LINE_SYSTEM);
    }
    RecvPollInterval = 77;
    EXPECT_EQ(ProcessChatInput("/Latency 50"), 1);
    EXPECT_EQ(RecvPollInterval, 77) << "mixed case is no command";
}

TEST_F(ChatFiltersTest, TheOtherClientCommandsAndTheirAnswers) {
    RepeatQuestData.kind = 2;
    RepeatQuestData.record.quest = 7;
    RepeatQuestData.record.state = 1;
    struct Case {
        const char* line;
        int wave, ranker;
        const char* answer; // null: no answer
    };
    // The cases run in order on shared switches: the camera switch stays 0 from the third case on,
    // and "/TopRankerEffect" turns its switch on the first time and off the second.
    const Case cases[] = {
        {"/camera_wave_off", 0, 0, nullptr},
        {"/camera_wave_on", 1, 0, nullptr},
        {"/camera_wave_offx", 0, 0, nullptr}, // a prefix match
        {"/TopRankerEffect", 0, 1, nullptr},
        {"/TopRankerEffect", 0, 0, nullptr},
        {"/reset_quest_30", 0, 0, "Quest>Reset Quest Done"},
    };
    CameraShakeEnabled = 1;
    TopRankerEffectOn = 0;
    for (const Case& c : cases) {
        const int before = ChatLogRing.writeCount;
        GameClock += 10000;
        EXPECT_EQ(ProcessChatInput(c.line), 1) << c.line;
        EXPECT_EQ(CameraShakeEnabled, c.wave) << c.line;
        EXPECT_EQ(TopRankerEffectOn, c.ranker) << c.line;
        if (c.answer)
            EXPECT_EQ(LogLine(0), c.answer);
        else
            EXPECT_EQ(ChatLogRing.writeCount, before) << c.line;
    }
    EXPECT_EQ(RepeatQuestData.kind, 0);
    EXPECT_EQ(RepeatQuestData.record.quest, 0);
    EXPECT_EQ(RepeatQuestData.record.state, 0);
}

TEST_F(ChatFiltersTest, MatchCommandPrefixIsByteExact) {
    struct Case {
        const char* command;
        const char* line;
        int length;
    };
    // The result is the length of the command, 8 for "/latency", and 0 means no match, so an empty
    // command cannot match a line.
    const Case cases[] = {
        {"/latency", "/latency 5", 8},
        {"/latency", "/latency", 8},
        {"/latency", "/LATENCY", 0},
        {"/latency", "/late", 0},
        {"", "/latency", 0},
        {"/latency", "", 0},
        {nullptr, "/x", 0},
        {"/x", nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchCommandPrefix(c.command, c.line), c.length)
            << (c.command ? c.command : "(null)") << " / " << (c.line ? c.line : "(null)");
}

TEST_F(ChatFiltersTest, CommandLinesKeepTheirFirstWordInTheHistory) {
    GameClock += 10000;
    ProcessChatInput("/:Bob hello there");
    GameClock += 10000;
    ProcessChatInput("/:Bob another line"); // the same first word: kept once
    GameClock += 10000;
    ProcessChatInput("/** Bob refused"); // "/*" lines are the client's own
    GameClock += 10000;
    ProcessChatInput("@shout");
    GameClock += 10000;
    ProcessChatInput("`/who");
    GameClock += 10000;
    ProcessChatInput("Ana: plain");
    ASSERT_EQ(ChatInputHistory.count, 2);
    EXPECT_STREQ(ChatInputHistory.lines[0], "/:Bob ");
    EXPECT_STREQ(ChatInputHistory.lines[1], "`/who ");
    // One past the newest, so the first Up steps back to the newest word.
    EXPECT_EQ(ChatInputHistory.recall, 2);
}

TEST_F(ChatFiltersTest, TheHistoryRingKeepsTheLastSixteenWords) {
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(RememberChatInput(("/w" + std::to_string(i) + " text").c_str()), 1);
    // The count runs on past the 16 slots and its remainder picks the slot: words 16 and 17
    // overwrote slots 0 and 1, and slot 2 still holds word 2.
    EXPECT_EQ(ChatInputHistory.count, 18);
    EXPECT_STREQ(ChatInputHistory.lines[0], "/w16 ");
    EXPECT_STREQ(ChatInputHistory.lines[1], "/w17 ");
    EXPECT_STREQ(ChatInputHistory.lines[2], "/w2 ");
    const std::string longWord(300, 'w');
    RememberChatInput(longWord.c_str());
    EXPECT_EQ(std::strlen(ChatInputHistory.lines[18 % CHAT_HISTORY_LINES]), CHAT_HISTORY_TEXT - 1u);
}

TEST_F(ChatFiltersTest, UpAndDownRecallTheEnteredWords) {
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(RecallChatInput(edit, 1), 0) << "nothing entered yet";
    for (const char* line : {"/:Amy hi", "/:Bob hi", "/:Cy hi"})
        RememberChatInput(line);
    // Remembering leaves the position past the newest word; 0 moves it to the oldest, so the first
    // Up has to wrap.
    ChatInputHistory.recall = 0;
    struct Step {
        int older;
        const char* text;
        int recall;
    };
    // From 0, Up goes round to 2 and then to 1. Down returns to 2 and, with nothing newer, empties
    // the box and leaves the position at 2.
    const Step steps[] = {
        {1, "/:Cy ", 2},  // Up at the oldest wraps to the newest
        {1, "/:Bob ", 1}, //
        {0, "/:Cy ", 2},  //
        {0, "", 2},       // Down at the newest empties the box
    };
    for (const Step& s : steps) {
        EXPECT_EQ(RecallChatInput(edit, s.older), 1);
        char text[64] = {};
        GetWindowTextA(edit, text, sizeof text);
        EXPECT_STREQ(text, s.text);
        EXPECT_EQ(ChatInputHistory.recall, s.recall);
        if (s.text[0]) {
            DWORD start = 0, end = 0;
            SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            // Start and end both at the text's length mean a bare caret behind the word, so typing
            // adds to it instead of replacing it.
            EXPECT_EQ(start, std::strlen(s.text));
            EXPECT_EQ(end, std::strlen(s.text));
        }
    }
    DestroyWindow(edit);
}

} // namespace
} // namespace net_test
