/*
 * Checks the platform layer's answers to calls about COM, automation data and machine identity.
 * COM security works only between CoInitialize and CoUninitialize, and the management locator is
 * reported as not registered. The rest looks at counted strings and a one-dimensional array, the
 * processor's identification leaves, a volume serial taken from a machine id file, and the
 * clearing of memory.
 */
#include "rpc.h"
#include "support/temp_dir.h"
#include "wbem.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ComSecurityTest, TheManagementLocatorIsNotRegistered) {
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
              S_OK);
    // Starts as a non-null value so that the check below proves the failed call wrote null.
    IWbemLocator* locator = reinterpret_cast<IWbemLocator*>(0x1);
    EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               reinterpret_cast<void**>(&locator)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(locator, nullptr);
    EXPECT_EQ(CoSetProxyBlanket(nullptr, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
              E_INVALIDARG);
    // Balances the one CoInitialize that succeeded, so COM does not stay initialized on this
    // thread for later tests.
    CoUninitialize();
}

TEST(ComSecurityTest, AutomationStringsKeepTheirLength) {
    BSTR text = SysAllocString(u"ROOT\\WMI");
    ASSERT_NE(text, nullptr);
    // ROOT\WMI has 8 characters. The terminator follows them but is not counted.
    EXPECT_EQ(SysStringLen(text), 8u);
    EXPECT_EQ(text[8], u'\0');
    SysFreeString(text);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);

    BYTE data[5] = {1, 2, 3, 4, 5};
    // One dimension, elements of 1 byte, no locks, and a bound of 5 elements from 0, so the upper
    // bound is 0 + 5 - 1 = 4.
    SAFEARRAY array{1, 0, 1, 0, data, {{5, 0}}};
    LONG low = -1, high = -1;
    EXPECT_EQ(SafeArrayGetLBound(&array, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(&array, 1, &high), S_OK);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 4);
    // Dimensions are numbered from 1, and this array has no second.
    EXPECT_EQ(SafeArrayGetUBound(&array, 2, &high), E_INVALIDARG);
    void* at = nullptr;
    EXPECT_EQ(SafeArrayAccessData(&array, &at), S_OK);
    EXPECT_EQ(at, data);
    EXPECT_EQ(SafeArrayUnaccessData(&array), S_OK);
    // The access raised the lock count to 1 and the first unaccess took it back to 0, so a second
    // one has nothing to undo.
    EXPECT_EQ(SafeArrayUnaccessData(&array), E_INVALIDARG);
}

TEST(ProcessorIdTest, LeafZeroNamesTheVendorOnX86AndIsZeroElsewhere) {
    int info[4] = {-1, -1, -1, -1};
    __cpuid(info, 0);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_GE(info[0], 1); // the highest leaf
    char vendor[13] = {};
    // The vendor text lies in EBX, EDX and ECX in that order, which is info[1], info[3] and
    // info[2].
    std::memcpy(vendor, &info[1], 4);
    std::memcpy(vendor + 4, &info[3], 4);
    std::memcpy(vendor + 8, &info[2], 4);
    EXPECT_EQ(std::strlen(vendor), 12u);
    int again[4];
    __cpuid(again, 1);
    int third[4];
    __cpuid(third, 1);
    // Only EAX is compared: EBX of leaf 1 names the core that ran the instruction, and that can
    // change between calls.
    EXPECT_EQ(again[0], third[0]); // the signature is stable
#else
    for (int v : info)
        EXPECT_EQ(v, 0);
#endif
}

TEST(VolumeSerialTest, FollowsTheMachineIdOfTheIdentitySources) {
    testing_support::TempDir dir;
    dir.write("id-a", "00112233445566778899aabbccddeeff\n");
    dir.write("id-b", "ffeeddccbbaa99887766554433221100\n");
    // Resets the sources at the end of the test, also when an ASSERT leaves it early.
    struct Restore {
        ~Restore() { plat::SetIdentitySources(nullptr, nullptr); }
    } restore;
    // none starts at 1, so the final zero shows that a missing id file still has the call succeed
    // and write a serial.
    DWORD a = 0, a2 = 0, b = 0, none = 1;
    plat::SetIdentitySources(dir.file("net").c_str(), dir.file("id-a").c_str());
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &a, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &a2, nullptr, nullptr, nullptr, 0));
    plat::SetIdentitySources(dir.file("net").c_str(), dir.file("id-b").c_str());
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &b, nullptr, nullptr, nullptr, 0));
    plat::SetIdentitySources(dir.file("net").c_str(), dir.file("missing").c_str());
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &none, nullptr, nullptr, nullptr, 0));
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, a2);
    EXPECT_NE(a, b);
    EXPECT_EQ(none, 0u);
}

TEST(SecureZeroTest, ClearsEveryByte) {
    char secret[40];
    std::memset(secret, 'p', sizeof secret);
    EXPECT_EQ(SecureZeroMemory(secret, sizeof secret), secret);
    for (char c : secret)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(SecureZeroMemory(nullptr, 4), nullptr);
}

} // namespace
