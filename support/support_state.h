// The state of the support layer in one record: the console's copies of what
// the terminal cannot tell (cursor, colour, title), the random generator,
// the program's own clipboard, the version texts, the hash tables' version
// counter, the text of the last input box and the buffers that the *_static
// helpers and the INI reader hand back. Each file names its part through a
// reference into this record, so supportResetState() puts all of it back.
#pragma once

#include <stdint.h>

#include <ctime>
#include <string>

#include "support/console.h"
#include "support/date_format.h"
#include "support/ini_reader.h"
#include "support/numbers.h"
#include "support/paths_files.h"

struct SupportConsoleRecord {
    ConsoleState state = {0, 0, -1, -1, -1, nullptr};
    void (*piece_observer)(int64_t bytes) = nullptr;
    int32_t saved_x = 0, saved_y = 0;
    // What the terminal cannot tell us.
    int current_attribute = 7;
    std::string current_title;
    int cursor_x = 0, cursor_y = 0;  // 0-based
    int remembered_cursor_size = 0;  // set by cursor_hide
    bool cursor_visible = true;
};

// The Mersenne twister of support/random.cpp.
constexpr int SUPPORT_TWISTER_WORDS = 624;
struct SupportTwisterRecord {
    uint32_t words[SUPPORT_TWISTER_WORDS] = {};
    int index = SUPPORT_TWISTER_WORDS + 1;  // never initialised
    uint32_t mag01[2] = {0u, 0x9908b0dfu};
    bool seeded = false;
};

// The buffers of the helpers that return a text they keep (valid until the
// next call of the same helper).
struct SupportScratchRecord {
    char date_format[DATE_FORMAT_BUFFER_SIZE] = {};
    char ordinal_suffix[3] = {'x', 'x', 0};
    std::tm day_serial_tm = {};
    char byte_hex[3] = {};
    char grouped_digits[GROUP_DIGITS_SIZE] = {};
    char ipv4_text[IPV4_TEXT_SIZE] = {};
    char path_directory[PATH_BUFFER_SIZE] = {};
    char path_filename[PATH_BUFFER_SIZE] = {};
    char path_extension[PATH_BUFFER_SIZE] = {};
    char temp_path[PATH_BUFFER_SIZE] = {};
    char ini_value[INI_VALUE_BUFFER] = {};
};

struct SupportState {
    SupportConsoleRecord console;
    SupportTwisterRecord twister;
    SupportScratchRecord scratch;
    // The clipboard of a system without one (held by the program itself).
    std::string clipboard_text;
    bool clipboard_holds_text = false;
    // The version texts the version queries fill in.
    char service_pack_text[128] = {};
    char version_text[24] = {};
    // The version number the next hash table gets.
    uint64_t next_table_version = 0;
    // The text the last input box gave (owned, or null).
    char* last_input_box_result = nullptr;
};

extern SupportState supportState;

// Puts the whole record back to its values at process start (the input
// box's text is freed).
void supportResetState();
