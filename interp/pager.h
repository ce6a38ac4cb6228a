// Showing text on the console: a line of Yarel text in syntax colours, a
// pager over an array of lines, and a coloured, paged listing of a script.
//
// Colours are console attributes: comments 2, numbers 6, variables 10,
// brackets and the title 15, everything else 7; strings, keywords and
// procedure names take the colours the caller passes.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// The pager's prompts.
extern const char* const PAGER_MORE_PROMPT;  // "-- More (PgUp, PgDn, Home, End, Esc quits) --"
extern const char* const PAGER_END_PROMPT;   // "-- End - ESC to Close --"

// Prints one line in syntax colours and ends it with CR LF (after the
// marker chr 17 chr 217 when end_marker is set). A string opened by a double
// quote and a /* comment carry over to the next call; a non-zero reset only
// clears both and returns. keywords (count entries, searched in order, so
// longer entries come first) are coloured background | keyword_colour at a
// word start; an entry beginning "#" names a procedure (the "#" is not part
// of the name) and is coloured background | 13. nocase compares keywords
// without regard to letter case. Returns 0.
int print_colourised(int16_t reset, char** keywords, int keyword_count, const char* line, int16_t end_marker,
                     int keyword_colour, int background, int string_colour, int16_t nocase);

// Shows count lines page by page. The first line is a title (printed
// "%-79s" in title_attribute with a white foreground) when first_is_title
// is set; with keywords the lines are coloured through print_colourised.
// With paging a prompt waits for a key after each page: Escape quits, Home
// goes to the top, PgUp/Up one page back, End to the last page, PgDn/Down
// and other keys go on; after the last line an end prompt waits, and only
// Escape leaves. When standard output is no terminal, or there is no
// keyboard (standard input is no terminal or at its end), the lines are
// printed once without prompts and nothing waits. Returns the last key read
// (27 when Escape ended it), 0 for an empty array or when no key was read.
// The two int arguments after title_attribute are not read.
int page_lines(char** lines, int count, int title_attribute, int unused1, int unused2, int16_t end_marker,
               int16_t paging, int16_t first_is_title, char** keywords, int keyword_count);

// Pages a script's lines in colours: the keywords are the registered
// command names and the procedures the text defines (after "proc " or
// "sub "), longest first. Without a command table the lines are paged
// plain. Returns what page_lines returns.
int yarelListScript(yarelInterp* interp, char** lines, int count, int16_t end_marker, int16_t paging);
