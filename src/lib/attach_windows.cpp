// Load-time initialisation of the DLL, from its process-attach notification. Only the DLL carries
// it, so that unit tests link the same modules and set up the library state themselves.
#include <windows.h>

#include "board/board.h"
#include "platform/platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        // The library starts no threads; their notifications would only cost time.
        DisableThreadLibraryCalls(module);
        tx390::library_attach();
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // Unloaded by FreeLibrary while the process goes on: nothing of ours may stay behind
        // in the process's exception handling.
        tx390::platform::detach();
    }
    return TRUE;
}
