// The built-in command set: every name of the built-in table with the
// family whose source registers it. The registered set must be exactly the
// manifest restricted to the families that exist so far; each family adds
// its name to presentFamilies when it lands.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/kit/script_fixture.h"

namespace {

// Compares the commands a fresh interpreter registers with a fixed table of names grouped by
// family. The first test checks the table by itself for repeated names and for its totals. The
// second builds the expected names from the families listed in presentFamilies and compares them
// with the interpreter's command array in both directions. The third looks at that array directly,
// for its order and for the fields a built-in must leave empty. A command added, dropped or moved
// to another family therefore needs a matching change here.
struct Family {
    const char* name;
    std::vector<const char*> commands;
};

// The family names are the keys that presentFamilies refers to, so both places must spell them
// alike. A name may stand in one family only. Adding or removing a command also changes the total
// checked in HoldsEveryBuiltInNameOnce, and adding or removing a family changes the family count
// there.
const std::vector<Family> manifest = {
    {"registry",
     {"alias", "commands", "is_command", "procs"}},
    {"evaluator",
     {"subst"}},
    {"variables",
     {"=", "set", "util", "variable"}},
    {"procedures",
     {"global", "is_active", "level", "proc", "return", "static", "uplevel", "upvar"}},
    {"operators",
     {"!", "!=", "%", "&", "&&", "&=", "*", "**", "*=", "+", "++", "+++", "+=", "-", "--", "-=", "/", "/=", "<", "<<", "<=", "==", ">", ">=", ">>", "?", "^", "^=", "decr", "eq", "eqi", "eqn", "ge", "gei", "gt", "gti", "incr", "le", "lei", "lt", "lti", "ne", "nei", "nen", "|", "|=", "||", "~"}},
    {"expressions",
     {"calc", "expr"}},
    {"math",
     {"arity", "funct"}},
    {"conditions",
     {"if", "switch"}},
    {"loops",
     {"break", "continue", "do", "floop", "for", "foreach", "loop", "while"}},
    {"subroutines",
     {"call", "gosub", "goto", "goto_block", "halt", "resume", "sub"}},
    {"errors",
     {"catch", "die", "error", "exit", "stop", "try"}},
    {"functional",
     {"K", "after", "apply", "let", "pipe", "vwait"}},
    {"array",
     {"array", "array_set", "dim"}},
    {"vartests",
     {"chain", "inspect", "is_array", "is_const", "is_empty", "is_null", "is_numeric", "is_pointer", "is_proc", "is_set", "is_static", "item", "setresult", "type", "varname", "vars", "walk"}},
    {"define",
     {"append", "clear", "clearprocs", "const", "enum", "rename", "swap", "undef", "unset"}},
    {"source",
     {"eval", "interp", "source"}},
    {"arrayconv",
     {"array_to_string", "string_to_array"}},
    {"info",
     {"functions", "info"}},
    {"options",
     {"autoexec", "on", "option"}},
    {"debug",
     {"@>", "assert", "checkheap", "cmdcount", "debug", "defined", "dummy", "dump", "dumpmem", "expand", "explain", "trace", "watch"}},
    {"console",
     {"box", "clreol", "cls", "console", "echo", "getkey", "gotoxy", "inkey", "input", "logo", "newline", "pause", "puts", "screen", "textcolor", "waitkey"}},
    {"plugins",
     {"lib"}},
    {"cli",
     {"cli", "load", "prompt", "result", "run"}},
    {"manual",
     {"find", "help"}},
    {"dialogs",
     {"get_fileopen", "get_filesave", "get_folder", "inputbox", "msgbox"}},
    {"streams",
     {"close", "eof", "file", "filesize", "flush", "gets", "input_csv", "open", "read", "readfile", "rewind", "tell", "writefile"}},
    {"filesystem",
     {"addslash", "cd", "chdir", "copyfile", "diskfree", "diskstat", "disktype", "getcwd", "glob", "is_dir", "is_file", "link_to_path", "ls", "md", "mkdir", "mkdirs", "mktemp", "movefile", "normal_path", "pwd", "ren", "rmdir", "unlink"}},
    {"os",
     {"@", "beep", "clipboard", "doevents", "elevate", "exec", "get_win_error", "getenv", "getsid", "hostname", "is_admin", "is_elevated", "mem_used", "pid", "play_wav", "setenv", "shell", "sleep", "spawn", "stop_wav", "sysfree", "tid", "username", "win_error"}},
    {"http",
     {"http"}},
    {"dates",
     {"ctime_to_double", "date", "date_to_ctime", "dateserial", "day_of_week", "double_to_ctime", "is_date", "is_dst", "is_leapyear", "iso_to_double", "now", "ticks", "time", "timer"}},
    {"clock",
     {"clock"}},
    {"random",
     {"randomstr", "rnd", "rnd64", "rndseq", "srand"}},
    {"encoding",
     {"base64", "decrypt", "encrypt", "md5", "md5_file", "urldecode", "urlencode", "wchar_length", "wchar_to_string"}},
    {"binary",
     {"binary", "setb"}},
    {"store",
     {"store"}},
    {"strings",
     {"asc", "chr", "cmp", "concat", "escape", "lastchar", "len", "makestr", "sc", "string", "tab", "tolower", "toupper", "trunc", "unescape", "unwrap"}},
    {"search",
     {"charcount", "chartok", "chomp", "content", "extract", "instr", "left", "match", "mid", "mids", "replacechar", "right", "rinstr", "slice", "strchr", "stripto", "striptor", "strsplit", "strstr", "strstrr", "strto", "strtok", "strtor", "trim", "trimprefix", "trimsuffix", "wrap"}},
    {"format",
     {"format", "printf", "scan"}},
    {"numconv",
     {"baseconv", "bintoint", "bit", "convbase", "cvn", "fromhex", "hextoint", "inttobin", "inttohex", "inttooct", "ip_to_long", "long_to_ip", "mkn", "octtoint", "tohex"}},
    {"numeric",
     {"<=>", "atof", "bool", "ceil", "comma", "false", "fib", "fmod", "fpart", "fraction", "ftoa", "inrange", "integral", "is_alnum", "is_alpha", "is_digit", "is_lower", "is_mod", "is_punct", "is_space", "is_upper", "is_xdigit", "max", "mean", "median", "min", "mode", "precision", "round", "sbool", "true", "vfract"}},
    {"listaccess",
     {"all", "any", "in", "is_list", "lcount", "lindex", "llength", "lrand", "lrange", "lsearch", "ni"}},
    {"listbuild",
     {"args", "lappend", "lassign", "list", "lremove", "lreplace", "lreverse", "lset"}},
    {"listsort",
     {"lsort"}},
    {"dict",
     {"dict"}},
    {"stacks",
     {"stack"}},
    {"structs",
     {"->", "=>", "=>>", "new", "struct"}},
    {"memory",
     {"addressof", "addressofb", "char", "double", "float", "free", "int", "long", "malloc", "memcpy", "memset", "ofaddress", "ofaddressb", "short", "signed", "sizeof", "strptr", "uchar", "uint", "ulong", "unsigned", "ushort", "wide"}},
    {"textmap",
     {".", "filter", "index", "map", "range", "setat", "setc", "setl", "setr"}},
    {"listqueue",
     {"array_to_list", "join", "list_to_array", "lmap", "lpeek", "lpop", "lpush", "ltail", "split"}},
};

// Families whose command tables are registered today.
const std::set<std::string> presentFamilies = {
    "registry",
    "evaluator",
    "variables",
    "procedures",
    "options",
    "plugins",
    "operators",
    "expressions",
    "math",
    "array",
    "vartests",
    "define",
    "arrayconv",
    "conditions",
    "loops",
    "subroutines",
    "errors",
    "functional",
    "source",
    "info",
    "debug",
    "listsort",
    "console",
    "random",
    "numeric",
    "dates",
    "clock",
    "format",
    "numconv",
};

// Copies the names out of the first command_count entries of the interpreter's array. Because the
// result is a set, a name registered twice shows up once and would go unnoticed by the comparison;
// the strict ordering check in the last test is what catches it.
std::set<std::string> registeredNames(yarelInterp* interp) {
    std::set<std::string> names;
    for (int i = 0; i < interp->command_count; ++i) names.insert(interp->commands[i].name);
    return names;
}

}  // namespace

// Uniqueness and the total are checked separately because each can fail alone: replacing one name
// with a copy of another keeps the total at 433 but fails the insertion, while dropping a name
// leaves the rest unique and fails only the total.
TEST(CommandManifest, HoldsEveryBuiltInNameOnce) {
    std::set<std::string> names;
    size_t total = 0;
    for (const Family& f : manifest) {
        for (const char* n : f.commands) {
            // The second member of what insert returns is false when the name was already in the
            // set, whether it came from the same family or an earlier one.
            EXPECT_TRUE(names.insert(n).second) << "listed twice: " << n;
            ++total;
        }
    }
    // total counts the entries as listed, repeats included, so a repeated name raises it as well
    // as failing the insertion above.
    EXPECT_EQ(total, 433u);
    EXPECT_EQ(manifest.size(), 49u);
}

TEST(CommandManifest, RegisteredSetIsTheManifestOfPresentFamilies) {
    std::set<std::string> known;
    for (const Family& f : manifest) known.insert(f.name);
    // A misspelled family would otherwise match nothing in the manifest and add no names to the
    // expected set, and the failure would show only as a list of unexpected commands. This check
    // names the wrong entry itself.
    for (const std::string& f : presentFamilies) EXPECT_TRUE(known.count(f)) << "unknown family " << f;

    std::set<std::string> expected;
    // Families that are not listed as present are passed over, so their names count as unexpected
    // if the interpreter has them.
    for (const Family& f : manifest)
        if (presentFamilies.count(f.name))
            for (const char* n : f.commands) expected.insert(n);

    YarelScript script;
    std::set<std::string> registered = registeredNames(script.interp());
    // Two loops are used in place of one comparison of the sets so that each differing name is
    // reported. The first finds names the manifest promises but the interpreter lacks, the second
    // finds names registered without a listed family.
    for (const std::string& n : expected) EXPECT_TRUE(registered.count(n)) << "not registered: " << n;
    for (const std::string& n : registered) EXPECT_TRUE(expected.count(n)) << "registered but not expected: " << n;
}

// Needs a fresh interpreter on which no script has run, since commands added later could carry
// private data or flags of their own.
TEST(CommandManifest, BuiltInsAreSortedWithoutPrivateData) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    // Stops the test on an empty table; the loops below would otherwise pass without having
    // checked anything.
    ASSERT_GT(interp->command_count, 0);
    EXPECT_NE(interp->commands_sorted, 0);
    // Starts at 1 because each name is compared with the one before it. The strict comparison also
    // rules out duplicates, as two equal neighbours fail it. Wrapping the names in std::string
    // compares their characters rather than their addresses, and the order is by character code:
    // "!" comes before "!=", and the capital K before the lower-case names.
    for (int i = 1; i < interp->command_count; ++i)
        EXPECT_LT(std::string(interp->commands[i - 1].name), std::string(interp->commands[i].name));
    // command_handlers_test.cpp passes over commands whose lowest flag bit is set, so a built-in
    // registered with that flag would drop out of its count. Requiring all flags to be 0 keeps
    // each built-in within that check.
    for (int i = 0; i < interp->command_count; ++i) {
        EXPECT_EQ(interp->commands[i].privdata, nullptr) << interp->commands[i].name;
        EXPECT_EQ(interp->commands[i].flags, 0) << interp->commands[i].name;
    }
}
