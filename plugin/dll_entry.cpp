// The module's entry point, in place of the toolchain's start-up code: the
// DLL runs nothing of its own at load or unload, because all of its state
// is constant-initialised data. Windows calls this for every process and
// thread attach and detach; each gets success and nothing else.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI GammaFilterEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }
