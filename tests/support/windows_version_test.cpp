// The version routines over stand-in version services: the query's
// sources in turn, probing, the name table and the version texts, and the
// answers of this system, which has none of the services.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os_version.h"
#include "support/system_strings.h"
#include "support/windows_version.h"

namespace {

// A system described by the versions its services report.
struct fake_system {
    // The has_ flags are turned into service entries by install, so changing one later needs
    // another install; the versions and wow64 are read at each call.
    bool has_query = true;
    platform_os_version claimed{};  // what the version query says
    bool has_true = true;
    platform_os_version truth{};    // what the true-version query says
    bool has_mask = true;
    bool has_verify = true;
    int wow64 = 0;
    int probes = 0;
};
fake_system fake;

bool fake_get_version(platform_os_version* out, bool) {
    if (!fake.has_query) return false;
    *out = fake.claimed;
    return true;
}
bool fake_true_version(platform_os_version* out) {
    if (!fake.has_true) return false;
    *out = fake.truth;
    return true;
}
// Compares only the fields chosen by the mask, and for equality. It answers from truth even when
// has_true is false, which lets a probe find a version that can't be asked for directly.
bool fake_verify(const platform_os_version* want, uint32_t mask) {
    ++fake.probes;
    if ((mask & PLATFORM_VER_MAJORVERSION) && want->major != fake.truth.major) return false;
    if ((mask & PLATFORM_VER_MINORVERSION) && want->minor != fake.truth.minor) return false;
    if ((mask & PLATFORM_VER_BUILDNUMBER) && want->build != fake.truth.build) return false;
    return true;
}
int fake_wow64() { return fake.wow64; }

// snprintf cuts a service-pack text that is too long for its field and always ends it with a zero.
platform_os_version version(uint32_t major, uint32_t minor, uint32_t build, const char* sp = "") {
    platform_os_version v{};
    v.major = major;
    v.minor = minor;
    v.build = build;
    std::snprintf(v.service_pack, sizeof v.service_pack, "%s", sp);
    return v;
}

class WindowsVersion : public ::testing::Test {
protected:
    platform_version_services services{};
    // Puts the defaults back, so flags switched off by one test don't reach the next.
    void SetUp() override { fake = fake_system(); }
    // A missing service is passed as a null pointer, and the mask as a plain flag.
    void install() {
        services.get_version = fake.has_query ? fake_get_version : nullptr;
        services.true_version = fake.has_true ? fake_true_version : nullptr;
        services.has_condition_mask = fake.has_mask;
        services.verify_version = fake.has_verify ? fake_verify : nullptr;
        services.is_wow64 = fake_wow64;
        platform_set_version_services(&services);
    }
    void TearDown() override { platform_set_version_services(nullptr); }
    std::string text(int16_t list, int16_t only, int16_t truth) {
        char* t = windows_version_text(list, only, truth);
        std::string s = t ? t : "(null)";
        std::free(t);
        return s;
    }
};

TEST_F(WindowsVersion, SevenWithServicePackOnSixtyFourBit) {
    fake.claimed = version(6, 1, 7601, "Service Pack 1");
    // The truth has no service-pack text, so the SP1 in the texts below must come from the claimed
    // version.
    fake.truth = version(6, 1, 7601);
    fake.wow64 = 1;
    install();
    EXPECT_STREQ(os_version_name(), "7/Server 2008R2");
    // "Service Pack 1" is shortened to SP1 here, while os_service_pack returns it in full.
    EXPECT_EQ(text(0, 0, 0), "Windows 7/Server 2008R2 [6.1.7601] (SP1) 64 bit");
    EXPECT_EQ(text(1, 0, 0), "{Windows 7/Server 2008R2} 6.1.7601 SP1 64");
    // The second argument asks for major and minor alone, without name, build or bits.
    EXPECT_EQ(text(0, 1, 1), "6.1");
    EXPECT_EQ(text(0, 1, 0), "6.1");
    EXPECT_STREQ(os_service_pack(), "Service Pack 1");
}

TEST_F(WindowsVersion, TrueVersionWinsOverTheClaimedOne) {
    fake.claimed = version(6, 2, 9200);
    fake.truth = version(10, 0, 19045);
    install();
    // minor starts at 9, so the 0 expected below proves that it was written.
    uint32_t major = 0, minor = 9, build = 0;
    EXPECT_EQ(os_version_query(&major, &minor, &build), 1);
    EXPECT_EQ(major, 10u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(build, 19045u);
    // The name table has no entry for 10.0, so the numbers are right while the name stays unknown.
    EXPECT_STREQ(os_version_name(), "Unknown Version");
    EXPECT_STREQ(os_version_string(), "10.0");
    EXPECT_EQ(text(0, 0, 0), "Windows Unknown Version [10.0.19045] 32 bit");
}

TEST_F(WindowsVersion, ProbesWhenTheTrueVersionIsMissing) {
    fake.claimed = version(6, 2, 9200);
    fake.truth = version(6, 3, 9600);
    // Now only fake_verify knows 6.3.9600; an answer of 6.2 would mean that the claimed version
    // was returned without probing.
    fake.has_true = false;
    install();
    uint32_t major = 0, minor = 0, build = 0;
    EXPECT_EQ(os_version_query(&major, &minor, &build), 1);
    EXPECT_EQ(major, 6u);
    EXPECT_EQ(minor, 3u);
    EXPECT_EQ(build, 9600u);
    EXPECT_STREQ(os_version_name(), "8.1/Server 2012R2");
    // Minor 0 is found, but a zero minor is never probed for its build.
    fake.truth = version(6, 0, 6002);
    // No second install is needed, because fake_verify reads the new truth at each call.
    EXPECT_EQ(os_version_query(&major, &minor, &build), 1);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(build, 0u);
}

TEST_F(WindowsVersion, QueryFailsWithoutTheNeededServices) {
    fake.claimed = version(6, 2, 9200);
    fake.has_true = false;
    // Probing needs both the condition mask and the verify call. This half takes away the mask,
    // the second half the verify call, and either loss makes the query return 0.
    fake.has_mask = false;
    install();
    uint32_t major = 1, minor = 1, build = 1;
    EXPECT_EQ(os_version_query(&major, &minor, &build), 0);
    EXPECT_STREQ(os_version_name(), "Unknown Version");
    fake.has_mask = true;
    fake.has_verify = false;
    // Needed for the changed flags to reach the services.
    install();
    EXPECT_EQ(os_version_query(&major, &minor, &build), 0);
}

TEST_F(WindowsVersion, OlderSystemsUseTheClaimedVersion) {
    // Under major 4 the minor has two digits, so 4.0 reads "4.00"; from 5 on it is printed as it
    // is, as in "5.1".
    struct Case {
        platform_os_version v;
        const char* name;
        const char* version_text;
    } cases[] = {
        {version(4, 0, 1381), "NT", "4.00"},   {version(4, 10, 2222), "Unknown Version", "4.10"},
        {version(4, 90, 3000), "Unknown Version", "4.90"}, {version(3, 51, 1057), "NT", "3.51"},
        {version(5, 1, 2600, "Service Pack 3"), "XP", "5.1"},
        {version(5, 2, 3790, "Update"), "2003/XP64", "5.2"},
    };
    for (const Case& c : cases) {
        // Both sources get the same version, so they can't disagree in any row.
        fake.claimed = c.v;
        fake.truth = c.v;
        install();
        EXPECT_STREQ(os_version_name(), c.name) << c.version_text;
        EXPECT_STREQ(os_version_string(), c.version_text);
    }
    // A service-pack text of another form leaves empty parentheses.
    EXPECT_EQ(text(0, 0, 0), "Windows 2003/XP64 [5.2.3790] () 32 bit");
    // Still the system of the last row, 5.2.3790 with "Update". The list form has no parentheses,
    // so the empty service pack leaves two spaces in a row.
    EXPECT_EQ(text(1, 0, 0), "{Windows 2003/XP64} 5.2.3790  32");
    EXPECT_EQ(os_build_number(), 3790u);
}

TEST_F(WindowsVersion, LargeNumbersDoNotOverrunTheTexts) {
    fake.claimed = version(7, 4000000000u, 1);
    fake.truth = version(4000000000u, 4000000000u, 1);
    install();
    std::string v = os_version_string();
    // The numbers are printed as signed 32-bit values: 4000000000 - 4294967296 = -294967296. The
    // text has 21 characters, far more than a usual version.
    EXPECT_EQ(v, "-294967296.-294967296");
    char* b = os_version_bstr();
    ASSERT_NE(b, nullptr);
    // The system string's stored length must match the plain text, here 21 bytes.
    EXPECT_EQ(SysStringByteLen(b), v.size());
    SysFreeString(b);
    EXPECT_STREQ(os_version_name(), "Unknown Version");
}

TEST(WindowsVersionHere, ThisSystemHasNoVersionServices) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has the version services; the stand-in tests cover every path";
#endif
    uint32_t major = 9, minor = 9, build = 9;
    // The query succeeds even without services and writes zeros; the starting nines show that all
    // three values were overwritten.
    EXPECT_EQ(os_version_query(&major, &minor, &build), 1);
    EXPECT_EQ(major + minor + build, 0u);
    EXPECT_STREQ(os_version_name(), "Unknown Version");
    EXPECT_STREQ(os_version_string(), "0.0");
    // No service pack is told by null, not by an empty text.
    EXPECT_EQ(os_service_pack(), nullptr);
    EXPECT_EQ(is_wow64(), 0);
    char* t = windows_version_text(0, 0, 0);
    EXPECT_STREQ(t, "Windows Unknown Version [0.0.0] 32 bit");
    std::free(t);
    t = windows_version_text(0, 1, 1);
    EXPECT_STREQ(t, "0.0");
    std::free(t);
}

#ifdef _WIN32
// On Windows the services are real: the query finds a version from 5 on
// (wine reports one of its chosen Windows versions), the true version
// agrees with it, and a 64-bit process is never a 32-bit one on 64 bits.
TEST(WindowsVersionHere, TheSystemAnswersItsVersion) {
    const platform_version_services* s = platform_version_services_current();
    // The services are called directly below, so a null entry has to end the test here.
    ASSERT_NE(s->get_version, nullptr);
    ASSERT_NE(s->true_version, nullptr);
    uint32_t major = 0, minor = 0, build = 0;
    EXPECT_EQ(os_version_query(&major, &minor, &build), 1);
    EXPECT_GE(major, 5u);
    platform_os_version truth;
    ASSERT_TRUE(s->true_version(&truth));
    // Only major and minor are compared with the true version, not the build.
    EXPECT_EQ(truth.major, major);
    EXPECT_EQ(truth.minor, minor);
    EXPECT_STRNE(os_version_string(), "0.0");
    // In a 32-bit build the answer depends on the Windows it runs on, so nothing is expected
    // there.
    if (sizeof(void*) == 8) {
        EXPECT_EQ(is_wow64(), 0);
    }
}
#endif

}  // namespace
