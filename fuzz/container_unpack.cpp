// Containers as the NPC talk-sound download hands them over: whatever bytes arrived, once the
// header's total size matches their count, and the download's own check of what arrived for a
// name. Also read back as a container file.
#include "clan/web/talk_sound_download.h"
#include "gamedata/zip_container.h"
#include "win32.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

static char ScratchFolder[] = "/tmp/fuzz-container-XXXXXX";

static void RemoveScratchFolder() {
    std::filesystem::remove_all(ScratchFolder);
}

static void EnterScratchFolder() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!mkdtemp(ScratchFolder) || chdir(ScratchFolder) != 0) abort();
    atexit(RemoveScratchFolder);
    CreateDirectoryA("talk", nullptr);
    CreateDirectoryA("SaveData", nullptr);
    CreateDirectoryA("SaveData\\TalkWav", nullptr);
}

// Unpacked files would pile up over a run: remove what the container named.
static void RemoveOutput(const char* folder, const uint8_t* data) {
    ContainerHeader header;
    memcpy(&header, data, sizeof(header));
    std::string name(header.name, strnlen(header.name, sizeof(header.name)));
    win_remove((std::string(folder) + name).c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();

    // The file form checks the header against the file's own length.
    FILE* file = win_fopen("in.zvq", "wb");
    if (!file) abort();
    fwrite(data, 1, size, file);
    fclose(file);
    if (UnZipFile("in.zvq") == ZIP_OK) RemoveOutput("", data);

    // The download asks for the name the container stores, and for another.
    if (size >= sizeof(ContainerHeader)) {
        ContainerHeader header;
        memcpy(&header, data, sizeof(header));
        const std::string stored(header.name, strnlen(header.name, sizeof(header.name)));
        for (const char* asked : {stored.c_str(), "voice.wav"})
            if (UnpackTalkSound(asked, reinterpret_cast<const char*>(data), static_cast<DWORD>(size)))
                RemoveOutput(TALK_SOUND_FOLDER, data);
    }

    if (size < sizeof(ContainerHeader)) return 0;
    int32_t total;
    memcpy(&total, data + 4, 4);
    if ((size_t)total != size) return 0;
    std::vector<uint8_t> container(data, data + size); // exactly the bytes received
    static std::vector<uint8_t> out(ZIP_MAX_SIZE);
    // The memory unpacker trusts its caller to hold the packed size behind the header.
    int32_t packed;
    memcpy(&packed, data + 12, 4);
    DWORD length = 1 << 16;
    if (packed >= 0 && (size_t)packed <= size - sizeof(ContainerHeader))
        UnZipData(out.data(), &length, container.data());
    if (UnZipDataToDirectory("talk\\", container.data()) == ZIP_OK) RemoveOutput("talk\\", data);
    win_remove("error.log"); // refusals are logged; keep the log from growing over a run
    return 0;
}
