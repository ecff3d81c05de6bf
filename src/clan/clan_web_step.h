// The step rule of a clan window's web state: the request is queued on one step of the dialog and
// its result awaited on the next.
#pragma once

#include "clan/clan_module.h"
#include "clan/web/clan_web_service.h"

// With C_menuN2 at queueStep the worker is woken, the request queued and C_menuN2 moved on; with
// C_menuN2 one past it and a result in webResult the worker is suspended again: true then.
template <typename Queue> bool ClanWebStep(Queue queue, int queueStep = 0) {
    if (C_menuN2 == queueStep) {
        webResult = -1;
        ClanAuthWorker.Resume();
        queue();
        C_menuN2 = queueStep + 1;
        return false;
    }
    if (C_menuN2 != queueStep + 1 || webResult == -1) return false;
    ClanAuthWorker.Suspend();
    return true;
}
