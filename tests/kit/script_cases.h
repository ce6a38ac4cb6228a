// Tables of script cases shared by the interpreter tests, beside the ones of
// script_fixture.h, and a fixture holding one bare interpreter.
//
//   expectVarCases(cases)       status of a script, then one variable's value
//   expectErrorMessages(cases)  the script fails; ::errorMsg holds the text
//   expectStatuses(cases)       only the status of each script
//
// Each case runs on a fresh interpreter.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/kit/script_fixture.h"

// Runs a script and then reads one variable in the same interpreter.
struct VarCase {
    const char* script;
    int status;
    const char* name;
    const char* value;
};

inline void expectVarCases(const std::vector<VarCase>& cases) {
    for (const VarCase& c : cases) {
        YarelScript script;
        ScriptOutcome r = script.run(c.script);
        EXPECT_EQ(r.status, c.status) << "script: " << c.script << "\noutput: " << r.output;
        EXPECT_EQ(script.var(c.name), c.value) << "script: " << c.script;
    }
}

// Scripts that end in an error, with the text stored in errorMsg.
inline void expectErrorMessages(const std::vector<std::pair<const char*, const char*>>& cases) {
    for (const auto& c : cases) {
        YarelScript script;
        EXPECT_EQ(script.run(c.first).status, 1) << c.first;
        EXPECT_EQ(script.var("errorMsg"), c.second) << c.first;
    }
}

// Scripts whose status is the point (their result text is not).
inline void expectStatuses(const std::vector<std::pair<const char*, int>>& cases) {
    for (const auto& c : cases) {
        YarelScript script;
        EXPECT_EQ(script.run(c.first).status, c.second) << "script: " << c.first;
    }
}

// A started interpreter with every registered family, verbose output off
// (reports are still stored in ::errorMsg) and autoexec off; no start-up
// variables.
class CoreInterpTest : public ::testing::Test {
protected:
    yarelInterp interp{};
    yarelOptionSnapshot saved{};

    void SetUp() override {
        saved = yarelSaveOptions();
        yarelInstallCommandLibraries();
        yarelInitInterp(&interp);
        yarelRegisterCoreCommands(&interp, 0);
        opt_verbose = 0;
        opt_autoexec = 0;
    }
    void TearDown() override {
        yarelFreeInterp(&interp);
        yarelRestoreOptions(&saved);
    }
    int run(const char* script) { return yarelEval(&interp, script, 0); }
    std::string result() { return yarelResultText(&interp); }
    std::string error_msg() {
        yarelVar* v = yarelGetVar(&interp, "::errorMsg", -1);
        return v && v->val ? v->val : "";
    }
};
