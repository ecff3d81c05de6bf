// Test equipment, not the companion program: the least of it the voice-chat bridge expects. A
// thread of the test process owns a top-level window of the class "VoiceChat" and serves its
// queue. On message 1027 it keeps the game window (lParam of the first one) and, for the
// messages that follow a record, reads the record from the named 4,096-byte block and keeps its
// code and bytes. On request it writes a speakers record (200030) or a status record (200031) into
// the block and posts 1027 to the game window. It can be told to stop serving its queue. It has
// no audio and no voice server.
#pragma once

#include "support/expected_within.h"
#include "win32.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct VoiceRecord {
    int32_t code;
    std::vector<unsigned char> bytes; // the whole block as it was read
};

class VoiceCompanion {
  public:
    // Starts the thread; its window exists when this returns.
    VoiceCompanion();
    ~VoiceCompanion();
    VoiceCompanion(const VoiceCompanion&) = delete;
    VoiceCompanion& operator=(const VoiceCompanion&) = delete;

    HWND window() const { return window_; }
    HWND gameWindow() const;
    // Messages 1027 taken, the first (the game window's) included.
    int messageCount() const;
    std::vector<VoiceRecord> records() const;
    // Waits (at most ms of real time) until count records were taken.
    bool WaitForRecords(size_t count, int ms = kExpectedWithinMs) const;
    // Writes a record into the block and posts 1027 to the game window: false without a block or
    // game window. Up to eight names (longer ones are written in full to their 32 bytes).
    bool SendSpeakers(const std::vector<std::string>& names);
    bool SendStatus(int32_t status);
    // The whole block written as given (at most 4,096 bytes), then 1027 posted.
    bool SendBlock(const std::vector<unsigned char>& block);
    // The thread stops taking messages until it is told to serve again.
    void StopServing();
    void ResumeServing();

  private:
    void Run();
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool MapBlock();

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::thread thread_;
    HWND window_ = nullptr;
    HWND gameWindow_ = nullptr;
    HANDLE mapping_ = nullptr;
    unsigned char* view_ = nullptr;
    int messages_ = 0;
    std::vector<VoiceRecord> records_;
    bool started_ = false;
    bool serving_ = true;
    bool parked_ = false;
    bool stop_ = false;
};

} // namespace testing_support
