// A fresh, empty temporary folder that is the current folder for the
// length of a test: made under the system's temporary folder, removed with
// everything in it afterwards, and the previous current folder restored.
//
//   class MyTest : public TempFolderTest { ... };   // a ScriptTest in it
//   write_file("a.txt", "text"); read_file("a.txt");
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/filesystem.h"
#include "tests/kit/script_fixture.h"

class TempFolderTest : public ScriptTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform_current_directory(saved_, sizeof saved_));
        ASSERT_TRUE(platform_make_unique_directory("yarel-test-", folder_, sizeof folder_));
        ASSERT_TRUE(platform_change_directory(folder_));
    }
    void TearDown() override {
        platform_change_directory(saved_);
        platform_remove_tree(folder_);
    }
    // The full path of a name inside the folder.
    std::string path(const std::string& name) const { return std::string(folder_) + "/" + name; }
    const char* folder() const { return folder_; }

    static void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream out(name, std::ios::binary);
        out << bytes;
    }
    static std::string read_file(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

private:
    char saved_[4096] = "";
    char folder_[4096] = "";
};
