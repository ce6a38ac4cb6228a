// The /? help: the text shown by the pager, and the routine that shows it
// and ends the program.
#pragma once

// Lines of the help text; line 0 is the banner, shown as the title.
constexpr int HOST_HELP_LINE_COUNT = 94;
extern const char* const host_help_lines[HOST_HELP_LINE_COUNT];

// Pages the lines (title attribute 16: white on blue, paging on, first line
// as title, no keywords), sets the console title "Yarel" and ends the
// process with exit code 0. The pager returns at once when nobody can page.
[[noreturn]] void show_help_and_exit(const char* const* lines, int count, int title_attribute);
