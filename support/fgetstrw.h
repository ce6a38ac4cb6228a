// Reading one text line from a stream into a fixed buffer.
#pragma once

#include <cstdio>

// Reads one line of at most len characters into buffer (which needs len + 1
// bytes): CR is dropped, a TAB becomes tab_width blanks when tab_width > 0
// (as many as fit), LF or the end of the file ends the line. With
// discard_rest the rest of a longer line is skipped, else it is read by the
// next call (so a line of exactly len characters is followed by an empty
// one). Returns the character that ended the line: 10, also when the end of
// the file came after some text or the buffer filled; -1 at the end of the
// file. A len of 0 or less skips the line.
int fgetstr(FILE* file, char* buffer, int len, int tab_width, short discard_rest);
