// The language manual: `help` and `find` over the text file yarel.man.
//
// The file is read line by line (at most 256 characters a line, tabs as two
// blanks, trailing blanks and tabs dropped). A line ".name" starts the topic
// name; a line beginning ".." is markup and never shown (colours, code and
// batch blocks coloured by the syntax printer, link blocks, "..end").
#include "commands/system/manual_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/system/console_commands.h"
#include "interp/command_kit.h"
#include "interp/commands/math_functions.h"
#include "interp/pager.h"
#include "platform/console_io.h"
#include "support/console.h"
#include "support/fgetstrw.h"
#include "support/paths_files.h"
#include "support/strings.h"

// Prints one topic of the language manual, or lists the topics that contain a keyword. `find` and
// `help` with a topic both go through yarelShowManual, which opens the file, clears the console
// and hands the open file to search_topics or show_topic. Both read it through next_line, so they
// see the same trimmed lines, and tell headings and markup apart with is_heading and is_markup.
// Showing a topic also drives a Markup object, whose record of open colours, blocks and links
// decides which "..end" finishes the topic.
const char* const YAREL_MANUAL_FILE = "yarel.man";

namespace {

constexpr int MANUAL_LINE_MAX = 256;
constexpr int TITLE_ATTRIBUTE = 62;

// Keywords of batch-file blocks, compared without regard to case.
const char* const batch_keywords[] = {
    "ASSOC", "ATTRIB", "BREAK", "CALL", "CD", "CHCP", "CHDIR", "CHKDSK", "CLS", "CMD", "COLOR", "COMP",
    "COPY", "DATE", "DEFINED", "DEL", "DIR", "DO", "ECHO", "ELSE", "ENDLOCAL", "ERRORLEVEL", "ERASE",
    "EXIST", "EXIT", "FIND", "FINDSTR", "FOR", "GOTO", "IF", "IN", "LABEL", "MD", "MKDIR", "MKLINK",
    "MODE", "MORE", "MOVE", "NOT", "OFF", "ON", "PATH", "PAUSE", "POPD", "PROMPT", "PUSHD", "RD", "REM",
    "REN", "RENAME", "REPLACE", "RMDIR", "ROBOCOPY", "SET", "SETLOCAL", "SC", "SHIFT", "SHUTDOWN", "SORT",
    "START", "SUBST", "SYSTEMINF", "TASKLIST", "TASKKILL", "TIME", "TITLE", "TREE", "TYPE", "VER",
    "VERIFY", "VOL", "XCOPY", "WMIC", "EQU", "NEQ", "LSS", "LEQ", "GTR", "GEQ",
};
constexpr int BATCH_KEYWORD_COUNT = (int)(sizeof batch_keywords / sizeof batch_keywords[0]);
// The count goes to the syntax printer as the length of the array. A word added or removed stops
// the build until the 79 is changed too.
static_assert(BATCH_KEYWORD_COUNT == 79, "the batch keyword list");

// The Yarel keywords: every registered command, "at_exit", the math
// functions.
std::vector<char*> yarel_keywords(yarelInterp* interp) {
    // The pointers are borrowed from the command table and the name list, not copied, so the
    // result must not outlive them. Without an interpreter the list still holds "at_exit" and the
    // math functions.
    std::vector<char*> words;
    if (interp)
        for (int i = 0; i < interp->command_count; ++i)
            if (interp->commands[i].name) words.push_back(interp->commands[i].name);
    words.push_back(const_cast<char*>("at_exit"));
    for (int i = 0; i < YAREL_MATH_FUNCTION_COUNT; ++i) words.push_back(const_cast<char*>(yarelMathFunctionNames[i]));
    return words;
}

// Reads the next manual line; false at the end of the file.
bool next_line(FILE* file, char (&line)[MANUAL_LINE_MAX + 1]) {
    if (fgetstr(file, line, MANUAL_LINE_MAX, 2, 1) == -1) return false;
    // Headings and most markup are compared as whole lines, so "..end" followed by a blank would
    // not be recognised without this trimming.
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) line[--n] = 0;
    return true;
}

// An empty line is neither heading nor markup: the test of line[0] fails first. A line holding
// just "." counts as a heading with an empty name.
bool is_heading(const char* line) { return line[0] == '.' && line[1] != '.'; }
bool is_markup(const char* line) { return line[0] == '.' && line[1] == '.'; }

bool contains_nocase(const std::string& text, const std::string& word) {
    if (word.empty()) return true;
    // Works on copies and folds A to Z only, so accented letters must match exactly.
    auto fold = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        return s;
    };
    return fold(text).find(fold(word)) != std::string::npos;
}

// The colour and block state of the markup.
struct Markup {
    enum Block { NONE, CODE, BATCH };
    // A flag, not a depth: "..red" followed by "..yellow" needs one "..end", and a second one
    // would end the topic.
    bool colour_open = false;
    Block block = NONE;
    // Open link blocks are counted because each has its own "..end", which must not close a block
    // or colour around it, or the topic itself.
    int links = 0;

    // Applies a markup line; false when it is an "..end" that closes
    // nothing (the end of a topic).
    bool apply(const char* line, bool show) {
        static const struct { const char* name; int colour; } colours[] = {
            {"..red", 12}, {"..yellow", 14}, {"..orange", 6}, {"..magenta", 13}, {"..cyan", 11},
            {"..white", 15}, {"..green", 10}, {"..grey", 7},
        };
        for (const auto& c : colours) {
            if (kit::equals_nocase(line, c.name)) {
                colour_open = true;
                if (show) set_text_attribute(c.colour);
                return true;
            }
        }
        if (kit::equals_nocase(line, "..code") || kit::equals_nocase(line, "..asm") ||
            kit::equals_nocase(line, "..html")) {
            block = CODE;
            return true;
        }
        if (kit::equals_nocase(line, "..bat")) {
            block = BATCH;
            return true;
        }
        if (kit::equals_nocase(line, "..end")) {
            // An "..end" closes a link first, then a block, then a colour, whatever was opened
            // last. Example: after "..red" and "..link", the first "..end" takes links from 1 to
            // 0, the second closes the colour, and the third finds nothing open and returns false.
            if (links > 0) {
                --links;
            } else if (block != NONE) {
                block = NONE;
                print_colourised(1, nullptr, 0, "", 0, 0, 0, 0, 0);
                if (show) set_text_attribute(7);
            } else if (colour_open) {
                colour_open = false;
                if (show) set_text_attribute(7);
            } else {
                return false;
            }
            return true;
        }
        if (kit::starts_nocase(line, "..url")) {
            // The address text is treated as a colour, so its "..end" is matched through
            // colour_open and not through links.
            colour_open = true;
            if (show) set_text_attribute(9);
            return true;
        }
        // The test for "..a" is a prefix test and must stay below the one for "..asm", which would
        // otherwise count as a link. Other unknown markup is ignored.
        if (kit::starts_nocase(line, "..link") || kit::starts_nocase(line, "..a")) ++links;
        return true;
    }
};

int show_topic(yarelInterp* interp, FILE* file, const char* topic, int code_colour) {
    std::string wanted = std::string(".") + topic;
    while (!wanted.empty() && strchr("\t\r\n ", wanted.back())) wanted.pop_back();
    char line[MANUAL_LINE_MAX + 1];
    bool found = false;
    // Leaves the file positioned just after the heading, where the second loop goes on reading.
    while (next_line(file, line)) {
        if (is_heading(line) && kit::equals_nocase(line, wanted.c_str())) {
            found = true;
            break;
        }
    }
    if (!found) return 0;

    std::vector<char*> keywords = yarel_keywords(interp);
    char** batch = const_cast<char**>(batch_keywords);
    // With output redirected or the keyboard closed there is no stop between pages, as nobody
    // could answer the prompt.
    const bool paging = platform_console_is_terminal() && !console_keyboard_closed();
    int page = console_height() - 2;
    // Keeps the remainder below from dividing by zero on a console of one or two lines.
    if (page < 1) page = 1;
    Markup markup;
    bool first = true;
    int shown = 0;
    print_colourised(1, nullptr, 0, "", 0, 0, 0, 0, 0);
    while (next_line(file, line)) {
        if (is_markup(line)) {
            if (!markup.apply(line, true)) break;
            continue;
        }
        // A heading does not end the topic, so several headings in a row can share one text. The
        // end is an unmatched "..end", Escape or the end of the file.
        if (is_heading(line)) continue;  // the next topic's heading is never shown
        if (first) {
            set_text_attribute(TITLE_ATTRIBUTE);
            console_printf("%-79.79s", line);
            set_text_attribute(7);
            console_printf("\r\n");
            first = false;
        } else if (markup.block == Markup::CODE) {
            set_text_attribute(code_colour);
            print_colourised(0, keywords.data(), (int)keywords.size(), line, 0, 11, 0, code_colour, 0);
        } else if (markup.block == Markup::BATCH) {
            set_text_attribute(code_colour);
            print_colourised(0, batch, BATCH_KEYWORD_COUNT, line, 0, 13, 0, code_colour, 1);
        } else {
            console_printf("%s\r\n", line);
        }
        if (paging && ++shown % page == 0) {
            int key = wait_key_prompt("-- more --", 0);
            // The ten blanks overwrite the ten characters of the prompt.
            console_printf("\r%10s\r", "");
            if (key == 27) break;
        }
    }
    print_colourised(1, nullptr, 0, "", 0, 0, 0, 0, 0);
    // The topic may stop with a colour still set, for instance after Escape.
    set_text_attribute(7);
    return 1;
}

int search_topics(FILE* file, const char* keyword_text, short skip_see_also) {
    // Quotes are stripped at both ends, but a trailing blank stays part of the keyword. A keyword
    // of quotes alone becomes empty and matches any text line.
    std::string keyword = keyword_text;
    while (!keyword.empty() && keyword.front() == '"') keyword.erase(0, 1);
    while (!keyword.empty() && strchr("\"\t\r\n", keyword.back())) keyword.pop_back();

    set_text_attribute(TITLE_ATTRIBUTE);
    console_printf("%-79s", "Topic                     Text");
    set_text_attribute(7);
    console_printf("\r\n\r\n");

    std::vector<std::string> entries;
    std::string topic;
    bool in_topic = false, matched = false;
    char line[MANUAL_LINE_MAX + 1];
    while (next_line(file, line)) {
        if (is_heading(line)) {
            // Of several headings in a row the last one names the entry.
            topic = line + 1;
            in_topic = true;
            matched = false;
            continue;
        }
        // Once a topic has matched, its other lines are skipped, so it is listed once, with its
        // first matching line.
        if (is_markup(line) || !in_topic || matched) continue;
        if (!contains_nocase(line, keyword)) continue;
        // Leaves matched unset, so a later line of the same topic can still qualify.
        if (skip_see_also && contains_nocase(line, "see also")) continue;
        const char* text = line + strspn(line, " \t");
        char entry[MANUAL_LINE_MAX + 32];
        // Fixed columns: 25 characters of topic, a blank, 54 of text. Printing relies on this when
        // it splits the entry at 25.
        snprintf(entry, sizeof entry, "%-25.25s %-54.54s", topic.c_str(), text);
        entries.emplace_back(entry);
        matched = true;
    }
    if (entries.empty()) return 0;

    std::vector<char*> list;
    // Pointers are taken only now that entries is complete, since its growth could move the
    // strings.
    for (std::string& e : entries) list.push_back(e.data());
    char** array = list.data();
    // Each entry begins with its topic name, so ordering the whole texts orders the topics.
    sort_strings(&array, (int)list.size(), 1, 0);
    for (int i = 0; i < (int)list.size(); ++i) {
        std::string e = array[i];
        set_text_attribute(15);
        console_printf("%s", e.substr(0, 25).c_str());
        set_text_attribute(7);
        console_printf("%s\r\n", e.size() > 25 ? e.substr(25).c_str() : "");
    }
    return (int)list.size();
}

const char* const help_lines[] = {
    " Useful Commands:",
    "",
    " help topic           Show detailed help",
    " help faq             Read the FAQ",
    " help tutorial        Read a short tutorial",
    " help troubleshooting Solve unexpected issues",
    " find keyword         List topics containing keyword",
    " run  ?filename?      Run a script file",
    " option               Show the current option settings",
    " <command>            Run a program if autoexec is on",
    " exit ?n?             Exit the Yarel shell with optional errorlevel",
    " tests/yarel-run FILE Run a script file from the shell (build folder)",
    "",
    " Read these first:",
    "",
    " help script          How a script runs: preprocessor, comments, macros",
    " help conditions      Conditions are commands: if {== $x 1}",
    " help output          What echo, verbose and escape change",
    " help variables       Variables, and help arrays, lists, dictionaries,",
    "                      structures for the other kinds of value",
    " help keys            The command line and its keys",
    "",
};

int yarelCommandFind(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) return YAREL_OK;
    char header[MANUAL_LINE_MAX + 64];
    snprintf(header, sizeof header, " Help topics containing keyword '%s'", argv[1]);
    set_text_attribute(TITLE_ATTRIBUTE);
    console_printf("%-79.79s", header);
    set_text_attribute(7);
    console_printf("\r\n\r\n");
    int found = yarelShowManual(interp, YAREL_MANUAL_FILE, argv[1], 1, 1, 15);
    if (found < 0) {
        console_printf("Help file '%s' not found\r\n", YAREL_MANUAL_FILE);
        // Turns the -1 for a missing file into a count that can be printed.
        found = 0;
    }
    console_printf("\r\nFound %i topic(s)\r\n", found);
    return YAREL_OK;
}

}  // namespace

// Returns -1 when the file cannot be opened and 0 for an empty argument or no match; otherwise 1
// for a shown topic or the number of topics listed. The file is closed here, so the two helpers
// must not close it.
int yarelShowManual(yarelInterp* interp, const char* file, const char* text, short search, short skip_see_also,
                    int code_colour) {
    if (!file || !*file || !text || !*text) return 0;
    FILE* manual = open_file_with_retries(file, "rb", 0);
    if (!manual) return -1;
    // Done only after the file has opened, so a failed call leaves the screen as it was.
    console_clear(' ', 7);
    int r = search ? search_topics(manual, text, skip_see_also) : show_topic(interp, manual, text, code_colour);
    fclose(manual);
    return r;
}

int yarelCommandHelp(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) {
        print_banner(16, 15, 0);
        set_text_attribute(7);
        for (const char* line : help_lines) console_printf("%s\r\n", line);
        return YAREL_OK;
    }
    std::string topic = argv[1];
    // Joins the words with single blanks, so `help a b` looks for the heading ".a b".
    for (int i = 2; i < argc; ++i) topic += std::string(" ") + argv[i];
    int r = yarelShowManual(interp, YAREL_MANUAL_FILE, topic.c_str(), 0, 1, 15);
    if (r < 0) console_printf("Help file '%s' not found\r\n", YAREL_MANUAL_FILE);
    else if (r == 0) console_printf("Help topic '%s' not found\r\n", topic.c_str());
    return YAREL_OK;
}

// Both handlers deal with a missing argument themselves: `find` returns at once and `help` prints
// the general page.
const yarelCommandSpec yarelManualCommands[] = {
    {"find", yarelCommandFind, 1, -1},
    {"help", yarelCommandHelp, 1, -1},
    {nullptr, nullptr},
};
