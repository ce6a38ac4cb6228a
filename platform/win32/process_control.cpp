// Child processes of the script commands on Win32: CreateProcessA from a
// quoted command line (batch files through COMSPEC), pipes as runtime file
// descriptors, the runtime's environment calls.
#include "platform/process_control.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/platform_state.h"
#include "platform/win32/win32_util.h"

namespace {

// Handles of children started and not yet waited for, by process id, so
// that their exit codes stay readable until platform_wait_child.
std::map<int, HANDLE>& open_children() { return platform_state.open_children; }

// Launcher shared by the run, piped and detached functions below. The child gets the output
// handles by inheritance, so they must be inheritable. On success the caller owns both handles in
// pi and must close them; on failure there is nothing in pi to close. An empty word list or empty
// program name fails without touching errno.
bool start(const std::vector<std::string>& words, HANDLE out, HANDLE err, DWORD flags, PROCESS_INFORMATION* pi) {
    if (words.empty() || words[0].empty()) return false;
    std::string line = platform_win32_command_line(words);
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    // Text still buffered here would otherwise reach a shared output after the child's own text.
    std::fflush(stdout);
    std::fflush(stderr);
    // CreateProcessA may write into the command line, so it gets the string's own buffer. TRUE
    // turns on handle inheritance, which STARTF_USESTDHANDLES relies on.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si, pi)) {
        platform_win32_set_errno(platform_win32_store_last_error());
        return false;
    }
    return true;
}

int exit_code_of(HANDLE process) {
    // The wait must come first: a process still running reports STILL_ACTIVE, 259, as its exit
    // code.
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return -1;
    return int(code);
}

}  // namespace

// The result tells whether the child could be started, not whether it succeeded: a child that
// exits with 3 gives true and stores 3. A null exit_code just drops the code.
bool platform_run_and_wait(const std::vector<std::string>& words, int* exit_code) {
    PROCESS_INFORMATION pi;
    if (!start(words, GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE), 0, &pi)) return false;
    CloseHandle(pi.hThread);
    int code = exit_code_of(pi.hProcess);
    CloseHandle(pi.hProcess);
    if (exit_code) *exit_code = code;
    return true;
}

bool platform_start_piped(const std::vector<std::string>& words, platform_piped_child* child) {
    if (!child) return false;
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &sa, 0)) return false;
    // CreatePipe made both ends inheritable through sa; the child should hold the write end but
    // not the reader's.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION pi;
    bool ok = start(words, write_end, write_end, 0, &pi);
    // The child has its own copy by now. While this one stayed open, a reader would never see the
    // end of the pipe.
    CloseHandle(write_end);
    if (!ok) {
        CloseHandle(read_end);
        return false;
    }
    CloseHandle(pi.hThread);
    // From here the descriptor owns read_end, and closing it closes the handle. If the call fails,
    // the handle still has to be closed directly.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(read_end), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(read_end);
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        return false;
    }
    // The open handle also keeps Windows from reusing the process id, so the key stays unique
    // until the entry is removed.
    open_children()[int(pi.dwProcessId)] = pi.hProcess;
    child->pid = int(pi.dwProcessId);
    child->read_fd = fd;
    return true;
}

// One call reads at most 65536 bytes, so a request for 100000 comes back short and the caller must
// loop until 0 (end) or -1.
long platform_pipe_read(int fd, char* buffer, size_t n) {
    if (fd < 0 || !buffer) return -1;
    int got = _read(fd, buffer, unsigned(n > 65536 ? 65536 : n));
    // A pipe whose writers have all gone reads as its end.
    if (got < 0 && GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return got;
}

void platform_pipe_close(int fd) {
    if (fd >= 0) _close(fd);
}

// Drops the handles without waiting for the children or ending them; platform_wait_child then
// answers -1 for their ids.
void platform_win32_forget_children() {
    for (auto& child : open_children()) CloseHandle(child.second);
    open_children().clear();
}

// Waits without a time limit, so read the pipe to its end first: a child blocked on a full pipe
// does not exit. The entry is removed afterwards, and a second call for the same id returns -1.
int platform_wait_child(int pid) {
    auto& children = open_children();
    auto it = children.find(pid);
    if (it == children.end()) return -1;
    int code = exit_code_of(it->second);
    CloseHandle(it->second);
    children.erase(it);
    return code;
}

bool platform_start_detached(const std::vector<std::string>& words) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE null_out = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                                  nullptr);
    PROCESS_INFORMATION pi;
    // The new group keeps a Ctrl+C typed at the console from ending the child. No handle is
    // recorded, so platform_wait_child cannot wait for it.
    bool ok = start(words, null_out, null_out, CREATE_NEW_PROCESS_GROUP, &pi);
    if (null_out != INVALID_HANDLE_VALUE) CloseHandle(null_out);
    if (!ok) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

unsigned long platform_thread_id() { return static_cast<unsigned long>(GetCurrentThreadId()); }

const char* platform_get_environment(const char* name) {
    if (!name || !*name) return nullptr;
    return std::getenv(name);
}

bool platform_set_environment(const char* name, const char* value) {
    // An equals sign would move the border between name and value in the stored entry.
    if (!name || !*name || std::strchr(name, '=')) return false;
    // _putenv_s with an empty value removes the variable; the process
    // block follows, so children see the change.
    if (_putenv_s(name, value ? value : "") != 0) return false;
    SetEnvironmentVariableA(name, value && *value ? value : nullptr);
    return true;
}
