// The NPC talk-sound download: a thread that fetches queued file names from the NPC sound host,
// each as one compressed container, and unpacks it into "SaveData\TalkWav\". It runs at most once
// per process, from the start of the first game mode to its end; once off it stays off. The host
// is game.ini's [ClanWeb] NpcSoundHost.
#pragma once

#include "win32_types.h"

constexpr int TALK_SOUND_QUEUE_SIZE = 10;
constexpr int TALK_SOUND_NAME_SIZE = 128;
constexpr int TALK_SOUND_BASE_SIZE = 128;
// Pieces one file may arrive in before it counts as incomplete.
constexpr int TALK_SOUND_MAX_READS = 300;
constexpr char TALK_SOUND_FOLDER[] = "SaveData\\TalkWav\\";

// The names waiting for the thread, oldest at head.
struct TalkSoundRing {
    char names[TALK_SOUND_QUEUE_SIZE][TALK_SOUND_NAME_SIZE];
    int head;  // next to take
    int tail;  // next free
    int count; // 0..TALK_SOUND_QUEUE_SIZE
};
extern TalkSoundRing TalkSoundQueue;

// StartTalkSoundDownload and StopTalkSoundDownload are declared with the clan services.
int QueueTalkSound(const char* name);
int WakeTalkSoundDownload();
int IsTalkSoundDownloadBusy();
int SetTalkSoundBaseUrl(const char* address);

// The thread's work, callable on their own: every queued name in turn (the first failure switches
// the download off), and one name (1 when it arrived whole and unpacked).
void DownloadQueuedTalkSounds();
int DownloadTalkSound(const char* name);
// What arrived for a name: 1 when it is a whole container, unpacked into the talk-sound folder
// under the file name the container holds.
int UnpackTalkSound(const char* name, const char* data, DWORD size);

// 1 while the download is switched off for the rest of the process.
int IsTalkSoundDownloadOff();
// Back to "not started" with an empty queue and the base address forgotten; does nothing while
// a thread is running. What a process that ran a game mode and stopped it could not do again.
void ResetTalkSoundDownload();
