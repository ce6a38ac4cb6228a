// The plug-in loader against the test plug-ins of tests/plugins/fixtures
// (built into YAREL_PLUGIN_FIXTURE_DIR): loading, the routine table, the
// questions `lib` answers, unloading, rollbacks and every message.
#include <gtest/gtest.h>

#include <cctype>
#include <cinttypes>
#include <cstddef>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/system/plugin_loader.h"
#include "platform/dynamic_library.h"
#include "tests/plugins/fixtures/record_layout.h"
#include "platform/filesystem.h"
#include "tests/kit/script_fixture.h"

namespace {

// Loads small fixture libraries with the `lib` command and checks status, result and printed text.
// The table cases go through one runner, which gives each case a fresh interpreter, runs its steps
// in order and closes all modules at the end. A second group starts each test with `fx_full`
// loaded and calls the program's routines through its commands. The module table belongs to the
// process rather than to an interpreter, so a test has to leave it empty for the next one, and
// interpreters are destroyed before the modules are closed.
const std::string kDir = YAREL_PLUGIN_FIXTURE_DIR;

// "@" in a script stands for the fixture folder, and ".so" in a message
// for the system's library extension.
std::string expand(const std::string& text) {
    // The text is built in a single pass, so an "@" or ".so" inside the inserted folder path is
    // not replaced again.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '@') {
            out += kDir;
        } else if (text.compare(i, 3, ".so") == 0 && (i + 3 == text.size() || !isalnum((unsigned char)text[i + 3]))) {
            // Only a ".so" that ends a word counts: "x.so at" changes, while ".sort" stays as it
            // is. The step of 2 together with the loop's own increment skips the three characters.
            out += platform_library_extension();
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool has_command(yarelInterp* interp, const char* name) { return yarelGetCommand(interp, name) != nullptr; }

// One step of a loader case, run on the case's interpreter. A null result or
// shown text is not checked; shown "" means nothing may be printed; any
// other shown text must appear in what the step printed.
struct Step {
    // The table cases pass this through `expand`; the routine tests run it as it stands.
    const char* script;
    // The scripts here expect 0 for success and 1 for an error; calls with wrong arguments give
    // other codes, such as 6 for a bare `lib` and 3 for `pt_one extra`.
    int status;
    const char* result;
    const char* shown;
};

struct LoaderCase {
    const char* name;
    // Steps see the variables, commands and modules left by the ones before them, so their order
    // is part of the case.
    std::vector<Step> steps;
};

void run_case(const LoaderCase& c) {
    SCOPED_TRACE(c.name);
    // Checked first because a module left over from an earlier test would turn a plain load into
    // "already loaded".
    ASSERT_EQ(yarelPluginModuleCount(), 0) << "a plug-in is still loaded";
    {
        // The interpreter lives in an inner block so that it is gone before `yarelPluginCloseAll`
        // runs. Its plug-in commands point into library code and must not outlive it.
        YarelScript script;
        for (const Step& s : c.steps) {
            const std::string text = expand(s.script);
            // A failed check does not stop the case: the remaining steps still run, so one early
            // mistake can show up as several failures.
            ScriptOutcome r = script.run(text);
            EXPECT_EQ(r.status, s.status) << text << "\noutput: " << r.output;
            if (s.result) {
                EXPECT_EQ(r.result, expand(s.result)) << text;
            }
            if (s.shown && !*s.shown) {
                EXPECT_EQ(r.output, "") << text;
            } else if (s.shown) {
                EXPECT_NE(r.output.find(expand(s.shown)), std::string::npos) << text << "\noutput: " << r.output;
            }
        }
    }
    yarelPluginCloseAll();
}

// A load answers with the number of commands registered, or with their names under `-list`. The
// answer of an unload can be larger: `fx_clash` loads 2 and unloads 3, although its `set` was
// skipped and the built-in `set` still works afterwards. A replaced command comes back only when
// the load itself is rolled back, as `rb_two` does after `fx_answer16 -replace`. After a completed
// `fx_allclash -replace`, unloading leaves no `set` at all. `-nocomplain` silences the message and
// gives status 0, but a bad load is still undone.
TEST(PluginLoader, Cases) {
    // A module is known by its file name without folder and extension, so `@/fx_full.dll` is
    // listed as `fx_full`. Queries ignore case but take the name literally, which is why
    // `fx_full.dll -loaded` and `@/fx_full -loaded` both answer 0. `-description` on a module that
    // is not loaded loads it and answers with the command count; asked again, it gives the text.
    const std::vector<LoaderCase> cases = {
        {"missing library and wrong use",
         {
             {"lib", 6, nullptr, nullptr},
             {"lib no_such_plugin", 1, nullptr, "lib: Failed to link to library no_such_plugin.so at level 0 in root"},
             {"lib no_such_plugin.DLL", 1, nullptr, "Failed to link to library no_such_plugin.so at"},
             {"lib @/no_such_plugin", 1, nullptr, "Failed to link to library @/no_such_plugin.so at level 0"},
             {"proc p {} {lib no_such_plugin}; p", 1, nullptr, "no_such_plugin.so at level 1 in p"},
             {"alias ld lib; ld no_such_plugin", 1, nullptr, "ld: Failed to link to library no_such_plugin.so at"},
             {"set r untouched; lib no_such_plugin -nocomplain", 0, "untouched", ""},
             {"lib fx_full -unload", 1, nullptr, "lib: Module 'fx_full' is not loaded at level 0 in root"},
             {"lib fx_full -commands", 1, nullptr, "lib: Module 'fx_full' is not loaded at level 0 in root"},
             {"lib fx_full -info", 1, nullptr, "lib: Module 'fx_full' is not loaded at level 0 in root"},
             {"lib fx_full -info -nocomplain", 0, nullptr, ""},
             {"lib fx_full -loaded", 0, "0", ""},
             {"lib -modules", 0, "", ""},
         }},
        {"second load refused, -replace registers again",
         {
             {"lib @/fx_full", 0, "15", ""},
             {"lib @/fx_full", 1, nullptr, "lib: Library '@/fx_full.so' already loaded at level 0 in root"},
             {"lib @/fx_full -nocomplain", 0, nullptr, ""},
             {"lib @/fx_full -replace", 0, "15", ""},
             {"lib @/fx_full -replace -list", 0,
              "fx_get fx_set fx_cat fx_frame fx_find fx_split fx_heap fx_aget fx_aset fx_unset fx_sog fx_layout "
              "fx_state fx_busy fx_shrink",
              ""},
             {"fx_state", 0, "3 3 0 -1", nullptr},
             {"lib -modules", 0, "fx_full", nullptr},
         }},
        {"names compare without case but as given",
         {
             {"lib @/fx_full.dll", 0, "15", nullptr},
             {"lib fx_full -loaded", 0, "1", nullptr},
             {"lib -loaded FX_FULL", 0, "1", nullptr},
             {"lib fx_full.dll -loaded", 0, "0", nullptr},
             {"lib @/fx_full -loaded", 0, "0", nullptr},
             {"lib FX_Full -description", 0, "Fixture reaching every routine", nullptr},
             {"lib fx_full -commands", 0,
              "fx_get fx_set fx_cat fx_frame fx_find fx_split fx_heap fx_aget fx_aset fx_unset fx_sog fx_layout "
              "fx_state fx_busy fx_shrink",
              nullptr},
         }},
        {"-description loads a library that is not loaded",
         {
             {"lib @/fx_full -description", 0, "15", nullptr},
             {"lib fx_full -description", 0, "Fixture reaching every routine", nullptr},
         }},
        {"-unload -info cleans up, answers and stays loaded",
         {
             {"lib @/fx_full", 0, "15", nullptr},
             {"lib fx_full -unload -info", 0, nullptr, nullptr},
             {"fx_state", 0, "1 1 1 0", nullptr},
             {"lib fx_full -loaded", 0, "1", nullptr},
             {"lib fx_full -unload", 0, "15", ""},
             {"is_command fx_state", 0, "0", nullptr},
             {"lib -modules", 0, "", nullptr},
             {"lib fx_full -loaded", 0, "0", nullptr},
         }},
        {"a busy library stays loaded",
         {
             {"lib @/fx_full; fx_busy 1", 0, nullptr, nullptr},
             {"lib fx_full -unload", 1, "0", "lib: Module fx_full is busy. Can't be unloaded at level 0 in root"},
             {"set r x; lib fx_full -unload -nocomplain", 0, "0", ""},
             {"is_command fx_get", 0, "1", nullptr},
             {"fx_busy 0; lib fx_full -unload", 0, "15", nullptr},
             {"is_command fx_get", 0, "0", nullptr},
         }},
        {"a wrong routine count rolls the load back, built-ins stay",
         {
             {"lib @/fx_answer16", 1, "2",
              "lib: Error exporting common functions for 'fx_answer16'. Check library version (16 export(s))"},
             {"is_command rb_one", 0, "0", nullptr},
             {"is_command rb_two", 0, "0", nullptr},
             {"set x 1", 0, "1", nullptr},
             {"lib fx_answer16 -loaded", 0, "0", nullptr},
             {"lib @/fx_answer16 -nocomplain", 0, "2", nullptr},
             {"lib -modules", 0, "", nullptr},
         }},
        {"a plug-in that cannot set itself up is rolled back",
         {
             {"lib @/fx_initfail -list", 1, "rb_one rb_two",
              "lib: Error exporting common functions for 'fx_initfail'. Check library version (0 export(s))"},
             {"is_command rb_one", 0, "0", nullptr},
             {"set x 2", 0, "2", nullptr},
         }},
        {"a rolled-back -replace puts back what it replaced",
         {
             {"proc rb_two {} {return mine}", 0, nullptr, nullptr},
             {"lib @/fx_answer16 -replace", 1, "3", "Check library version (16 export(s))"},
             {"rb_two", 0, "mine", nullptr},
             {"set y 3", 0, "3", nullptr},
             {"is_command rb_one", 0, "0", nullptr},
         }},
        {"clashing names are reported and skipped",
         {
             {"lib @/fx_clash -list", 0, "rb_one rb_two", "lib: Command 'set' already defined at level 0 in root"},
             {"rb_one", 0, "plug-in one", nullptr},
             {"alias one rb_one; one", 0, "plug-in one", nullptr},
             {"set z 4", 0, "4", nullptr},
             {"lib fx_clash -unload", 0, "3", nullptr},
             {"set z", 0, "4", nullptr},
             {"is_command rb_one", 0, "0", nullptr},
             {"is_command one", 0, "0", nullptr},
         }},
        {"a plug-in whose every command clashes lists nothing",
         {
             {"lib @/fx_allclash -list", 0, "", "lib: Command 'proc' already defined at level 0 in root"},
             {"lib fx_allclash -unload", 0, "2", nullptr},
             {"set z 5", 0, "5", nullptr},
             {"proc q {} {return q}; q", 0, "q", nullptr},
         }},
        {"-replace takes over built-in names",
         {
             {"lib @/fx_allclash -replace -list", 0, "set proc", ""},
             {"set a 1", 0, "plug-in set", nullptr},
             {"lib fx_allclash -unload", 0, "2", nullptr},
             {"is_command set", 0, "0", nullptr},
         }},
        {"optional exports left out",
         {
             {"lib @/fx_partial", 0, "1",
              "lib: No exported DLL function 'partial_absent' in library @/fx_partial.so at level 0 in root"},
             {"pt_one", 0, nullptr, nullptr},
             {"pt_one extra", 3, nullptr, nullptr},
             {"is_command pt_hidden", 0, "0", nullptr},
             {"is_command pt_missing", 0, "0", nullptr},
             {"lib fx_partial -info", 1, nullptr, ""},
             {"lib fx_partial -description", 0, "", nullptr},
             {"lib fx_partial -commands", 0, "pt_one pt_missing set", nullptr},
             {"lib fx_partial -unload", 0, "2", nullptr},
             {"is_command pt_one", 0, "0", nullptr},
             {"set s 6", 0, "6", nullptr},
         }},
        {"no command lists",
         {
             {"lib @/fx_bare", 0, "0", ""},
             {"lib fx_bare -commands", 1, nullptr, "lib: Failed to link to exports in 'fx_bare.so' at level 0 in root"},
             {"lib fx_bare -info", 1, nullptr, ""},
             {"lib fx_bare -unload", 0, "0", ""},
             {"lib @/fx_nulllists", 0, "0", "lib: No exported functions found at level 0 in root"},
             {"lib fx_nulllists -commands", 1, nullptr, "Failed to link to exports in 'fx_nulllists.so'"},
         }},
        {"a bare name is found in the program's folder",
         {
             {"lib fx_nearby", 0, "0", ""},
             {"lib -modules", 0, "fx_nearby", nullptr},
             {"lib FX_NEARBY -loaded", 0, "1", nullptr},
         }},
        {"backslash sequences of a name with a folder part are decoded",
         {
             {"lib {@/fx\\_bare}", 0, "0", ""},
             {"lib {@\\\\fx_nulllists.dll}", 0, "0", nullptr},
             {"lib -modules", 0, "fx_bare fx_nulllists", nullptr},
         }},
        {"-verbose reports progress",
         {
             {"lib @/fx_clash -verbose", 0, "2",
              "lib: Loaded command 'rb_one'\r\nlib: Command 'set' already defined at level 0 in root"},
             {"lib @/fx_clash -verbose -description", 0, "", "lib: Module fx_clash already loaded\r\n"},
             {"lib fx_clash -unload -verbose", 0, "3", "lib: Unloaded 'fx_clash.so'\r\n"},
         }},
    };
    // A refused load can still carry a result: `fx_answer16` fails with status 1 and answers "2",
    // the commands registered before the rollback, yet neither command exists afterwards. A
    // refused unload works the other way round: `fx_busy 1` makes it answer "0" and leaves every
    // command in place until `fx_busy 0`. With `-info` added, an unload runs the library's
    // clean-up, as the changed `fx_state` shows, but keeps it loaded.
    for (const LoaderCase& c : cases) run_case(c);
}

// Exact text of the progress lines, and the count line with its quote;
// the debug switch shows them as -verbose does.
TEST(PluginLoader, VerboseLinesInOrder) {
    // The first pass uses the option, the second the global debug switch. Both must print the same
    // lines.
    for (const char* options : {" -verbose", ""}) {
        SCOPED_TRACE(options);
        YarelScript script;
        if (!*options) debug_on = 1;
        ScriptOutcome r = script.run(expand(std::string("lib @/fx_partial -list") + options));
        // The switch is global, so it is cleared straight after the run, before any check, and the
        // unload below and later tests do not see it.
        debug_on = 0;
        EXPECT_EQ(r.status, 0);
        // Only `pt_one` can be registered from this library, which is also why the total line
        // counts 1 command.
        EXPECT_EQ(r.result, "pt_one");
        const std::string loaded = "lib: Loaded command 'pt_one'\r\n";
        const std::string total = expand("lib: Loaded @/fx_partial.so - 1 command(s)'\r\n");
        // Both positions are checked against `npos` before they are compared, because a missing
        // line would otherwise count as a very late one.
        size_t a = r.output.find(loaded), b = r.output.find(total);
        ASSERT_NE(a, std::string::npos) << r.output;
        ASSERT_NE(b, std::string::npos) << r.output;
        EXPECT_LT(a, b);
        // The module table outlives this pass's interpreter, so without the unload the second pass
        // would be refused as already loaded.
        script.run("lib fx_partial -unload");
    }
    EXPECT_EQ(yarelPluginModuleCount(), 0);
    yarelPluginCloseAll();
}

// Loads `fx_full` into the fixture's interpreter before each test. A failed assertion in the
// set-up skips the test body, but the teardown still runs and closes whatever was loaded.
class PluginRoutines : public ScriptTest {
protected:
    void SetUp() override {
        ASSERT_EQ(yarelPluginModuleCount(), 0);
        ScriptOutcome r = run(expand("lib @/fx_full"));
        ASSERT_EQ(r.status, 0) << r.output;
    }
    void TearDown() override {
        // The interpreter goes first, since its commands point into the library that the next call
        // closes.
        script_.reset();
        yarelPluginCloseAll();
    }
};

TEST_F(PluginRoutines, EveryRoutineWorksFromAPlugin) {
    // The steps share one interpreter, and later ones read what earlier ones stored: `b` is set,
    // read and finally unset twice, giving 1 and then 0. In `fx_get`, -1 reads the current
    // procedure's variable, so `g` sees "inner", while 3 and the `::` prefix reach the global 5.
    // `fx_frame` limits the level to the frames that exist: -4 gives the root, and 9 asked two
    // calls deep gives `2 f2`. A count of 0 means no limit, so `fx_cat abc defgh 0` joins
    // everything and 2 takes only "de".
    const std::vector<Step> steps = {
        // yarelGetVar and set_var
        {"set a 5; fx_get a -1", 0, "5", nullptr},
        {"fx_get nosuch -1", 0, "<none>", nullptr},
        {"proc g {} {set a inner; return \"[fx_get a -1],[fx_get a 3],[fx_get ::a -1]\"}; g", 0, "inner,5,5", nullptr},
        {"fx_set b hello", 0, "0", nullptr},
        {"set b", 0, "hello", nullptr},
        {"fx_set c", 0, "0", nullptr},
        {"set c", 0, "", nullptr},
        // strcat_dynamic and free_dynamic
        {"fx_cat abc defgh 2", 0, "abcde", nullptr},
        {"fx_cat abc defgh 0", 0, "abcdefgh", nullptr},
        {"fx_cat {} {} -1", 0, "", nullptr},
        // yarelGetCallFrame
        {"fx_frame 0", 0, "0 root", nullptr},
        {"fx_frame -4", 0, "0 root", nullptr},
        {"proc f1 {} {f2}; proc f2 {} {return \"[fx_frame 9],[fx_frame 1]\"}; f1", 0, "2 f2,1 f1", nullptr},
        // yarelFindCommandIndex and yarelGetCommand
        {"fx_find nosuch", 0, "0 1", nullptr},
        // TclTokenised3, argv_append and argv_free
        {"fx_split {a {b c} d} 0", 0, "3|a|b c|d", nullptr},
        {"fx_split {a b c d} 2", 0, "2|a|b", nullptr},
        {"fx_split {} 0", 0, "0", nullptr},
        // malloc and free
        {"fx_heap abc", 0, "cba", nullptr},
        // yarelArraySet and yarelArrayGet
        {"fx_aset arr x 1", 0, "0", nullptr},
        {"fx_aget arr x", 0, "1 1", nullptr},
        {"fx_aget {$arr} x", 0, "1 1", nullptr},
        {"fx_aget arr y", 0, "0", nullptr},
        {"set arr(y) two; fx_aget arr y", 0, "1 two", nullptr},
        // yarelUnsetVar
        {"fx_unset b", 0, "1", nullptr},
        {"fx_get b -1", 0, "<none>", nullptr},
        {"fx_unset b", 0, "0", nullptr},
        // yarelSetOrGetVar
        {"fx_sog d 42", 0, "42", nullptr},
        {"fx_sog d", 0, "42", nullptr},
        {"fx_sog arr(x)", 0, "1", nullptr},
        {"fx_sog arr(z) 26; set arr(z)", 0, "26", nullptr},
        {"fx_sog never_set", 1, nullptr, nullptr},
    };
    for (const Step& s : steps) {
        // The scripts contain no "@", so they run without `expand`, and the `shown` field is not
        // looked at here.
        ScriptOutcome r = run(s.script);
        EXPECT_EQ(r.status, s.status) << s.script << "\noutput: " << r.output;
        if (s.result) {
            EXPECT_EQ(r.result, s.result) << s.script;
        }
    }

    // The index a plug-in finds is the program's own.
    for (const char* name : {"set", "lib", "fx_find", "proc"}) {
        ScriptOutcome r = run(std::string("fx_find ") + name);
        // The lookup is repeated directly on the interpreter's own command table. Index 0 is what
        // an unknown name gives, as `fx_find nosuch` showed, so a real command must be above it.
        int index = yarelFindCommandIndex(interp()->commands, interp()->command_count, name);
        ASSERT_GT(index, 0) << name;
        EXPECT_EQ(r.result, std::to_string(index) + " 1") << name;
    }

    // A constant array refuses a new element.
    ASSERT_EQ(yarelSetVarConst(interp(), "arr"), 0);
    EXPECT_EQ(run("fx_aset arr w 3").result, "1");
    EXPECT_EQ(run("fx_aget arr w").result, "0");
}

TEST_F(PluginRoutines, RecordsSeenFromCMatchTheProgram) {
    char expected[1024];
    // The same format and value macros are expanded here by the program's compiler, while
    // `fx_layout` reports the plug-in's view. A difference means both sides would read the shared
    // records at different offsets.
    snprintf(expected, sizeof expected, YAREL_RECORD_LAYOUT_FORMAT, YAREL_RECORD_LAYOUT_VALUES);
    EXPECT_EQ(run("fx_layout").result, expected);
    // The table holds 17 pointers and nothing else. A plug-in that answers another count, as
    // `fx_answer16` does with 16, is refused, so adding a routine changes this number and the
    // fixtures with it.
    EXPECT_EQ(sizeof(yarelPluginRoutineTable), 17 * sizeof(void*));
}

TEST_F(PluginRoutines, InfoGivesVersionDateAndHandle) {
    ScriptOutcome r = run("lib fx_full -info");
    EXPECT_EQ(r.status, 0);
    // The pattern has to match the whole result, so extra text before or after the three fields
    // fails.
    EXPECT_TRUE(std::regex_match(r.result, std::regex("1\\.23 2026-12-16 0x[0-9a-f]+"))) << r.result;
    const yarelPluginModule* m = yarelPluginModuleAt(0);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "fx_full");
    char handle[32];
    snprintf(handle, sizeof handle, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(m->module));
    // The search finds the space before "0x" and the + 1 steps over it, leaving the handle alone
    // for comparison with the module's own pointer, printed as lower-case hex without padding.
    EXPECT_EQ(r.result.substr(r.result.find(" 0x") + 1), handle);
}

// An unload removes every command bound into the library before closing
// it, also those its command list no longer names.
TEST_F(PluginRoutines, UnloadLeavesNoCommandOfTheLibrary) {
    // Cuts the library's own command list to two names while 15 commands stay registered. The
    // unload then answers 2, but all 15 have to be gone, or the rest would point into closed code.
    ASSERT_EQ(run("fx_shrink 2").status, 0);
    ScriptOutcome r = run("lib fx_full -unload");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.result, "2");
    // With start position 0, `rfind` can match only at the beginning of the name, so a result of 0
    // means a command of the library is still there.
    for (int i = 0; i < interp()->command_count; ++i)
        EXPECT_NE(std::string(interp()->commands[i].name).rfind("fx_", 0), 0u) << interp()->commands[i].name;
    EXPECT_EQ(yarelPluginModuleCount(), 0);
    EXPECT_TRUE(has_command(interp(), "lib"));
}

// An exception thrown by a plug-in during a load is reported, passed on,
// and leaves nothing of the load behind.
TEST(PluginLoader, ExceptionFromAPluginUndoesTheLoad) {
    {
        YarelScript script;
        // Gives the load something to replace, so that the rollback has a command to put back.
        ASSERT_EQ(script.run("proc rb_two {} {return mine}").status, 0);
        bool thrown = false;
        // Only `std::runtime_error` is caught: the exception must come through the loader with its
        // type and text unchanged.
        try {
            script.run(expand("lib @/fx_throws -replace"));
        } catch (const std::runtime_error& e) {
            thrown = true;
            EXPECT_STREQ(e.what(), "plug-in refused");
        }
        ASSERT_TRUE(thrown);
        const std::string output = capture_output_stop();  // the run never got to stop its capture
        EXPECT_NE(output.find("Exception in 'lib'"), std::string::npos) << output;
        EXPECT_NE(output.find("Unhandled exception"), std::string::npos) << output;
        EXPECT_EQ(yarelPluginModuleCount(), 0);
        // The command that was new is gone and the replaced one is back. The last line shows that
        // the interpreter still runs scripts after the exception.
        EXPECT_FALSE(has_command(script.interp(), "rb_one"));
        EXPECT_EQ(script.run("rb_two").result, "mine");
        EXPECT_EQ(script.run("set q 7").result, "7");
    }
    yarelPluginCloseAll();
}

// The current folder is searched only when a name says so; on Windows a
// bare name goes to the system's search order, which includes it.
TEST(PluginLoader, CurrentFolderIsNotSearched) {
    // The current folder belongs to the whole process, so it is saved here and put back at the
    // end. The checks in between do not abort the test, so a failed one still reaches that
    // restore.
    char saved[4096];
    ASSERT_TRUE(platform_current_directory(saved, sizeof saved));
    ASSERT_TRUE(platform_change_directory(kDir.c_str()));
#ifdef _WIN32
    {
        YarelScript script;
        ScriptOutcome r = script.run("lib fx_bare");
        EXPECT_EQ(r.status, 0) << r.output;
        // `fx_bare` registers no commands, so "0" is a successful load here, not a failure.
        EXPECT_EQ(r.result, "0");
        // The same module by its path is the one loaded already.
        r = script.run("lib ./fx_bare");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("already loaded"), std::string::npos) << r.output;
    }
#else
    {
        YarelScript script;
        ScriptOutcome r = script.run("lib fx_bare");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(expand("Failed to link to library fx_bare.so")), std::string::npos) << r.output;
        // The same file in the same folder loads as soon as the name has a folder part.
        r = script.run("lib ./fx_bare");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.result, "0");
    }
#endif
    EXPECT_TRUE(platform_change_directory(saved));
    yarelPluginCloseAll();
}

// The module table is shared by the process: it grows and shrinks entry by
// entry, and keeps its order when an entry in the middle goes.
TEST(PluginLoader, ModuleTableKeepsOrder) {
    {
        YarelScript script;
        // The load order fixes the positions: `fx_bare` 0, `fx_full` 1, `fx_partial` 2 and
        // `fx_nulllists` 3.
        for (const char* name : {"fx_bare", "fx_full", "fx_partial", "fx_nulllists"})
            ASSERT_EQ(script.run(expand(std::string("lib @/") + name)).status, 0) << name;
        EXPECT_EQ(yarelPluginModuleCount(), 4);
        EXPECT_EQ(script.run("lib fx_full -unload").status, 0);
        EXPECT_EQ(script.run("lib -modules").result, "fx_bare fx_partial fx_nulllists");
        // Removing entry 1 moved the later ones down by one, so `fx_partial` went from 2 to 1 and
        // index 3 is now past the end. An index or entry pointer kept across an unload may
        // therefore no longer fit.
        EXPECT_EQ(yarelPluginFindModule("FX_PARTIAL"), 1);
        EXPECT_EQ(yarelPluginFindModule("fx_full"), -1);
        EXPECT_EQ(yarelPluginModuleAt(3), nullptr);
        // Takes the first entry, then the last, then the only one left, so the table shrinks from
        // both ends until it is empty.
        EXPECT_EQ(script.run("lib fx_bare -unload; lib fx_nulllists -unload; lib fx_partial -unload").status, 0);
        EXPECT_EQ(yarelPluginModuleCount(), 0);
        EXPECT_EQ(script.run("lib -modules").result, "");
    }
    yarelPluginCloseAll();
}

}  // namespace
