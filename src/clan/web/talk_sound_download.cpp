// The NPC talk-sound download thread, its queue and its wake-up.
#include "clan/web/talk_sound_download.h"

#include "base/logger.h"
#include "clan/clan_services.h"
#include "clan/web/clan_web_service.h"
#include "gamedata/zip_container.h"
#include "win32.h"
#include "wininet.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

TalkSoundRing TalkSoundQueue;

namespace {

constexpr char TALK_SOUND_AGENT[] = "WinThrHttp";
constexpr int URL_SIZE = 256;
constexpr int OPEN_TRIES = 2;
// A stop gives a thread whose transfer was aborted this long to end before it is left behind.
constexpr auto STOP_WAIT = std::chrono::milliseconds(1000);

// The thread's wake-up and end. A thread left running after a stop keeps its own, so nothing it
// waits on is destroyed under it.
struct TalkSoundCore {
    std::mutex lock;
    std::condition_variable wake;
    bool resumed = false;  // woken, not yet taken by the thread
    bool finished = false; // the thread has left its loop
    std::thread thread;
};

std::atomic<int> Off{0};
std::atomic<int> Busy{0};
std::atomic<int> Quit{0};
std::atomic<int> BaseSet{0};
char BaseUrl[TALK_SOUND_BASE_SIZE];
std::mutex QueueLock;
// The Internet handle, taken under its lock: a stop closes it under a running transfer, which
// ends that transfer.
std::mutex InternetLock;
HINTERNET Internet = nullptr;
std::shared_ptr<TalkSoundCore> Core;

// The one receive buffer of the process, the container size limit long. Never freed: a thread
// left running after a stop may still write into it.
char* DownloadBuffer() {
    static char* const buffer = new char[ZIP_MAX_SIZE];
    return buffer;
}

HINTERNET InternetHandle() {
    std::lock_guard<std::mutex> guard(InternetLock);
    return Internet;
}

void CloseInternet() {
    std::lock_guard<std::mutex> guard(InternetLock);
    if (Internet) InternetCloseHandle(Internet);
    Internet = nullptr;
}

void TalkSoundThread(std::shared_ptr<TalkSoundCore> core) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(core->lock);
            core->wake.wait(lock, [&] { return core->resumed || Quit.load(); });
            if (Quit.load()) break;
            core->resumed = false;
        }
        DownloadQueuedTalkSounds();
        std::lock_guard<std::mutex> guard(core->lock);
        Busy = 0;
    }
    {
        std::lock_guard<std::mutex> guard(core->lock);
        core->finished = true;
    }
    core->wake.notify_all();
}

} // namespace

int StartTalkSoundDownload() {
    if (Off.load()) return 0;
    {
        std::lock_guard<std::mutex> guard(InternetLock);
        if (!Internet) {
            Internet = InternetOpenA(TALK_SOUND_AGENT, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
            if (Internet) {
                // A reply past the container limit could never be whole: it is not kept.
                DWORD limit = ZIP_MAX_SIZE;
                InternetSetOptionA(Internet, INTERNET_OPTION_MAX_REPLY_SIZE, &limit, sizeof limit);
            }
        }
    }
    if (InternetHandle()) {
        if (!Core) {
            auto core = std::make_shared<TalkSoundCore>();
            try {
                core->thread = std::thread(TalkSoundThread, core);
            } catch (const std::system_error&) {
                Off = 1;
                return 0;
            }
            Core = std::move(core);
        }
        char host[TALK_SOUND_BASE_SIZE];
        ReadNpcSoundHost(host, sizeof host);
        char address[TALK_SOUND_BASE_SIZE];
        // A host too long for the address would fetch from a cut one.
        const int length = std::snprintf(address, sizeof address, "http://%.*s/NPCSound/",
                                         static_cast<int>(sizeof host), host);
        if (length > 0 && length < static_cast<int>(sizeof address) && SetTalkSoundBaseUrl(address)) {
            CreateDirectoryA("SaveData", nullptr);
            CreateDirectoryA("SaveData\\TalkWav", nullptr);
            return 1;
        }
    }
    Off = 1;
    return 0;
}

int SetTalkSoundBaseUrl(const char* address) {
    if (!InternetHandle() || !address || !address[0]) return 0;
    std::lock_guard<std::mutex> guard(QueueLock);
    std::snprintf(BaseUrl, sizeof BaseUrl, "%s", address);
    BaseSet = 1;
    return 1;
}

int QueueTalkSound(const char* name) {
    if (Off.load() || !BaseSet.load() || !name) return 0;
    char entry[TALK_SOUND_NAME_SIZE] = {};
    std::strncpy(entry, name, sizeof entry - 1);
    std::lock_guard<std::mutex> guard(QueueLock);
    TalkSoundRing& q = TalkSoundQueue;
    if (q.count >= TALK_SOUND_QUEUE_SIZE) return 0;
    std::memcpy(q.names[q.tail], entry, sizeof entry);
    ++q.count;
    q.tail = (q.tail + 1) % TALK_SOUND_QUEUE_SIZE;
    return 1;
}

int WakeTalkSoundDownload() {
    if (Off.load()) return 0;
    if (Busy.load() == 1) return 1;
    // Mend: a wake before the start set busy with no thread to clear it again, and every later
    // wake then found the download busy and resumed nothing; busy is set only with a thread.
    if (TalkSoundCore* core = Core.get()) {
        {
            std::lock_guard<std::mutex> guard(core->lock);
            core->resumed = true;
            Busy = 1;
        }
        core->wake.notify_all();
    }
    return 1;
}

int IsTalkSoundDownloadBusy() {
    return Busy.load();
}

int IsTalkSoundDownloadOff() {
    return Off.load();
}

void DownloadQueuedTalkSounds() {
    if (Off.load() || !BaseSet.load()) return;
    char taken[TALK_SOUND_QUEUE_SIZE][TALK_SOUND_NAME_SIZE];
    int count = 0;
    {
        std::lock_guard<std::mutex> guard(QueueLock);
        TalkSoundRing& q = TalkSoundQueue;
        for (; count < q.count; ++count)
            std::memcpy(taken[count], q.names[(q.head + count) % TALK_SOUND_QUEUE_SIZE],
                        TALK_SOUND_NAME_SIZE);
        q.head = q.tail;
        q.count = 0;
    }
    for (int i = 0; i < count; ++i) {
        if (!DownloadTalkSound(taken[i])) {
            Off = 1;
            return;
        }
    }
}

int DownloadTalkSound(const char* name) {
    if (Off.load() || !BaseSet.load() || !name || !name[0]) return 0;
    char url[URL_SIZE];
    {
        std::lock_guard<std::mutex> guard(QueueLock);
        std::snprintf(url, sizeof url, "%s%s", BaseUrl, name);
    }
    HINTERNET file = nullptr;
    for (int attempt = 0; attempt < OPEN_TRIES && !file; ++attempt)
        if (HINTERNET internet = InternetHandle()) file = InternetOpenUrlA(internet, url, nullptr, 0, 0, 0);
    if (!file) return 0;

    char* const buffer = DownloadBuffer();
    DWORD received = 0;
    for (int reads = 0; reads < TALK_SOUND_MAX_READS; ++reads) {
        DWORD available = 0;
        if (!InternetQueryDataAvailable(file, &available, 0, 0) || available == 0) break;
        const DWORD room = ZIP_MAX_SIZE - received;
        DWORD read = 0;
        if (!InternetReadFile(file, buffer + received, available < room ? available : room, &read)) break;
        received += read;
        if (read == 0) break;
    }
    InternetCloseHandle(file);

    return UnpackTalkSound(name, buffer, received);
}

int UnpackTalkSound(const char* name, const char* data, DWORD size) {
    if (!name || !data || size < sizeof(ContainerHeader)) return 0;
    ContainerHeader header;
    std::memcpy(&header, data, sizeof header);
    if (header.totalSize < 0 || size != static_cast<DWORD>(header.totalSize)) return 0;
    // The container names the file it unpacks to; the unpacking keeps that name a plain file name
    // inside the folder, so the host cannot reach beyond it.
    return UnZipDataToDirectory(TALK_SOUND_FOLDER, data) == ZIP_OK ? 1 : 0;
}

int StopTalkSoundDownload() {
    int ended = 1;
    if (std::shared_ptr<TalkSoundCore> core = std::move(Core)) {
        {
            std::lock_guard<std::mutex> guard(core->lock);
            Quit = 1;
        }
        core->wake.notify_all();
        // A transfer that runs ends when its Internet handle closes under it.
        CloseInternet();
        bool finished;
        {
            std::unique_lock<std::mutex> lock(core->lock);
            finished = core->wake.wait_for(lock, STOP_WAIT, [&] { return core->finished; });
        }
        if (finished) {
            core->thread.join();
        } else {
            core->thread.detach();
            ended = 0;
            Logger::Instance()->Log(
                LOG_ERROR, "The talk-sound download did not stop within 1 s; it is left to end by itself");
        }
    }
    BaseSet = 0;
    CloseInternet();
    Off = 1;
    return ended;
}

void ResetTalkSoundDownload() {
    if (Core) return;
    CloseInternet();
    std::lock_guard<std::mutex> guard(QueueLock);
    TalkSoundQueue = {};
    std::memset(BaseUrl, 0, sizeof BaseUrl);
    BaseSet = 0;
    Off = 0;
    Busy = 0;
    Quit = 0;
}
