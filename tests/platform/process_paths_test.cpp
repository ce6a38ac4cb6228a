// The program's own file, the per-user configuration folder and the
// case-blind environment lookup.
#include "platform/process_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/platform/saved_variable.h"

namespace {

TEST(ProcessPaths, ExecutableIsThisTestProgram) {
    char path[4096];
    ASSERT_TRUE(platform_executable_path(path, sizeof path));
    std::string text = path;
#ifdef _WIN32
    EXPECT_EQ(text[1], ':') << text;  // a drive letter starts the full path
#else
    EXPECT_EQ(text[0], '/');
#endif
    // This ties the test to the name of its executable: renaming the test program breaks it.
    EXPECT_NE(text.find("platform_tests"), std::string::npos) << text;
    char module[4096];
    // A null module stands for the program itself, so both calls must give the same path.
    ASSERT_TRUE(platform_module_path(nullptr, module, sizeof module));
    EXPECT_EQ(text, module);
    char tiny[4] = "xx";
    EXPECT_FALSE(platform_executable_path(tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

TEST(ProcessPaths, ConfigFolderPrefersXdgThenHome) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names the folder through the shell (SHGetFolderPathA), not XDG_CONFIG_HOME or HOME";
#endif
    // These restore the real values when the test ends, even if a fatal check leaves it early.
    // Without them later tests would see a changed home folder.
    SavedVariable xdg("XDG_CONFIG_HOME"), home("HOME");
    char out[512];
    setenv("XDG_CONFIG_HOME", "/cfg/here", 1);
    ASSERT_TRUE(platform_local_appdata_dir(out, sizeof out));
    EXPECT_STREQ(out, "/cfg/here");
    // An empty variable counts as one that is not set, so the folder is now HOME with "/.config"
    // added. With neither variable the call fails.
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/home/signal", 1);
    ASSERT_TRUE(platform_local_appdata_dir(out, sizeof out));
    EXPECT_STREQ(out, "/home/signal/.config");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_FALSE(platform_local_appdata_dir(out, sizeof out));
}

TEST(ProcessPaths, EnvironmentNamesCompareWithoutCase) {
    SavedVariable saved("YAREL_Test_Var");
    setenv("YAREL_Test_Var", "box", 1);
    const char* value = platform_getenv_nocase("yarel_test_var");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "box");
    // The name lacks its last letter, so a lookup that compared only the beginning would wrongly
    // find the variable.
    EXPECT_EQ(platform_getenv_nocase("yarel_test_va"), nullptr);
    EXPECT_EQ(platform_getenv_nocase(""), nullptr);
}

}  // namespace
