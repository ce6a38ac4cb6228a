// Small routines shared by the command families of the core: the level of
// the current frame, scopes of "::" names, character classes, ASCII
// case-blind comparison, bracket matching, heap copies of texts, integer
// texts, and calling a handler or a command with given words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "interp/yarel_records.h"

namespace command_util {

// Level of the current frame; 0 without an interpreter or a frame.
int frame_level(const yarelInterp* interp);

// The outermost frame (the global one); null without a frame.
yarelCallFrame* root_frame(yarelInterp* interp);

// True when name starts with "::".
bool has_global_prefix(const char* name);

// The frame a name lives in (the root frame for "::name") and, in *bare, the
// name without its prefix.
yarelCallFrame* scope_of(yarelInterp* interp, const char* name, const char** bare);

// True when error and exception texts are shown (verbose option or debug).
bool verbose_or_debug();

// ASCII character classes.
bool is_ascii_alpha(char c);
bool is_ascii_digit(char c);
// A blank or a tab.
bool is_blank(char c);
// True when c is not NUL and stands in set.
bool in_set(char c, const char* set);

// Equal texts when ASCII letters are folded; false when either is null.
bool equals_nocase(const char* a, const char* b);

// Equal texts when ASCII letters are folded (a's length counts whole).
bool equals_nocase(const std::string& a, const char* b);

// 0-based index of the character closing the bracket at t[start], or npos.
size_t matching_close(const std::string& t, size_t start, char open, char close);

// True when s holds a blank or a tab.
bool has_blank_or_tab(const char* s);

// A new heap copy of s ("" for null); null when memory runs out.
char* dup_text(const char* s);
// A new heap copy of text; null when memory runs out.
char* heap_copy(const std::string& text);

// An integer read from the start of text (blanks, sign, digits), limited to
// the 32-bit range; 0 when there is no number or text is null.
int32_t read_int(const char* text);

// Decimal text of v.
std::string int64_text(int64_t v);

// Sets the interpreter result to the decimal text of v.
void set_result_int(yarelInterp* interp, int64_t v);

// Runs handler with the given words (the command word first).
int run_handler(yarelInterp* interp, yarelCmdHandler handler, std::vector<std::string> words);

// Runs the registered command words[0] with heap copies of the words; -1
// when no such command is registered.
int run_command(yarelInterp* interp, std::vector<std::string> words);

// Words handed to a handler: heap copies that the handler may change in
// place, ended by a null entry and freed when the call is over.
struct Words {
    std::vector<char*> list;
    explicit Words(std::initializer_list<const char*> words);
    explicit Words(const std::vector<std::string>& words);
    ~Words();
    Words(const Words&) = delete;
    Words& operator=(const Words&) = delete;
    int count() const { return (int)list.size() - 1; }
    char** data() { return list.data(); }
    // False when a copy could not be made.
    bool ok() const;
};

}  // namespace command_util
