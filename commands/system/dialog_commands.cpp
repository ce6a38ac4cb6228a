// The dialog commands over the support library's dialogs (support/filedlg.h,
// support/inputbox.h, support/windows_services.h). Where the system has no
// windows these are console prompts on a terminal and are cancelled at once
// without one; a message box prints its text and answers its default button.
#include "commands/system/dialog_commands.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "platform/filesystem.h"
#include "support/filedlg.h"
#include "support/inputbox.h"
#include "support/paths_files.h"
#include "support/system_strings.h"
#include "support/windows_services.h"

namespace {

// Longest message-box title kept.
constexpr size_t MSGBOX_TITLE_MAX = 64;
// Information icon with the set-foreground flag.
constexpr int32_t MSGBOX_DEFAULT_FLAGS = 0x10040;

// A positional dialog word: "-" stands for the default.
const char* word_or_default(int argc, char** argv, int index, const char* fallback) {
    if (index >= argc || strcmp(argv[index], "-") == 0) return fallback;
    return argv[index];
}

// Takes a system string as the result ("" for null) and releases it.
void take_system_string(yarelInterp* interp, char* text) {
    kit::set_result(interp, text ? text : "");
    SysFreeString(text);
}

// msgbox text ?title? ?flags?
int yarelCommandMsgbox(yarelInterp* interp, int argc, char** argv, void*) {
    const char* text = argv[1];
    if (!*text) {
        kit::set_result_int(interp, 0);
        return YAREL_OK;
    }
    std::string title;
    const char* caption = nullptr;
    if (argc > 2 && strcmp(argv[2], "-") != 0) {
        title.assign(argv[2], strnlen(argv[2], MSGBOX_TITLE_MAX));
        caption = title.c_str();
    }
    int32_t flags = argc > 3 ? kit::read_atol(argv[3]) : MSGBOX_DEFAULT_FLAGS;
    int button = message_box(text, caption, uint32_t(flags));
    kit::set_result_int(interp, button);
    return YAREL_OK;
}

// inputbox ?prompt? ?title? ?default? ?-password? ?-x n? ?-y n? ?-w n? ?-h n?
int yarelCommandInputbox(yarelInterp* interp, int argc, char** argv, void*) {
    const char* positional[3] = {"Enter input:", "Input", ""};
    int npositional = 0;
    int x = -1, y = -1, width = 0, height = 0;
    int16_t password = 0;
    // The other words count by position ("-" keeps a default) and an unknown
    // option is refused where it stands.
    for (int i = 1; i < argc; ++i) {
        const char* w = argv[i];
        if (w[0] == '-' && w[1]) {
            int* target = nullptr;
            if (strcmp(w, "-password") == 0) {
                password = 1;
                continue;
            }
            if (strcmp(w, "-x") == 0) target = &x;
            else if (strcmp(w, "-y") == 0) target = &y;
            else if (strcmp(w, "-w") == 0) target = &width;
            else if (strcmp(w, "-h") == 0) target = &height;
            else return kit::command_error(interp, "%s: Unknown option '%s'", argv[0], w);
            if (i + 1 < argc) {
                int32_t v = kit::read_atol(argv[++i]);
                *target = v < 0 ? 0 : v;
            }
            continue;
        }
        if (npositional < 3) {
            if (strcmp(w, "-") != 0) positional[npositional] = w;
            ++npositional;
        }
    }
    char* answer = input_box(nullptr, positional[0], positional[2], positional[1], x, y, width, height, 0, -1,
                             password);
    // The answer belongs to the input box; it is copied, never freed here.
    kit::set_result(interp, answer ? answer : "");
    return YAREL_OK;
}

// get_folder ?-flags n? ?-initdir folder? ?-title text?
int yarelCommandGetFolder(yarelInterp* interp, int argc, char** argv, void*) {
    const char* flags_word = nullptr;
    const char* initdir = nullptr;
    const char* title = nullptr;
    const kit::Option options[] = {
        {"-flags", nullptr, &flags_word},
        {"-initdir", nullptr, &initdir},
        {"-title", nullptr, &title},
    };
    kit::scan_options(argc, argv, 1, options, 3, nullptr, 0, nullptr);
    char folder[PATH_BUFFER_SIZE] = "";
    if (initdir) {
        strncpy(folder, initdir, PATH_MAX_CHARS);
        for (char* p = folder; *p; ++p)
            if (*p == '/') *p = '\\';
    }
    uint32_t flags = flags_word ? uint32_t(kit::read_atol(flags_word)) : 0;
    take_system_string(interp, browse_for_folder(nullptr, flags, initdir ? folder : nullptr, title));
    return YAREL_OK;
}

// get_fileopen / get_filesave ?filter? ?title? ?initdir? ?flags? ?defname?
// The open dialog only under the name get_fileopen (any case): an alias
// under another name shows the save dialog.
int file_dialog(yarelInterp* interp, int argc, char** argv) {
    const bool open = kit::equals_nocase(argv[0], "get_fileopen");
    const char* filter = word_or_default(argc, argv, 1, "*.*");
    const char* title = word_or_default(argc, argv, 2, "Select File");
    char current[PATH_BUFFER_SIZE] = "";
    platform_current_directory(current, sizeof current);
    const char* initdir = word_or_default(argc, argv, 3, current);
    const char* flags_word = word_or_default(argc, argv, 4, nullptr);
    int16_t flags = flags_word ? int16_t(kit::read_atol(flags_word)) : 0;
    if (flags < 0) flags = 0;
    char* chosen = nullptr;
    if (open) {
        chosen = open_file_dialog(nullptr, filter, title, initdir, flags);
    } else {
        const char* defname = word_or_default(argc, argv, 5, nullptr);
        chosen = save_file_dialog(nullptr, filter, title, initdir, defname, flags);
    }
    take_system_string(interp, chosen);
    return YAREL_OK;
}

int yarelCommandGetFileopen(yarelInterp* interp, int argc, char** argv, void*) {
    return file_dialog(interp, argc, argv);
}
int yarelCommandGetFilesave(yarelInterp* interp, int argc, char** argv, void*) {
    return file_dialog(interp, argc, argv);
}

}  // namespace

const yarelCommandSpec yarelDialogCommands[] = {
    {"get_fileopen", yarelCommandGetFileopen, 1, -1},
    {"get_filesave", yarelCommandGetFilesave, 1, -1},
    {"get_folder", yarelCommandGetFolder, 1, -1},
    {"inputbox", kit::guarded<yarelCommandInputbox>, 1, -1},
    {"msgbox", yarelCommandMsgbox, 2, -1},
    {nullptr, nullptr},
};
