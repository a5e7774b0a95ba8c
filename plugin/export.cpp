#include "plugin/descriptor.h"

extern "C" FilterPluginInfo* GF_CDECL GetFilterPluginInfo() { return &g_FilterDescriptor.header; }

#if defined(_WIN32)
// The load notification: nothing to set up or tear down, since all of the
// module's state is constant-initialised data.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
