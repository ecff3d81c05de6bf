/*
 * Sends record messages to a client's connection and keeps the latest event reports where the
 * server can count them. A message goes to the test hook when one is set, otherwise to the
 * connection itself. A report is written to the event log and then copied into a ring, which
 * CountRecordEvents searches.
 */
#include "server/record/record_output.h"

#include "net/connection_table.h"
#include "server/log/server_logs.h"

#include <cstdio>
#include <cstring>

RECORD_SEND_HOOK RecordSendHook = nullptr;
sRECORD_EVENTS RecordEvents;

int rsSendToConnection(smCONNECTION* connection, const void* message, int length) {
    if (!connection) return 0;
    if (RecordSendHook) return RecordSendHook(connection, message, length);
    return connection->Send(message, length, 1);
}

void rsReportEvent(rsPLAYINFO* player, int kind, int value1, int value2, int value3, const char* text,
                   int value4) {
    sEVENT_REPORT report = {};
    report.kind = kind;
    report.value1 = value1;
    report.value2 = value2;
    report.value3 = value3;
    report.text = text;
    report.value4 = value4;
    rsWriteEventLog(player, &report);
    sRECORD_EVENT& kept = RecordEvents.last[RecordEvents.count % RECORD_EVENT_KEPT];
    kept = {kind, value1, value2, value3, value4, {}};
    if (text) std::snprintf(kept.text, sizeof kept.text, "%s", text);
    ++RecordEvents.count;
}

int CountRecordEvents(int kind) {
    // Until the ring has filled, only the first count slots hold reports. After 20 reports, all 16
    // slots count, and reports 16 to 19 have replaced those in slots 0 to 3.
    const int kept = RecordEvents.count < RECORD_EVENT_KEPT ? RecordEvents.count : RECORD_EVENT_KEPT;
    int n = 0;
    for (int i = 0; i < kept; ++i)
        if (RecordEvents.last[i].kind == kind) ++n;
    return n;
}
