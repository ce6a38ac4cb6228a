// The value cache's working state (see value_cache.h): the borrowed words of
// the running read-only command, the element indexes of the last list
// values read, the texts kept for value blocks, the layout of the list last
// edited in place, the plain list last appended to and the result lent from
// a value block. The record is a member of the interpreter layer's record
// (interp_layer_state.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/value_cache.h"
#include "interp/value_mark.h"
#include "interp/yarel_records.h"

enum { YAREL_INDEXED_VALUES = 4, YAREL_BORROWED_MAX = 8 };

// One remembered list value: the block, its length, its two ends (so a
// block written behind the variable routines' back is not taken for the
// value it held) and its elements.
struct yarelIndexedValue : yarelValueMark {
    std::unique_ptr<yarelListIndex> index;
};

// One remembered dictionary text that is a variable's value, with its key
// index.
struct yarelIndexedDict : yarelValueMark {
    std::unique_ptr<yarelDictIndex> index;
};

// A text kept for a value block, with its key index once asked for.
struct yarelKeptValueText {
    uint64_t stamp = 0;
    std::string text;
    // The table the text was written from, when a lookup in it answers for
    // the text (see yarelKeepText); read only while its version is stamp.
    const hash_table* table = nullptr;
    std::unique_ptr<yarelDictIndex> index;
};

struct yarelReadOnlyCommand {
    yarelCmdHandler handler;
    yarelReadOnlyTest test;
};

// A word pinned by a running command: the block it is in (a variable's
// value) and its length, and the copy once one was made.
struct yarelPinnedWord {
    const char* block = nullptr;
    size_t len = 0;
    std::unique_ptr<std::string> copy;
    bool live = false;
};

struct yarelValueCacheState {
    bool on = true;
    bool env_read = false;
    // The borrowed words of the running read-only command.
    const char* borrowed[YAREL_BORROWED_MAX] = {};
    size_t borrowed_len[YAREL_BORROWED_MAX] = {};
    const char* borrowed_twin[YAREL_BORROWED_MAX] = {};
    int borrowed_count = 0;
    yarelIndexedValue values[YAREL_INDEXED_VALUES];
    int next_slot = 0;
    int used = 0;  // slots that hold a value
    // The key indexes of the last dictionary texts read from variables.
    yarelIndexedDict dicts[2];
    int next_dict = 0;
    // The commands marked as readers when the command libraries were
    // installed; the reset keeps them, as the process reset keeps the hooks.
    std::vector<yarelReadOnlyCommand> read_only;
    // Texts kept for value blocks.
    std::unordered_map<const char*, yarelKeptValueText> kept;
    // The layout of the list value last edited in place, if any.
    yarelIndexedValue layout_of;
    std::unique_ptr<yarelListLayout> layout;
    // The plain list last appended to, if any, and its element count.
    yarelValueMark plain_of;
    int64_t plain_count = 0;
    // The last variable's value found to be a copy of a plain list (a link's
    // text, say), and its element count.
    yarelValueMark plain_copy;
    int64_t plain_copy_count = 0;
    // The plain list's block that copy was found equal to (null once that
    // block changed or went).
    const char* plain_copy_of = nullptr;
    // The result lent from a value block, if any, and the result block it
    // stands in for (given back to the result when the lent one goes).
    yarelInterp* lent_interp = nullptr;
    const char* lent_block = nullptr;
    char* lent_spare = nullptr;
    // The value with a gap, if any: its variable and block, the length of
    // its text, and the gap_len unused bytes at gap_at.
    yarelVar* gap_var = nullptr;
    char* gap_block = nullptr;
    size_t gap_text_len = 0;
    size_t gap_at = 0;
    size_t gap_len = 0;
    int gap_kept_lookups = 0;
    // The commands marked as keeping a gap when the command libraries were
    // installed; the reset keeps them, as it keeps the readers.
    std::vector<yarelCmdHandler> gap_keepers;
    // The commands marked as keeping a lent result, kept by the reset too.
    std::vector<yarelCmdHandler> lent_keepers;
    // The commands marked as taking the result as a word, with their
    // tests, kept by the reset.
    struct ResultTaker {
        yarelCmdHandler handler;
        yarelResultWordTest test;
    };
    std::vector<ResultTaker> result_takers;
    // What the last handlers asked about keep (a gap, a lent result),
    // direct-mapped by the handler's address: a loop body asks about the
    // same few handlers at every pass. Cleared when a mark is added.
    struct HandlerKind {
        yarelCmdHandler handler = nullptr;
        bool keeps_gap = false;
        bool keeps_lent = false;
    };
    HandlerKind kinds[16];
    // The pinned words (a handle is a place here) and how many of them are
    // live and not yet copied.
    std::vector<yarelPinnedWord> pins;
    int pins_uncopied = 0;
};
