// Streamed background music.
#pragma once

// Scales the volume (0..400) by the music options and sets it on the playing track.
void SetBgmVolume(int volume);
// Stops the playing track and rewinds it.
void StopBgm();
