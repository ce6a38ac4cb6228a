// What the interpreter remembers about variable values between commands, so
// that a script reading the same unchanged list again and again does not pay
// for the whole text on every read:
//
// - borrowed words: a word made of one $name reference to a plain variable
//   is handed to a command that only reads its words (lindex, llength,
//   dict get ...) as the variable's own value text instead of a copy. Every
//   other command gets its copy as before; a word is copied as soon as
//   anything else could run before the command (a bracketed command, a
//   structure member read) or a piece is appended to it.
// - result words: a bracketed command's long result given to set as its
//   value word is the interpreter's result block itself, which set makes
//   the variable's value (lent back as the result) instead of copying it
//   twice.
// - pinned words: foreach walks a borrowed list where it stands, copying it
//   only before its body could change it.
// - the element index of a list value: the elements of a variable's value
//   as yarelSplitList gives them, kept until the value changes. A value is
//   known by its block's address, its length and its first and last bytes;
//   every routine that writes a value in place or frees it drops the record
//   (yarelValueChanged, which the variable routines call).
//
// The commands see exactly the texts they saw before: a borrowed word is a
// terminated text with the value's characters, and a cached element is the
// element the splitter would give. YAREL_NO_CACHE=1 in the environment at
// start turns every cache of the evaluator off (the differential test runs
// each script both ways and compares).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interp/yarel_records.h"

class hash_table;

// The elements of a list text as yarelSplitList gives them with empty
// elements kept: count, the newline-after-quote flag and each element. An
// element that is one run of the text is kept as its place there (the index
// lives only as long as that text stays unchanged at its address); the
// others (a tab dropped from the middle, a line end joined, a long run) are
// copied into the pool as a 32-bit length, the bytes and a terminator.
struct yarelListIndex {
    static constexpr uint8_t kPooled = 255;
    int32_t count = 0;
    int quote_line_end = 0;
    bool open_end = false;          // the split ended inside a quote or a brace group
    const char* text = nullptr;     // the text the places are in
    std::vector<uint32_t> starts;   // element i: its place in text, or in pool
    std::vector<uint8_t> lengths;   // element i: its length, or kPooled
    std::string pool;
    // Whether the text holds none of a quote, brace, bracket, backslash,
    // tab, CR or LF (see yarelSimpleList): -1 not yet known, else 0 or 1.
    mutable int8_t simple_text = -1;
    // Element i, count bytes from at(i) (not terminated when in the text).
    const char* at(int32_t i) const {
        const size_t k = (size_t)i;
        return lengths[k] == kPooled ? pool.data() + starts[k] + 4 : text + starts[k];
    }
    size_t length(int32_t i) const {
        const size_t k = (size_t)i;
        if (lengths[k] != kPooled) return lengths[k];
        uint32_t n;
        memcpy(&n, pool.data() + starts[k], 4);
        return n;
    }
    // Adds an element: its place when it lies in text (in_text), else a copy.
    void add(const char* element, size_t n, bool in_text);
};

// The key index of a dictionary text: its elements as TclTokenised3 gives
// them and, for each key (an element at an even place), the place of its
// first occurrence, in an open table of places (a power of two of slots,
// each the place plus one, 0 for none) probed from the key's hash.
struct yarelDictIndex {
    yarelListIndex elements;
    std::vector<uint32_t> slots;
    // The place of the first occurrence of key, or -1.
    int32_t find_first(std::string_view key) const;
    // Records place as key's first occurrence unless the key has one.
    void add_key(int32_t place);
};

// Texts written from a value block's data (a dictionary variable's table,
// whose value block holds only "<dict>"), kept with a stamp (the table's
// version) until the block changes or goes: the text of block with stamp,
// or null.
const std::string* yarelKeptText(const char* block, uint64_t stamp);
// Keeps text for block and stamp (replacing what was kept for it). table,
// when given, is the table the text was written from at that stamp, and
// splitting the text gives back each of its keys and values as the table
// holds them, in its listing order: a lookup in the table then answers what
// a search of the text would (yarelKeptDictTable).
const std::string* yarelKeepText(const char* block, uint64_t stamp, std::string text,
                                 const hash_table* table = nullptr);
// The table a kept text was written from, when text is that kept text lent
// to the running command as a word, it was kept with its table and the
// table is still as it was then; else null.
const hash_table* yarelKeptDictTable(const char* text);
// The key index of text when text is a kept text, or a variable's value
// (a dictionary handed to a procedure, say), lent to the running command as
// a word (built on first use and kept until the text changes), else null.
const yarelDictIndex* yarelKeptDictIndex(const char* text);

// A command handler that may be given borrowed words, with a test of its
// words (null: always) that says whether this call only reads them.
typedef bool (*yarelReadOnlyTest)(int argc, char** argv);
void yarelMarkReadOnlyCommand(yarelCmdHandler handler, yarelReadOnlyTest test);
// True when a call of handler with these words may be given borrowed words.
bool yarelCommandReadsOnly(yarelCmdHandler handler, int argc, char** argv);

// False when YAREL_NO_CACHE was set at start (or yarelSetValueCaches off).
bool yarelValueCachesOn();
void yarelSetValueCaches(bool on);

// The words of the running command that are variable values: set by the
// evaluator around a read-only handler's call.
// twins, when given, holds for each word that is a link's text the value
// block of the variable at the end of the link's chain (else null): when it
// holds the same text, the word is read through that block's index.
void yarelBorrowedWordsBegin(const char* const* texts, const size_t* lengths, int n,
                             const char* const* twins = nullptr);
void yarelBorrowedWordsEnd();
// The length of text when it is a borrowed word of the running command.
bool yarelBorrowedLength(const char* text, size_t* len);

// The element index of text when text is a borrowed word of the running
// command (built on first use and kept with the value), else null: the
// caller splits the text itself.
const yarelListIndex* yarelCachedListIndex(const char* text);
// The same when the index is kept already; null without building one.
const yarelListIndex* yarelFoundListIndex(const char* text);
// Simple lists: a text holding none of a quote, brace, bracket, backslash,
// tab, CR or LF splits alike under every splitter (yarelSplitList,
// TclTokenised3, yarelSplitWords): its elements are its runs of bytes other
// than blanks. True when index, the element index of text (len bytes), is
// of such a text; the answer is kept with the index.
bool yarelSimpleList(const yarelListIndex& index, const char* text, size_t len);
// True when the len bytes at text are a simple list, without an index.
bool yarelSimpleText(const char* text, size_t len);
// True when the len bytes at text are a simple list written canonically:
// one blank between elements and none before the first or after the last
// (so that any run of its elements is the run of text they stand in); sets
// *count to the number of elements. False for an empty text.
bool yarelCanonicalSimpleList(const char* text, size_t len, int64_t* count);
// The element index of the plain list that text is, or is a copy of (see
// yarelPlainList), built on first use and kept with the list's own block
// (or with text's, a variable's value found to be such a copy before): its
// elements are text's too, though they may point into the list's block.
// Null when text is no such list.
const yarelListIndex* yarelPlainListIndex(const char* text);
// The element index kept for the value block val of length len, taken out
// of the cache (lappend extends it and keeps it again), or null.
std::unique_ptr<yarelListIndex> yarelTakeListIndex(const char* val, size_t len);
// Keeps index, taken for the first old_len bytes of the value block val,
// for the whole len bytes of it now: the old text, a blank and the text of
// the elements appended, whose elements the index gains. Nothing is kept
// where the old text's end could join what follows it when the whole is
// split (it ends inside a quote or a brace group, or with a blank, tab or
// line end), nor when the appended text begins with one.
void yarelExtendListIndex(const char* val, size_t old_len, size_t len, std::unique_ptr<yarelListIndex> index);

// Plain lists: a value that lappend built of plain words alone (none empty,
// none with a blank, tab, line end, brace, bracket, quote, dollar or
// backslash), one blank between them. The list splitter gives exactly those
// words back, each a run of the text, so such a list needs no index for its
// count or for one element. The count of the list last appended to is kept
// with its block until the value changes (yarelDropValueCache).
//
// Takes the count kept for the value block val, len bytes long as
// yarelValueLength has just measured it, out of the cache (the append puts
// it back), or -1.
int64_t yarelTakePlainListCount(const char* val, size_t len);
// Keeps count as the element count of the plain list in the len bytes of
// the value block val.
void yarelKeepPlainListCount(const char* val, size_t len, int64_t count);
// True when text is the plain list kept, its value block or a copy of its
// text (a word copied because a bracketed command ran before its command),
// with the list's length and count.
bool yarelPlainList(const char* text, size_t* len, int64_t* count);

// Lent results: a command whose result is the whole value of a variable
// (lappend) may make the interpreter's result that value block itself
// instead of a copy. The result stays lent until the next result is set
// (yarelSetResult gives the block back without freeing it) or the value is
// about to change (yarelDropValueCache, which then copies the result out
// first). False when the result was not lent; the caller sets it as usual.
bool yarelLendResult(yarelInterp* interp, char* val, size_t len);
// Gives a lent result back before interp's result is replaced or freed,
// without freeing the block: the result becomes the block it stood in for,
// emptied (null when there was none).
void yarelReturnLentResult(yarelInterp* interp);
// Makes a lent result a copy of its own: before any command runs, so that
// nothing a command writes into a value in place can show in the result it
// leaves standing.
void yarelKeepLentResult();

// A bracketed command's long result as a word: when the command that is
// given it is one marked here, with a test of its words and of the word's
// place (null: any), the evaluator hands it the interpreter's result itself
// instead of a copy. Such a handler reads the word before it sets a result
// or runs anything that could; set makes the block its variable's value
// (yarelMoveResultIntoValue). Any other command, or anything that could set
// the result before the command runs, gets the copy as before.
typedef bool (*yarelResultWordTest)(int argc, char** argv, int word);
void yarelMarkResultTakingCommand(yarelCmdHandler handler, yarelResultWordTest test);
bool yarelCommandTakesResult(yarelCmdHandler handler, int argc, char** argv, int word);
// True when interp's result is lent from a variable's value (a word made of
// it may then be lent as that value is, see borrowed words).
bool yarelResultIsLent(const yarelInterp* interp);
// True when interp's result may stand as a word of the next command: a text
// of kLendResultFrom bytes or more (4,096) that is not lent from a value.
bool yarelResultMayBeWord(const yarelInterp* interp);
// Makes interp's result block the value block in *slot, which the caller
// has dropped from the caches (it is freed, or kept as the result's own
// block when small), and lends it back as the result: the variable and the
// result share the block until either changes. *len is the text's length.
// False, with nothing changed, when the result may not move.
bool yarelMoveResultIntoValue(yarelInterp* interp, char** slot, size_t* len);

// Pinned words: a command that runs commands of its own while it goes on
// reading a borrowed word (foreach walking its lists) pins the word. The
// text stays the variable's block while only commands marked as keeping a
// lent result or a gap run and the block is unchanged; before any other
// command runs, and before the block changes or goes (yarelDropValueCache),
// it is copied, and the pin reads the copy from then on.
//
// Pins text when it is a borrowed word of the running command: a handle,
// else -1 (the word is the command's own copy, which stays as it is).
int yarelPinWord(const char* text);
// Pins the len bytes at block, a variable's value (or a text kept for
// one) that a word still being built stands on, while a bracketed command
// among the same words runs: as yarelPinWord, for a word not yet handed to
// a command. A handle, else -1 (the caches are off).
int yarelPinValue(const char* block, size_t len);
// Where the pinned text is now (as many bytes as when it was pinned, and
// a terminator).
const char* yarelPinnedText(int pin);
// Ends the pin; its copy, if one was made, goes.
void yarelUnpinWord(int pin);

// Where the elements of a canonical list value start: a value that the list
// commands' canonical writer would write again unchanged from the elements
// the word splitter gives it (each element standing alone, one blank between
// elements), so that replacing element i is replacing its piece of the text.
// The starts after the last edit are kept unshifted with the shift beside
// them, so that a run of edits moving forward through the list costs only
// what each edit writes.
struct yarelListLayout {
    std::vector<uint32_t> starts;  // one per element
    int32_t shift_from = 0;        // starts from here on are off by shift
    int64_t shift = 0;
    int32_t count() const { return (int32_t)starts.size(); }
    size_t start(int32_t i) const {
        const int64_t at = starts[(size_t)i];
        return (size_t)(i >= shift_from ? at + shift : at);
    }
    // Where element i's piece ends in the text, len bytes long: at the
    // blank before the next element, or at the text's end.
    size_t end(int32_t i, size_t len) const { return i + 1 < count() ? start(i + 1) - 1 : len; }
    // The element at i grew by delta bytes (less when negative).
    void resized(int32_t i, int64_t delta);
};

// The layout kept for the value block val of length len, taken out of the
// cache (the caller keeps it again when the value still fits it), or null.
std::unique_ptr<yarelListLayout> yarelTakeListLayout(const char* val, size_t len);
// Keeps layout for the value block val of length len.
void yarelKeepListLayout(const char* val, size_t len, std::unique_ptr<yarelListLayout> layout);

// A list value edited in place with a gap: a run of lset edits moving
// through a long list would move the rest of the text on every edit that
// changes an element's length, so the value's block keeps a gap at the last
// edit instead (the text before it, unused bytes, then the rest of the text
// and its terminator; a terminator also starts the gap). Only lset's own
// in-place path reads such a block: the gap closes, the text becoming
// contiguous again, before anything else can reach the value or the result
// lent from it. Looking the variable up closes it (yarelFindVarInFrame and
// the other lookups), and so do changing, measuring or freeing the value
// (yarelDropValueCache, yarelValueLength), running any command but the
// handlers marked with yarelMarkGapKeepingCommand, reading a lent result out
// of a bracketed command or yarelEval, and emptying the caches.
//
// The variable whose value has a gap, or null.
yarelVar* yarelValueGapVar();
// Closes the gap (when there is one).
void yarelCloseValueGap();
// Closes the gap when var holds it, unless a lookup for an edit keeps it.
void yarelCloseValueGapOf(const yarelVar* var);
// Lookups between begin and end (lset's own) leave the gap as it is.
void yarelKeepGapForLookupBegin();
void yarelKeepGapForLookupEnd();
// The length of the text of var when var holds the gap (else false).
bool yarelGapTextLength(const yarelVar* var, size_t* len);
// The n bytes of var's text from its byte from on, read around the gap when
// var holds it; false when they lie beyond the text.
bool yarelValueTextRange(const yarelVar* var, size_t from, size_t n, std::string* out);
// A command handler that may run while a gap stays or a result is lent: it
// reaches variables only through the lookups and leaves the result alone
// but for its own.
void yarelMarkGapKeepingCommand(yarelCmdHandler handler);
// A command handler that may run while a result is lent (a gap is closed
// before it as before any other): it reaches variables only through the
// lookups and sets, and sets a result of its own, which gives the lent one
// back. A variable it changes that holds the lent result copies the result
// out first, as any change does.
void yarelMarkLentKeepingCommand(yarelCmdHandler handler);
// True when handler is one of those (marked as keeping a gap or a lent
// result): the words pinned stay uncopied while it runs.
bool yarelCommandKeepsPins(yarelCmdHandler handler);
// Called before a handler runs: unless handler is one of those, closes the
// gap and makes a lent result a copy of its own (yarelKeepLentResult).
void yarelValuesBeforeHandler(yarelCmdHandler handler);
// Called when an evaluation hands its result to a reader: closes the gap
// when the result is lent from the gapped value.
void yarelGapBeforeResultRead(const yarelInterp* interp);
// Replaces the bytes [from, to) of var's text (len bytes, with or without a
// gap) with the n bytes of piece, leaving the gap after the new piece; the
// block grows with room to spare when the gap is too small. False when
// memory runs out (the gap is then closed and the value unchanged). The
// caller checks that var is a plain variable without links.
bool yarelSpliceValueWithGap(yarelVar* var, size_t len, size_t from, size_t to, const char* piece, size_t n);

// Drops whatever is remembered about the value block at val (called before
// a value is written in place, moved or freed).
void yarelDropValueCache(const char* val);
// The same for a block that goes out of use unchanged but is kept, and may
// be given the same text again (the value of a parameter whose record is
// kept for the next call of a procedure): all but its element index goes.
// The index stays keyed by the block, checked as always before it is
// trusted; writing or freeing the block drops it (yarelDropValueCache).
void yarelDropValueCacheKeepingIndex(const char* val);

// Empties every cache (interpreter teardown, tests).
void yarelResetValueCaches();
