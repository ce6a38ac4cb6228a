// The macro preprocessor (see preprocessor.h): two passes over the raw
// script text, character by character, and the report of what they found.
#include "interp/preprocessor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "interp/command_table.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/commands/conditions.h"
#include "interp/eval.h"
#include "interp/expr_compile.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/commands/source_eval.h"
#include "platform/system_info.h"
#include "support/console.h"
#include "support/date_format.h"
#include "support/numbers.h"
#include "support/paths_files.h"
#include "support/stack.h"
#include "support/strings.h"

using kit::equals_nocase;
using command_util::heap_copy;
using command_util::is_blank;

namespace {

// Size of the output chunks of both passes.
constexpr int32_t kChunkSize = 32768;
// Capacity of the brace-line stack.
constexpr int32_t kBraceStackCapacity = 1000;
// Longest part of a word looked up as a macro name.
constexpr int32_t kMacroWordMax = 1024;
// Steps a macro value is followed through the table when it is used, and
// when it is defined.
constexpr int kFollowOnUse = 100;
// Without a limit two macros that name each other, a as b and b as a, would be followed for ever.
constexpr int kFollowOnDefine = 1000;
// The number naming the scan guard in its message.
constexpr int32_t kGuardCheck = 2120;
// User names longer than this (with the terminator) are not read.
constexpr size_t kUserNameBytes = 25;

// The six inline macros, as they are written in a text (compared with case
// where they are recognised as inline macros).
const char* const kInlineMacros[6] = {"#__LINE__", "#__TIME__", "#__FILE__",
                                      "#__DATE__", "#__USER__", "#__HOST__"};
// The order must match kInlineMacros, because an index into that array is passed on as a value of
// this enum.
enum InlineMacro { kLine, kTime, kFile, kDate, kUser, kHost };

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

using kit::starts_nocase;

// Spelled out as ranges so that bytes above 127 are not word characters, whatever the locale.
bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The inline macro s begins with (with case), or -1.
int inline_macro_at(const char* s) {
    for (int k = 0; k < 6; ++k)
        if (starts_with(s, kInlineMacros[k])) return k;
    return -1;
}

void rtrim(std::string& s, const char* set) {
    size_t n = s.size();
    while (n > 0 && char_in_set(s[n - 1], set)) --n;
    s.resize(n);
}

void trim(std::string& s, const char* set) {
    rtrim(s, set);
    size_t k = 0;
    while (k < s.size() && char_in_set(s[k], set)) ++k;
    s.erase(0, k);
}

std::string local_time_text(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm* tm = std::localtime(&now);
    if (!tm) return std::string();
    char out[DATE_FORMAT_BUFFER_SIZE];
    return format_date(format, out, tm);
}

// The text of an inline macro at the given line; false when the macro has
// no text here (no script path, an unreadable user name, the host).
bool inline_macro_text(int which, int32_t line, std::string& text) {
    switch (which) {
    case kLine:
        text = std::to_string(line);
        return true;
    case kDate:
        text = local_time_text("Ymd");
        return true;
    case kTime:
        text = local_time_text("H:i:s");
        return true;
    case kFile: {
        if (!current_script_path[0]) return false;
        char full[261] = "";
        full_path(current_script_path, full);
        // When no full path comes back, the path is used as it was given, without escaping.
        if (!full[0]) {
            text = current_script_path;
            return true;
        }
        char* escaped = yarelEscapeString(full);
        text = escaped ? escaped : "";
        std::free(escaped);
        return true;
    }
    case kUser: {
        char name[kUserNameBytes] = "";
        // A failed call and an empty name are treated alike: the macro has no text.
        if (!platform_user_name(name, sizeof name) || !name[0]) return false;
        text = name;
        return true;
    }
    // The host ends here. As a directive it is then written as <unknown>, and a #define with it as
    // value stores nothing.
    default:
        return false;
    }
}

// The directives, in the order they are looked up.
enum DirectiveId {
    // kDirFile to kDirHost must stay together and in this order, because directive() uses their
    // distance from kDirFile as an index.
    kDirLine, kDirUndef, kDirDefine, kDirIfdef, kDirIfndef, kDirExit, kDirEcho, kDirIf,
    kDirExec, kDirFile, kDirDate, kDirTime, kDirUser, kDirHost, kDirDeflist
};
struct Directive {
    const char* name;
    const char* needs;  // the character that must follow the name; null: nothing
    DirectiveId id;
};
// Names are compared without regard to case and the first fit wins. The needs column keeps #if
// from fitting #ifdef; where it is null anything may follow, so #exitnow counts as #exit.
const Directive kDirectives[] = {
    {"#__LINE__", nullptr, kDirLine},   {"#undef", " \t", kDirUndef},
    {"#define", " \t", kDirDefine},     {"#ifdef", " \t", kDirIfdef},
    {"#ifndef", " \t", kDirIfndef},     {"#exit", nullptr, kDirExit},
    {"#echo", " \t\r\n", kDirEcho},     {"#if", " \t", kDirIf},
    {"#exec", " \t", kDirExec},         {"#__FILE__", nullptr, kDirFile},
    {"#__DATE__", nullptr, kDirDate},   {"#__TIME__", nullptr, kDirTime},
    {"#__USER__", nullptr, kDirUser},   {"#__HOST__", nullptr, kDirHost},
    {"#deflist", nullptr, kDirDeflist},
};

// One preprocessing run: the scan state of the first pass, the macro table,
// the brace-line stack and the private interpreter. The destructor tears
// everything down and puts the shared switches back, so that every way out
// of a run (errors, abandoned runs, exceptions) leaves nothing behind.
class Run {
public:
    Run(const char* text, short evaluate_if)
        : in_(text), n_(static_cast<int32_t>(std::strlen(text))), evaluate_if_(evaluate_if),
          out_(kChunkSize), braces_(kBraceStackCapacity, 0) {
        // Unknown words in a script run by #if or #exec must not start programs, so autoexec is
        // off for the length of the run.
        saved_autoexec_ = opt_autoexec;
        saved_interp_ = _pglobal_interp;
        opt_autoexec = 0;
        std::memset(&counters_, 0, sizeof counters_);
        macros_.reset();
        // The table starts with this one entry, which is why first_pass tries words as macros only
        // when the count is above 1.
        macros_.set_string("__LINE__", "0");
    }

    ~Run() {
        // The record came from calloc in private_interp, so its contents are torn down first and
        // the record is freed separately.
        if (interp_) {
            yarelFreeInterp(interp_);
            std::free(interp_);
        }
        _pglobal_interp = saved_interp_;
        opt_autoexec = saved_autoexec_;
        macros_.free_nodes();
        std::free(out_.detach());
    }

    // A copy would free the same interpreter and restore the shared switches a second time.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The first pass; false when the run was abandoned.
    bool first_pass();
    // The second pass over the first pass's output: a new heap string, or
    // null when the run was abandoned.
    char* second_pass();

    yarelPreprocessCounters& counters() { return counters_; }
    // Fills in the counters that are read off the scan state at the end.
    void close_counters();

private:
    // The private interpreter, made when the run first needs it (an #if or
    // #exec to run, a calc to fold): until then nothing can tell it apart
    // from one made at the start. Null when it cannot be made.
    yarelInterp* private_interp();
    // lines_ counts the line feeds passed so far, so the current line is one more.
    int32_t line() const { return lines_ + 1; }
    void set_line_macro(int32_t line);
    void drop_rest_of_line(int32_t from);
    void copy_plain(char c);
    bool try_macro();
    bool backslash();
    void directive();
    void define(int32_t from);
    void echo(int32_t from);
    void if_exec(int32_t from, bool is_if);
    // The word of #undef, #ifdef and #ifndef: after one blank or tab, up to
    // the next blank, tab or line end. *end receives where it stops.
    std::string next_word(int32_t from, int32_t* end) const;
    // A directive's text from `from` up to the line end, cut before its
    // first '#' and before a closed comment; false (after the report when
    // report is set) for a comment that is never closed.
    bool directive_text(int32_t from, bool report, std::string& text, int32_t* end);
    bool rewrite(const std::string& text, size_t at, size_t word, char open, char close, size_t close_at,
                 Buffer& out, int32_t line);

    // Borrowed from the caller, not owned. The scan looks one or two characters ahead and relies
    // on the terminating zero to stop there.
    const char* in_;
    int32_t n_;
    short evaluate_if_;
    int32_t i_ = 0;
    bool in_quotes_ = false;
    bool skipping_ = false;
    // Number of conditionals open now; it may not rise above 1, see the #endif case in first_pass.
    int32_t depth_ = 0;
    // The last character copied, or 0 before the first. It decides whether a line end still has to
    // be written; a macro's replacement text does not change it.
    char last_ = 0;
    int32_t lines_ = 0;
    bool stop_ = false;
    // The number last stored under __LINE__, or -1 once the script has defined that name itself.
    int32_t line_macro_ = 0;
    int32_t word_end_ = -1;      // end of the word last tried as a macro name
    // Starts at the length of __LINE__ and only grows. try_macro uses it to turn down long words
    // without a table lookup.
    size_t longest_name_ = 8;    // longest macro name defined in this run
    // Levels open beyond the capacity of braces_; while it is above 0, closing braces are charged
    // to it and not to the stack.
    int32_t brace_overflow_ = 0;
    int32_t overflow_line_ = 0;
    int32_t last_closed_open_line_ = 0;
    int32_t braces_opened_ = 0;
    int32_t braces_closed_ = 0;

    Buffer out_;
    KeyList macros_;
    Stack braces_;
    yarelInterp* interp_ = nullptr;
    yarelInterp* saved_interp_ = nullptr;
    int16_t saved_autoexec_ = 0;
    yarelPreprocessCounters counters_;
};

yarelInterp* Run::private_interp() {
    // An empty text gets no interpreter, so callers have to cope with null here as they do when
    // memory runs out.
    if (interp_ || n_ == 0) return interp_;
    interp_ = static_cast<yarelInterp*>(std::calloc(1, sizeof(yarelInterp)));
    if (interp_) {
        yarelInitInterp(interp_);
        yarelRegisterCoreCommands(interp_, 0);
        yarelSetStartupVars(interp_, 0, nullptr);
    }
    return interp_;
}

void Run::set_line_macro(int32_t line) {
    // The second test matters because #undef may have removed __LINE__ while the line number
    // stayed the same.
    if (line == line_macro_ && macros_.get_string("__LINE__")) return;
    char number[16];
    std::snprintf(number, sizeof number, "%d", line);
    macros_.set_string("__LINE__", number);
    line_macro_ = line;
}

// Drops everything up to and including the next line feed and writes CR LF
// in its place unless nothing has been copied yet or the last copied
// character is a line feed.
void Run::drop_rest_of_line(int32_t from) {
    int32_t j = from;
    while (j < n_ && in_[j] != '\n') ++j;
    // The line is counted only when a line feed was really found; at the end of the text there is
    // none.
    if (j < n_) {
        ++lines_;
        ++j;
    }
    // Text copied before a trailing comment would otherwise be joined to the next line, while a
    // line that held nothing but the directive leaves no empty line behind.
    if (last_ != 0 && last_ != '\n') {
        out_.addstr("\r\n");
        last_ = '\n';
    }
    i_ = j;
}

void Run::copy_plain(char c) {
    // Escaped quotes are consumed by backslash() before they get here, so each quote seen opens or
    // closes a string.
    if (c == '"') {
        in_quotes_ = !in_quotes_;
        ++counters_.quote_count;
    } else if (!in_quotes_) {
        // Brackets inside a string are text and do not count towards the balances.
        switch (c) {
        case '(': ++counters_.paren_balance; break;
        case ')': --counters_.paren_balance; break;
        case '[':
            ++counters_.bracket_balance;
            counters_.open_bracket_line = line();
            break;
        case ']':
            --counters_.bracket_balance;
            counters_.close_bracket_line = line();
            break;
        case '{':
            ++braces_opened_;
            if (braces_.push(line()) < 0) {
                // Deeper than the stack holds: count the level so that its
                // closing brace is not taken for a stray one.
                ++brace_overflow_;
                overflow_line_ = line();
            }
            break;
        case '}':
            ++braces_closed_;
            counters_.close_brace_line = line();
            if (brace_overflow_ > 0) {
                --brace_overflow_;
                // The exact line is not kept for levels beyond the stack, so the line of the last
                // overflowing brace stands in.
                last_closed_open_line_ = overflow_line_;
            } else if (braces_.is_empty()) {
                // A closing brace with nothing open ends the scan and is not copied. It has
                // already been counted, so for the text "}" close_counters gets 0 - 1 = -1,
                // reported as one } too many.
                stop_ = true;
                return;
            } else {
                last_closed_open_line_ = static_cast<int32_t>(braces_.peek());
                braces_.pop();
            }
            break;
        default: break;
        }
    }
    out_.addchar(c);
    last_ = c;
}

// Replaces the word at the position when it is a macro name; false when
// nothing was replaced.
bool Run::try_macro() {
    // Every position inside a word ends where the word ends, so the end is
    // found once per word, not once per position.
    if (word_end_ <= i_) {
        word_end_ = i_;
        while (word_end_ < n_ && !char_in_set(in_[word_end_], "'\r\n\t}]) ")) ++word_end_;
    }
    const int32_t j = word_end_;
    // A word that runs up to the very end of the text is left as it is.
    if (j >= n_) return false;
    set_line_macro(line());
    const int32_t length = j - i_;
    const size_t looked_up = static_cast<size_t>(length < kMacroWordMax ? length : kMacroWordMax);
    // No macro name is this long, so building the string and searching the table can be saved. As
    // each position in a word is tried, the tail counts too: with foo defined, the foo in $foo is
    // replaced.
    if (looked_up > longest_name_) return false;
    std::string word(in_ + i_, looked_up);
    const char* value = macros_.get_string(word.c_str());
    if (!value) return false;
    // A value that is itself a macro name is followed to the end of the chain: with a as b and b
    // as 5, a gives 5.
    for (int step = 0; step < kFollowOnUse; ++step) {
        const char* next = macros_.get_string(value);
        if (!next) break;
        value = next;
    }
    if (!*value) return false;
    // yarelReplaceDefines swaps the string it is given for a new heap string, so it gets a copy
    // and not the table's own text.
    char* copy = heap_copy(value);
    if (!copy) return false;
    const char* result = yarelReplaceDefines(&copy, &macros_);
    // An empty result counts as no replacement, and the word is then copied character by
    // character.
    const bool replaced = *result != 0;
    if (replaced) {
        out_.addstr(result);
        i_ = j;
    }
    // result may point into copy, so this has to come after it has been written out.
    std::free(copy);
    return replaced;
}

// A backslash at the position: joins, escapes and the copy of a pair while
// escapes are off. False when the backslash is left to the plain copy.
bool Run::backslash() {
    const char next = in_[i_ + 1];
    // Written without its backslash and stepped over here, so the # starts neither a directive nor
    // a comment.
    if (next == '#') {
        out_.addchar('#');
        i_ += 2;
        return true;
    }
    if (next == '\r' || next == '\n') {
        ++i_;
        // All line ends that follow are swallowed, empty lines included, but still counted: a
        // backslash, two line feeds and b give just b, two lines further on.
        while (in_[i_] == '\r' || in_[i_] == '\n') {
            if (in_[i_] == '\n') ++lines_;
            ++i_;
        }
        return true;
    }
    // With escapes off the pair goes through untouched, which also keeps \" out of the quote
    // count. A backslash that ends the text has no partner and is left to the plain copy.
    if (!opt_escape) {
        if (!next) return false;
        out_.addchar('\\');
        out_.addchar(next);
        last_ = next;
        i_ += 2;
        return true;
    }
    // These two keep their backslash even with escapes on, since a bare quote or backslash would
    // change the meaning of the text after it.
    if (next == '"' || next == '\\') {
        out_.addchar('\\');
        out_.addchar(next);
        i_ += 2;
        return true;
    }
    if ((next == 'x' || next == 'X') && n_ - (i_ + 2) >= 2) {
        int used = 0;
        const int value = parse_hex_byte(in_ + i_ + 2, &used);
        // An x without a hex digit after it stops the run, and yarelPreprocess reports the bad
        // escape.
        if (used == 0) {
            counters_.bad_escape = 1;
            stop_ = true;
            return true;
        }
        // A zero byte would end the C string and a bare quote would open or close one, so both are
        // written back as escapes; \x41 becomes A.
        if (value == 0) out_.addstr("\\x00");
        else if (value == 0x22) out_.addstr("\\x22");
        else out_.addchar(static_cast<char>(value));
        i_ += 2 + used;
        return true;
    }
    if (next >= '0' && next <= '7') {
        int value = 0, used = 0;
        // Takes at most three octal digits and keeps the low eight bits: \101 gives 65, the letter
        // A, and \777 gives 511 & 255 = 255. A result of 0 becomes a question mark, as a zero byte
        // would cut the text short.
        while (used < 3 && in_[i_ + 1 + used] >= '0' && in_[i_ + 1 + used] <= '7')
            value = value * 8 + (in_[i_ + 1 + used++] - '0');
        value &= 0xFF;
        out_.addchar(value == 0 ? '?' : static_cast<char>(value));
        i_ += 1 + used;
        return true;
    }
    static const char kLetters[] = "rnabftv";
    // Paired with kLetters by position; a letter added to one needs its code at the same place in
    // the other.
    static const char kCodes[] = {'\r', '\n', 7, 8, 12, '\t', 11};
    // strchr would find the terminator for a zero, hence the test of next.
    const char* hit = next ? std::strchr(kLetters, next) : nullptr;
    if (!hit) return false;
    out_.addchar(kCodes[hit - kLetters]);
    i_ += 2;
    return true;
}

bool Run::first_pass() {
    expand_marker_line = 0;
    // Each round handles what stands at i_ and moves past it, or stops the run. The order of the
    // tests matters: #else and #endif come before the skipping test because they must be seen
    // while text is skipped, and backslashes come before directives so that \# stays text.
    while (!stop_) {
        if (i_ > n_) {
            // The position ran past the text: a broken invariant of the scan.
            // End the run with an error instead of reading further.
            if (opt_verbose || debug_on)
                std::printf("MPP@%d: FATAL Char count mismatch (diff:%d)\n", kGuardCheck, i_ - n_);
            counters_.error_line = line();
            break;
        }
        if (i_ == n_) break;
        const char c = in_[i_];

        if (!in_quotes_ && c == '/' && in_[i_ + 1] == '*') {
            const char* close = std::strstr(in_ + i_ + 2, "*/");
            // A comment that is never closed runs to the end of the text. Its line feeds are
            // counted although nothing of it is copied, so later line numbers stay right.
            const int32_t end = close ? static_cast<int32_t>(close - in_) + 2 : n_;
            for (int32_t j = i_; j < end; ++j)
                if (in_[j] == '\n') ++lines_;
            i_ = end;
            continue;
        }

        // Notes where {*} occurs without a backslash before it. The value is the count of line
        // feeds so far, one less than the line number.
        if (c == '{' && i_ > 0 && in_[i_ + 1] == '*' && in_[i_ + 2] == '}' && in_[i_ - 1] != '\\')
            expand_marker_line = lines_;

        if (!in_quotes_ && is_blank(c)) {
            int32_t j = i_;
            while (is_blank(in_[j])) ++j;
            const char after = in_[j];
            // Blanks before a line end or a # are dropped, which lets a directive be indented.
            // Blanks before an inline macro stay, because its text becomes part of the line.
            const bool drop = after == '\r' || after == '\n' || (after == '#' && inline_macro_at(in_ + j) < 0);
            if (drop || skipping_) {
                i_ = j;
                continue;
            }
            for (; i_ < j; ++i_) copy_plain(in_[i_]);
            continue;
        }

        if (!in_quotes_ && !skipping_ && macros_.count > 1 && is_word_char(c) && try_macro()) continue;

        if (!in_quotes_ && c == '#') {
            // Neither word is in kDirectives. After the state has changed, control falls through:
            // the rest of the line is skipped with the text, or directive() finds no entry and
            // drops it.
            if (starts_nocase(in_ + i_, "#else")) {
                counters_.directive_line = line();
                skipping_ = !skipping_;
            } else if (starts_nocase(in_ + i_, "#endif")) {
                counters_.directive_line = line();
                --depth_;
                --counters_.conditional_count;
                skipping_ = false;
                // Conditionals may not nest, so an #endif must bring the depth to 0. A 1 means an
                // outer one is still open and -1 that none was; conditional_count has moved the
                // same way and later picks the message.
                if (depth_ != 0) {
                    counters_.error_line = line();
                    break;
                }
            }
        }

        // Skipped text is passed one character at a time so that line feeds are counted and the
        // next #else or #endif is noticed.
        if (skipping_) {
            if (c == '\n') ++lines_;
            ++i_;
            continue;
        }

        if (c == '\\' && backslash()) continue;

        if (c == '\n') {
            ++lines_;
            // copy_plain changes in_quotes_ together with the count, so an odd count outside a
            // string comes from a #define whose quoted value was not closed. The run is abandoned
            // and the caller's text stays.
            if (!in_quotes_ && counters_.error_line == 0 && (counters_.quote_count & 1)) {
                std::printf("Error: Quote mismatch near line %d (Count:%d)\r\n", lines_, counters_.quote_count);
                std::printf("       Check \\\\path escapes, \\\" combinations and mismatched \"quotes\r\n");
                counters_.error_line = lines_;
                return false;
            }
            // Line feeds directly after one another collapse into one. A carriage return between
            // them is copied and so keeps both.
            if (last_ != '\n') {
                out_.addchar('\n');
                last_ = '\n';
            }
            ++i_;
            continue;
        }

        if (!in_quotes_ && c == '#' && last_ != '#') {
            // A second # or a blank after the # makes it a comment, as in "# if".
            if (in_[i_ + 1] == '#' || is_blank(in_[i_ + 1])) drop_rest_of_line(i_);
            else directive();
            continue;
        }

        copy_plain(c);
        if (!stop_) ++i_;
    }
    return true;
}

std::string Run::next_word(int32_t from, int32_t* end) const {
    int32_t j = from;
    while (j < n_ && !char_in_set(in_[j], " \t\r\n")) ++j;
    *end = j;
    return std::string(in_ + from, static_cast<size_t>(j - from));
}

void Run::directive() {
    const Directive* found = nullptr;
    int32_t after = 0;
    for (const Directive& d : kDirectives) {
        if (!starts_nocase(in_ + i_, d.name)) continue;
        const int32_t end = i_ + static_cast<int32_t>(std::strlen(d.name));
        const char next = in_[end];
        // #echo needs a separator too, but may also be the last word of the text.
        if (d.needs && !char_in_set(next, d.needs) && !(d.id == kDirEcho && next == 0)) continue;
        found = &d;
        after = end;
        break;
    }
    // Unknown words after # are treated as comments. The #else and #endif lines that first_pass
    // has acted on end here as well.
    if (!found) {
        drop_rest_of_line(i_);
        return;
    }
    counters_.directive_line = line();
    std::string text;
    int32_t end = 0;
    switch (found->id) {
    case kDirLine:
        out_.addstr(std::to_string(line()).c_str());
        // After #__LINE__ the rest of the line is dropped, while the other inline macros go on
        // right behind their name.
        drop_rest_of_line(after);
        break;
    case kDirUndef: {
        const std::string name = next_word(after + 1, &end);
        if (!name.empty()) {
            macros_.remove(name.c_str(), 0);
            // The flag is cleared whether or not the macro was defined, and in any spelling of the
            // name.
            if (equals_nocase(name, "ndebug")) ndebug_flag = 0;
        }
        drop_rest_of_line(end);
        break;
    }
    case kDirDefine:
        define(after);
        break;
    case kDirIfdef:
    case kDirIfndef: {
        ++depth_;
        ++counters_.conditional_count;
        const std::string name = next_word(after + 1, &end);
        // A missing name counts as not defined, so #ifdef then skips and #ifndef does not.
        const bool defined = !name.empty() && macros_.find(name.c_str(), 0) != nullptr;
        // Both directives share this test: #ifdef skips when defined is false, #ifndef when it is
        // true.
        if (defined == (found->id == kDirIfndef)) skipping_ = true;
        drop_rest_of_line(end);
        break;
    }
    case kDirExit:
        // An #exit inside an open conditional is legal, so the missing #endif must not be
        // reported.
        counters_.conditional_count = 0;
        // The exit code is set only when at least two characters follow the word; otherwise the
        // run ends like one that reached the end of its text. Either way the text before #exit is
        // kept.
        if (n_ - after >= 2) counters_.result_code = YAREL_PP_EXIT;
        stop_ = true;
        break;
    case kDirEcho:
        echo(after);
        break;
    case kDirIf:
    case kDirExec:
        if_exec(after + 1, found->id == kDirIf);
        break;
    case kDirFile:
    case kDirDate:
    case kDirTime:
    case kDirUser:
    case kDirHost: {
        static const int kWhich[] = {kFile, kDate, kTime, kUser, kHost};
        if (!inline_macro_text(kWhich[found->id - kDirFile], line(), text)) text = "<unknown>";
        out_.addstr(text.c_str());
        i_ = after;
        break;
    }
    case kDirDeflist: {
        // Buffered text has to be out before the colour changes, or it would appear in the new
        // colour.
        std::fflush(stdout);
        set_foreground(13);
        std::printf("MPP deflist:\r\n------------\r\n");
        std::fflush(stdout);
        reset_text_colour();
        for (KeyListNode* node = macros_.head; node; node = node->next) {
            const char* key = node->key_text();
            const char* value = node->value_text();
            std::printf("%-15.15s\t%s\r\n", key ? key : "", value ? value : "");
        }
        std::printf("\n");
        i_ = after;
        break;
    }
    }
}

void Run::define(int32_t from) {
    int32_t p = from;
    while (is_blank(in_[p])) ++p;
    int32_t name_end = 0;
    const std::string name = next_word(p, &name_end);
    p = name_end;
    // Without a name nothing is defined and the line is dropped.
    if (name.empty()) {
        drop_rest_of_line(p);
        return;
    }
    while (is_blank(in_[p])) ++p;

    std::string value;
    if (in_[p] == '"') {
        value += '"';
        // Counted by hand because this text does not pass through copy_plain. An unclosed value
        // leaves the count odd, which first_pass finds at the next line feed it meets.
        ++counters_.quote_count;
        ++p;
        while (p < n_ && in_[p] != '\r' && in_[p] != '\n') {
            if (in_[p] == '\\' && (in_[p + 1] == '\r' || in_[p + 1] == '\n')) {
                // A backslash at the line end continues the value on the next line; the backslash
                // and the line ends are not part of it.
                ++p;
                while (in_[p] == '\r' || in_[p] == '\n') ++p;
                continue;
            }
            if (in_[p] == '\\' && in_[p + 1] == '"') {
                // The escaped quote stays and the character after the pair
                // is taken without being tried as the closing quote.
                value += '"';
                p += 2;
                if (p < n_ && in_[p] != '\r' && in_[p] != '\n') value += in_[p++];
                continue;
            }
            value += in_[p];
            if (in_[p++] == '"') {
                ++counters_.quote_count;
                break;
            }
        }
    } else {
        int32_t q = p;
        while (q < n_ && in_[q] != '\n') ++q;
        if (q < n_) {
            // The search starts one character in, so the # of an inline macro such as #__DATE__ at
            // the front is not taken for a comment.
            for (int32_t k = p + 1; k < q; ++k) {
                if (in_[k] == '#' && in_[k - 1] != '\\') {
                    q = k;
                    break;
                }
            }
            value.assign(in_ + p, static_cast<size_t>(q - p));
        }
    }

    const char* const kTrim = "\r\n\t ";
    rtrim(value, kTrim);
    if (!value.empty()) {
        const int prefix = inline_macro_at(value.c_str());
        // The inline macro at the front is stepped over for the same reason; a later # without a
        // backslash cuts the value.
        size_t k = prefix >= 0 ? std::strlen(kInlineMacros[prefix]) : 0;
        for (; k < value.size(); ++k) {
            if (value[k] == '#' && (k == 0 || value[k - 1] != '\\')) {
                value.resize(k);
                break;
            }
        }
        rtrim(value, kTrim);
        // The outer quotes go, except for a bare "": stripped, it would be empty and turn into 1
        // below.
        if (value != "\"\"" && value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
    }

    bool store = true;
    if (value.empty()) {
        // A name without a value stands for 1.
        value = "1";
    } else {
        int which = -1;
        for (int m = 0; m < 6; ++m)
            if (equals_nocase(value, kInlineMacros[m])) which = m;
        if (which >= 0) {
            // The text is fixed at this moment, so a value of #__LINE__ gives the line of the
            // definition wherever the name is used. When the macro has no text, the name is not
            // stored.
            store = inline_macro_text(which, line(), value);
        } else {
            for (size_t at = value.find("\\\""); at != std::string::npos; at = value.find("\\\"", at + 1))
                value.erase(at, 1);
            // A value that names a macro is replaced by that macro's value now: with a as 1,
            // defining b as a stores 1, and a later change to a leaves b alone.
            for (int step = 0; step < kFollowOnDefine; ++step) {
                const char* next = macros_.get_string(value.c_str());
                if (!next) break;
                value = next;
            }
        }
    }
    if (store) {
        macros_.set_string(name.c_str(), value.c_str());
        if (name.size() > longest_name_) longest_name_ = name.size();
        // No line has the number -1, so the next set_line_macro writes the true line over the
        // script's value.
        if (name == "__LINE__") line_macro_ = -1;
    }
    // The run does not save this flag, so it stays set afterwards.
    if (equals_nocase(name, "ndebug")) ndebug_flag = 1;
    drop_rest_of_line(p);
}

bool Run::directive_text(int32_t from, bool report, std::string& text, int32_t* end) {
    int32_t j = from < n_ ? from : n_;
    while (j < n_ && in_[j] != '\n') ++j;
    *end = j;
    // from can lie past the end when the directive closes the text; the text is then empty and
    // nothing is read out of bounds.
    text.assign(in_ + (from < j ? from : j), static_cast<size_t>(from < j ? j - from : 0));
    const size_t hash = text.find('#');
    if (hash != std::string::npos) text.resize(hash);
    const size_t open = text.find("/*");
    if (open != std::string::npos) {
        if (text.find("*/", open + 2) == std::string::npos) {
            if (report) std::printf("Error: Mismatched /* ... */ comment\r\n");
            counters_.error_line = line();
            stop_ = true;
            return false;
        }
        text.resize(open);
    }
    trim(text, "\r\n\t ");
    return true;
}

void Run::echo(int32_t from) {
    std::string text;
    int32_t end = from;
    const char next = in_[from];
    const bool empty = next == 0 || next == '\r' || next == '\n';
    // With nothing after #echo, from stands on the line end itself; stepping over it would echo
    // the next line.
    if (!directive_text(empty ? from : from + 1, true, text, &end)) return;
    if (empty) text.clear();
    // The text is taken from the raw input and has not been through backslash(), so these three
    // escapes are decoded here.
    static const char* const kPairs[3][2] = {{"\\r", "\r"}, {"\\n", "\n"}, {"\\t", "\t"}};
    for (const auto& pair : kPairs)
        for (size_t at = text.find(pair[0]); at != std::string::npos; at = text.find(pair[0], at + 1))
            text.replace(at, 2, pair[1]);
    // The quotes are removed one by one, so a text with a quote at one end only loses that one.
    if (!text.empty() && text.front() == '"') text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
    set_line_macro(line());
    char* copy = heap_copy(text);
    if (copy) {
        // The returned pointer may be the shared empty text, so it is copy that gets freed and not
        // the result.
        std::printf("%s\r\n", yarelReplaceDefines(&copy, &macros_));
        std::free(copy);
    }
    drop_rest_of_line(end);
}

void Run::if_exec(int32_t from, bool is_if) {
    // #exec opens no conditional and needs no #endif.
    if (is_if) {
        ++depth_;
        ++counters_.conditional_count;
    }
    std::string text;
    int32_t end = from;
    if (!directive_text(from, opt_verbose || debug_on, text, &end)) return;
    if (text.size() >= 2) {
        const char first = text.front(), final = text.back();
        if ((first == '"' && final == '"') || (first == '{' && final == '}') || (first == '[' && final == ']')) {
            text = text.substr(1, text.size() - 2);
            trim(text, "\r\n\t ");
        }
    }
    set_line_macro(line());
    char* copy = heap_copy(text);
    if (!copy) return;
    yarelReplaceDefines(&copy, &macros_);
    // Without permission to evaluate, or without an interpreter, no script runs and the lines
    // after an #if are kept. The interpreter lasts for the whole run, so what one #exec sets is
    // there for a later #if.
    yarelInterp* interp = evaluate_if_ ? private_interp() : nullptr;
    if (interp) {
        const int status = yarelEval(interp, copy, 0);
        // A script that fails ends the run; the line kept here is what the report shows.
        if (status != YAREL_OK) {
            if (opt_verbose || debug_on) std::printf("Error: Error in #if or #exec macro expression '%s'\r\n", copy);
            counters_.error_line = line();
            stop_ = true;
            std::free(copy);
            return;
        }
        const char* result = yarelResultText(interp);
        // The result is read the way the runtime reads a real: texts such as
        // "0x1", "inf" or "nan" are no numbers and so read as 0.
        if (is_if && *result && kit::read_atof(result) == 0.0) skipping_ = true;
    }
    std::free(copy);
    drop_rest_of_line(end);
}

// Called after both passes, since the stack shows which braces are still open only once the scan
// has ended.
void Run::close_counters() {
    counters_.brace_balance = braces_opened_ - braces_closed_;
    // Picks the line to name in a brace report: an overflowed level first, then the innermost
    // brace still open, and otherwise the opening line of the pair closed last.
    if (brace_overflow_ > 0) counters_.open_brace_line = overflow_line_;
    else if (!braces_.is_empty()) counters_.open_brace_line = static_cast<int32_t>(braces_.peek());
    else counters_.open_brace_line = last_closed_open_line_;
    counters_.line_count = lines_;
}

// Reports a [calc or [expr whose closing bracket cannot be found, or whose
// decomposition failed.
void report_bad_expression(int32_t line, const char* near) {
    yarelReportError(nullptr, "%s: Bad expression at line %d, near '%-.50s'\r\n", "Preprocessor", line, near);
}

// Runs the precedence pass over *text; false (with the report and the
// result code) when it fails.
bool apply_precedence(char** text, yarelPreprocessCounters& counters) {
    // The pass works on *text itself, so the original is kept for the message.
    std::string before = *text;
    const short failed = yarelExprApplyPrecedence(text);
    if (failed == 0) return true;
    if (failed == 1)
        yarelReportError(nullptr, "%s: Improper combination of + or - in '%s'\r\n", "Preprocessor", before.c_str());
    else
        yarelReportError(nullptr, "%s: Failed to decompose expression '%s'\r\n", "Preprocessor", before.c_str());
    // Set in the counters because the result code is what yarelPreprocessText still passes on from
    // an abandoned run.
    counters.result_code = YAREL_PP_EXPRESSION;
    return false;
}

// Removes one pair of braces that encloses the whole text.
void strip_enclosing_braces(std::string& text) {
    // The match position counts from 1 and includes both braces, so it equals the length only when
    // the first brace closes at the very end: {a}+{b} gives 3, not 7, and is kept.
    if (text.size() >= 2 && text.front() == '{' &&
        find_matching_bracket(text.c_str(), '{', '}') == static_cast<int>(text.size()))
        text = text.substr(1, text.size() - 2);
}

// Writes the rewritten form of the bracketed calc or expr that opens at
// `at` (the word at `word`, the closing character at close_at).
bool Run::rewrite(const std::string& text, size_t at, size_t word, char open, char close, size_t close_at,
                  Buffer& out, int32_t line) {
    const bool calc = text.compare(word, 4, "calc") == 0;
    std::string inner = text.substr(at + 1, close_at - at - 1);
    // Blanks may stand before the word, so they are trimmed first; the four letters of calc or
    // expr then come off the front.
    trim(inner, " \t");
    inner.erase(0, 4);
    trim(inner, " \t");
    out.addchar(open);
    if (calc) {
        // Changes a copy while the tests read the untouched text, so a colon already replaced does
        // not affect the one after it. In $::x both colons stay; in $a?1:2 the colon becomes byte
        // 5.
        std::string colons = inner;
        for (size_t k = 1; k < inner.size(); ++k)
            if (inner[k] == ':' && inner[k - 1] != '$' && inner[k - 1] != ':') colons[k] = 0x05;
        inner = colons;
        strip_enclosing_braces(inner);
        // A trailing -explain, in any letter case, is not part of the expression.
        if (inner.size() >= 8 && starts_nocase(inner.c_str() + inner.size() - 8, "-explain")) {
            inner.resize(inner.size() - 8);
            rtrim(inner, " \t");
        }
        if (inner.empty() || inner == "\"\"" || inner == "{}") {
            out.addstr("expr {}");
        } else {
            // Constant parts are folded by running them on the private
            // interpreter, never on the caller's.
            private_interp();
            char* expression = heap_copy(inner);
            if (!expression) return false;
            if (!apply_precedence(&expression, counters_)) {
                std::free(expression);
                return false;
            }
            char* prefix = nullptr;
            // prefix is allocated by the call and freed here on both ways out.
            const int failed = DecomposeExpression(expression, &prefix, &macros_);
            std::free(expression);
            if (failed) {
                std::free(prefix);
                report_bad_expression(line, text.c_str() + word);
                return false;
            }
            std::string form = prefix ? prefix : "";
            std::free(prefix);
            rtrim(form, " \t");
            // rewrite has already written the opening bracket and will write the closing one, so
            // the form's own pair is taken off to avoid a doubled one.
            if (form.size() >= 2 && form.front() == '[' &&
                find_matching_bracket(form.c_str(), '[', ']') == static_cast<int>(form.size()))
                form = form.substr(1, form.size() - 2);
            out.addstr(form.c_str());
        }
    } else {
        out.addstr("expr ");
        strip_enclosing_braces(inner);
        if (inner.empty()) {
            out.addstr("{}");
        } else {
            // An expr is not decomposed like a calc: it keeps its word and its infix form and goes
            // through the precedence pass only.
            char* expression = heap_copy(inner);
            if (!expression) return false;
            if (!apply_precedence(&expression, counters_)) {
                std::free(expression);
                return false;
            }
            out.addstr(expression);
            std::free(expression);
        }
    }
    out.addchar(close);
    return true;
}

char* Run::second_pass() {
    char* first = out_.detach();
    // Detaching passes ownership of the buffer to this function, which copies the text and frees
    // it at once.
    if (!first) return nullptr;
    const std::string text = first;
    std::free(first);
    Buffer out(kChunkSize);
    // Counts lines of the first pass's output. Where that pass joined or dropped lines, the number
    // differs from the one in the script.
    int32_t line = 1;
    size_t j = 0;
    while (j < text.size()) {
        const char c = text[j];
        if ((c == '[' || c == '{') && (j == 0 || text[j - 1] != '\\')) {
            size_t word = j + 1;
            while (word < text.size() && is_blank(text[word])) ++word;
            const bool named = text.compare(word, 4, "calc") == 0 || text.compare(word, 4, "expr") == 0;
            // A blank must follow the word, so [calculate ...] is copied as it stands.
            if (named && word + 4 < text.size() && is_blank(text[word + 4])) {
                const char close = c == '[' ? ']' : '}';
                const int found = find_matching_bracket(text.c_str() + j, c, close);
                if (found < 1) {
                    report_bad_expression(line, text.c_str() + word);
                    std::free(out.detach());
                    return nullptr;
                }
                // The match position counts from 1 at the opening bracket: for "[calc 1]" it is 8,
                // and the closing bracket is at j + 7.
                const size_t close_at = j + static_cast<size_t>(found) - 1;
                if (!rewrite(text, j, word, c, close, close_at, out, line)) {
                    std::free(out.detach());
                    return nullptr;
                }
                // The rewritten part is jumped over as a whole, so its line feeds have to be
                // counted here.
                for (size_t k = j; k <= close_at; ++k)
                    if (text[k] == '\n') ++line;
                j = close_at + 1;
                continue;
            }
        }
        if (c == '\n') ++line;
        out.addchar(c);
        ++j;
    }
    return out.detach();
}

}  // namespace

char* yarelReplaceDefines(char** text, KeyList* macros) {
    char* empty_text = yarelInterpLayer.empty_text;
    // The return value is either the new *text or the shared empty text, so a caller frees *text
    // and not what is returned. When the result is empty, *text keeps its old string.
    if (!text || !*text) return empty_text;
    std::string result;
    const char* s = *text;
    const char* const kDelimiters = " \t{}[]()';";
    while (*s) {
        if (char_in_set(*s, kDelimiters)) {
            result += *s++;
            continue;
        }
        const char* start = s;
        while (*s && !char_in_set(*s, kDelimiters)) ++s;
        const std::string word(start, static_cast<size_t>(s - start));
        // One lookup per word; the value put in is not searched again for further macros.
        const char* value = macros ? macros->get_string(word.c_str()) : nullptr;
        result += value ? value : word;
    }
    // One quote goes from either end, each tested on its own.
    if (!result.empty() && result.front() == '"') result.erase(0, 1);
    if (!result.empty() && result.back() == '"') result.pop_back();
    if (result.empty()) return empty_text;
    char* fresh = heap_copy(result);
    if (!fresh) return empty_text;
    std::free(*text);
    *text = fresh;
    return *text;
}

char* yarelPreprocessText(char** text, yarelPreprocessCounters* counters, short evaluate_if) {
    YAREL_MARK_POSITION();
    if (counters) std::memset(counters, 0, sizeof *counters);
    if (!text || !*text) return nullptr;
    Run run(*text, evaluate_if);
    char* result = nullptr;
    // The second pass runs also when the first stopped on an error it only noted in the counters;
    // just an abandoned first pass leaves it out.
    if (run.first_pass()) result = run.second_pass();
    if (!result) {
        // Abandoned: the caller's text stays and only the result code goes back.
        if (counters) counters->result_code = run.counters().result_code;
        return nullptr;
    }
    trim_set(result, "\t\r\n ");
    // The run still points at this string, so nothing may scan it from here on; close_counters
    // reads only numbers and the brace stack.
    std::free(*text);
    *text = result;
    run.close_counters();
    if (counters) *counters = run.counters();
    return *text;
}

int yarelPreprocess(char** text, const char* caller, short evaluate_if, short spare1, int spare2) {
    YAREL_MARK_POSITION();
    (void)caller;
    (void)spare1;
    (void)spare2;
    if (!text || !*text) return YAREL_PP_NULL_TEXT;
    yarelPreprocessCounters c;
    const char* produced = yarelPreprocessText(text, &c, evaluate_if);
    // These two return without a report: #exit is no error, and a failed expression has already
    // been reported. After #exit the text before it is already in *text.
    if (c.result_code == YAREL_PP_EXIT || c.result_code == YAREL_PP_EXPRESSION) return c.result_code;
    std::fflush(stdout);
    reset_text_colour();

    // Only a run with each counter balanced returns the length of the new text.
    if (c.error_line == 0 && c.conditional_count == 0 && !c.bad_escape && !(c.quote_count & 1) &&
        c.brace_balance == 0 && c.bracket_balance == 0 && c.paren_balance == 0 && produced && *text)
        return static_cast<int>(std::strlen(*text));

    if (c.error_line) std::printf("Preprocessor error near line %d\r\n", c.error_line);
    // From here the first mismatch found decides the code, so one fault that upsets several
    // counters gives one result.
    if (c.conditional_count > 0) {
        std::printf("Error: %s near line: %d\r\n", "#if(def) without matching #endif, or nested #if(def)",
                    c.directive_line);
        std::printf("       Did you intend a macro '#if' or the comment '# if' ?\r\n");
        return YAREL_PP_OPEN_CONDITIONAL;
    }
    if (c.conditional_count < 0) {
        std::printf("Error: %s near line: %d\r\n", "Unexpected #endif", c.directive_line);
        return YAREL_PP_UNEXPECTED_ENDIF;
    }
    if (c.bad_escape) {
        std::printf("Error: %s near line %d\r\n", "Invalid Hex or Octal escape sequence", c.line_count + 1);
        return YAREL_PP_BAD_ESCAPE;
    }
    if (c.quote_count & 1) {
        std::printf("Error: %s (%d)\r\n", "Mismatched double quotes", c.quote_count);
        return YAREL_PP_ODD_QUOTES;
    }
    if (c.brace_balance != 0) {
        if (c.error_line) std::printf("Error: Near line %d\r\n", c.error_line);
        std::printf("Error: %d too many %c braces\r\n", c.brace_balance < 0 ? -c.brace_balance : c.brace_balance,
                    c.brace_balance < 0 ? '}' : '{');
        std::printf("Error: Open brace started at line %d, last closing brace at %d\r\n", c.open_brace_line,
                    c.close_brace_line);
        return YAREL_PP_BRACES;
    }
    if (c.bracket_balance != 0) {
        if (c.error_line) std::printf("Error: Near line %d\r\n", c.error_line);
        if (c.bracket_balance < 0)
            std::printf("Error: %d too many '%c' brackets. Missing '%c' bracket(s) near line %d\r\n",
                        -c.bracket_balance, ']', '[', c.close_bracket_line);
        else
            std::printf("Error: %d too many '%c' brackets. Missing '%c' bracket(s) near line %d\r\n",
                        c.bracket_balance, '[', ']', c.open_bracket_line);
        return YAREL_PP_BRACKETS;
    }
    if (c.paren_balance != 0) {
        if (c.error_line) std::printf("Error: Near line %d\r\n", c.error_line);
        std::printf("Error: %d too many %c brackets\r\n", c.paren_balance < 0 ? -c.paren_balance : c.paren_balance,
                    c.paren_balance < 0 ? ')' : '(');
        return YAREL_PP_PARENTHESES;
    }
    // An abandoned run hands back zeroed counters apart from the result code, so it passes the
    // tests above and is told apart by the missing text.
    if (!produced) return YAREL_PP_ABANDONED;
    // Reached when a line was noted but the counts agree, for example after an #exec script that
    // failed.
    if (c.error_line) {
        std::printf("%s near line %d\r\n", "Unhandled error", c.error_line);
        return YAREL_PP_UNHANDLED;
    }
    if (!*text) return YAREL_PP_NULL_TEXT;
    return 0;
}
