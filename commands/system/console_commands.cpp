// The console commands over the console primitives.
#include "commands/system/console_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "interp/command_kit.h"
#include "interp/hooks.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "platform/clock.h"
#include "platform/console_io.h"
#include "platform/display_info.h"
#include "platform/system_info.h"
#include "support/console.h"
#include "support/digests.h"
#include "support/windows_services.h"

namespace {

// Console text on standard output. On a terminal it goes through the
// console writer, which keeps the console's copy of the cursor and shows
// the bytes in the console's code page; to a pipe or a file the bytes go
// out unchanged through the runtime's standard output.
void write_stdout(const char* data, size_t n) {
    // An empty text stops here, so it neither reaches the console writer nor causes a flush.
    if (n == 0) return;
    if (platform_console_is_terminal()) {
        SafeWriteFileN(data, int64_t(n));
    } else {
        fwrite(data, 1, n, stdout);
        // The flush hands the bytes on at once, so a reader at the other end of a pipe sees them
        // without waiting for the buffer to fill, and they keep their order against output sent to
        // stderr.
        fflush(stdout);
    }
}

// Standard output is passed on to write_stdout, so that a terminal gets its text through the
// console writer. Another stream gets the raw bytes, and it is flushed even when n is 0.
void write_stream(FILE* f, const char* data, size_t n) {
    if (f == stdout) {
        write_stdout(data, n);
        return;
    }
    if (n) fwrite(data, 1, n, f);
    fflush(f);
}

// Sorts the words into an optional stream, the text and the newline switch, then writes. For `puts
// stderr hi -nonewline`, last starts at 3 and drops to 2, which leaves stream "stderr" and text
// "hi". Without text words the command does nothing and leaves the result alone.
int puts_body(yarelInterp* interp, int argc, char** argv) {
    if (argc < 2) return YAREL_OK;
    if (argc >= 5) return kit::too_many_arguments(interp, argc, argv);
    // The words after the command; "-nonewline" is taken from the end and
    // from the front, as long as a text word remains.
    int first = 1, last = argc - 1;
    bool newline = true;
    // The test last > first keeps one word back as text: `puts -nonewline` prints the word
    // "-nonewline" itself, followed by a line end.
    if (last > first && strcmp(argv[last], "-nonewline") == 0) {
        newline = false;
        --last;
    }
    if (last > first && strcmp(argv[first], "-nonewline") == 0) {
        newline = false;
        ++first;
    }
    const char* stream = nullptr;
    const char* text = argv[first];
    if (last > first) {
        stream = argv[first];
        text = argv[first + 1];
    }

    std::string body = text ? text : "";
    if (opt_escape) {
        // Decoding only ever shortens the text, in place.
        body.push_back('\0');
        yarelUnescapeString(body.data());
        // The length is taken again up to the first zero byte, which drops the terminator pushed
        // above along with whatever the decoding left behind it.
        body.resize(strlen(body.c_str()));
    }
    // The line end is added after the decoding, so the escape step never sees it.
    if (newline) body += "\r\n";

    FILE* target = stdout;
    // A stream word beginning with a small "s" is taken as a name, and anything else as a handle
    // number. Of the names only stderr and stdin change the target; another one, stdout included,
    // leaves it at standard output.
    if (stream && stream[0] == 's') {
        if (kit::equals_nocase(stream, "stderr")) target = stderr;
        else if (kit::equals_nocase(stream, "stdin")) target = nullptr;  // nothing can be written there
    } else if (stream) {
        int32_t handle = kit::read_atol(stream);
        // The hook may be unset. That case and a write the hook refuses end in the same error,
        // with the number as it was read from the word.
        if (!yarelHooks.streamWrite || !yarelHooks.streamWrite(handle, body.data(), body.size()))
            return kit::command_error(interp, "%s: Invalid stream handle '%d'", argv[0], handle);
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    if (target) write_stream(target, body.data(), body.size());
    kit::set_result(interp, "");
    return YAREL_OK;
}

// Runs puts_body behind a catch for every exception, such as a failed allocation while the text is
// built, so that the caller gets a command error and no exception passes through it.
int yarelCommandPuts(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    try {
        return puts_body(interp, argc, argv);
    } catch (...) {
        return kit::command_error(interp, "%s: Exception near line %d", argv[0], yarel_position_marker);
    }
}

// Prints its first word, or with -var the value of the variable it names, and also leaves that
// text as the result. `echo AB -hex` prints 4142 and returns 4142.
int yarelCommandEcho(yarelInterp* interp, int argc, char** argv, void*) {
    try {
        int from_var = 0, hex = 0, nonewline = 0;
        const kit::Option options[] = {{"-var", &from_var, nullptr}, {"-hex", &hex, nullptr},
                                       {"-nonewline", &nonewline, nullptr}};
        kit::scan_options(argc, argv, 2, options, std::size(options), nullptr, 0, nullptr);
        std::string text;
        if (from_var) {
            yarelVar* v = yarelGetVar(interp, argv[1], -1);
            // A variable that does not exist, or has no value, prints as an empty text and is no
            // error.
            if (v && v->val) text = v->val;
        } else {
            text = argv[1];
        }
        if (hex) {
            std::string digits;
            digits.reserve(text.size() * 2);
            char pair[3];
            // The bytes are read as unsigned: a negative char would be widened to a negative int
            // and print as eight digits, more than pair can hold. Here each byte gives exactly two
            // digits and the terminator.
            for (unsigned char c : text) {
                snprintf(pair, sizeof pair, "%2.2x", c);
                digits += pair;
            }
            text.swap(digits);
        }
        // The line end goes on a copy, so the result set below holds the text without it.
        std::string shown = text;
        if (!nonewline) shown += "\r\n";
        write_stdout(shown.data(), shown.size());
        kit::set_result(interp, text.c_str());
        return YAREL_OK;
    } catch (...) {
        return kit::command_error(interp, "%s: Syntax is puts ?stream? string ?-nonewline?", argv[0]);
    }
}

// Writes count line ends, one when no number is given. The sign is dropped, so -3 writes three,
// and 0 writes none. The count is held in 64 bits because the negation of the lowest 32-bit number
// does not fit in 32.
int yarelCommandNewline(yarelInterp*, int argc, char** argv, void*) {
    int64_t count = argc > 1 ? kit::read_atol(argv[1]) : 1;
    if (count < 0) count = -count;
    std::string lines;
    // Written in bounded pieces, so that a huge count needs no huge buffer.
    while (count > 0) {
        // A count of 5000 goes out as one piece of 4096 and one of 904.
        int64_t n = count > 4096 ? 4096 : count;
        lines.clear();
        for (int64_t i = 0; i < n; ++i) lines += "\r\n";
        write_stdout(lines.data(), lines.size());
        count -= n;
    }
    return YAREL_OK;
}

// Waits until a key is pending or there is no keyboard, polling every
// interval milliseconds; true when a key is pending.
bool wait_for_key(int interval) {
    for (;;) {
        // The key is looked for before the closed keyboard, so one that is still pending counts
        // even after the keyboard has closed. It is only detected here, not read: getkey takes it
        // afterwards with console_getch.
        if (console_kbhit()) return true;
        if (console_keyboard_closed()) return false;
        sleep_ms(uint32_t(interval));
    }
}

bool begins_with_dash(const char* w) { return w && w[0] == '-'; }

// The largest console coordinate (the console's positions are 16-bit).
constexpr int max_coordinate = 32767;

// A colour word of box and input: a number gives its low four bits, any
// other word is a colour name.
int colour_word(const char* w) {
    // A sign counts as the start of a number only when a digit follows, so a lone "-" is looked up
    // as a name. The mask turns 17 into 1 and -1 into 15.
    if (w && ((w[0] >= '0' && w[0] <= '9') || ((w[0] == '+' || w[0] == '-') && w[1] >= '0' && w[1] <= '9')))
        return kit::read_atol(w) & 0x0F;
    // The mask holds for names too, so box and input can shift the value by four bits without
    // spilling past the background half of the attribute.
    return colour_from_name(w) & 0x0F;
}

// Console output of box: through the console while it is open, else the
// runtime's standard output.
void box_out(const std::string& text) {
    if (console_state.open) {
        SafeWriteFileN(text.data(), int64_t(text.size()));
    } else {
        fwrite(text.data(), 1, text.size(), stdout);
        fflush(stdout);
    }
}

int yarelCommandClreol(yarelInterp*, int, char**, void*) {
    clear_to_eol(0);
    return YAREL_OK;
}

int yarelCommandCls(yarelInterp*, int argc, char** argv, void*) {
    char ch = ' ';
    // The first character of the word fills the screen. An empty word or a single "-" keeps the
    // blank, so that a colour can be given alone; "--" fills with dashes.
    if (argc > 1 && argv[1][0] && strcmp(argv[1], "-") != 0) ch = argv[1][0];
    int colour = colour_from_name(argc > 2 ? argv[2] : nullptr);
    console_clear(ch, colour & 0xFF);
    return YAREL_OK;
}

// Both coordinates are read without a count check, because the command table asks for exactly
// three words.
int yarelCommandGotoxy(yarelInterp*, int, char** argv, void*) {
    console_gotoxy(kit::read_atol(argv[1]), kit::read_atol(argv[2]));
    return YAREL_OK;
}

// Without words the attribute goes back to 7. One word changes the foreground alone, and "-" in
// either place keeps that half as it is. Two colours are set together as foreground plus 16 times
// background: 14 and 1 give 30.
int yarelCommandTextcolor(yarelInterp*, int argc, char** argv, void*) {
    if (argc < 2) {
        set_text_attribute(7);
        return YAREL_OK;
    }
    bool keep_fg = strcmp(argv[1], "-") == 0;
    if (argc < 3) {
        if (!keep_fg) set_foreground(colour_from_name(argv[1]));
        return YAREL_OK;
    }
    bool keep_bg = strcmp(argv[2], "-") == 0;
    if (keep_fg && keep_bg) return YAREL_OK;
    if (keep_fg) set_background(background_from_name(argv[2]));
    else if (keep_bg) set_foreground(colour_from_name(argv[1]));
    else  // a colour given as a huge number wraps as the 32-bit sum does, without overflow
        set_text_attribute(int(uint32_t(colour_from_name(argv[1])) + 16u * uint32_t(colour_from_name(argv[2]))));
    return YAREL_OK;
}

// Brings the corner and the size into range, reads the colours and options, then draws row by row.
// A box at 5, 3 of width 10 and height 4 covers columns 5 to 14 and rows 3 to 6, its top row being
// a corner, eight bars and a corner.
int yarelCommandBox(yarelInterp*, int argc, char** argv, void*) {
    int x = kit::read_atol(argv[1]), y = kit::read_atol(argv[2]), w = kit::read_atol(argv[3]), h = kit::read_atol(argv[4]);
    if (w > 256) w = 256;
    if (h > 256) h = 256;
    if (x < 1) x = 1;
    if (y < 1) y = 1;
    // Console coordinates are 16-bit: a larger corner is the last one, so
    // the frame's rows and columns are computed without overflow.
    if (x > max_coordinate) x = max_coordinate;
    if (y > max_coordinate) y = max_coordinate;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    int fg = 7, bg = 0;
    // The colours may be left out: a word that begins with a dash is an option, so `box 1 1 20 5
    // -single` keeps colour 7 on 0.
    if (argc > 5 && !begins_with_dash(argv[5])) fg = colour_word(argv[5]);
    if (argc > 6 && !begins_with_dash(argv[6])) bg = colour_word(argv[6]);
    int solid = 0, single = 0, nofill = 0;
    const kit::Option options[] = {{"-solid", &solid, nullptr}, {"-single", &single, nullptr},
                                   {"-nofill", &nofill, nullptr}};
    kit::scan_options(argc, argv, 5, options, std::size(options), nullptr, 0, nullptr);
    // Code page 437 frame characters: corners top-left, top-right,
    // bottom-left, bottom-right, then horizontal and vertical.
    char tl = char(201), tr = char(187), bl = char(200), br = char(188), hz = char(205), vt = char(186);
    // -solid is tested first and so wins when -single is given as well.
    if (solid) {
        tl = tr = bl = br = hz = vt = char(219);
    } else if (single) {
        tl = char(218), tr = char(191), bl = char(192), br = char(217), hz = char(196), vt = char(179);
    }
    // The foreground fills the low four bits and the background the next four: 15 on 1 gives 31.
    set_text_attribute(fg | (bg << 4));
    // A single row has no room for corners and is drawn as a plain horizontal line. This test
    // comes before the one for width, so a box of one cell shows the horizontal character.
    if (h == 1) {
        console_gotoxy(x, y);
        box_out(std::string(size_t(w), hz));
        return YAREL_OK;
    }
    if (w == 1) {
        for (int i = 0; i < h; ++i) {
            console_gotoxy(x, y + i);
            box_out(std::string(1, vt));
        }
        return YAREL_OK;
    }
    // From here on w and h are both at least 2, so w - 2 cannot wrap round when it becomes a
    // size_t, and the top and bottom rows are two different rows.
    console_gotoxy(x, y);
    box_out(tl + std::string(size_t(w - 2), hz) + tr);
    for (int i = 1; i < h - 1; ++i) {
        // With -nofill only the two side cells of a row are written, so what stands inside the
        // frame stays. Otherwise blanks in the box's colour cover it.
        if (nofill) {
            console_gotoxy(x, y + i);
            box_out(std::string(1, vt));
            console_gotoxy(x + w - 1, y + i);
            box_out(std::string(1, vt));
        } else {
            console_gotoxy(x, y + i);
            box_out(vt + std::string(size_t(w - 2), ' ') + vt);
        }
    }
    console_gotoxy(x, y + h - 1);
    box_out(bl + std::string(size_t(w - 2), hz) + br);
    set_text_attribute(7);
    return YAREL_OK;
}

int yarelCommandScreen(yarelInterp* interp, int, char** argv, void*) {
    int w = 0, h = 0;
    if (kit::equals_nocase(argv[1], "width") || kit::equals_nocase(argv[1], "height")) {
        platform_primary_display_size(&w, &h);
        kit::set_result_int(interp, kit::equals_nocase(argv[1], "width") ? w : h);
        return YAREL_OK;
    }
    return kit::command_error(interp, "%s %s: Invalid subcommand", argv[0], argv[1]);
}

// Does not wait: console_getch is called only after console_kbhit has reported a key, and 0 stands
// for no key.
int yarelCommandInkey(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc > 1 && strcmp(argv[1], "-flush") == 0) {
        console_flush_keys();
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    kit::set_result_int(interp, console_kbhit() ? console_getch() : 0);
    return YAREL_OK;
}

int yarelCommandGetkey(yarelInterp* interp, int argc, char** argv, void*) {
    int integer = 0, lower = 0, upper = 0;
    const kit::Option options[] = {{"-integer", &integer, nullptr}, {"-lower", &lower, nullptr},
                                   {"-upper", &upper, nullptr}};
    kit::scan_options(argc, argv, 1, options, std::size(options), nullptr, 0, nullptr);
    // The answer is not looked at: when the keyboard is closed, the value console_getch gives is
    // used as the key.
    wait_for_key(10);
    int key = console_getch();
    // Small and capital letters lie 32 apart in ASCII, so 'A' (65) becomes 'a' (97). With both
    // options the second step undoes the first, and the letter ends as a capital.
    if (lower && key >= 'A' && key <= 'Z') key += 32;
    if (upper && key >= 'a' && key <= 'z') key -= 32;
    if (integer) {
        kit::set_result_int(interp, key);
    } else {
        // A text result keeps only the low byte of the key, and a key of 0 gives an empty text;
        // -integer returns the whole number.
        char text[2] = {char(key), 0};
        kit::set_result(interp, text);
    }
    return YAREL_OK;
}

int yarelCommandWaitkey(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc > 1 && strcmp(argv[1], "-flush") == 0) {
        console_flush_keys();
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    int32_t ms = argc > 1 ? kit::read_atol(argv[1]) : 1000;
    if (ms < 0) ms = 0;
    int key = 0;
    // The time is spent in steps of 100 ms, rounded down: 250 gives two polls, the default of 1000
    // gives ten, and anything below 100 gives none and the result 0.
    for (int32_t polls = ms / 100; polls > 0; --polls) {
        if (console_kbhit()) {
            key = console_getch();
            break;
        }
        if (console_keyboard_closed()) break;
        sleep_ms(100);
    }
    kit::set_result_int(interp, key);
    return YAREL_OK;
}

// The first word that does not begin with "-q" is the message, and later ones are passed over. A
// quiet pause shows no message, even when one is given.
int yarelCommandPause(yarelInterp* interp, int argc, char** argv, void*) {
    bool quiet = false;
    const char* message = nullptr;
    // Any word beginning with "-q" asks for quiet, so it is matched by hand.
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "-q", 2) == 0) quiet = true;
        else if (!message) message = argv[i];
    }
    if (quiet) {
        wait_for_key(50);
    } else {
        pause_prompt(message ? message : "Press a key...");
    }
    kit::set_result(interp, "");
    return YAREL_OK;
}

// Edits one line in a field of fixed width. The result is the field's text if the line was
// accepted, while -var receives the code of the key that ended the input, not the text.
int yarelCommandInput(yarelInterp* interp, int argc, char** argv, void*) {
    int width = 30;
    const char* initial = "";
    int word = 1;
    if (argc > word && !begins_with_dash(argv[word])) {
        width = kit::read_atol(argv[word]);
        if (width < 1) width = 1;
        if (width > 1024) width = 1024;
        ++word;
        // A default text is looked for only after a width, so `input 20 abc` has one and `input
        // abc` reads its word as the width.
        if (argc > word && !begins_with_dash(argv[word])) initial = argv[word];
    }
    int attribute = get_text_attribute();
    const char *fg = nullptr, *bg = nullptr, *var_name = nullptr;
    int password = 0, crlf = 0;
    const kit::Option options[] = {{"-f", nullptr, &fg},         {"-b", nullptr, &bg},
                                   {"-var", nullptr, &var_name}, {"-password", &password, nullptr},
                                   {"-crlf", &crlf, nullptr}};
    // A value option as the last word is passed over.
    kit::scan_options(argc, argv, 1, options, std::size(options), nullptr, 0, nullptr);
    // Each option replaces its own half of the current attribute. From 0x1F, a foreground of 14
    // gives 0x1E and a background of 4 gives 0x4F.
    if (fg) attribute = (attribute & ~0x0F) | colour_word(fg);
    if (bg) attribute = (attribute & ~0xF0) | (colour_word(bg) << 4);
    // The field: the default text, blanks up to the width.
    std::string field(size_t(width) + 1, ' ');
    // A default text longer than the field is cut to the width. For a width of 5, "abc" becomes
    // "abc" and two blanks; the extra byte of the field holds the terminator.
    size_t n = strlen(initial);
    if (n > size_t(width)) n = size_t(width);
    memcpy(field.data(), initial, n);
    field[size_t(width)] = 0;
    set_text_attribute(attribute);
    int key = console_getstr(field.data(), width, password ? 1 : 0, '*');
    int ending = key & 0xFF;
    // Carriage return, tab and line feed accept the line. After another key the result is left as
    // it was, and the script can tell the cases apart by the code in -var.
    if (ending == 13 || ending == 9 || ending == 10) kit::set_result(interp, field.c_str());
    if (var_name) {
        char code[16];
        snprintf(code, sizeof code, "%i", ending);
        set_var(interp, var_name, code, 0);
    }
    if (crlf) write_stdout("\r\n", 2);
    set_text_attribute(7);
    return YAREL_OK;
}

// The result is set after the report, so "0" is what remains, whatever the report may have put
// there.
int console_failed(yarelInterp* interp, char** argv) {
    kit::command_error(interp, "%s %s: Failed", argv[0], argv[1]);
    kit::set_result(interp, "0");
    return YAREL_ERROR;
}

// Works as console_failed does, but the caller chooses the result: an empty text for
// get_attributes, "0" for set_attributes.
int attributes_failed(yarelInterp* interp, char** argv, const char* result) {
    kit::command_error(interp, "%s: '%s' failed", argv[0], argv[1]);
    kit::set_result(interp, result);
    return YAREL_ERROR;
}

// ---- console subcommands (the result is "%i" of the step's outcome unless
// said otherwise) ----

int console_hide_window(yarelInterp* interp, int, char**) {
    kit::set_result_int(interp, console_hide());
    return YAREL_OK;
}

int console_show_window(yarelInterp* interp, int, char**) {
    console_restore();
    kit::set_result_int(interp, 1);
    return YAREL_OK;
}

int console_hidden(yarelInterp* interp, int, char**) {
    kit::set_result_int(interp, console_is_visible() ? 0 : 1);
    return YAREL_OK;
}

int console_setfocus(yarelInterp* interp, int, char**) {
    console_hide();
    console_restore();
    // The focus is asked for last, once the window has been hidden and restored.
    console_restore_focus();
    kit::set_result_int(interp, 1);
    return YAREL_OK;
}

// The buffer is set before the window, since a Windows console window cannot be larger than its
// screen buffer. It gets one column more: 80 by 25 asks for a buffer of 81 by 25. Columns
// therefore stop at 32766, so that cols + 1 still fits a 16-bit coordinate.
int console_size(yarelInterp* interp, int, char** argv) {
    int cols = kit::read_atol(argv[2]), rows = kit::read_atol(argv[3]);
    if (cols < 1) cols = 1;
    if (rows < 1) rows = 1;
    if (cols > max_coordinate - 1) cols = max_coordinate - 1;
    if (rows > max_coordinate) rows = max_coordinate;
    set_screen_buffer_size(cols + 1, rows);
    set_console_size(cols, rows);
    kit::set_result_int(interp, 1);
    return YAREL_OK;
}

int console_buffer(yarelInterp* interp, int, char** argv) {
    kit::set_result_int(interp, set_screen_buffer_size(kit::read_atol(argv[2]), kit::read_atol(argv[3])) ? 1 : 0);
    return YAREL_OK;
}

// The table row sets no word count for move, so it is checked here. Only x is required; y defaults
// to 1, width and height to 0.
int console_move(yarelInterp* interp, int argc, char** argv) {
    if (argc < 3) return kit::command_error(interp, "%s %s: Invalid command", argv[0], argv[1]);
    // A terminal gives this program no console window: there the move fails.
    const int x = kit::read_atol(argv[2]);
    const int y = argc > 3 ? kit::read_atol(argv[3]) : 1;
    const int width = argc > 4 ? kit::read_atol(argv[4]) : 0;
    const int height = argc > 5 ? kit::read_atol(argv[5]) : 0;
    kit::set_result_int(interp, console_move_window(x, y, width, height));
    return YAREL_OK;
}

int console_maximize(yarelInterp* interp, int, char**) {
    console_maximise();
    kit::set_result_int(interp, 1);
    return YAREL_OK;
}

int console_minimize(yarelInterp* interp, int, char**) {
    console_minimise();
    kit::set_result_int(interp, 1);
    return YAREL_OK;
}

int console_center(yarelInterp* interp, int, char**) {
    console_center_window();
    kit::set_result_int(interp, 1);
    return YAREL_OK;
}

int console_fullscreen_window(yarelInterp* interp, int, char**) {
    kit::set_result_int(interp, console_fullscreen() ? 1 : 0);
    return YAREL_OK;
}

int console_noborders(yarelInterp* interp, int, char**) {
    console_set_frame(0);
    kit::set_result_int(interp, 1);
    return YAREL_OK;
}

int console_borders(yarelInterp* interp, int, char**) {
    console_set_frame(1);
    kit::set_result_int(interp, 1);
    return YAREL_OK;
}

// Only with at least four numbers; the result is left as it was.
int console_scroll(yarelInterp*, int argc, char** argv) {
    if (argc >= 6) {
        // The line count is the optional seventh word: `console scroll 1 1 80 25 3` passes 3, and
        // without the last word it is 1.
        int lines = argc > 6 ? kit::read_atol(argv[6]) : 1;
        console_scroll_region(kit::read_atol(argv[2]), kit::read_atol(argv[3]), kit::read_atol(argv[4]),
                              kit::read_atol(argv[5]), lines);
    }
    return YAREL_OK;
}

int console_get_title_text(yarelInterp* interp, int, char**) {
    char title[257];
    console_get_title(title, sizeof title);
    kit::set_result(interp, title);
    return YAREL_OK;
}

int console_set_title_text(yarelInterp* interp, int, char** argv) {
    kit::set_result_int(interp, console_set_title(argv[2]) ? 1 : 0);
    return YAREL_OK;
}

int console_close_window(yarelInterp* interp, int, char**) {
    console_close();
    kit::set_result_int(interp, 0);
    return YAREL_OK;
}

int console_showcursor(yarelInterp* interp, int, char**) {
    cursor_show();
    kit::set_result_int(interp, 0);
    return YAREL_OK;
}

int console_hidecursor(yarelInterp* interp, int, char**) {
    cursor_hide();
    kit::set_result_int(interp, 0);
    return YAREL_OK;
}

int console_window_width(yarelInterp* interp, int, char**) {
    kit::set_result_int(interp, console_width());
    return YAREL_OK;
}

int console_window_height(yarelInterp* interp, int, char**) {
    kit::set_result_int(interp, console_height());
    return YAREL_OK;
}

// attribute, curx and cury: one field of the console's screen information.
int console_info_field(yarelInterp* interp, char** argv, uint8_t ConsoleInfo::*field) {
    ConsoleInfo info;
    // The pointer to member picks the field, so attribute, curx and cury share this one query and
    // fail in the same way, with an error and the result "0".
    if (!console_get_info(&info)) return console_failed(interp, argv);
    kit::set_result_int(interp, info.*field);
    return YAREL_OK;
}

int console_attribute(yarelInterp* interp, int, char** argv) {
    return console_info_field(interp, argv, &ConsoleInfo::attribute);
}

int console_curx(yarelInterp* interp, int, char** argv) {
    return console_info_field(interp, argv, &ConsoleInfo::cursor_column);
}

int console_cury(yarelInterp* interp, int, char** argv) {
    return console_info_field(interp, argv, &ConsoleInfo::cursor_row);
}

int console_get_text(yarelInterp* interp, int, char**) {
    kit::take_result(interp, read_console_text(1));
    return YAREL_OK;
}

// Gives the console's attributes as encoded text, which set_attributes can decode and write back.
int console_get_attributes(yarelInterp* interp, int argc, char** argv) {
    int wrap = 78;
    // The word after the last -wrap that has one.
    const int wrap_at = kit::find_word(argc - 1, argv, 2, "-wrap");
    // The search covers argc - 1 words, so a -wrap at the very end is not matched and the word
    // after a match is there to be read.
    if (wrap_at >= 0) wrap = kit::read_atol(argv[wrap_at + 1]);
    if (wrap < 0) wrap = 0;
    int count = 0;
    void* block = read_console_attributes(&count);
    if (!block) return attributes_failed(interp, argv, "");
    char* text = nullptr;
    // An attribute takes two bytes, so a screen of 2000 cells is encoded from 4000 bytes.
    EncodeString64(static_cast<const unsigned char*>(block), &text, count * 2, wrap, 1);
    // The block is released before the text is checked, so both ways out leave it freed. The text
    // itself is not freed here but handed to take_result.
    free(block);
    if (!text) return attributes_failed(interp, argv, "");
    kit::take_result(interp, text);
    return YAREL_OK;
}

int console_set_attributes(yarelInterp* interp, int argc, char** argv) {
    if (argc < 3) return attributes_failed(interp, argv, "0");
    char* block = nullptr;
    int bytes = DecodeString64(argv[2], &block);
    // At least two bytes are needed for one attribute, and an odd byte at the end is left out: 5
    // bytes write 2 attributes. A failed decoding counts as 0 written, and the free below accepts
    // a null block.
    int written = block && bytes >= 2 ? write_console_attributes(block, bytes / 2) : 0;
    free(block);
    kit::set_result_int(interp, written > 0 ? written : 0);
    return YAREL_OK;
}

int console_invalid(yarelInterp* interp, int, char** argv) {
    yarelReportError(interp, "%s: Invalid command '%s'\r\n", argv[0], argv[1]);
    return YAREL_ERROR;
}

// Compared without regard to letter case; size and buffer need cols and
// rows, set_title its text (fewer words: the arity report).
const kit::Subcommand console_subcommands[] = {
    {"hide", console_hide_window},
    {"show", console_show_window},
    {"hidden", console_hidden},
    {"setfocus", console_setfocus},
    {"size", console_size, 4},
    {"buffer", console_buffer, 4},
    {"move", console_move},
    {"maximize", console_maximize},
    {"minimize", console_minimize},
    {"center", console_center},
    {"fullscreen", console_fullscreen_window},
    {"noborders", console_noborders},
    {"borders", console_borders},
    {"scroll", console_scroll},
    {"get_title", console_get_title_text},
    {"set_title", console_set_title_text, 3},
    {"close", console_close_window},
    {"showcursor", console_showcursor},
    {"hidecursor", console_hidecursor},
    {"width", console_window_width},
    {"height", console_window_height},
    {"attribute", console_attribute},
    {"curx", console_curx},
    {"cury", console_cury},
    {"get_text", console_get_text},
    {"get_attributes", console_get_attributes},
    {"set_attributes", console_set_attributes},
};

int yarelCommandConsole(yarelInterp* interp, int argc, char** argv, void*) {
    return kit::dispatch(interp, argc, argv, console_subcommands, console_invalid);
}

// The language's name in four lines of text art.
const char* const logo_lines[4] = {
    "__   __                 _ ",
    "\\ \\ / /__ _  _ _  ___  | |",
    " \\ V // _` || '_|/ -_) | |",
    "  |_| \\__,_||_|  \\___| |_|",
};

// Draws the four rows at the cursor or at a given place. In `logo 11 - 10 5 -shade 8` the words by
// position give colour 11, an unused one, column 10 and row 5.
int yarelCommandLogo(yarelInterp*, int argc, char** argv, void*) {
    int colour = 14, shade = -1;
    int x = cursor_column(), y = cursor_row();
    int positional = 0;
    // The words count by position ("-" keeps a default), so they are read
    // by hand.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-shade") == 0) {
            // -shade followed by "-" or by nothing means 12. Without the option shade stays -1,
            // and the last row keeps the main colour.
            shade = 12;
            if (i + 1 < argc) {
                ++i;
                if (strcmp(argv[i], "-") != 0) shade = colour_from_name(argv[i]);
            }
            // Skipping the rest of the loop keeps -shade and its value out of the positional
            // count, so the pair may stand anywhere among the other words.
            continue;
        }
        bool keep = strcmp(argv[i], "-") == 0;
        switch (positional++) {
        case 0: if (!keep) colour = colour_from_name(argv[i]); break;
        case 1: break;  // accepted, not used
        case 2: if (!keep) x = kit::read_atol(argv[i]); break;
        case 3: if (!keep) y = kit::read_atol(argv[i]); break;
        default: break;
        }
    }
    // A console whose cursor cannot be placed (a pipe or a file) gets the
    // lines one below the other.
    bool placed = x > 0 && y > 0 && cursor_row() > 0;
    // The bound keeps y + i small: the last row is at most 32770, so the sum cannot overflow.
    if (y > max_coordinate) y = max_coordinate;
    if (x > max_coordinate) x = max_coordinate;
    for (int i = 0; i < 4; ++i) {
        set_text_attribute(i == 3 && shade >= 0 ? shade : colour);
        if (placed) console_gotoxy(x, y + i);
        box_out(logo_lines[i]);
        if (!placed) box_out("\r\n");
    }
    set_text_attribute(7);
    return YAREL_OK;
}

}  // namespace

// Opens the console before anything is coloured or printed. The banner keeps the background of
// banner_attribute and takes 15 as foreground, so 0x17 becomes 0x1F. The text is padded to 79
// columns, which carries the background across the line.
void print_banner(int banner_attribute, int attribute_a, int attribute_b) {
    console_open(0);
    set_text_attribute((banner_attribute & ~0x0F) | 15);
    console_printf("%-79s", "Yarel v1.27 - 14th May 2023");
    set_text_attribute(attribute_a | attribute_b);
    console_printf("\r\n\r\n");
}

// Builds the title from the program's name, a mark for the rights or else the user name, and the
// script. The elevated state is tested first, so it hides the administrator mark. User names are
// cut at 25 bytes and script names at 80; a null or empty script name shows as "<No file>".
void yarelSetConsoleTitle(const char* script_name) {
    std::string title;
    char buf[128];
    if (token_is_elevated()) {
        snprintf(buf, sizeof buf, "%s [Elevated]", "Yarel");
    } else if (token_is_admin()) {
        snprintf(buf, sizeof buf, "%s %s", "Yarel", " [Administrator]");
    } else {
        char user[64] = "";
        // If the call fails the name is emptied, so nothing half written gets into the title.
        if (!platform_user_name(user, sizeof user)) user[0] = 0;
        snprintf(buf, sizeof buf, "%s %.25s", "Yarel", user);
    }
    title = buf;
    title += " - ";
    if (script_name && *script_name) {
        std::string name = script_name;
        if (name.size() >= 80) name.resize(80);
        title += name;
    } else {
        title += "<No file>";
    }
    console_set_title(title.c_str());
}

// The two numbers are the least and the most words, the command's own name included, and -1 sets
// no upper limit. The handlers lean on them: box reads argv[1] to argv[4] unchecked because its
// row asks for 5. The null row ends the table.
const yarelCommandSpec yarelConsoleCommands[] = {
    {"box", yarelCommandBox, 5, -1},
    {"clreol", yarelCommandClreol, 1, -1},
    {"cls", yarelCommandCls, 1, -1},
    {"console", yarelCommandConsole, 2, -1},
    {"echo", yarelCommandEcho, 2, -1},
    {"getkey", yarelCommandGetkey, 1, -1},
    {"gotoxy", yarelCommandGotoxy, 3, 3},
    {"inkey", yarelCommandInkey, 1, -1},
    {"input", yarelCommandInput, 1, -1},
    {"logo", yarelCommandLogo, 1, -1},
    {"newline", yarelCommandNewline, 1, -1},
    {"pause", yarelCommandPause, 1, -1},
    {"puts", yarelCommandPuts, 1, -1},
    {"screen", yarelCommandScreen, 2, 2},
    {"textcolor", yarelCommandTextcolor, 1, -1},
    {"waitkey", yarelCommandWaitkey, 1, -1},
    {nullptr, nullptr},
};
