// The client's start of the field table at every game start: the model-file check, the client
// information for the Data server, then the table both programs build.
#include "world/field_record.h"

#include "app/shell_services.h"
#include "base/adapter_address.h"
#include "base/string_utils.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/server_links.h"
#include "protocol/link_messages.h"
#include "screens/start_screens.h"
#include "win32.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Copies a text into a field, cut to end with a NUL inside it and never inside a character.
void CopyCut(char* field, size_t size, const char* text) {
    const size_t n = Utf8CutLength(text, std::strlen(text), size - 1);
    std::memcpy(field, text, n);
    field[n] = 0;
}

} // namespace

int SendClientInfo() {
    sCLIENT_INFO m = MakeClientInfo(LoginAccount, szCharName);
    char text[512];
    text[0] = 0;
    GetMacAddressText(text);
    CopyCut(m.adapterAddress, sizeof(m.adapterAddress), text);
    DWORD length = sizeof(m.computerName);
    if (!GetComputerNameA(m.computerName, &length)) m.computerName[0] = 0;
    m.computerName[sizeof(m.computerName) - 1] = 0;
    if (GetExternalIpAddress(text)) CopyCut(m.externalAddress, sizeof(m.externalAddress), text);
    D3DADAPTER_IDENTIFIER9 adapter;
    if (lpD3D && lpD3D->GetAdapterIdentifier(0, 0, &adapter) == D3D_OK) {
        adapter.Description[sizeof(adapter.Description) - 1] = 0;
        CopyCut(m.displayAdapter, sizeof(m.displayAdapter), adapter.Description);
    }
    if (!lpConnData) return 0;
    return lpConnData->Send(&m, sizeof(m), 1);
}

int InitFieldTable() {
    CheckModelFileSizes();
    SendClientInfo();
    BuildFieldTable();
    // The Extend link that is the Main connection falls back to User, so its fields go there.
    if (lpConnMain && lpConnMain == lpConnExtend)
        for (int i = 0; i < FIELD_COUNT; ++i)
            if (FieldTable[i].ServerKind == FIELD_SERVER_EXTEND) FieldTable[i].ServerKind = FIELD_SERVER_USER;
    return 1;
}
