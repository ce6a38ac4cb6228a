// The tokenizer: cuts script text into tokens (pieces of words, braced text,
// bracketed commands, variable references, separators, ends of commands)
// without copying it. A token is a pair of positions into the caller's text.
#pragma once
#include <stdint.h>

enum yarelTokenKind : int32_t {
    PT_ESC = 0,      // a plain word, a double-quoted stretch, or a piece of one
    PT_STR = 1,      // the inside of a {braced} text; also a lone $
    PT_CMD = 2,      // the inside of a [bracketed] command
    PT_VAR = 3,      // a variable name after $ (maybe with a subscript)
    PT_SEP = 4,      // blanks, tabs and CRs inside a command
    PT_EOL = 5,      // an end of command
    PT_EOF = 6,      // the end of the text
    PT_FLOAT = 7,    // never produced
    PT_NONE = 8,     // never produced
    PT_EXPAND = 9,   // the {*} prefix
    PT_UNKNOWN = 10, // never produced
};

// Names of the token kinds, indexed by kind ("PT_ESC" .. "PT_UNKNOWN").
extern const char* const yarelTokenNames[11];

struct yarelParser {
    const char* text;             // the whole text
    const char* p;                // current position
    int32_t len;                  // characters not yet consumed
    const char* start;            // first character of the current token
    const char* end;              // last character (inclusive; start - 1 when empty)
    int32_t type;                 // kind of the current token
    int32_t inside_quotes;        // inside a double-quoted stretch
    int32_t has_subscript;        // the variable token has a (subscript)
    const char* subscript_start;  // first character inside the parentheses
    const char* subscript_end;    // position of the closing parenthesis
    int32_t subscript_len;        // characters between the parentheses
};

// Starts a parser on text (a null text is the empty text).
void yarelParserInit(yarelParser* parser, const char* text);
// Starts a parser on the first len characters of text (a piece of a longer
// text, such as the inside of a bracketed command, read in place).
// (Inline: every evaluation starts one.)
inline void yarelParserInitRange(yarelParser* parser, const char* text, int32_t len) {
    if (!text) {
        text = "";
        len = 0;
    }
    parser->text = text;
    parser->p = text;
    parser->len = len < 0 ? 0 : len;
    parser->start = nullptr;
    parser->end = nullptr;
    parser->type = PT_EOL;
    parser->inside_quotes = 0;
    parser->has_subscript = 0;
    parser->subscript_start = nullptr;
    parser->subscript_end = nullptr;
    parser->subscript_len = 0;
}

// Reads the next token: 0, or 1 for a malformed token ($( or $), an unclosed
// ${, or {*} followed by a blank or tab).
int yarelNextToken(yarelParser* parser);

// The scanning routines behind yarelNextToken (each starts at parser->p).
int yarelScanEol(yarelParser* parser);
int yarelScanCommand(yarelParser* parser);
int yarelScanVariable(yarelParser* parser);
int yarelScanBrace(yarelParser* parser);
int yarelScanWord(yarelParser* parser);
int yarelSkipComment(yarelParser* parser);

// Length of the current token (0 for an empty one).
inline int yarelTokenLength(const yarelParser* parser) {
    return parser->start && parser->end >= parser->start ? (int)(parser->end - parser->start + 1) : 0;
}
