// The tokenizer. Every routine consumes characters only while len says some
// remain, so no token ever reads past the end of the text, whatever the text
// ends with (a backslash, an open brace, a lone $).
#include "interp/tokenizer.h"

#include <cstring>

// Cuts script text into tokens, one per yarelNextToken call, by looking at the next character and
// the kind of the token before it. The scanner it picks sets start, end and type and leaves p
// after what it consumed. The old type is therefore input as well as output: it decides whether a
// brace opens a group, a # starts a comment and blanks separate words. inside_quotes likewise
// lasts between calls, so a quoted stretch goes on after a variable or command within it.
const char* const yarelTokenNames[11] = {"PT_ESC", "PT_STR",   "PT_CMD",  "PT_VAR",
                                         "PT_SEP", "PT_EOL",   "PT_EOF",  "PT_FLOAT",
                                         "PT_NONE", "PT_EXPAND", "PT_UNKNOWN"};

// Does no check of its own: the caller must know that n characters remain, and p and len must move
// together.
static inline void advance(yarelParser* p, int n) {
    p->p += n;
    p->len -= n;
}

static inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

static inline bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.';
}

void yarelParserInit(yarelParser* parser, const char* text) {
    yarelParserInitRange(parser, text, text ? (int32_t)strlen(text) : 0);
}

int yarelScanEol(yarelParser* p) {
    p->start = p->p;
    while (p->len > 0) {
        char c = *p->p;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') break;
        advance(p, 1);
    }
    p->end = p->p - 1;
    p->type = PT_EOL;
    return 0;
}

// Stops on the newline and leaves type alone, so the caller still sees PT_EOL and the next line
// may be a comment too.
int yarelSkipComment(yarelParser* p) {
    while (p->len > 0 && *p->p != '\n') advance(p, 1);
    return 0;
}

// Brackets inside braces are not counted, so [a [b] {]}] gives a [b] {]}. Quotes hide braces but
// not brackets. An unclosed command takes the rest of the text and still returns 0.
int yarelScanCommand(yarelParser* p) {
    advance(p, 1);  // the [
    p->start = p->p;
    int depth = 1, brace = 0, in_quotes = 0;
    while (p->len > 0) {
        char c = *p->p;
        if (c == '"') {
            in_quotes = !in_quotes;
        } else if (c == '{' && !in_quotes) {
            ++brace;
        } else if (c == '}' && !in_quotes) {
            if (brace > 0) --brace;
        } else if (brace == 0 && c == '[') {
            ++depth;
        } else if (brace == 0 && c == ']') {
            if (--depth == 0) {
                p->end = p->p - 1;
                advance(p, 1);
                p->type = PT_CMD;
                return 0;
            }
        } else if (c == '\\' && p->len >= 2) {
            advance(p, 2);
            continue;
        }
        advance(p, 1);
    }
    p->end = p->p - 1;
    p->type = PT_CMD;
    return 0;
}

int yarelScanVariable(yarelParser* p) {
    const char* dollar = p->p;
    advance(p, 1);
    p->start = p->p;
    // Reset only here, so the subscript fields mean something only while the current token came
    // from this routine.
    p->has_subscript = 0;
    while (p->len > 0 && *p->p == '$') advance(p, 1);
    // A return of 1 leaves end and type as the previous token set them, though p has moved.
    if (p->len > 0 && (*p->p == '(' || *p->p == ')')) return 1;
    if (p->len >= 2 && p->p[0] == ':' && p->p[1] == ':') advance(p, 2);
    int depth = 0;
    bool named = false;
    while (p->len > 0) {
        char c = *p->p;
        if (c == '{') {
            ++depth;
            advance(p, 1);
            continue;
        }
        if (depth > 0) {
            advance(p, 1);
            if (c == '}' && --depth == 0) {
                // Both braces belong to the token: ${a b} gives {a b}. This return also skips the
                // subscript search below.
                p->end = p->p - 1;
                p->type = PT_VAR;
                return 0;
            }
            continue;
        }
        if (is_name_char(c)) {
            named = true;
            advance(p, 1);
            continue;
        }
        if (c == ':' && p->len >= 2 && p->p[1] == ':' && !(p->len >= 3 && p->p[2] == ':')) {
            named = true;
            advance(p, 2);
            continue;
        }
        break;
    }
    if (depth > 0) return 1;  // ${ never closed
    if (!named) {
        // With no name after it, the dollar is literal text one character long.
        p->start = dollar;
        p->end = dollar;
        p->type = PT_STR;
        return 0;
    }
    p->end = p->p - 1;
    p->type = PT_VAR;
    // Nested parentheses are counted: for $a(b(c)) the match is at i = 5, so subscript_len is 4.
    // Without a match nothing is consumed and the ( begins the next token.
    if (p->len > 0 && *p->p == '(') {
        int count = 0;
        for (int i = 0; i < p->len; ++i) {
            char c = p->p[i];
            if (c == '(') {
                ++count;
            } else if (c == ')' && --count == 0) {
                p->has_subscript = 1;
                p->subscript_start = p->p + 1;
                p->subscript_end = p->p + i;
                p->subscript_len = i - 1;
                advance(p, i + 1);
                break;
            }
        }
    }
    return 0;
}

int yarelScanBrace(yarelParser* p) {
    advance(p, 1);  // the {
    p->start = p->p;
    int depth = 1, in_quotes = 0;
    char prev = '{';
    bool first = true;
    while (p->len > 0) {
        char c = *p->p;
        if (c == '\\' && p->len >= 2 && p->p[1] == '\\') {
            advance(p, 2);
            first = false;
            continue;
        }
        if (c == '"' && prev != '\\') {
            in_quotes = !in_quotes;
            prev = c;
            advance(p, 1);
            first = false;
            continue;
        }
        if (c == '\\' && p->len >= 2) {
            prev = p->p[1];
            advance(p, 2);
            first = false;
            continue;
        }
        if (c == '}') {
            // A brace inside quotes does not close the group: {a "}" b} gives a "}" b.
            if (!in_quotes) --depth;
            advance(p, 1);
            if (depth == 0) {
                // p is already past the closing brace, hence the 2; for {} this puts end at start
                // - 1, an empty token.
                p->end = p->p - 2;
                p->type = PT_STR;
                return 0;
            }
            prev = c;
            first = false;
            continue;
        }
        if (c == '*' && first && p->len >= 2 && p->p[1] == '}') {
            advance(p, 2);
            if (p->len > 0 && (*p->p == ' ' || *p->p == '\t')) return 1;
            p->start = p->p;
            p->end = p->p - 1;
            p->type = PT_EXPAND;
            return 0;
        }
        if (c == '{' && !in_quotes) ++depth;
        prev = c;
        advance(p, 1);
        first = false;
    }
    p->end = p->p - 1;  // an unclosed brace takes the rest of the text
    p->type = PT_STR;
    return 0;
}

int yarelScanWord(yarelParser* p) {
    // Read before type is overwritten below. After a command or variable the word is still going
    // on, so a brace there is plain text.
    const int prev = p->type;
    const bool word_start = prev == PT_ESC || prev == PT_STR || prev == PT_SEP || prev == PT_EOL ||
                            prev == PT_EXPAND;
    if (word_start && p->len > 0) {
        if (*p->p == '{') return yarelScanBrace(p);
        if (*p->p == '"') {
            p->inside_quotes = 1;
            advance(p, 1);
        }
    }
    p->start = p->p;
    p->type = PT_ESC;
    while (p->len > 0) {
        char c = *p->p;
        if (!p->inside_quotes && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';')) break;
        // A $ or [ right before a quote stays in the word: "cost$" gives cost$.
        if ((c == '$' || c == '[') && !(p->len >= 2 && p->p[1] == '"')) break;
        if (c == '"') {
            if (p->inside_quotes) {
                p->inside_quotes = 0;
                // Before a ) the closing quote stays in the token; elsewhere it is consumed but
                // left out.
                if (p->len >= 2 && p->p[1] == ')') {
                    advance(p, 1);
                    p->end = p->p - 1;
                } else {
                    p->end = p->p - 1;
                    advance(p, 1);
                }
                return 0;
            }
            // A quote inside a word opens a quoted stretch and stays in it.
            p->inside_quotes = 1;
            // start does not move, so the opening quote is kept: a"b c" gives a"b c.
            advance(p, 1);
            continue;
        }
        if (c == '\\' && p->len >= 2) {
            char next = p->p[1];
            if (p->inside_quotes) {
                // next is tested first because strchr would also match a zero byte, at the list's
                // terminator.
                advance(p, next && strchr(" \"$()[\\]{}", next) ? 2 : 1);
            } else {
                advance(p, 2);
                if (next == ' ' && p->len > 0) advance(p, 1);
            }
            continue;
        }
        advance(p, 1);
    }
    // The token may be empty: "$a" gives an empty PT_ESC, the variable, then another empty PT_ESC.
    p->end = p->p - 1;
    return 0;
}

int yarelNextToken(yarelParser* p) {
    if (!p->p) {
        p->start = p->end = nullptr;
        p->type = PT_EOF;
        return 0;
    }
    while (p->len > 0) {
        const char c = *p->p;
        const int prev = p->type;
        if (is_blank(c)) {
            if (p->inside_quotes) return yarelScanWord(p);
            p->start = p->p;
            bool line_end = false;
            while (p->len > 0) {
                char d = *p->p;
                if (d == '\r' || d == '\n') {
                    line_end = true;
                } else if (d != ' ' && d != '\t') {
                    break;
                }
                advance(p, 1);
            }
            p->end = p->p - 1;
            // Blanks after an end of command count as PT_EOL again, so an indented # still starts
            // a comment.
            p->type = (line_end || prev == PT_EOL) ? PT_EOL : PT_SEP;
            return 0;
        }
        if (c == '\n' || c == ';') {
            if (p->inside_quotes) return yarelScanWord(p);
            return yarelScanEol(p);
        }
        if (c == '#' && prev == PT_EOL) {
            yarelSkipComment(p);
            continue;
        }
        if (c == '$') return yarelScanVariable(p);
        if (c == '[') return yarelScanCommand(p);
        return yarelScanWord(p);
    }
    p->start = p->p;
    p->end = p->p - 1;
    // Text without a final newline still ends its last command: a gives PT_ESC, PT_EOL, PT_EOF.
    // Empty text gives PT_EOF at once, and further calls repeat it.
    p->type = (p->type == PT_EOL || p->type == PT_EOF) ? PT_EOF : PT_EOL;
    return 0;
}
