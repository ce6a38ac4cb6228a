// Running Yarel text in tests: a fresh interpreter made the way the program
// makes one (command libraries installed, every built-in registered,
// start-up variables set), with autoexec off so that an unknown word never
// starts a real program. run() gives the status, the result text and what
// the script printed on standard output.
//
//   YarelScript script;                      // or: class MyTest : public ScriptTest
//   ScriptOutcome r = script.run("set a 5");
//   EXPECT_EQ(r.result, "5");
//
// Tables of cases: expectScriptCases(cases) runs each case on a fresh
// interpreter and checks status, result and (unless null) the output.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/command_libraries.h"
#include "interp/process_state.h"
#include "interp/number_literals.h"
#include "interp/preprocessor.h"
#include "interp/yarel.h"
#include "platform/capture_output.h"

struct ScriptOutcome {
    int status = 0;
    std::string result;
    std::string output;
};

class YarelScript {
public:
    // args become argv(0), argv(1) ... of the script.
    explicit YarelScript(const std::vector<std::string>& args = {}) {
        yarelInstallCommandLibraries();
        saved_options_ = yarelSaveOptions();
        yarelResetProcessState();
        opt_autoexec = 0;
        memset(&interp_, 0, sizeof interp_);
        yarelInitInterp(&interp_);
        yarelRegisterCoreCommands(&interp_, 0);
        std::vector<std::string> words = {"yarel-test"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        yarelSetStartupVars(&interp_, (int)words.size(), argv.data());
    }
    ~YarelScript() {
        yarelFreeInterp(&interp_);
        yarelResetProcessState();
        yarelRestoreOptions(&saved_options_);
    }
    YarelScript(const YarelScript&) = delete;
    YarelScript& operator=(const YarelScript&) = delete;

    // Evaluates text as a script; with preprocess, runs it first through the
    // preprocessor and the number-literal rewrite when they are installed.
    ScriptOutcome run(const std::string& text, bool preprocess = false) {
        char* script = strdup(text.c_str());
        ScriptOutcome outcome;
        const bool capturing = capture_output_start();
        if (preprocess) {
            int length = yarelPreprocess(&script, "", 1, 1, 0);
            if (length > 0) yarelConvertNumberLiterals(&script);
            if (length < 1) {
                outcome.status = 1;
                if (capturing) outcome.output = capture_output_stop();
                free(script);
                return outcome;
            }
        }
        outcome.status = yarelEval(&interp_, script, 0);
        fflush(stdout);
        if (capturing) outcome.output = capture_output_stop();
        outcome.result = yarelResultText(&interp_);
        free(script);
        return outcome;
    }

    // The value of a variable (as `set name` reads it), or "<unset>".
    std::string var(const std::string& name) {
        yarelVar* v = yarelGetVar(&interp_, name.c_str(), -1);
        if (!v) return "<unset>";
        return v->val ? v->val : "";
    }

    yarelInterp* interp() { return &interp_; }

private:
    yarelInterp interp_;
    yarelOptionSnapshot saved_options_;
};

// A gtest fixture holding one fresh interpreter per test.
class ScriptTest : public ::testing::Test {
protected:
    ScriptOutcome run(const std::string& text, bool preprocess = false) { return script_->run(text, preprocess); }
    std::string var(const std::string& name) { return script_->var(name); }
    yarelInterp* interp() { return script_->interp(); }
    // Starts over with a new interpreter (and the given script arguments).
    void restart(const std::vector<std::string>& args = {}) {
        script_.reset();
        script_ = std::make_unique<YarelScript>(args);
    }

    std::unique_ptr<YarelScript> script_ = std::make_unique<YarelScript>();
};

// One row of a table of script cases. A null output is not checked.
struct ScriptCase {
    const char* script;
    int status;
    const char* result;
    const char* output;
};

inline void expectScriptCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        YarelScript script;
        ScriptOutcome r = script.run(c.script);
        EXPECT_EQ(r.status, c.status) << "script: " << c.script << "\noutput: " << r.output;
        EXPECT_EQ(r.result, c.result) << "script: " << c.script;
        if (c.output) {
            EXPECT_EQ(r.output, c.output) << "script: " << c.script;
        }
    }
}

// One row of a table of script cases that also checks ::errorMsg: a null
// message is not checked, and a result of kNoResultCheck is not checked.
// An array, not a pointer to a literal, so every file sees one address.
inline constexpr char kNoResultCheck[] = "<error>";
struct ScriptMessageCase {
    const char* script;
    int status;
    const char* result;
    const char* message;
};

// Runs each row on a fresh interpreter, after the set-up script (when not
// empty) has run there.
inline void expectScriptMessages(const std::vector<ScriptMessageCase>& rows, const char* setup = "") {
    for (const ScriptMessageCase& r : rows) {
        YarelScript script;
        if (setup && *setup) {
            ASSERT_EQ(script.run(setup).status, 0) << setup;
        }
        ScriptOutcome out = script.run(r.script);
        EXPECT_EQ(out.status, r.status) << r.script << "\n" << out.output;
        if (r.result != kNoResultCheck) {
            EXPECT_EQ(out.result, r.result) << r.script;
        }
        if (r.message) {
            EXPECT_EQ(script.var("::errorMsg"), r.message) << r.script;
        }
    }
}
