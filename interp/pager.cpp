/*
 * Prints Yarel text on the console in syntax colours and shows arrays of lines a page at a time.
 * yarelListScript gathers keywords from the command table and from the names the text itself
 * defines, then hands them to page_lines, which passes the lines one by one to show_line and from
 * there to print_colourised or to plain output. Whether a string or a comment is still open is
 * kept in yarelInterpLayer, outside any call, so page_lines starts with a reset call before the
 * first line. After a page the key read at the prompt either lets the loop go on or moves the
 * start index and redraws from there.
 */
#include "interp/pager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interp/interp_layer_state.h"
#include "platform/console_io.h"
#include "support/console.h"
#include "support/strings.h"

const char* const PAGER_MORE_PROMPT = "-- More (PgUp, PgDn, Home, End, Esc quits) --";
const char* const PAGER_END_PROMPT = "-- End - ESC to Close --";

namespace {

// The colouring state that carries from one line to the next.
bool& in_string = yarelInterpLayer.pager_in_string;
// Both names are references into yarelInterpLayer, so an assignment here changes the shared
// record; two listings that took turns line by line would colour each other's text.
bool& in_comment = yarelInterpLayer.pager_in_comment;

// These are foreground values in the low four bits. Operators, procedures and keywords are joined
// to the caller's background with OR, so a background has to leave those bits clear: 16 | 11 gives
// 27.
constexpr int COLOUR_COMMENT = 2;
constexpr int COLOUR_NUMBER = 6;
constexpr int COLOUR_DEFAULT = 7;
constexpr int COLOUR_VARIABLE = 10;
constexpr int COLOUR_OPERATOR = 11;
constexpr int COLOUR_PROCEDURE = 13;
constexpr int COLOUR_BRACKET = 15;

const char* const BRACKETS = "[]{}();";
const char* const OPERATORS = "+-*/%^~!<>=?";
// The point counts as a start, so .5 is coloured as one number.
const char* const NUMBER_START = "01234567890.";
// A loose set, good enough for colouring: 0x1F and 1.2.3 are one run each, while 1e-5 shows as
// number, operator, number because the minus sign is not in it.
const char* const NUMBER_BODY = "0123456789abcdefABCDEF.xob";

// strchr also finds the terminating zero of the set, so without the test for 0 the end of a line
// would count as a member.
bool one_of(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }
bool word_char(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// The first n bytes of a and b compare equal, ASCII letters folded when
// nocase is set.
bool prefix_equal(const char* a, const char* b, size_t n, bool nocase) {
    return nocase ? strnicmp_ascii(a, b, unsigned(n)) == 0 : std::strncmp(a, b, n) == 0;
}

// Collects runs of one attribute and writes each run in one piece.
class ColourWriter {
public:
    void put(int attribute, const char* text, size_t n) {
        if (n == 0) return;
        // The pending run must go out before attribute_ changes, because flush writes it with the
        // attribute stored there.
        if (attribute != attribute_) flush();
        attribute_ = attribute;
        run_.append(text, n);
    }
    void put(int attribute, char c) { put(attribute, &c, 1); }
    void put(int attribute, const char* text) { put(attribute, text, std::strlen(text)); }
    // Nothing flushes when the writer is destroyed; text still pending is lost unless end_line or
    // another flush comes last.
    void flush() {
        if (run_.empty()) return;
        set_text_attribute(attribute_);
        SafeWriteFileN(run_.data(), int64_t(run_.size()));
        run_.clear();
    }

private:
    int attribute_ = COLOUR_DEFAULT;
    std::string run_;
};

void end_line(ColourWriter& out, int16_t end_marker) {
    if (end_marker) out.put(COLOUR_BRACKET, "\x11\xD9");
    // The line end is written past the writer, so the pending run has to go out first or it would
    // land on the next line.
    out.flush();
    set_text_attribute(COLOUR_DEFAULT);
    SafeWriteFile("\r\n");
}

// Length of the keyword entry that matches at text, or 0; *procedure tells
// whether it names a procedure of the text.
size_t match_keyword(char** keywords, int count, const char* text, int16_t nocase, bool* procedure) {
    // The first entry that fits wins, so the order of the array decides between a name and its
    // prefix.
    for (int k = 0; k < count; ++k) {
        const char* entry = keywords[k];
        if (!entry || !*entry) continue;
        bool proc = entry[0] == '#';
        const char* name = proc ? entry + 1 : entry;
        size_t len = std::strlen(name);
        // A lone "#" has no name left and would otherwise match everywhere with length 0.
        if (len == 0) continue;
        if (!prefix_equal(text, name, len, nocase != 0)) continue;
        // A name that starts with an operator character needs no word end after it. Any other name
        // does: "set" must not match in "settle" or "set.x". Reading text[len] is within bounds
        // because len bytes have just matched.
        if (!one_of(name[0], OPERATORS)) {
            char after = text[len];
            if (word_char(after) || after == '.') continue;
        }
        *procedure = proc;
        return len;
    }
    return 0;
}

}  // namespace

int print_colourised(int16_t reset, char** keywords, int keyword_count, const char* line, int16_t end_marker,
                     int keyword_colour, int background, int string_colour, int16_t nocase) {
    // With reset set the other arguments are not read, which is why page_lines can pass null for
    // the line.
    if (reset) {
        in_string = false;
        in_comment = false;
        return 0;
    }
    ColourWriter out;
    if (!line || !*line) {
        end_line(out, end_marker);
        return 0;
    }
    if (!keywords) keyword_count = 0;
    const size_t n = std::strlen(line);
    size_t i = 0;
    // The branches are tried in a fixed order and each consumes at least one character. Open
    // comments and strings come first, since nothing inside them may be read as syntax; keywords
    // come before operators, so a command named + gets the keyword colour.
    while (i < n) {
        const char c = line[i];
        const char previous = i > 0 ? line[i - 1] : 0;
        if (in_comment) {
            if (c == '*' && line[i + 1] == '/') {
                out.put(COLOUR_COMMENT, "*/", 2);
                in_comment = false;
                i += 2;
            } else {
                out.put(COLOUR_COMMENT, c);
                ++i;
            }
            continue;
        }
        if (in_string) {
            // The pair is written together so that the quote in \" does not close the string. A
            // backslash at the very end of the line has no partner and falls through to the
            // single-character case.
            if (c == '\\' && i + 1 < n) {
                out.put(string_colour, line + i, 2);
                i += 2;
                continue;
            }
            // Line ends inside a string are shown as the two characters \r or \n, so they do not
            // move the cursor.
            if (c == '\r') {
                out.put(string_colour, "\\r");
            } else if (c == '\n') {
                out.put(string_colour, "\\n");
            } else {
                out.put(string_colour, c);
                if (c == '"') in_string = false;
            }
            ++i;
            continue;
        }
        if (c == '\\') {
            // An escaped quote opens no string and an escaped backslash
            // escapes nothing after it: both stay plain text with their
            // backslash. After any other backslash the scan goes on as
            // usual, so \$x still shows a variable and \[ a bracket.
            const char next = line[i + 1];
            const size_t width = next == '"' || next == '\\' ? 2 : 1;
            out.put(COLOUR_DEFAULT, line + i, width);
            i += width;
            continue;
        }
        // The comment run stops at a carriage return, not at a line feed, and the scan then goes
        // on with the rest of the line.
        if (c == '#') {
            size_t end = i;
            while (end < n && line[end] != '\r') ++end;
            out.put(COLOUR_COMMENT, line + i, end - i);
            i = end;
            continue;
        }
        if (c == '/' && line[i + 1] == '*') {
            in_comment = true;
            out.put(COLOUR_COMMENT, "/*", 2);
            i += 2;
            continue;
        }
        if (c == '$') {
            size_t end = i + 1;
            // Inside braces any character belongs to the name, so ${a b} is one run. Outside them
            // a closing brace ends it: in {$x} the last character is coloured as a bracket.
            int depth = 0;
            while (end < n) {
                char v = line[end];
                if (v == '{') {
                    ++depth;
                } else if (v == '}') {
                    if (depth == 0) break;
                    --depth;
                } else if (depth == 0 && !(std::isalnum((unsigned char)v) || one_of(v, "$.:_"))) {
                    break;
                }
                ++end;
            }
            out.put(COLOUR_VARIABLE, line + i, end - i);
            i = end;
            continue;
        }
        // The test of the previous character keeps the 1 in x1 from being coloured as a number.
        if (one_of(c, NUMBER_START) && !word_char(previous)) {
            size_t end = i + 1;
            while (end < n && one_of(line[end], NUMBER_BODY)) ++end;
            out.put(COLOUR_NUMBER, line + i, end - i);
            i = end;
            continue;
        }
        if (keyword_count > 0 && !word_char(previous)) {
            bool procedure = false;
            size_t len = match_keyword(keywords, keyword_count, line + i, nocase, &procedure);
            if (len > 0) {
                out.put(background | (procedure ? COLOUR_PROCEDURE : keyword_colour), line + i, len);
                i += len;
                continue;
            }
        }
        if (one_of(c, BRACKETS)) {
            out.put(COLOUR_BRACKET, c);
        } else if (one_of(c, OPERATORS)) {
            out.put(background | COLOUR_OPERATOR, c);
        } else if (c == '"') {
            in_string = true;
            out.put(string_colour, c);
        } else {
            out.put(COLOUR_DEFAULT, c);
        }
        ++i;
    }
    end_line(out, end_marker);
    return 0;
}

namespace {

// Extended keys arrive as a prefix (0 or 224) and a scan code; they are
// returned as KEY_EXTENDED + scan code.
constexpr int KEY_EXTENDED = 0x100;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_HOME = KEY_EXTENDED + 71;
constexpr int KEY_UP = KEY_EXTENDED + 72;
constexpr int KEY_PGUP = KEY_EXTENDED + 73;
constexpr int KEY_END = KEY_EXTENDED + 79;
constexpr int KEY_DOWN = KEY_EXTENDED + 80;
constexpr int KEY_PGDN = KEY_EXTENDED + 81;

// An extended key takes two reads, and both must happen here or the scan code would be taken for
// the next key.
int read_prompt_key(const char* prompt) {
    int key = wait_key_prompt(prompt, 0);
    if (key == 0 || key == 224) key = KEY_EXTENDED + console_getch();
    return key;
}

// The key as page_lines reports it: the scan code of an extended key.
int reported_key(int key) { return key >= KEY_EXTENDED ? key - KEY_EXTENDED : key; }

void blank_prompt_line() {
    SafeWriteFile("\r");
    set_text_attribute(COLOUR_DEFAULT);
    clear_to_eol(' ');
}

// Lines per page: the window height less two, at most count, at least one.
int page_size(int count) {
    int f = console_height() - 2;
    if (f > count) f = count;
    // Callers divide by this value, so a very low window must still give 1.
    if (f < 1) f = 1;
    return f;
}

// The start of the last page.
int last_page_start(int count, int f) {
    // With 50 lines and pages of 23 the last page starts at 46. With 46 lines the remainder is 0,
    // so the next line steps back a whole page, to 23.
    int start = count - count % f;
    if (start >= count) start = count - f;
    return start < 0 ? 0 : start;
}

void show_line(char** lines, int index, int title_attribute, int16_t end_marker, int16_t first_is_title,
               char** keywords, int keyword_count) {
    const char* text = lines[index] ? lines[index] : "";
    if (index == 0 && first_is_title) {
        int attribute = title_attribute & 0xFF;
        // A title attribute with bit 0x80 set and both bits of 0x18 clear is used as it is; any
        // other gets foreground 15, so 64 becomes 79.
        bool unchanged = (attribute & 0x80) && !(attribute & 0x18);
        if (!unchanged) attribute = (attribute & 0xF0) | 15;
        char buffer[1024];
        // The padding draws the title's background across 79 columns; a title longer than the
        // buffer is cut.
        std::snprintf(buffer, sizeof buffer, "%-79s", text);
        set_text_attribute(attribute);
        SafeWriteFile(buffer);
        set_text_attribute(COLOUR_DEFAULT);
        SafeWriteFile("\r\n");
    } else if (keywords && keyword_count > 0) {
        print_colourised(0, keywords, keyword_count, text, end_marker, 11, 0, 14, 0);
    } else {
        SafeWriteFile(text);
        SafeWriteFile("\r\n");
    }
    std::fflush(stdout);
}

}  // namespace

int page_lines(char** lines, int count, int title_attribute, int, int, int16_t end_marker, int16_t paging,
               int16_t first_is_title, char** keywords, int keyword_count) {
    if (!lines || count <= 0) return 0;
    // Nobody can answer a prompt, or see it: print everything once.
    if (paging && (!platform_console_is_terminal() || console_keyboard_closed())) paging = 0;
    int f = page_size(count);
    set_text_attribute(COLOUR_DEFAULT);
    console_clear(' ', -1);
    // Clears what an earlier listing left open, so that its string or comment does not colour this
    // one.
    print_colourised(1, nullptr, 0, nullptr, 0, 0, 0, 0, 0);
    int key = 0;
    int start = 0;
    for (;;) {
        bool restart = false;
        for (int i = start; i < count && !restart; ++i) {
            show_line(lines, i, title_attribute, end_marker, first_is_title, keywords, keyword_count);
            // The page size is taken anew after each line, so a resized window counts from the
            // next prompt on.
            f = page_size(count);
            // Page ends are multiples of f counted from the top of the array, not from start: with
            // f at 23 the prompts come after indexes 22 and 45.
            if (!paging || i == 0 || (i + 1) % f != 0) continue;
            int k = read_prompt_key(PAGER_MORE_PROMPT);
            key = reported_key(k);
            blank_prompt_line();
            // The switch looks at k, not at key, because reported_key makes Home equal to the
            // letter G (both 71).
            switch (k) {
                case KEY_ESCAPE:
                    return KEY_ESCAPE;
                case KEY_HOME:
                    start = 0;
                    restart = true;
                    break;
                case KEY_PGUP:
                case KEY_UP:
                    // The page just shown began at i + 1 - f, so the one before it begins f lines
                    // earlier: at i = 45 with f = 23 that is 0.
                    start = std::max(0, i + 1 - 2 * f);
                    restart = true;
                    break;
                case KEY_END:
                    start = last_page_start(count, f);
                    restart = true;
                    break;
                case KEY_PGDN:
                case KEY_DOWN:
                    // The loop simply goes on after a clear; other keys go on without one, so the
                    // text scrolls.
                    console_clear(' ', -1);
                    break;
                default:
                    break;
            }
            if (restart) console_clear(' ', -1);
        }
        if (restart) continue;
        if (!paging) return key;
        set_text_attribute(112);
        SafeWriteFile(PAGER_END_PROMPT);
        set_text_attribute(COLOUR_DEFAULT);
        clear_to_eol(' ');
        // The end prompt is already on the screen in its own attribute, so no prompt text is
        // passed.
        int k = read_prompt_key(nullptr);
        key = reported_key(k);
        if (k == KEY_ESCAPE) {
            blank_prompt_line();
            return KEY_ESCAPE;
        }
        if (k == KEY_PGUP || k == KEY_UP) {
            // One page before the last: 50 lines with pages of 23 give 46 - 23 = 23.
            start = std::max(0, last_page_start(count, f) - f);
        } else if (k == KEY_HOME) {
            start = 0;
        }
        // A key not handled above, End and PgDn among them, leaves start as it was, and the lines
        // from there on are shown again.
        console_clear(' ', -1);
    }
}

int yarelListScript(yarelInterp* interp, char** lines, int count, int16_t end_marker, int16_t paging) {
    if (!interp || !interp->commands || interp->command_count <= 0)
        return page_lines(lines, count, 64, 0, 0, end_marker, paging, 0, nullptr, 0);
    std::vector<std::string> words;
    for (int i = 0; i < interp->command_count; ++i)
        if (interp->commands[i].name && interp->commands[i].name[0]) words.emplace_back(interp->commands[i].name);
    // The procedures the text defines: the word after "proc" or "sub" and a
    // blank or tab, in the lines joined without separators.
    std::string text;
    for (int i = 0; i < count; ++i)
        if (lines && lines[i]) text += lines[i];
    for (const char* opener : {"proc", "sub"}) {
        const size_t len = std::strlen(opener);
        for (size_t at = text.find(opener); at != std::string::npos; at = text.find(opener, at + 1)) {
            size_t name = at + len;
            // Skips words such as "process" that merely begin with the opener.
            if (name >= text.size() || (text[name] != ' ' && text[name] != '\t')) continue;
            ++name;
            size_t end = name;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
            // The "#" is the mark by which match_keyword tells a procedure from a command.
            if (end > name) words.push_back("#" + text.substr(name, end - name));
        }
    }
    // Longest first, so that a longer name wins over its prefix.
    std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        // The mark is left out of the length, since it is not part of the name. The sort is stable
        // and commands were added first, so a command wins over a procedure of the same name.
        auto length = [](const std::string& w) { return w.size() - (w[0] == '#' ? 1 : 0); };
        return length(a) > length(b);
    });
    // These pointers lead into the strings of words, which must not be changed or moved until
    // page_lines returns.
    std::vector<char*> keywords;
    keywords.reserve(words.size());
    for (std::string& w : words) keywords.push_back(w.data());
    return page_lines(lines, count, 64, 0, 0, end_marker, paging, 0, keywords.data(), int(keywords.size()));
}
