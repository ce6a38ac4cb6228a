// Encodings and digests: urlencode, urldecode, md5, md5_file, base64,
// wchar_to_string, wchar_length, encrypt and decrypt, and the worker that
// turns a text into a UTF-16 value.
//
// UTF-16 values are 16-bit little-endian units ending with a zero unit, held
// as the raw value of a variable. The conversion is the one of the "C"
// locale that the program runs in: byte b (1 to 255) is unit b and back; a
// unit above 255 has no byte and ends a conversion to text.
#pragma once

#include "interp/yarel_records.h"

// The md5_file command; the md5 subcommand of `file` calls it with the
// words from the subcommand on.
int yarelCommandMd5File(yarelInterp* interp, int argc, char** argv, void* privdata);

// The to_wchar worker: the string family calls it for `string to_wchar` with
// the words from the subcommand on (argv[0] the subcommand word, then the
// source and the target variable).
int yarelToWchar(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelEncodingCommands[];
