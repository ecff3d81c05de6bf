// What the rules both programs run show and sound to the player: a numbered message or a text in
// the message box, an interface sound. The client sets the hooks where it keeps them
// (interface/message_box.cpp, sound/game_sound.cpp); unset, as in the server, nothing is shown or
// heard and the calls give 0.
#pragma once

struct sPLAYER_FEEDBACK_HOOKS {
    int (*showMessage)(int index);
    int (*showText)(const char* text);
    int (*playSound)(int index, int volume);
};
extern sPLAYER_FEEDBACK_HOOKS PlayerFeedbackHooks;

int ShowPlayerMessage(int index);
int ShowPlayerText(const char* text);
int PlayPlayerSound(int index, int volume);
