// List text and backslash escaping. Lists are plain text; the splitters turn
// list text into string arrays (owned by the caller, freed with argv_free),
// the joiners turn words back into list text (heap strings owned by the
// caller). The splitters differ on purpose: each rule belongs to its routine.
#pragma once
#include <cstddef>
#include <stdint.h>

#include <string>

// The general splitter (also handed to plug-ins). *holder must be null on
// entry; a grouped empty element gives a null slot. Returns the element count.
int TclTokenised3(const char* text, char*** holder, int16_t count_only);
// The splitter of the list-walking commands: a tab is no separator, braces
// and quotes group. *newline_after_quote (may be null) is set to 1 when a
// closing quote is followed by a line end.
int yarelSplitList(const char* text, char*** holder, int* newline_after_quote,
                   int16_t count_only, int16_t keep_empty);
// The elements TclTokenised3 would store, each handed to each in turn (a
// null slot as the empty text) without storing any.
void yarelEachTclElement(const char* text, void (*each)(void* context, const char* element, size_t length),
                         void* context);
// As yarelEachTclElement, with in_text set when the element's bytes are one
// run of text itself: element then points into text and is not terminated.
void yarelEachTclSpan(const char* text, void (*each)(void* context, const char* element, size_t length, bool in_text),
                      void* context);
// The elements yarelSplitList would store with empty elements kept, each
// handed to each in turn (is_null set for a null slot, whose text is empty),
// with in_text set when the element's bytes are one run of text itself:
// element then points into text and is not terminated.
void yarelEachListSpan(const char* text,
                       void (*each)(void* context, const char* element, size_t length, bool is_null, bool in_text),
                       void* context, int* newline_after_quote);
// The elements yarelSplitList gives with empty elements kept (or dropped,
// keep_empty false), one at a time, without storing the others.
class yarelListWalk {
public:
    explicit yarelListWalk(const char* text, bool keep_empty = true);
    // Moves to the next element; false when there is none left. The element
    // read before is gone then.
    bool next();
    // The element: length() bytes at data() (not terminated when the
    // element is one run of the text); bytes() is a terminated copy.
    const char* data() const { return run_ ? text_ + from_ : pending_.data(); }
    size_t length() const { return len_; }
    const std::string& bytes() const;
    // True when the element is one run of the text, which then begins at
    // place().
    bool in_text() const { return run_ && len_ > 0; }
    const char* place() const { return text_ + from_; }
    // True when the element is the splitter's null slot (grouped and empty).
    bool is_null() const { return null_when_empty_ && len_ == 0; }
    bool null_when_empty() const { return null_when_empty_; }
    // True once a closing quote followed by a line end has been passed.
    bool newline_after_quote() const { return quote_line_end_; }
    // True while the walk stands inside a quote or a brace group (at the
    // end of the text: one was never closed).
    bool inside_group() const { return in_quote_ || depth_ > 0; }
    // Goes on in text, a copy of the text walked so far (same bytes).
    void rebase(const char* text) { text_ = text; }

private:
    void take(size_t i);
    void clear();
    bool hand_out(bool null_when_empty);
    const char* text_;
    size_t total_ = 0, i_ = 0, end_ = 0;
    // The element so far: len_ bytes, while run_ the run of the text at
    // from_ (pending_ then holds a copy only once bytes() asks for one),
    // else the bytes in pending_.
    mutable std::string pending_;
    size_t len_ = 0;
    size_t from_ = 0;
    bool run_ = false;
    bool keep_empty_;
    bool group_ = false, in_quote_ = false;
    int depth_ = 0;
    char prev_ = 0;
    bool quote_line_end_ = false, finished_ = false, clear_ = false, null_when_empty_ = false;
};
// At least as many elements as either splitter gives for the len bytes of
// text (one per blank, tab or line end and one more, and no more than half
// the bytes and one more): room to reserve before a split.
size_t yarelListElementsAtMost(const char* text, size_t len);
// Element count as yarelSplitList counts it with empty elements kept.
int yarelListLength(const char* text);
// Words separated by blanks, tabs and line ends; quotes and braces group;
// empty elements dropped.
int yarelSplitWords(const char* text, char*** holder, int16_t count_only);
// Lines at brace depth 0, trimmed, empty ones dropped.
int yarelSplitLines(const char* text, char*** holder);

// Joins words into list text: "{}" for an empty word, braces around a word
// holding a blank or tab unless it begins with "{". limit > 0 caps the count.
char* yarelBuildList(char** words, int count, int limit);
// Joiner of the command trace: *holder must be null; braces only on blanks;
// a single word is copied as it is. Returns *holder.
char* yarelArgvToList(char** holder, int count, char** words);
// Joiner of `let`: words from index first on; strips outer brace runs of a
// braced word in place, braces words with a blank or tab.
char* yarelJoinArgs(char** words, int count, int first);

// New heap string with \ doubled and $ [ ] { } preceded by a backslash.
char* yarelEscapeString(const char* text);
// Decodes \r \n \t and drops the backslash of any other pair, in place.
char* yarelUnescapeString(char* text);
