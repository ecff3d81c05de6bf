/*
 * Forwards each request to its hook, tested at the moment of the call, so shared code may call
 * before any hook is set.
 */
#include "base/player_feedback.h"

sPLAYER_FEEDBACK_HOOKS PlayerFeedbackHooks = {};

int ShowPlayerMessage(int index) {
    return PlayerFeedbackHooks.showMessage ? PlayerFeedbackHooks.showMessage(index) : 0;
}

int ShowPlayerText(const char* text) {
    return PlayerFeedbackHooks.showText ? PlayerFeedbackHooks.showText(text) : 0;
}

int PlayPlayerSound(int index, int volume) {
    return PlayerFeedbackHooks.playSound ? PlayerFeedbackHooks.playSound(index, volume) : 0;
}
