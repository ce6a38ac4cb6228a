/*
 * Commands that let a script look into the interpreter and its process: they dump variables,
 * memory and the loaded program, trace and watch names, check assertions, count executed commands
 * and show how an expression is taken apart. The table at the end ties command names to handlers,
 * and trace and watch pass their second word on to smaller handlers through kit::dispatch. The
 * trace and watch lists live in the interpreter record, while the debug and trace-to-file switches
 * are globals. Output is split between standard output and the console handle, so the small
 * helpers near the top flush the first before using the second.
 */
#include "interp/commands/debugging.h"
#include "interp/process_state.h"

#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interp/eval.h"
#include "interp/expr_compile.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/commands/math_functions.h"
#include "interp/options.h"
#include "interp/pager.h"
#include "interp/registry.h"
#include "interp/commands/source_eval.h"
#include "interp/variables.h"
#include "platform/memory_map.h"
#include "support/console.h"
#include "support/hash_table.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "support/heap_strings.h"
#include "support/stack.h"
#include "support/strings.h"

// A reference, not a copy: list_program reads whatever pointer the process record holds at that
// moment, and an assignment through either name is seen by both.
char*& cli_program_text = yarelProcess.cli_program_text;

namespace {

// Code page 437 box-drawing and arrow characters.
constexpr char box_vertical = '\xB3';
constexpr char box_corner_last = '\xC0';
constexpr char box_tee = '\xC3';
constexpr char box_horizontal = '\xC4';
constexpr char box_corner_top = '\xDA';
// The two arrows take the place of CR and LF in the character columns of the dumps, where the real
// bytes would break up the row.
constexpr char arrow_cr = '\x11';
constexpr char arrow_lf = '\xD9';

using kit::equals_nocase;
using kit::frame_level;
using kit::set_result_int;

// Standard output and the console handle are written in the order the
// commands print: standard output is flushed before every console write
// and every colour change.
void console_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_text(const char* format, ...) {
    fflush(stdout);
    char buffer[CONSOLE_PRINTF_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // The finished text goes out through "%s", so a percent sign that came from a script's value
    // is not read as a conversion. Text longer than the buffer has already been cut by vsnprintf.
    console_printf("%s", buffer);
}

void colour(int foreground) {
    fflush(stdout);
    set_foreground(foreground);
}

// Takes a whole attribute as get_text_attribute returned it, while colour changes the foreground
// alone. Callers therefore save the attribute before colour and hand it back here on every way
// out.
void restore_colour(int attribute) {
    fflush(stdout);
    set_text_attribute(attribute);
}

void put_char(char c) { fputc(static_cast<unsigned char>(c), stdout); }

// Runs a registered command by name with the given words; false when there
// is no such command.
bool run_registered(yarelInterp* interp, const char* name, std::vector<const char*> words, int* status) {
    yarelCmd* cmd = yarelGetCommand(interp, name);
    if (!cmd || !cmd->handler) return false;
    std::vector<char*> argv;
    // The handler takes writable char pointers, so the words are copied into strings owned here
    // for the length of the call. The copies must be complete before their data() pointers are
    // collected, since a growing vector would move them.
    std::vector<std::string> copies(words.begin(), words.end());
    for (std::string& w : copies) argv.push_back(w.data());
    argv.push_back(nullptr);
    *status = kit::call_command(interp, *cmd, static_cast<int>(copies.size()), argv.data());
    return true;
}

// Empties a trace or watch list and switches it off.
void clear_names(char*** names, int32_t* count, int16_t* on) {
    argv_free(names, *count);
    *count = 0;
    *on = 0;
}

void remove_name(char*** names, int32_t* count, int16_t* on, const char* name) {
    if (!strcmp(name, "*")) {
        clear_names(names, count, on);
        return;
    }
    int n = *count;
    argv_remove(names, &n, name, 0);
    *count = n;
    // Removing the last name also switches the list off, just as "*" does, so the flag does not
    // stay on over an empty list.
    if (*count <= 0) clear_names(names, count, on);
}

// Neither looks for duplicates nor sets the on flag; trace_add and watch_add do both before they
// call it.
void append_name(char*** names, int32_t* count, const char* name) {
    char* word = const_cast<char*>(name);
    *count = argv_append(names, *count, &word, 1, 0);
}

// ---- dump ----

const char* variable_kind(const yarelVar* var) {
    // The type is tested before is_pointer, so a linked array is reported as "array" and "pvar" is
    // left for variables of other types.
    if (var->type == YAREL_VAR_ARRAY) return "array";
    if (var->type == YAREL_VAR_STRUCT) return "struct";
    if (var->type == YAREL_VAR_STACK) return "stack";
    if (var->is_pointer) return "pvar";
    return "var";
}

uint64_t address_of(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// Prints one cell of the character column. Bytes outside 32 to 127, other than CR and LF, become a
// dot: colour 12 marks a zero byte and 15 any other, so the two can be told apart.
void print_data_char(unsigned char c) {
    if (c == '\r') {
        put_char(arrow_cr);
    } else if (c == '\n') {
        put_char(arrow_lf);
    } else if (c >= 32 && c <= 127) {
        put_char(static_cast<char>(c));
    } else {
        int saved = get_text_attribute();
        colour(c ? 15 : 12);
        put_char('.');
        restore_colour(saved);
    }
}

// Hex dump of length bytes at address, 16 to a row. Only the data's own
// bytes are read; positions past its end are left blank. False when a row
// cannot be read.
bool hex_dump(uint64_t address, int64_t length) {
    printf("\r\n Address    0  1  2  3  4  5  6  7    8  9  A  B  C  D  E  F  ASCII\r\n");
    printf(" --------  -----------------------   -----------------------  ----------------\r\n");
    for (int64_t offset = 0; offset < length; offset += 16) {
        // A key press ends the dump after the current row, so a row once begun is completed and at
        // least one is shown. Stopping this way still returns true; only an unreadable row counts
        // as failure.
        const bool key_before = console_kbhit() != 0;
        unsigned char row[16];
        const int64_t left = length - offset;
        // A length of 20 gives a full row and then one with have at 4, whose other 12 cells are
        // filled with blanks to keep the character column aligned.
        const int have = left < 16 ? static_cast<int>(left) : 16;
        if (!platform_read_own_memory(address + static_cast<uint64_t>(offset), row, static_cast<size_t>(have))) {
            return false;
        }
        printf(" %8.8" PRIx64 "  ", address + static_cast<uint64_t>(offset));
        for (int i = 0; i < 16; i++) {
            if (i == 8) printf("- ");
            if (i < have) printf("%2.2X ", row[i]);
            else printf("   ");
        }
        printf(" ");
        for (int i = 0; i < 16; i++) {
            if (i < have) print_data_char(row[i]);
            else put_char(' ');
        }
        printf("\r\n");
        if (key_before || console_kbhit()) break;
    }
    return true;
}

void print_parents(const yarelVar* var) {
    if (!var->parent) {
        printf("\r\n * Var %d::'%s' has no parents\n", var->level, var->name ? var->name : "");
        return;
    }
    const uint64_t self = address_of(var);
    printf("\r\n %c Parents of %d::%s (0x%" PRIx64 " / %" PRIu64 "):\r\n", box_corner_top, var->level,
           var->name ? var->name : "", self, self);
    printf(" %c Value: '%-.65s'\r\n", box_tee, var->val ? var->val : "");
    printf(" %c\r\n", box_vertical);
    printf(" %c Lvl::Variable Name           This       -> Parent      Type   Const\r\n", box_vertical);
    printf(" %c %s\r\n", box_vertical, std::string(68, '-').c_str());
    // A chain of links ends at a variable without parent; a cycle (which the
    // link code never makes) is cut after as many steps as could exist.
    int guard = 0;
    for (const yarelVar* p = var->parent; p && guard < 100000; p = p->parent, guard++) {
        const bool last = p->parent == nullptr;
        printf(" %c%c%3d::%-20.20s\t0x%8.8" PRIx64 " -> 0x%8.8" PRIx64 "  %-.10s   %s\r\n",
               last ? box_corner_last : box_tee, box_horizontal, p->level, p->name ? p->name : "", address_of(p),
               address_of(p->parent), yarelTypeName(p->type), p->is_constant ? "True" : "False");
        // The last parent gets blanks in place of the connecting line. That format has no
        // conversion, and printf ignores the argument left over.
        printf(last ? "   " : " %c ", box_vertical);
        printf("  Value: '%-.65s'\r\n", p->val ? p->val : "");
    }
    printf("\r\n");
}

// Completes the line that dump_variable left open, then lists the members. A struct without a
// member list shows a count of -1 and nothing more.
void print_struct_members(const yarelVar* var) {
    const KeyList* members = var->list;
    printf(", %d member(s)\r\n", members ? members->count : -1);
    if (!members) return;
    std::vector<const yarelVar*> fields;
    for (const KeyListNode* node = members->head; node; node = node->next) {
        // The tag is compared by its low six bits only. For word keys the key is itself the
        // pointer to the member's variable, hence the cast; other nodes are not listed.
        if ((node->key_tag & 0x3F) == KEYLIST_TAG_WORD && node->key) {
            fields.push_back(reinterpret_cast<const yarelVar*>(node->key));
        }
    }
    for (size_t i = 0; i < fields.size(); i++) {
        const yarelVar* field = fields[i];
        // A member's value is its address written as decimal text, with a null value counting as
        // 0. It is printed in both bases.
        const uint64_t where = strtoull(field->val ? field->val : "0", nullptr, 10);
        printf(" %c %d:'->%s'\t=> %" PRIu64 " (0x%" PRIx64 ") %d byte(s)\r\n",
               i + 1 == fields.size() ? box_corner_last : box_tee, static_cast<int>(i + 1),
               field->name ? field->name : "", where, where, field->size);
    }
}

int dump_variable(yarelInterp* interp, const char* command, const char* word) {
    std::string name = word;
    // An element such as "a(3)" is cut down to "a", so the whole array variable is looked up.
    size_t paren = name.find('(');
    if (paren != std::string::npos) name.resize(paren);
    yarelVar* var = yarelGetVar(interp, name.c_str(), -1);
    if (!var) {
        return kit::command_error(interp, "%s: Variable '%-.60s' not found", command, name.c_str());
    }
    const bool is_struct = var->type == YAREL_VAR_STRUCT;
    uint64_t data = 0;
    int64_t length = 0;
    // A struct's value is the decimal address of its block, and var->size gives the length. For
    // other variables the value text itself is dumped, so "hello" shows 5 bytes, without the
    // closing null.
    if (is_struct) {
        data = var->val ? strtoull(var->val, nullptr, 10) : 0;
        length = var->size > 0 ? var->size : 0;
    } else if (var->val) {
        data = address_of(var->val);
        length = static_cast<int64_t>(strlen(var->val));
    }
    // Zero means there is no address to read. An empty value is different: it has an address and
    // length 0, so only the headings of the hex dump appear.
    if (data == 0) {
        return kit::command_error(interp, "%s: Struct '%-.60s' has NULL %saddress", command, name.c_str(),
                                  is_struct ? "block-" : "");
    }
    // The line is left open on purpose: each branch below finishes it with details for its type.
    printf("\r\n %s '%s' level %d (0x%" PRIx64 ") data @%" PRIu64 " (0x%" PRIx64 ")\n %c\t%" PRId64 " byte(s)",
           variable_kind(var), var->name ? var->name : "", var->level, address_of(var), data, data, box_vertical,
           length);
    if (is_struct) {
        print_struct_members(var);
    } else if (var->type == YAREL_VAR_DICT) {
        printf(" (Dictionary data not shown. Use: dict walk dictname)\r\n");
    } else if (var->type == YAREL_VAR_ARRAY) {
        printf(" (Array data not shown. Use: array walk arrayname)\r\n");
    } else if (var->type == YAREL_VAR_STACK) {
        printf("%d size, %d item(s)\r\n", var->stack ? var->stack->capacity() : 0, var->stack ? var->stack->size() : 0);
        printf("\r\n");
    } else {
        printf("\r\n");
    }
    // Rows already printed are flushed before the report, so that it appears after them.
    if (!hex_dump(data, length)) {
        fflush(stdout);
        return kit::command_error(interp, "\n%s: Invalid memory access at %" PRIu64, command, data);
    }
    print_parents(var);
    fflush(stdout);
    return YAREL_OK;
}

// With echo the program text becomes the result and nothing is printed. Otherwise the text is
// split at CR LF, listed and the array of lines freed here; crlf matters for the listing alone.
int list_program(yarelInterp* interp, bool echo, bool crlf) {
    if (!cli_program_text || !*cli_program_text) {
        yarelReportError(interp, "No script loaded\r\n");
        return YAREL_ERROR;
    }
    if (echo) {
        kit::set_result(interp, cli_program_text);
        return YAREL_OK;
    }
    char** lines = nullptr;
    int count = split_by_string(cli_program_text, &lines, "\r\n", 1);
    yarelListScript(interp, lines, count, crlf ? 1 : 0, 1);
    fflush(stdout);
    argv_free(&lines, count);
    return YAREL_OK;
}

// ---- assert ----

struct AssertOptions {
    // The default name has to agree with the "$_" in the check that assert uses when no rvalue is
    // given.
    std::string var = "_";
    int32_t line = 0;
    bool line_given = false;
    bool verbose = false, crlf = false, trace = false, unescape = false, debug = false;
    int option_words = 0;
};

AssertOptions read_assert_options(int argc, char** argv) {
    AssertOptions o;
    // Every option word is counted (a value option as two, its value there
    // or not) to tell whether an rvalue was given, so the scan is by hand.
    for (int i = 2; i < argc; i++) {
        const char* w = argv[i];
        if (!strcmp(w, "-var")) {
            o.option_words += 2;
            // Stepping over the value keeps a name such as "-v" from being read as an option in
            // its own right.
            if (i + 1 < argc) o.var = argv[++i];
        } else if (!strcmp(w, "-line")) {
            o.option_words += 2;
            if (i + 1 < argc) {
                o.line = kit::read_atol(argv[++i]);
                o.line_given = true;
            }
        } else if (!strcmp(w, "-v")) {
            o.verbose = true;
            o.option_words++;
        } else if (!strcmp(w, "-crlf")) {
            o.crlf = true;
            o.option_words++;
        } else if (!strcmp(w, "-trace")) {
            o.trace = true;
            o.option_words++;
        } else if (!strcmp(w, "-unescape")) {
            o.unescape = true;
            o.option_words++;
        } else if (!strcmp(w, "-debug")) {
            o.debug = true;
            o.option_words++;
        }
    }
    return o;
}

// Decoding works in place, so it is done on a copy and the command's own words stay as they were.
// The result is built from a C string and therefore ends at the first null byte, even one that an
// escape produced.
std::string decoded(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    yarelUnescapeString(buffer.data());
    return buffer.data();
}

// Removes assert's temporary variable through the unset command (without
// complaint when it is gone); true when that worked.
bool remove_temporary(yarelInterp* interp, const std::string& name) {
    int status = 0;
    // Going through the registered command means that a replaced unset is honoured. When there is
    // no such command the variable is removed directly, and that path reports success without a
    // check.
    if (run_registered(interp, "unset", {"unset", name.c_str(), "-nocomplain"}, &status)) return status == YAREL_OK;
    yarelUnsetVar(interp, name.c_str());
    return true;
}

// Answers whether a name is known. With -funct only the math function names are searched;
// otherwise the name must be a registered command, and nonzero flags tell a procedure from a
// built-in. When both are given, -proc outranks -command.
int yarelCommandDefined(yarelInterp* interp, int argc, char** argv, void*) {
    const bool want_proc = kit::has_word(argc, argv, 2, "-proc");
    const bool want_command = kit::has_word(argc, argv, 2, "-command");
    const bool want_funct = kit::has_word(argc, argv, 2, "-funct");
    bool answer = false;
    if (want_funct) {
        for (int i = 0; i < YAREL_MATH_FUNCTION_COUNT; i++) {
            if (!strcmp(argv[1], yarelMathFunctionNames[i])) answer = true;
        }
    } else if (yarelCmd* cmd = yarelGetCommand(interp, argv[1])) {
        if (want_proc) answer = cmd->flags != 0;
        else if (want_command) answer = cmd->flags == 0;
        else answer = true;
    }
    kit::set_result_bool(interp, answer);
    return YAREL_OK;
}

int trace_list(yarelInterp* interp, int, char**) {
    if (interp->trace_count <= 0) {
        console_text("No traces registered\r\n");
    } else {
        for (int i = 0; i < interp->trace_count; i++) {
            console_text("trace %i: '%s'\r\n", i, interp->trace_names[i] ? interp->trace_names[i] : "");
        }
    }
    return YAREL_OK;
}

int trace_add(yarelInterp* interp, int argc, char** argv) {
    const char* name = argv[2];
    if (kit::has_word(argc, argv, 2, "-glob")) {
        if (!*name) return YAREL_OK;
        // Tracing goes on even if the pattern then matches no command. Matching ignores case,
        // unlike the exact comparison used without -glob.
        interp->trace_on = 1;
        // Every matching command is appended, duplicates included.
        std::vector<std::string> matches;
        for (int i = 0; i < interp->command_count; i++) {
            const char* command = interp->commands[i].name;
            if (command && wildcard_match(command, name, 1)) matches.emplace_back(command);
        }
        for (const std::string& m : matches) append_name(&interp->trace_names, &interp->trace_count, m.c_str());
        return YAREL_OK;
    }
    // Set before the search for duplicates, so adding a name that is already listed still turns
    // tracing on.
    interp->trace_on = 1;
    for (int i = 0; i < interp->trace_count; i++) {
        if (interp->trace_names[i] && !strcmp(interp->trace_names[i], name)) return YAREL_OK;
    }
    append_name(&interp->trace_names, &interp->trace_count, name);
    return YAREL_OK;
}

int trace_remove(yarelInterp* interp, int, char** argv) {
    remove_name(&interp->trace_names, &interp->trace_count, &interp->trace_on, argv[2]);
    return YAREL_OK;
}

// Any word other than "enabled" or "disabled" leaves the setting alone and is not reported.
int trace_log(yarelInterp*, int, char** argv) {
    if (!strcmp(argv[2], "enabled")) trace_to_file = 1;
    else if (!strcmp(argv[2], "disabled")) trace_to_file = 0;
    return YAREL_OK;
}

const kit::Subcommand trace_subcommands[] = {
    {"list", trace_list},
    {"add", trace_add, 3},
    {"remove", trace_remove, 3},
    {"log", trace_log, 3},
};

// An unknown subcommand is answered with a hint, and the status stays ok.
int trace_unknown(yarelInterp* interp, int argc, char** argv) {
    // Fewer than three words is an arity error; the hint is for an unknown subcommand that came
    // with an argument.
    if (argc < 3) return yarelArityError(interp, argc, argv);
    kit::command_error(interp, "%s: Use trace add or trace remove", argv[0]);
    return YAREL_OK;
}

int yarelCommandTrace(yarelInterp* interp, int argc, char** argv, void*) {
    return kit::dispatch(interp, argc, argv, trace_subcommands, trace_unknown);
}

// Sets, prints or reports the debug state. The switches are matched in exact case, and the loop
// runs over all words before "print" is looked at, so an ON among the words of a print also takes
// effect.
int yarelCommandDebug(yarelInterp* interp, int argc, char** argv, void*) {
    bool quiet = false;
    // ON and OFF take effect in their order, so the last one counts.
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "-quiet")) {
            quiet = true;
        } else if (!strcmp(argv[i], "ON")) {
            debug_on = 1;
            quiet = true;
        } else if (!strcmp(argv[i], "OFF")) {
            debug_on = 0;
            quiet = true;
        }
    }
    if (argc > 1 && !strcmp(argv[1], "print")) {
        // With ndebug_flag set the text is dropped and the status stays ok, so scripts can keep
        // their debug prints.
        if (ndebug_flag) return YAREL_OK;
        if (argc > 2) {
            // Decoding changes the caller's word in place.
            if (opt_escape) yarelUnescapeString(argv[2]);
            printf("%s\r\n", argv[2]);
        } else {
            printf("\r\n");
        }
        fflush(stdout);
        return YAREL_OK;
    }
    if (!quiet) {
        printf(debug_on ? "Debug is ON\r\n" : "Debug is OFF\r\n");
        fflush(stdout);
    }
    // The state is given as the result even when -quiet, ON or OFF held back the printed line.
    kit::set_result_bool(interp, debug_on);
    return YAREL_OK;
}

// Puts "{*}" in front of the word and runs the outcome as a script, so the word "a b" is evaluated
// as "{*}a b". Status and result are those of that evaluation.
int yarelCommandExpand(yarelInterp* interp, int, char** argv, void*) {
    std::string text = "{*}";
    text += argv[1];
    return yarelEval(interp, text.c_str(), 0);
}

int yarelCommandExplain(yarelInterp* interp, int argc, char** argv, void*) {
    std::string joined;
    for (int i = 1; i < argc; i++) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    // This is a global shared with ordinary evaluation, so it is saved, turned off for the rewrite
    // and the decomposition, and put back at the single exit. A return added in between would
    // leave it off for later expressions.
    const int16_t saved_folding = fold_constants;
    fold_constants = 0;
    char* text = strdup(joined.c_str());
    int status = YAREL_OK;
    // The rewrite may replace the pointer, so the text freed at the end is whatever it left there.
    // A failed strdup is given code 2 and joins the general failure branch, since 1 is kept for
    // misplaced signs.
    short rewrite = text ? yarelExprApplyPrecedence(&text) : 2;
    if (rewrite == 1) {
        kit::command_error(interp, "%s: Improper combination of + or - in '%s'", argv[0], joined.c_str());
        status = YAREL_ERROR;
    } else if (rewrite != 0) {
        kit::command_error(interp, "%s: Failed to decompose expression '%s'", argv[0], joined.c_str());
        status = YAREL_ERROR;
    } else {
        char* out = nullptr;
        // The output is freed whether or not this succeeds. On failure only the status is set
        // here.
        if (DecomposeExpression(text, &out, nullptr) == 0) {
            kit::set_result(interp, out);
        } else {
            status = YAREL_ERROR;
        }
        free(out);
    }
    free(text);
    fold_constants = saved_folding;
    return status;
}

// Echoes its words in one of three ways: joined by spaces with -return, as a list with -list, or
// printed with their positions. If both options are present, -return wins.
int yarelCommandDummy(yarelInterp* interp, int argc, char** argv, void*) {
    const bool as_return = kit::has_word(argc, argv, 1, "-return");
    const bool as_list = kit::has_word(argc, argv, 1, "-list");
    if (as_return) {
        std::string out;
        for (int i = 1; i < argc; i++) {
            if (strcmp(argv[i], "-return") != 0) out += argv[i];
            if (i < argc - 1) out += ' ';
        }
        kit::set_result(interp, out);
        return YAREL_OK;
    }
    if (as_list) {
        // The list takes in all words after the command name, the "-list" word too.
        char* list = argc > 1 ? yarelBuildList(argv + 1, argc - 1, 0) : nullptr;
        kit::set_result(interp, list);
        free(list);
        return YAREL_OK;
    }
    printf("Enter: [%s] argc == %i\r\n", argv[0], argc);
    for (int i = 0; i < argc; i++) printf("\t%i='%s'\r\n", i, argv[i]);
    fflush(stdout);
    set_result_int(interp, argc);
    return interp->last_code;
}

int yarelCommandDumpmem(yarelInterp* interp, int argc, char** argv, void*) {
    // The count is in bytes but rows are whole groups of eight: the default of 1 prints 8 bytes
    // and 9 prints 16. A negative count is used by its size, and 0 prints just the first address.
    int64_t count = argc > 2 ? kit::read_atol(argv[2]) : 1;
    if (count < 0) count = -count;
    // Addresses are pointer-wide on this platform, so the start is read
    // with 64 bits.
    int64_t start = kit::read_saturated64(argv[1]);
    if (start < 0) start = 0;
    const uint64_t address = static_cast<uint64_t>(start);
    const char* dashes = "--------------------------------\r\n";
    printf("%s", dashes);
    printf("-- Memory Dump at @0x%" PRIx64 " --\r\n", address);
    printf("%s", dashes);
    printf("Address  0  1  2  3  4  5  6  7\r\n");
    printf("%" PRIx64 "\t", address);
    for (int64_t offset = 0; offset < count; offset += 8) {
        const uint64_t row_address = address + static_cast<uint64_t>(offset);
        if (offset > 0) printf("\r\n%" PRIx64 "\t", row_address);
        unsigned char row[8];
        // The first test catches an address that wrapped past the top of the 64-bit range. Each
        // read covers all eight bytes, so a row fails as a whole even if the count needed only
        // part of it.
        if (row_address < address || !platform_read_own_memory(row_address, row, sizeof row)) {
            fflush(stdout);
            return kit::command_error(interp, "\n%s: Invalid memory access at %s", argv[0], argv[1]);
        }
        for (unsigned char b : row) printf("%2.2x ", b);
        printf("  ");
        for (unsigned char b : row) {
            if (b == '\r') put_char(arrow_cr);
            else if (b == '\n') put_char(arrow_lf);
            else if (b >= 16 && b <= 127) put_char(static_cast<char>(b));
            else put_char('.');
        }
    }
    printf("\r\n%s", dashes);
    fflush(stdout);
    return YAREL_OK;
}

}  // namespace

int yarelCommandDump(yarelInterp* interp, int argc, char** argv, void*) {
    const bool echo = kit::has_word(argc, argv, 1, "-echo");
    const bool crlf = kit::has_word(argc, argv, 1, "-crlf");
    bool has_name = false;
    // Any word that does not begin with '-', an empty one included, selects the variable dump. The
    // name itself is then taken from argv[1], so it has to come before the options.
    for (int i = 1; i < argc && !has_name; i++) has_name = argv[i][0] != '-';
    if (!has_name) return list_program(interp, echo, crlf);
    return dump_variable(interp, argv[0], argv[1]);
}

namespace {

// Works in two passes: the word is substituted, and the text that comes out is run as a script.
// The substituted text is set as the result before the run, with "{}" for an empty one, and must
// be kept until the run is over.
int yarelCommandAtGreater(yarelInterp* interp, int, char** argv, void*) {
    char* text = yarelSubst(interp, argv[1], 0, 1, 0);
    kit::set_result(interp, text && *text ? text : "{}");
    int status = yarelEval(interp, text ? text : "", 0);
    free(text);
    return status;
}

int yarelCommandCheckheap(yarelInterp*, int argc, char** argv, void*) {
    // Any word beginning with "-v" asks for the line.
    for (int i = 1; i < argc; i++) {
        if (!strncmp(argv[i], "-v", 2)) {
            int32_t line = argc > 1 ? kit::read_atol(argv[1]) : 0;
            if (line < 0) line = 0;
            printf("%s: Checking heap at line %d\r\n", argv[0], line);
            fflush(stdout);
            break;
        }
    }
    return YAREL_OK;
}

int watch_list(yarelInterp* interp, int, char**) {
    if (interp->watch_count <= 0) {
        printf("No watches registered\r\n");
    } else {
        for (int i = 0; i < interp->watch_count; i++) {
            printf("watch %i: '%s'\r\n", i, interp->watch_names[i] ? interp->watch_names[i] : "");
        }
    }
    fflush(stdout);
    return YAREL_OK;
}

// Serves both "on" and "off" and tells them apart by the subcommand word. The list of names is
// kept while watching is off.
int watch_switch(yarelInterp* interp, int, char** argv) {
    interp->watch_on = equals_nocase(argv[1], "on") ? 1 : 0;
    return YAREL_OK;
}

// Searches the variables of the current call frame, not the watch list, for names matching the
// pattern, or for values with -value. Without -halt all matches are printed; with it the first one
// ends the search.
int watch_trace(yarelInterp* interp, int argc, char** argv) {
    const char* pattern = argv[2];
    int nocase = 0, by_value = 0, halt = 0;
    const char* line = nullptr;
    const kit::Option options[] = {
        {"-nocase", &nocase, nullptr},
        {"-value", &by_value, nullptr},
        {"-halt", &halt, nullptr},
        {"-line", nullptr, &line},
    };
    // A -line without a word after it is passed over.
    kit::scan_options(argc, argv, 3, options, std::size(options), nullptr, 0, nullptr);
    for (yarelVar* var = interp->callframe ? interp->callframe->vars : nullptr; var; var = var->next) {
        const char* name = var->name ? var->name : "";
        const char* subject = by_value ? (var->val ? var->val : "") : name;
        if (!wildcard_match(subject, pattern, nocase ? 1 : 0)) continue;
        const char* shown = var->val ? var->val : "<empty>";
        const int saved = get_text_attribute();
        colour(13);
        if (line) printf("%s: Line %s: '%s' -> '%.70s'", argv[0], line, name, shown);
        else printf("%s: '%s' -> '%.60s'...", argv[0], name, shown);
        if (!halt) {
            printf("\r\n");
            restore_colour(saved);
            continue;
        }
        printf(" (* Break *)\r\n");
        restore_colour(saved);
        // The matched name or value becomes the result and YAREL_STOP the status. No flush is
        // needed before leaving, since restore_colour has just done one.
        kit::set_result(interp, subject);
        return YAREL_STOP;
    }
    fflush(stdout);
    return YAREL_OK;
}

int watch_add(yarelInterp* interp, int, char** argv) {
    // Switched on before the search for a listed name, so watching resumes even when nothing is
    // added.
    interp->watch_on = 1;
    for (int i = 0; i < interp->watch_count; i++) {
        if (interp->watch_names[i] && wildcard_match(interp->watch_names[i], argv[2], 0)) return YAREL_OK;
    }
    append_name(&interp->watch_names, &interp->watch_count, argv[2]);
    return YAREL_OK;
}

int watch_remove(yarelInterp* interp, int, char** argv) {
    remove_name(&interp->watch_names, &interp->watch_count, &interp->watch_on, argv[2]);
    return YAREL_OK;
}

const kit::Subcommand watch_subcommands[] = {
    {"list", watch_list},
    {"on", watch_switch},
    {"off", watch_switch},
    {"trace", watch_trace, 3},
    {"add", watch_add, 3},
    {"remove", watch_remove, 3},
};

// Any other word does nothing.
int watch_unknown(yarelInterp*, int, char**) { return YAREL_OK; }

int yarelCommandWatch(yarelInterp* interp, int argc, char** argv, void*) {
    return kit::dispatch(interp, argc, argv, watch_subcommands, watch_unknown);
}

// Stores the lvalue in a temporary variable of the current frame, runs the check through the eval
// handler, removes the variable and compares the result with "1". With ndebug_flag set it returns
// at once and the check is not run, so a check must not do work that the script depends on.
int yarelCommandAssert(yarelInterp* interp, int argc, char** argv, void*) {
    if (ndebug_flag) return YAREL_OK;
    const AssertOptions o = read_assert_options(argc, argv);
    const bool has_rvalue = (argc - 1) - o.option_words > 1;
    if (o.debug) {
        const int saved = get_text_attribute();
        colour(11);
        for (int i = 0; i < argc; i++) printf("assert %d: '%.30s'...\r\n", i, argv[i]);
        restore_colour(saved);
    }
    std::string lvalue = o.unescape ? decoded(argv[1]) : std::string(argv[1]);
    if (o.trace) {
        printf("assert trace: lvalue '%.40s'...\r\n", lvalue.c_str());
        console_text("assert trace: setting var '%.40s'... to lvalue\r\n", o.var.c_str());
    }
    // A variable of that name in the frame is refused, because it would be overwritten below and
    // then deleted with the temporary one.
    if (yarelVar* existing = interp->callframe ? yarelFindVarInFrame(interp->callframe, o.var.c_str()) : nullptr) {
        return kit::command_error(interp,
                                  existing->is_constant ? "%s: Local constant '%s' already exists"
                                                        : "%s: Local variable '%s' already exists",
                                  argv[0], o.var.c_str());
    }
    if (set_var(interp, o.var.c_str(), lvalue.c_str(), 0) != 0) {
        return kit::command_error(interp, "%s: Failed to set local variable '%s'", argv[0], o.var.c_str());
    }
    // Without an rvalue the assertion is that the lvalue differs from 0. The text as written is
    // kept beside the decoded one, since the report of a failed evaluation quotes it.
    const std::string written = has_rvalue ? std::string(argv[2]) : std::string("!= $_ 0");
    const std::string check = o.unescape ? decoded(written) : written;
    if (o.trace) console_text("assert trace: rvalue '%.40s'...\r\n", check.c_str());

    std::string eval_word = "eval";
    std::string check_word = check;
    char* eval_argv[] = {eval_word.data(), check_word.data(), nullptr};
    const int status = yarelCommandEval(interp, 2, eval_argv, nullptr);
    if (o.crlf) console_text("\r\n");
    // Copied now because removing the variable can run another command, which may replace the
    // result; the copy is put back afterwards.
    const std::string outcome = yarelResultText(interp);

    // Done before the status is examined, so a check that fails to evaluate does not leave the
    // variable behind and block the next assert.
    if (!remove_temporary(interp, o.var)) {
        return kit::command_error(interp,
                                  status != YAREL_OK ? "assert: Failed to unset temporary variable '%s'"
                                                     : "assert: Failed to unset temporary var '%s'",
                                  o.var.c_str());
    }
    kit::set_result(interp, outcome);
    if (status != YAREL_OK) {
        std::string message = "assert: Failed to evaluate '" + written + "'";
        if (o.line_given) message += " at line " + std::to_string(o.line);
        message += "\n";
        yarelReportError(interp, "%s", message.c_str());
        return YAREL_ERROR;
    }
    // Only the exact text "1" passes; "2" or "1.0" counts as a failed assertion although it is not
    // zero.
    if (outcome == "1") {
        if (o.verbose) {
            const int saved = get_text_attribute();
            colour(10);
            printf("assert: ");
            if (o.line_given) console_text("Line %d: ", o.line);
            console_text("PASS '%s'\r\n", check.c_str());
            restore_colour(saved);
        }
        kit::set_result(interp, "1");
        return YAREL_OK;
    }
    // The check ran but did not hold: its outcome stays as the result, and the error status is
    // what tells the caller.
    const int saved = get_text_attribute();
    colour(12);
    if (o.line_given) {
        console_text("%s: Line %d: Assertion failed: '%s' != '%s'\r\n", argv[0], o.line, argv[1], check.c_str());
    } else {
        console_text("%s: Assertion failed: '%s' != '%s'\r\n", argv[0], argv[1], check.c_str());
    }
    restore_colour(saved);
    return YAREL_ERROR;
}

// Without words it gives the running total of commands, with -reset it zeroes that total, and
// otherwise it runs a script and gives the number of commands counted meanwhile. The script's own
// status is not passed on: a failure shows only in the optional variable.
int yarelCommandCmdcount(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) {
        set_result_int(interp, interp->command_counter);
        return YAREL_OK;
    }
    // This is looked for among all words, so a script given together with -reset is not run.
    if (kit::has_word(argc, argv, 1, "-reset")) {
        interp->command_counter = 0;
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    const std::string script = argv[1];
    const std::string var = argc > 2 ? argv[2] : "";
    if (!var.empty()) set_var(interp, var.c_str(), "", 0);
    // Earlier error details are cleared, so what these variables hold afterwards was not left over
    // from before the script.
    set_var(interp, "::errorInfo", "", 0);
    set_var(interp, "::errorCode", "0", 0);
    set_var(interp, "::errorLine", "0", 0);
    const int32_t before = interp->command_counter;
    const int status = yarelEval(interp, script.c_str(), 0);
    const int32_t after = interp->command_counter;
    if (!var.empty()) {
        std::string value;
        // On failure the variable receives the text of ::errorMsg, or a line naming the status
        // code if there is no such variable; on success it receives the script's result.
        if (status != YAREL_OK) {
            if (yarelVar* message = yarelGetVar(interp, "::errorMsg", -1)) {
                value = message->val ? message->val : "";
            } else {
                char buffer[160];
                snprintf(buffer, sizeof buffer, "%s: Exception (Code %i)", argv[0], status);
                value = buffer;
            }
        } else {
            value = yarelResultText(interp);
        }
        set_var(interp, var.c_str(), value.c_str(), 0);
    }
    // The subtraction is unsigned because the counter may pass its 32-bit limit: from 2147483647
    // to -2147483646 it still yields 3, where a signed subtraction would overflow.
    kit::set_result_int(interp, static_cast<int32_t>(static_cast<uint32_t>(after) - static_cast<uint32_t>(before)));
    return YAREL_OK;
}

}  // namespace

// @> AtGreater (the handler of the symbol command, spelled out)
const yarelCommandSpec yarelDebugCommands[] = {
    {"@>", yarelCommandAtGreater, 2, -1},
    {"assert", yarelCommandAssert, 2, -1},
    {"checkheap", yarelCommandCheckheap, 1, -1},
    {"cmdcount", yarelCommandCmdcount, 1, -1},
    {"debug", yarelCommandDebug, 1, -1},
    {"defined", yarelCommandDefined, 2, -1},
    {"dummy", yarelCommandDummy, 1, -1},
    {"dump", yarelCommandDump, 1, -1},
    {"dumpmem", yarelCommandDumpmem, 2, -1},
    {"expand", yarelCommandExpand, 2, -1},
    {"explain", yarelCommandExplain, 2, -1},
    {"trace", yarelCommandTrace, 1, -1},
    {"watch", yarelCommandWatch, 2, -1},
    {nullptr, nullptr},
};
