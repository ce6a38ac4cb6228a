// Shortcut files through the shell's ShellLink object: IShellLinkA for the
// target, IPersistFile to load the file.
#include "platform/shell_links.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/library.h"

bool platform_shortcut_target(const char* path, char* out, size_t outsize) {
    if (!out || !outsize) return false;
    out[0] = 0;
    if (!path || !*path) return false;
    const HRESULT init = CoInitialize(nullptr);
    // S_FALSE means COM was already initialised on this thread; it still counts and needs its own
    // CoUninitialize. Other results must not be balanced, so they return here.
    if (init != S_OK && init != S_FALSE) return false;
    bool found = false;
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) && link) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) && file) {
            wchar_t wide[MAX_PATH + 1] = L"";
            // IPersistFile takes wide text. A path too long for the buffer converts to 0 and
            // counts as not found.
            if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) > 0 &&
                SUCCEEDED(file->Load(wide, STGM_READ))) {
                char target[MAX_PATH + 1] = "";
                // GetPath answers S_FALSE for a link without a file path, so SUCCEEDED would be
                // too weak a test.
                if (link->GetPath(target, MAX_PATH, nullptr, 0) == S_OK) {
                    target[MAX_PATH] = 0;
                    found = win32_copy_text(target, out, outsize);
                }
            }
            file->Release();
        }
        link->Release();
    }
    // Both interfaces have been released by now, as they must be before COM is shut down.
    CoUninitialize();
    return found;
}
