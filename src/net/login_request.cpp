/*
 * Collects a description of the machine, joins it to the account texts in one fixed-size record,
 * sends that on the Data link and wipes the record. SendLoginRequest runs these steps in order on
 * stack storage. The build and send steps can also be called separately, with build first, because
 * sending clears the record.
 */
#include "net/login_request.h"

#include "base/adapter_address.h"
#include "base/string_utils.h"
#include "base/system_info.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "net/smbios.h"
#include "protocol/message_text.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

void GatherLoginIdentity(smLOGIN_IDENTITY* identity) {
    std::memset(identity, 0, sizeof *identity);
    // Leaf 1 returns EAX, EBX, ECX and EDX in cpu[0] to cpu[3]. EDX is printed before EAX, so EDX
    // BFEBFBFF with EAX 000906EA gives "BFEBFBFF000906EA".
    int cpu[4];
    __cpuid(cpu, 1);
    std::snprintf(identity->processorId, sizeof identity->processorId, "%08X%08X",
                  static_cast<unsigned>(cpu[3]), static_cast<unsigned>(cpu[0]));

    if (const SMBIOS* smbios = GetSMBIOS()) {
        PutMessageText(identity->systemSerial, smbios->systemSerial);
        PutMessageText(identity->systemUuid, smbios->systemUuidText);
    }
    identity->screenWidth = GetSystemMetrics(SM_CXSCREEN);
    identity->screenHeight = GetSystemMetrics(SM_CYSCREEN);
    identity->windowsVersion = CSystem().GetWindowsVersion();

    // The size goes in as the buffer's capacity. A failed call may leave the buffer in any state,
    // so the name is emptied again afterwards.
    DWORD size = sizeof identity->computerName;
    identity->computerName[0] = '\0';
    if (!GetComputerNameA(identity->computerName, &size)) identity->computerName[0] = '\0';
    identity->computerName[sizeof identity->computerName - 1] = '\0';

    GetMacAddressText(identity->adapterAddress);
    // Stays 0 when the volume cannot be read.
    DWORD serial = 0;
    GetVolumeInformationA("C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    identity->volumeSerial = serial;

    D3DADAPTER_IDENTIFIER9 adapter;
    // Without a Direct3D object the adapter text stays empty from the memset.
    if (lpD3D && SUCCEEDED(lpD3D->GetAdapterIdentifier(0, 0, &adapter))) {
        adapter.Description[sizeof adapter.Description - 1] = '\0';
        PutMessageText(identity->displayAdapter, adapter.Description);
    }
}

void BuildLoginRequest(smLOGIN_REQUEST* record, uint32_t code, const char* account, const char* second,
                       const smLOGIN_IDENTITY& identity) {
    *record = MakeLoginRequest(code, account, second);
    // Must follow the assignment above, which overwrites the whole record, identity included.
    record->identity = identity;
}

int SendLoginRecord(smLOGIN_REQUEST* record) {
    const int sent = LinkSend(lpConnData, record, sizeof *record, 1);
    // A plain memset before the record dies could be optimised away. The wipe also runs after a
    // failed send, so a retry needs a newly built record.
    SecureZeroMemory(record, sizeof *record);
    return sent;
}

int SendLoginRequest(uint32_t code, const char* account, const char* second) {
    smLOGIN_IDENTITY identity;
    GatherLoginIdentity(&identity);
    smLOGIN_REQUEST record;
    BuildLoginRequest(&record, code, account, second, identity);
    return SendLoginRecord(&record);
}
