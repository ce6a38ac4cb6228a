// The console commands: output (puts, echo, newline, clreol, cls), position
// and colour (gotoxy, textcolor, box), keyboard input (inkey, getkey,
// waitkey, pause, input), the console window (console), the screen size
// (screen) and the text-art logo; plus the language banner and the console
// title of the command line, which other commands use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interp/yarel_records.h"

// The one-line language banner ("%-79s") in the banner attribute with a
// white foreground, then attribute a | b and two line breaks; called by the
// help command.
void print_banner(int banner_attribute, int attribute_a, int attribute_b);
// The console title of the command line: the language name, the user's
// standing (elevated, administrator or the user name), " - " and the script
// name (or "<No file>"); called by the interactive command line.
void yarelSetConsoleTitle(const char* script_name);

// The family's registration table (host/command_libraries.cpp registers it).
extern const yarelCommandSpec yarelConsoleCommands[];
