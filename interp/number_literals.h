// The number-literal rewrite: hexadecimal (0x, &h), binary (0b, &b) and
// octal (0o) literals of a script text become decimal text before the text
// runs, so that commands reading plain decimal numbers accept them too.
#pragma once

// Replaces the heap string *text with the rewritten text (the old string is
// freed). Returns 1, or 0 when *text (or text) is null and nothing is done.
// Literals between double quotes are left alone; text built while a script
// runs is never rewritten.
short yarelConvertNumberLiterals(char** text);
