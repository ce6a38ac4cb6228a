// The interactive command line and its program text: `cli`, `prompt`,
// `result`, `load` and `run`.
//
// Lines come from a small line editor of our own over the keyboard layer
// when standard input is a terminal (editing keys, a history of the
// session's lines), and are read plainly from standard input otherwise. The
// loop ends at `exit` or at the end of its input.
#include "commands/system/cli_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "commands/system/console_commands.h"
#include "commands/system/system_state.h"
#include "interp/command_kit.h"
#include "interp/commands/debugging.h"
#include "interp/commands/define_remove.h"
#include "interp/commands/source_eval.h"
#include "interp/array_elements.h"
#include "interp/eval.h"
#include "interp/hooks.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/number_literals.h"
#include "interp/options.h"
#include "interp/preprocessor.h"
#include "interp/process_state.h"
#include "interp/variables.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/keyboard.h"
#include "platform/standard_input.h"
#include "platform/system_info.h"
#include "support/console.h"
#include "support/date_format.h"
#include "support/numbers.h"
#include "support/paths_files.h"

// Runs an interactive loop that expands a prompt, reads a line, preprocesses it, evaluates it in
// the interpreter and prints the result with its status. The loop and the commands share
// process-wide state: the held program text, its path, the prompt format, the last status and a
// flag that marks a running script. `load` fills the program text and `run` evaluates it, calling
// `load` first when given a file name. Both refuse to work while the flag is set, so `run` must do
// its loading before it raises the flag. Option changes made for a load, a run or a loop are
// undone afterwards.
const char* const YAREL_CLI_DEFAULT_PROMPT = "$u@$h$s$k$g";

namespace {

// The editor ignores further characters at this length, and the plain reader sizes its buffer one
// byte larger for the terminator.
constexpr size_t CLI_LINE_MAX = 4096;
constexpr size_t CLI_PROMPT_MAX = YAREL_CLI_PROMPT_MAX;
constexpr size_t CLI_FILE_NAME_MAX = 260;
constexpr size_t CLI_HISTORY_MAX = 500;

// Process-wide state of the command line, in the system record.
bool& cli_loaded = yarelSystemState.cli.loaded;
// Nonzero while `run` evaluates a program or the loop evaluates a line that starts with source;
// `load` and `run` refuse to work then.
int32_t& script_running = yarelSystemState.cli.script_running;
// Bound as a reference to the whole array, not a pointer, so that sizeof in `prompt` gives the
// full capacity.
char (&cli_prompt_format)[CLI_PROMPT_MAX + 1] = yarelSystemState.cli.prompt_format;
const char cli_host[] = "";     // nothing fills the host name
// Counts nested loops, because a line or program may itself call `cli`; `result` reports a stored
// status only while this is above zero.
int& cli_depth = yarelSystemState.cli.depth;
int& cli_last_status = yarelSystemState.cli.last_status;
std::deque<std::string>& cli_history = yarelSystemState.cli.history;

// Restores a 32-bit flag on every way out of a command.
struct FlagGuard {
    int32_t& flag;
    int32_t saved;
    explicit FlagGuard(int32_t& f) : flag(f), saved(f) {}
    ~FlagGuard() { flag = saved; }
};

// Puts the escape and preprocessor options back on every way out.
struct LoadOptionGuard {
    // The member initializers take the values at construction, so the guard has to be declared
    // before either option is changed.
    int16_t escape = opt_escape;
    int16_t preprocessor = opt_preprocessor;
    ~LoadOptionGuard() {
        opt_escape = escape;
        opt_preprocessor = preprocessor;
    }
};

// Replaces every occurrence of find (ASCII letters folded) by repl; the
// search goes on after the inserted text.
void replace_nocase(std::string& text, const char* find, const std::string& repl) {
    // find must not be empty: a zero length would match at each position and the loop would not
    // end.
    const size_t n = strlen(find);
    size_t pos = 0;
    while (pos + n <= text.size()) {
        if (kit::equals_nocase(text.substr(pos, n).c_str(), find)) {
            text.replace(pos, n, repl);
            // Skipping the inserted text keeps a replacement that contains the pattern from being
            // expanded again, as when "$d" becomes "$dd-$mm-$yyyy".
            pos += repl.size();
        } else {
            ++pos;
        }
    }
}

std::string user_name() {
    char user[256] = "";
    if (!platform_user_name(user, sizeof user)) user[0] = 0;
    return user;
}

void write_console(const std::string& text) {
    if (!text.empty()) SafeWriteFileN(text.data(), (int64_t)text.size());
}

// ---- Reading a line ----

// Redraws the edited line after a change: back to its start from the old
// cursor, the new text, blanks over what it lost, back to the new cursor.
void redraw(const std::string& line, size_t old_len, size_t old_cur, size_t cur) {
    // Deleting the c of "abcd" with the cursor at 2 sends two backspaces, "abd" and one blank; the
    // output then stands at column 4, so two more backspaces return to column 2.
    std::string out(old_cur, '\b');
    out += line;
    size_t end = line.size();
    if (old_len > line.size()) {
        out.append(old_len - line.size(), ' ');
        end = old_len;
    }
    // The cursor never lies beyond the new line's length, and end is at least that length, so this
    // unsigned difference cannot wrap.
    out.append(end - cur, '\b');
    write_console(out);
}

// The next key, polling so that a keyboard that goes away while the editor
// waits (the terminal hung up) ends the wait; -1 then.
int next_key() {
    for (;;) {
        int ready = platform_key_poll();
        if (ready < 0) return -1;
        if (ready > 0) return platform_key_read();
        sleep_ms(20);
    }
}

// The line editor on the keyboard: false at the end of input with nothing
// typed.
bool edit_line(std::string& line) {
    line.clear();
    size_t cur = 0;
    // A position equal to the history size stands for the line being typed, not for a stored
    // entry.
    size_t hist_pos = cli_history.size();
    std::string draft;
    for (;;) {
        // Taken before the key is handled, since redraw needs the length and cursor that the
        // screen still shows.
        const size_t old_len = line.size(), old_cur = cur;
        int key = next_key();
        if (key < 0) {
            // Text typed before the input ended is still returned as a line; the following call
            // then finds an empty line and reports the end.
            if (line.empty()) return false;
            write_console("\r\n");
            break;
        }
        if (key == 13 || key == 10) {
            write_console("\r\n");
            break;
        }
        if (key == 0) {  // function keys: not used here
            // A function key arrives as two codes; the second must be consumed here or it would be
            // taken for a typed character.
            platform_key_read();
            continue;
        }
        // Editing keys also send two codes, with 224 first. This test has to precede the one for
        // printable keys, which would otherwise insert 224 as a character. In the switch, break
        // goes on to the redraw, while the default case returns to waiting for a key.
        if (key == 224) {
            int code = platform_key_read();
            switch (code) {
            case 75: if (cur > 0) --cur; break;                   // Left
            case 77: if (cur < line.size()) ++cur; break;         // Right
            case 71: cur = 0; break;                              // Home
            case 79: cur = line.size(); break;                    // End
            case 83: if (cur < line.size()) line.erase(cur, 1); break;  // Delete
            case 72:                                              // Up
                if (hist_pos > 0) {
                    // The unfinished line is saved only when leaving the bottom position. With
                    // history "a", "b" and "x" typed, Up shows "b" and Down brings "x" back; edits
                    // made to a recalled entry are not kept when moving on.
                    if (hist_pos == cli_history.size()) draft = line;
                    line = cli_history[--hist_pos];
                    cur = line.size();
                }
                break;
            case 80:                                              // Down
                if (hist_pos < cli_history.size()) {
                    ++hist_pos;
                    line = hist_pos == cli_history.size() ? draft : cli_history[hist_pos];
                    cur = line.size();
                }
                break;
            default: continue;
            }
        } else if (key == 8 || key == 127) {
            if (cur == 0) continue;
            line.erase(--cur, 1);
        } else if (key == 27) {
            line.clear();
            cur = 0;
        } else if (key >= 32) {
            if (line.size() >= CLI_LINE_MAX) continue;
            line.insert(cur++, 1, (char)key);
        } else {
            continue;
        }
        redraw(line, old_len, old_cur, cur);
    }
    // Empty lines and immediate repeats are not recorded; beyond the limit the oldest entry is
    // dropped.
    if (!line.empty() && (cli_history.empty() || cli_history.back() != line)) {
        cli_history.push_back(line);
        if (cli_history.size() > CLI_HISTORY_MAX) cli_history.pop_front();
    }
    return true;
}

// One line of input: edited on a terminal, read plainly otherwise. false at
// the end of input.
bool read_cli_line(std::string& line) {
    // Checked for each line, so a session whose keyboard closes goes on with plain reading from
    // standard input.
    if (!console_keyboard_closed()) return edit_line(line);
    console_release_keyboard();
    char buf[CLI_LINE_MAX + 1];
    long n = platform_stdin_read_line(buf, sizeof buf);
    if (n < 0) return false;
    line.assign(buf, (size_t)n);
    return true;
}

// ---- The loop ----

void reset_error_vars(yarelInterp* interp) {
    // Called before each non-empty command line and before a program starts, so that error details
    // of earlier work are not taken for new ones.
    set_var(interp, "::errorCode", "0", -1);
    set_var(interp, "::errorLine", "0", -1);
    set_var(interp, "::errorInfo", "", -1);
    set_var(interp, "::errorMsg", "", -1);
}

// True when the line (after blanks, tabs, "[" and "{") starts the word
// source.
bool starts_with_source(const std::string& line) {
    size_t i = line.find_first_not_of(" \t[{");
    // Requires the six letters plus one following character, which makes the access to line[i + 6]
    // valid. A bare "source" is therefore not recognized, and "sourced x" fails the delimiter test
    // below, while "[source a.tcl]" passes.
    if (i == std::string::npos || line.size() - i < 7) return false;
    if (!kit::equals_nocase(line.substr(i, 6).c_str(), "source")) return false;
    char next = line[i + 6];
    return next == ' ' || next == '\t' || next == ']' || next == '}';
}

bool has_escape_pair(const std::string& line) {
    return line.find("\\t") != std::string::npos || line.find("\\\\") != std::string::npos ||
           line.find("\\\"") != std::string::npos || line.find("\\n") != std::string::npos;
}

// ---- The commands ----

int yarelCommandCli(yarelInterp* interp, int, char**, void*) {
    // The stored format is passed by address and expanded anew for each line, so a `prompt`
    // command typed inside the loop changes the next prompt. Any nonzero exit value becomes 1.
    return yarelRunCli(interp, cli_host, cli_prompt_format) != 0 ? 1 : 0;
}

int yarelCommandPrompt(yarelInterp* interp, int argc, char** argv, void*) {
    // The reset word is accepted at any position and wins over a new format. Longer formats are
    // cut to the buffer, and a call without words changes nothing but the result.
    if (kit::has_word(argc, argv, 1, "-reset")) {
        snprintf(cli_prompt_format, sizeof cli_prompt_format, "%s", YAREL_CLI_DEFAULT_PROMPT);
    } else if (argc > 1) {
        snprintf(cli_prompt_format, sizeof cli_prompt_format, "%s", argv[1]);
    }
    kit::set_result(interp, "");
    return YAREL_OK;
}

int yarelCommandResult(yarelInterp* interp, int argc, char** argv, void*) {
    // The loop stores a line's status only after evaluating it, so this still holds the status of
    // the previous non-empty line.
    const int status = cli_depth > 0 ? cli_last_status : 0;
    if (argc > 1) {
        if (strcmp(argv[1], "-code") != 0)
            return kit::command_error(interp, "%s: Unknown option '%s'", argv[0], argv[1]);
        kit::set_result_int(interp, status);
        return YAREL_OK;
    }
    // Keeps the index into the name table within 0 to 8; `result -code` has already returned and
    // can report other numbers.
    if (status < 0 || status > 8) {
        kit::set_result(interp, "");
        return kit::command_error(interp, "%s: Unknown error code %i", argv[0], status);
    }
    kit::set_result(interp, yarelStatusNames[status]);
    return YAREL_OK;
}

std::string grouped(size_t n) {
    char* text = group_digits_int((int32_t)n, 0, ',', 3, 0);
    return text ? text : kit::int_text((int64_t)n);
}

// Reads a file, optionally preprocesses it, trims trailing blanks, and then either keeps the text
// as the program for `run` or stores it in a variable. Without words it only reports what is
// loaded.
int yarelCommandLoad(yarelInterp* interp, int argc, char** argv, void*) {
    if (script_running) return kit::command_error(interp, "%s: Command is only available from the CLI", argv[0]);
    if (argc < 2) {
        if (cli_program_text && *cli_program_text) {
            console_printf("%s - %s byte(s)\r\n", current_script_path, grouped(strlen(cli_program_text)).c_str());
        } else {
            console_printf("No script loaded\r\n");
        }
        return YAREL_OK;
    }
    // Cleared before the outcome is known, so neither `-clear` nor a failed read leaves the path
    // of an earlier script behind.
    current_script_path[0] = 0;
    if (strcmp(argv[1], "-clear") == 0) {
        free(cli_program_text);
        cli_program_text = nullptr;
        cli_loaded = false;
        return YAREL_OK;
    }
    const bool quiet = kit::has_word(argc, argv, 2, "-quiet");
    // The variable is the first word that is not an option.
    const char* var_name = nullptr;
    for (int i = 2; i < argc && !var_name; ++i)
        if (argv[i][0] != '-') var_name = argv[i];

    std::string file(argv[1], strnlen(argv[1], CLI_FILE_NAME_MAX));
    // Only the part after the last separator is searched for a dot: "dir.x/prog" becomes
    // "dir.x/prog.tcl", while "dir/prog.txt" stays as it is.
    const size_t base = file.find_last_of("\\/");
    if (file.find('.', base == std::string::npos ? 0 : base + 1) == std::string::npos) file += ".tcl";

    // The old program is dropped before the new file is read, so a failed load, or one into a
    // variable, leaves no program loaded.
    free(cli_program_text);
    cli_program_text = nullptr;
    cli_loaded = false;

    char* text = nullptr;
    int32_t size = file_exists(file.c_str()) ? read_file_data(file.c_str(), &text, 0, "rb", 0) : -1;
    // A size of zero without a buffer is a valid empty file and gets an empty text below; only a
    // negative size or missing data is an error.
    if (size < 0 || (size > 0 && !text)) {
        free(text);
        return kit::command_error(interp, "%s: Error reading source file '%s'", argv[0], file.c_str());
    }
    if (!text) text = kit::dup_text("");
    if (!text) return kit::command_error(interp, "%s: Error reading source file '%s'", argv[0], file.c_str());

    snprintf(current_script_path, YAREL_PROCESS_SCRIPT_PATH_MAX + 1, "%s", file.c_str());
    LoadOptionGuard options;
    // Preprocessing runs with escapes on whatever the session uses; the guard above restores the
    // setting on each return.
    opt_escape = 1;
    if (opt_preprocessor && *text) {
        int r = yarelPreprocess(&text, "load", 1, 1, 0);
        // YAREL_PP_EXIT is let through as a normal end of preprocessing; other negative results
        // discard the text.
        if (r < 0 && r != YAREL_PP_EXIT) {
            free(text);
            if (r == YAREL_PP_ABANDONED)
                return kit::command_error(interp, "%s: %s File '%s' is empty", argv[0], "Error", file.c_str());
            return kit::command_error(interp, "%s: %s preprocessing file '%s'", argv[0], "Error", file.c_str());
        }
        if (!text) text = kit::dup_text("");
        if (text) yarelConvertNumberLiterals(&text);
        if (!text) return kit::command_error(interp, "%s: Error reading source file '%s'", argv[0], file.c_str());
    }
    size_t len = strlen(text);
    while (len > 0 && strchr("\r\n\t ", text[len - 1])) text[--len] = 0;
    if (!quiet) console_printf("Loaded %s OK %s byte(s)\r\n", file.c_str(), grouped(len).c_str());

    if (var_name) {
        int st = set_var(interp, var_name, text, -1);
        free(text);
        return st;
    }
    // Ownership passes to the process-wide pointer, which a later `load`, `load -clear` or `run`
    // with a file name frees. The variable branch above frees the text itself.
    cli_program_text = text;
    cli_loaded = true;
    yarelSetConsoleTitle(file.c_str());
    return YAREL_OK;
}

}  // namespace

// Expands the dollar codes of a prompt in a fixed order. For user "root", no host and a counter of
// 12, the default format "$u@$h$s$k$g" gives "root@ 12>"; the loop adds a space after it.
std::string yarelExpandPrompt(yarelInterp* interp, const char* host, const char* format) {
    const std::string user = user_name();
    const std::string host_name = host ? host : "";
    if (!format || !*format) {
        // With no format, the user and host are shown only if both are known; otherwise a fixed
        // prompt is used.
        if (!user.empty() && !host_name.empty()) return user + "@" + host_name + ">";
        return "Yarel>";
    }
    std::string text = format;
    replace_nocase(text, "$s", " ");
    replace_nocase(text, "$c", "(");
    replace_nocase(text, "$f", ")");
    replace_nocase(text, "$g", ">");
    replace_nocase(text, "$h", host_name);
    replace_nocase(text, "$d", "$dd-$mm-$yyyy");
    // This must follow the replacements of $h and $s: run later, they would break up the $hh and
    // $ss inserted here before the date step sees them.
    replace_nocase(text, "$t", "$hh:$ii:$ss");
    char* dated = kit::dup_text(text.c_str());
    if (dated) {
        // Takes the address because the expansion may replace the buffer. The folder and user name
        // are inserted after this step, so date macros cannot alter them.
        expand_date_macros_now(&dated);
        text = dated ? dated : "";
        free(dated);
    }
    char counter[24];
    snprintf(counter, sizeof counter, "%u", (unsigned)(uint32_t)(interp ? interp->command_counter : 0));
    replace_nocase(text, "$k", counter);
    replace_nocase(text, "$l", "<");
    char folder[4096] = "";
    if (!platform_current_directory(folder, sizeof folder)) folder[0] = 0;
    replace_nocase(text, "$p", folder);
    // Setting bit 0x20 folds an ASCII capital to lower case: 'C' (0x43) becomes 'c' (0x63). A path
    // such as "/home" fails the letter test, and $n then expands to nothing.
    const bool drive = ((folder[0] | 0x20) >= 'a' && (folder[0] | 0x20) <= 'z') && folder[1] == ':';
    replace_nocase(text, "$n", drive ? std::string(1, folder[0]) : std::string());
    replace_nocase(text, "$u", user);
    replace_nocase(text, "$_", "\r\n");
    return text;
}

// Runs the loop until an evaluated line returns status 5 or the input ends. The return value is
// the last non-empty result read as a number, or 0 if there was none.
int yarelRunCli(yarelInterp* interp, const char* host, const char* format) {
    const int16_t saved_escape = opt_escape;
    current_script_path[0] = 0;
    cursor_show();
    int exit_value = 0;
    int previous = 0;
    ++cli_depth;
    cli_last_status = 0;
    for (;;) {
        // Reset on each round, because a line starting with source raises the flag and nothing
        // else in the loop lowers it.
        script_running = 0;
        if (opt_autoexec) opt_escape = 0;
        int status = 0;
        set_text_attribute(7);
        write_console(yarelExpandPrompt(interp, host, format) + " ");
        fflush(stdout);
        yarelSetConsoleTitle(current_script_path);

        std::string line;
        if (!read_cli_line(line)) {
            // End of input ends the loop as exit would.
            console_printf("\r\n");
            break;
        }
        if (!line.empty()) {
            char* text = kit::dup_text(line.c_str());
            if (text && opt_preprocessor) {
                // Number literals are converted only when preprocessing reports a positive result;
                // otherwise the text is evaluated as the preprocessor left it.
                if (yarelPreprocess(&text, "cli", 1, 1, 0) > 0) yarelConvertNumberLiterals(&text);
            }
            if (!opt_escape && has_escape_pair(line))
                console_printf("Note: Backslash escapes are disabled in the CLI with autoexec ON + escape OFF\n");
            reset_error_vars(interp);
            if (starts_with_source(line)) script_running = 1;
            status = yarelEval(interp, text ? text : "", 0);
            free(text);
        }
        set_text_attribute(7);
        // Repeated after the evaluation because the line may have changed either option.
        if (opt_autoexec) opt_escape = 0;
        if (!line.empty()) {
            const char* result = yarelResultText(interp);
            // An empty result leaves the earlier exit value in place. This comes before the test
            // for status 5, so the result of the line that ends the loop still counts.
            if (*result) exit_value = kit::read_atol(result);
            cli_last_status = status;
            if (status == 5) break;
            if (yarelOptionIsOn(YAREL_OPTION_ECHO) && *result) console_printf("%s\r\n", result);
            previous = status;
        }
        // An empty line evaluates nothing and shows the status of the last evaluated line again.
        console_printf("[%d:%s]\r\n", previous, yarelStatusName(interp, previous));
    }
    --cli_depth;
    script_running = 0;
    opt_escape = saved_escape;
    return exit_value;
}

// Evaluates the loaded program, or first loads the file named by the first word. It returns
// YAREL_OK once the program has been evaluated, whatever status that gave; errors are returned
// only when the program cannot be started.
int yarelCommandRun(yarelInterp* interp, int argc, char** argv, void*) {
    if (script_running) {
        yarelReportError(interp, "%s: A script is running. [run] is blocked. [run] is a CLI command\r\n", argv[0]);
        return YAREL_ERROR;
    }
    if (argc > 1) {
        free(cli_program_text);
        cli_program_text = nullptr;
        cli_loaded = false;
        // A copy, because the separators are rewritten and `load` takes writable words; argv[1]
        // itself stays unchanged for the program's own arguments.
        std::string file = argv[1];
        for (char& c : file) if (c == '/') c = '\\';
        char w0[] = "load", w2[] = "-quiet";
        char* words[] = {w0, file.data(), w2, nullptr};
        // Must come before the flag is raised below, since `load` refuses to work while a script
        // is running.
        if (yarelCommandLoad(interp, 3, words, nullptr) != YAREL_OK) {
            kit::set_result(interp, "run: load program failed");
            return YAREL_ERROR;
        }
    }
    // Restored on every way out, so a failed run never blocks later ones.
    FlagGuard running(script_running);
    script_running = 1;
    if (!cli_loaded || !cli_program_text || !*cli_program_text) {
        console_printf("No script loaded\r\n");
        return YAREL_ERROR;
    }

    if (yarelHooks.startProgram) yarelHooks.startProgram();
    // The constant mark from an earlier run is lifted first so that the array can be removed;
    // otherwise elements of a longer argument list could remain.
    yarelClearVarConst(interp, "argv");
    if (yarelGetVar(interp, "argv", -1)) yarelForceUnsetVar(interp, "argv");
    yarelSetConst(interp, "argv0", "", 1, 1);
    yarelSetConst(interp, "argc", "0", 1, 1);
    if (argc > 1) {
        yarelArraySet(interp, "argv", "0", argv[1], 0, 1, 1);
        yarelSetConst(interp, "argv0", argv[1], 1, 1);
        // For `run prog a b`, element 0 is "prog", 1 is "a" and 2 is "b", and argc becomes 3,
        // which counts the program name. The array is marked constant only after it has been
        // filled.
        for (int i = 2; i < argc; ++i) {
            char* escaped = yarelEscapeString(argv[i]);
            yarelArraySet(interp, "argv", kit::int_text(i - 1).c_str(), escaped ? escaped : argv[i], 0, 1, 1);
            free(escaped);
        }
        yarelSetVarConst(interp, "argv");
        yarelSetConst(interp, "argc", kit::int_text(argc - 1).c_str(), 1, 1);
    }

    char w0[] = "clear";
    char* clear_words[] = {w0, nullptr};
    if (yarelCommandClear(interp, 1, clear_words, nullptr) != YAREL_OK) {
        yarelReportError(interp, "%s: Failed to clear variable(s)\r\n", argv[0]);
        return YAREL_ERROR;
    }

    const yarelOptionSnapshot options = yarelSaveOptions();
    // Kept because a `cli` called by the program clears the current path when its loop starts.
    std::string saved_path = current_script_path;
    opt_autoexec = 0;
    opt_escape = 1;
    reset_error_vars(interp);
    // Evaluated from a copy: a `cli` inside the program lowers the running flag, so a `load` typed
    // there could free the held text during the evaluation.
    std::string program = cli_program_text;
    int status = yarelEval(interp, program.c_str(), 0);
    snprintf(current_script_path, YAREL_PROCESS_SCRIPT_PATH_MAX + 1, "%s", saved_path.c_str());
    opt_autoexec = options.autoexec;
    opt_escape = options.escape;
    // Status 5 is the program ending through exit, so it prints no message, just like 0.
    if (status != 0 && status != 5) console_printf("%s\r\n", yarelResultText(interp));
    return YAREL_OK;
}

// Always uses the default format, so a format set with `prompt` has no effect on a loop started
// this way.
int yarelCliHook(yarelInterp* interp) { return yarelRunCli(interp, cli_host, YAREL_CLI_DEFAULT_PROMPT); }

// The two numbers are the least and greatest word counts, including the command name, with -1 for
// no upper limit; the null entry ends the table.
const yarelCommandSpec yarelCliCommands[] = {
    {"cli", yarelCommandCli, 1, 1},
    {"load", yarelCommandLoad, 1, -1},
    {"prompt", yarelCommandPrompt, 1, -1},
    {"result", yarelCommandResult, 1, 2},
    {"run", yarelCommandRun, 1, -1},
    {nullptr, nullptr},
};
