// The server mode of the socket layer: worker pools in place of the per-connection threads.
#pragma once

struct smCONNECTION;

void StartWorkerPools();
void AssignReceiveWorker(smCONNECTION* connection);
void AssignSendWorker(smCONNECTION* connection);
void DetachConnection(smCONNECTION* connection);
