// Tables of script cases shared by the interpreter tests, beside the ones of
// script_fixture.h, and a fixture holding one bare interpreter.
//
//   expectVarCases(cases)       status of a script, then one variable's value
//   expectVarResultCases(cases) status and result, then one variable's or
//                               array element's value
//   expectErrorMessages(cases)  the script fails; ::errorMsg holds the text
//   expectReport(script, status, report)
//                               one script's status and its ::errorMsg
//   expectStatuses(cases)       only the status of each script
//   rootReport(head)            a command's report made at the top level
//
// Each case runs on a fresh interpreter.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "interp/array_elements.h"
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

// The value of a variable, or of an array element written name(subscript),
// after a script; "<unset>" for none.
inline std::string scriptValueOf(YarelScript& script, const std::string& name) {
    const size_t open = name.find('(');
    if (open == std::string::npos) return script.var(name);
    const std::string array = name.substr(0, open);
    const std::string subscript = name.substr(open + 1, name.size() - open - 2);
    char* value = nullptr;
    if (!yarelArrayGet(script.interp(), array.c_str(), subscript.c_str(), &value, 0)) return "<unset>";
    return value ? value : "";
}

// A script, its status, its result and the value of one variable or array
// element after it ("<unset>" for none).
struct VarResultCase {
    const char* script;
    int status;
    const char* result;
    const char* var;
    const char* value;
};

// How expectVarResultCases reads the name: as a variable name only (as `set
// name` reads it, so "A(1)" names no plain variable), or with name(subscript)
// read as an array element.
enum class VarRead { Plain, Element };

inline void expectVarResultCases(const std::vector<VarResultCase>& cases, VarRead read = VarRead::Element) {
    for (const VarResultCase& c : cases) {
        YarelScript script;
        ScriptOutcome r = script.run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script << "\n" << r.output;
        EXPECT_EQ(r.result, c.result) << c.script;
        EXPECT_EQ(read == VarRead::Plain ? script.var(c.var) : scriptValueOf(script, c.var), c.value) << c.script;
    }
}

// The text a command's error report leaves in ::errorMsg when the script
// runs at the top level.
inline std::string rootReport(const std::string& head) { return head + " at level 0 in root\r\n"; }

// Runs a script on a fresh interpreter and checks its status and the text of
// its last error report (::errorMsg).
inline void expectReport(const char* script, int status, const std::string& report) {
    YarelScript s;
    ScriptOutcome r = s.run(script);
    EXPECT_EQ(r.status, status) << script;
    EXPECT_EQ(s.var("::errorMsg"), report) << script;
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
