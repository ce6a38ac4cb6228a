// Tokenised texts kept for the evaluator. The tokens of a text depend on
// nothing but its characters, so a text that is evaluated again and again (a
// procedure body, a loop body or condition, a bracketed command inside them)
// is cut into tokens once, and later evaluations replay the recorded tokens:
// every token leaves the tokenizer state exactly as reading it afresh would.
//
// An entry is found by the text's address and length and used only when the
// text still holds exactly the characters it was made from (they are kept in
// the entry and compared), so a changed text (a redefined procedure, a body
// held in a variable that was assigned) is never served from the cache. A
// text is recorded only when it is seen a second time, and the cache is
// bounded: texts above a size limit are never kept, and the whole cache is
// emptied when its total size passes its limit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interp/tokenizer.h"

// One token as the tokenizer left its state after reading it; offsets count
// from the start of the text (-1 for a null start).
struct yarelCachedToken {
    int32_t type;           // the token kind, or -1 for a malformed token
    int32_t start;          // parser start
    int32_t end;            // parser end
    int32_t p;              // parser position after the token
    int32_t subscript_start;
    int32_t subscript_end;
    int32_t subscript_len;
    int32_t len;            // characters from start to end (0 when end is before start)
    uint8_t inside_quotes;
    uint8_t has_subscript;
    uint8_t end_null;       // parser end was null
    // For a token that is a whole command word: the interpreter and the
    // position in its command table of the record the word named when it
    // was last looked up (the evaluator checks the record's name before it
    // uses it; -1 for none yet).
    mutable const void* cmd_interp;
    mutable int32_t cmd_index;
    // The version of the command tables (yarelInterpLayer.table_version)
    // at which the record there was last found to have the word's name
    // (0 for never): while the tables are unchanged, no record has moved
    // or been renamed, so a command word that is this token alone names
    // that record still.
    mutable uint64_t cmd_version;
};

// The bytes of room each recorded text keeps for its evaluator: what the
// evaluator has learnt about the text's tokens once, to use on every replay.
// They are zero when the text is recorded (again).
enum { YAREL_TOKEN_NOTES = 96 };

struct yarelTokenList {
    const yarelCachedToken* tokens = nullptr;
    int32_t count = 0;      // the last one is PT_EOF or malformed
    void* entry = nullptr;  // the entry held for the list
    unsigned char* notes = nullptr;  // the entry's YAREL_TOKEN_NOTES bytes
    int32_t* holds = nullptr;        // the entry's count of evaluations holding it
};

// The recorded tokens of the len characters at text, or false when the text
// is not (yet) recorded. The entry is held (never dropped or replaced) until
// yarelReleaseTokens, so nested evaluations can use the cache meanwhile.
bool yarelCachedTokens(const char* text, int32_t len, yarelTokenList* out);
// Gives the entry of a list back (done in line: every evaluation does it).
inline void yarelReleaseTokens(yarelTokenList* list) {
    if (!list || !list->entry) return;
    if (*list->holds > 0) --*list->holds;
    list->entry = nullptr;
    list->tokens = nullptr;
    list->count = 0;
    list->notes = nullptr;
    list->holds = nullptr;
}

// Loads token i of a list into the parser (which was started on the text).
void yarelLoadCachedToken(yarelParser* parser, const yarelCachedToken& token);

// Drops every recorded text that is not held.
void yarelClearTokenCache();
