// How the list commands write elements back into list text. The list
// families (access, building, queues) share these rules; each command says
// which one it uses, and the differences are visible to scripts:
//
//  - blank-or-tab: braces around an element holding a blank or a tab,
//    whatever its first character; an empty element adds nothing, not even
//    its separator;
//  - escaped (lappend): a backslash before { } [ ] $ and \, then "{}" for an
//    empty element and braces when the escaped text holds a blank (a tab
//    does not count).
//
// The canonical rule is yarelBuildList (interp/list_text.h).
#pragma once

#include <string>
#include <string_view>

#include "support/heap_strings.h"

struct yarelListIndex;

namespace list_elements {

// The string array of one split, freed with the holder; a null slot (an
// empty grouped element) reads as "".
struct Elements {
    char** items = nullptr;
    int count = 0;
    Elements() = default;
    ~Elements() { argv_free(&items, count > 0 ? count : 0); }
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;
    const char* at(int i) const { return items && items[i] ? items[i] : ""; }
};

// True when text holds a blank or a tab; false for null.
bool has_blank_or_tab(const char* text);
// True when text holds a blank; false for null.
bool has_blank(const char* text);

// Appends text ("" for null) written by the blank-or-tab rule, without any
// separator; an empty text appends nothing.
void write_blank_or_tab(std::string& out, const char* text);
// Appends elements[first..last-1] by the blank-or-tab rule, separated by
// single blanks (an empty element adds neither text nor blank). A blank goes
// before the first written element when out is not empty and lead_blank is
// set. Returns true when something was written.
bool join_blank_or_tab(std::string& out, char* const* elements, int first, int last, bool lead_blank);

// The element index of a list word whose elements every splitter gives
// alike (see yarelSimpleList): kept with the value, or the plain list's, or
// built for the borrowed word now (only when it is simple); null for any
// other word. Such a list's elements are none of them empty, none holds a
// blank or a tab and none begins with a brace, so every rule writes each
// as it stands.
const yarelListIndex* simple_list_index(const char* text);
// The same when the index is kept already; null without building one.
const yarelListIndex* kept_simple_list_index(const char* text);
// True when the list word is a simple list written canonically (see
// yarelCanonicalSimpleList): *text is its bytes and *count the number of its
// elements. Always false with the caches off, where every list is split as
// a check of both ways.
bool canonical_simple_word(const char* word, std::string_view* text, int32_t* count);
// Appends elements [from, to) of a simple list's index, one blank between
// them.
void join_simple(std::string& out, const yarelListIndex& index, int first, int last);

// Appends elements [first, last) of a canonical simple list of count
// elements (see yarelCanonicalSimpleList) as the run of its text they
// stand in.
void join_canonical(std::string& out, std::string_view text, int first, int last, int count);

// Appends text with a backslash before each of { } [ ] $ and \ (the same
// characters yarelEscapeString protects).
void yarelEscapeListElement(std::string& out, const char* text);
// Appends text written by the escaped rule of lappend.
void write_escaped(std::string& out, const char* text);

}  // namespace list_elements
