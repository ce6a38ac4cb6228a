// The open and save file dialogs. This system shows them as console
// prompts while standard input is a terminal; otherwise every dialog is
// cancelled at once.
#pragma once

#include <cstdint>

// Longest filter text, without the terminator.
constexpr int FILE_DIALOG_FILTER_MAX = 260;
// Dialog flags: the explorer style is always added.
constexpr uint32_t OFN_EXPLORER = 0x00080000;

// Builds the dialog's filter: a text with "|" is used as it stands, a comma
// list of masks gives "mask|mask|" for each; a final "|" is added when
// missing; "All Files (*.*)|*.*||" is added when the text is shorter than
// 239 characters. The text is cut at FILE_DIALOG_FILTER_MAX characters. out
// needs FILE_DIALOG_FILTER_MAX + 1 bytes; returns the length. The "|"
// characters stay as they are (file_dialog_filter_entries reads them).
int build_dialog_filter(const char* filter, char* out);

// The (name, mask) pairs of a built filter, as a count; names and masks
// point into a copy kept in *storage (free it with free_dynamic).
int file_dialog_filter_entries(const char* built, char** storage, const char** names,
                               const char** masks, int max);

// The chosen path as a system string (SysFreeString), or null when
// cancelled or empty.
char* open_file_dialog(void* owner, const char* filter, const char* title,
                       const char* initial_folder, int16_t flags);
// The chosen path, else (cancelled) a copy of default_name when given, else
// null. A system string.
char* save_file_dialog(void* owner, const char* filter, const char* title,
                       const char* initial_folder, const char* default_name, int16_t flags);
