// The dialog commands: a message box (msgbox), the text-entry window
// (inputbox), the folder browser (get_folder) and the open and save file
// dialogs (get_fileopen, get_filesave). Each waits for the user's answer and
// gives it as its result; a cancelled dialog gives the empty text.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelDialogCommands[];
