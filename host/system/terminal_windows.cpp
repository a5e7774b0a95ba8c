#include "host/system/terminal.h"

#include <fcntl.h>
#include <io.h>

#include "host/system/stream_handle_windows.h"
#include "host/system/wide_text_windows.h"

bool IsTerminal(std::FILE* stream) {
    DWORD mode;
    return GetConsoleMode(StreamHandle(stream), &mode) != 0;
}

void PrepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

void PrintError(const std::string& line) {
    // A console shows UTF-8 right only when it is given UTF-16.
    const HANDLE h = StreamHandle(stderr);
    DWORD mode, written;
    if (GetConsoleMode(h, &mode)) {
        const std::wstring w = Widen(line + "\n");
        WriteConsoleW(h, w.data(), static_cast<DWORD>(w.size()), &written, nullptr);
        return;
    }
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}
