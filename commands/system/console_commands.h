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
// white foreground, then attribute a | b and two line breaks.
void print_banner(int banner_attribute, int attribute_a, int attribute_b);
// The console title of the command line: the language name, the user's
// standing (elevated, administrator or the user name), " - " and the script
// name (or "<No file>").
void yarelSetConsoleTitle(const char* script_name);

int yarelCommandPuts(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandEcho(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandNewline(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandClreol(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandCls(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandGotoxy(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandTextcolor(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandBox(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandScreen(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandInkey(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandGetkey(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandWaitkey(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandPause(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandInput(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandConsole(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandLogo(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelConsoleCommands[];
