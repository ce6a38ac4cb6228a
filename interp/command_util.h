// Small routines of the engine and the core's command families that are not
// part of the command kit: character classes, bracket matching, heap copies
// of std::string texts, and calling a handler or a command with given words.
// Frames, case-blind comparison, number readers and result setters live in
// the command kit (interp/command_kit.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "interp/yarel_records.h"
#include "support/strings.h"

namespace command_util {

// ASCII character classes (inline: the expression passes test every
// character with them).
inline bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
// A blank or a tab (support/strings.h).
inline bool is_blank(char c) { return is_blank_or_tab(c); }

// 0-based index of the character closing the bracket at t[start], or npos.
size_t matching_close(const std::string& t, size_t start, char open, char close);

// True when s holds a blank or a tab.
bool has_blank_or_tab(const char* s);

// Appends text (null reads as "") as an element of a listing: in braces when
// it holds a blank or a tab, else as it is; an empty text is written "{}"
// when braces_for_empty is set, else adds nothing. The rule of the
// dictionary text and of the array and variable listings.
void append_list_element(std::string& out, const char* text, bool braces_for_empty = true);
// The bytes append_list_element writes for text.
size_t list_element_size(const char* text, bool braces_for_empty = true);

// A new heap copy of text (kit::dup_text of its bytes); null when memory
// runs out.
char* heap_copy(const std::string& text);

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
