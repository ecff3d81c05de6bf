/*
 * Runs a window on a thread of its own and trades records with the game through one shared memory
 * block, a window message being the signal that the block is filled. Messages arrive in Proc,
 * which hands them to OnMessage of the one live instance. The Send calls fill the block on the
 * caller's thread and post to the game window, so they fail until a message has brought its
 * handle. The mutex guards the state both threads use, and the condition variable reports its
 * changes. Run creates, serves and destroys the window because Windows ties a window to its
 * creating thread.
 */
#include "support/voice_companion.h"

#include "clan/voice/voice_chat_bridge.h"

#include <chrono>
#include <cstring>

namespace testing_support {

namespace {

VoiceCompanion* Instance = nullptr; // the window's owner; one stand-in at a time

} // namespace

VoiceCompanion::VoiceCompanion() {
    Instance = this;
    thread_ = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return started_; });
}

VoiceCompanion::~VoiceCompanion() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
        serving_ = true;
    }
    // The thread may be parked on the condition variable or blocked in GetMessageA, so both are
    // woken. The posted message stays queued, so it also works if the thread is only about to call
    // GetMessageA.
    cv_.notify_all();
    PostMessageA(window_, WM_NULL, 0, 0);
    thread_.join();
    // Cleared after the join, since Proc reads it on the thread until the window is destroyed.
    Instance = nullptr;
}

HWND VoiceCompanion::gameWindow() const {
    std::lock_guard<std::mutex> lock(mu_);
    return gameWindow_;
}

int VoiceCompanion::messageCount() const {
    std::lock_guard<std::mutex> lock(mu_);
    return messages_;
}

std::vector<VoiceRecord> VoiceCompanion::records() const {
    std::lock_guard<std::mutex> lock(mu_);
    return records_;
}

bool VoiceCompanion::WaitForRecords(size_t count, int ms) const {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return records_.size() >= count; });
}

void VoiceCompanion::StopServing() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        serving_ = false;
    }
    // Wakes the thread from its wait for messages; it then parks until told to serve again.
    PostMessageA(window_, WM_NULL, 0, 0);
    // Waiting for parked_ means the thread is past its last dispatch when this returns; clearing
    // serving_ alone would let one more message through.
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return parked_; });
}

void VoiceCompanion::ResumeServing() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        serving_ = true;
    }
    cv_.notify_all();
}

// Both callers hold mu_, so the mapping is created once, at the first need. A failed view closes
// the mapping again, which lets a later call start afresh.
bool VoiceCompanion::MapBlock() {
    if (view_) return true;
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, VOICE_BLOCK_SIZE,
                                  VOICE_BLOCK_NAME);
    if (!mapping_) return false;
    view_ = static_cast<unsigned char*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, VOICE_BLOCK_SIZE));
    if (!view_) {
        CloseHandle(mapping_);
        mapping_ = nullptr;
    }
    return view_ != nullptr;
}

bool VoiceCompanion::SendBlock(const std::vector<unsigned char>& block) {
    HWND game;
    {
        std::lock_guard<std::mutex> lock(mu_);
        game = gameWindow_;
        if (!game || !MapBlock()) return false;
        // Zeroed first, so a short block is followed by zeros and not by the tail of the record
        // before it.
        std::memset(view_, 0, VOICE_BLOCK_SIZE);
        std::memcpy(view_, block.data(), block.size() < VOICE_BLOCK_SIZE ? block.size() : VOICE_BLOCK_SIZE);
    }
    return PostMessageA(game, VOICE_CHAT_MESSAGE, 0, 0) != FALSE;
}

bool VoiceCompanion::SendSpeakers(const std::vector<std::string>& names) {
    sVOICE_SPEAKERS_RECORD record = {};
    record.code = VOICE_RECORD_SPEAKERS;
    for (size_t i = 0; i < names.size() && i < VOICE_SPEAKER_NAMES; ++i)
        std::memcpy(record.names[i], names[i].data(),
                    names[i].size() < VOICE_NAME_SIZE ? names[i].size() : VOICE_NAME_SIZE);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    return SendBlock(std::vector<unsigned char>(bytes, bytes + sizeof record));
}

bool VoiceCompanion::SendStatus(int32_t status) {
    const int32_t record[2] = {VOICE_RECORD_STATUS, status};
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    return SendBlock(std::vector<unsigned char>(bytes, bytes + sizeof record));
}

LRESULT CALLBACK VoiceCompanion::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == VOICE_CHAT_MESSAGE && Instance) return Instance->OnMessage(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT VoiceCompanion::OnMessage(UINT, WPARAM, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        ++messages_;
        // A nonzero lParam is the game window's handle, and the first one is kept; zero means a
        // record lies in the block. The copy is made under the lock, so SendBlock cannot overwrite
        // it halfway.
        if (lParam) {
            if (!gameWindow_) gameWindow_ = reinterpret_cast<HWND>(lParam);
        } else if (MapBlock()) {
            VoiceRecord record;
            std::memcpy(&record.code, view_, sizeof record.code);
            record.bytes.assign(view_, view_ + VOICE_BLOCK_SIZE);
            records_.push_back(std::move(record));
        }
    }
    cv_.notify_all();
    return 1;
}

void VoiceCompanion::Run() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = VOICE_WINDOW_CLASS;
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(0, VOICE_WINDOW_CLASS, "voice", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(mu_);
        window_ = window;
        started_ = true;
    }
    cv_.notify_all();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mu_);
            parked_ = !serving_ && !stop_;
            cv_.notify_all();
            cv_.wait(lock, [this] { return serving_ || stop_; });
            parked_ = false;
            if (stop_) break;
        }
        MSG msg;
        // GetMessageA runs sent messages inside itself without returning. Only a posted one, even
        // an empty WM_NULL, brings the loop back to look at serving_ and stop_.
        if (GetMessageA(&msg, window, 0, 0) > 0) DispatchMessageA(&msg);
    }
    DestroyWindow(window);
    UnregisterClassA(VOICE_WINDOW_CLASS, nullptr);
    std::lock_guard<std::mutex> lock(mu_);
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    view_ = nullptr;
    mapping_ = nullptr;
}

} // namespace testing_support
