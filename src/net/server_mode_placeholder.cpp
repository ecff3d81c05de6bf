#include "net/server_mode.h"

// PLACEHOLDER: waits for the server mode's receive and send worker pools; the client never
// turns server mode on, and without workers nothing is read or sent in that mode.
void StartWorkerPools() {}

// PLACEHOLDER: waits for the receive worker pool.
void AssignReceiveWorker(smCONNECTION*) {}

// PLACEHOLDER: waits for the send worker pool.
void AssignSendWorker(smCONNECTION*) {}

// PLACEHOLDER: waits for the worker pools; with no workers there is nothing to detach.
void DetachConnection(smCONNECTION*) {}
