/*
 * Terminal checks, error lines and questions through the console API. GetConsoleMode succeeds only
 * on a console handle, which is how a console is told from a file or pipe. Console text is
 * converted with Widen and Narrow, while redirected output stays UTF-8.
 */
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
    // Text mode would turn "\n" into "\r\n" on output and drop the "\r" on input, which corrupts
    // binary data.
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

Answer AskOnTerminal(const std::string& question) {
    if (!IsTerminal(stderr)) return Answer::kNoTerminal;
    const HANDLE in =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return Answer::kNoTerminal;
    DWORD written;
    const std::wstring text = Widen(question);
    WriteConsoleW(StreamHandle(stderr), text.data(), static_cast<DWORD>(text.size()), &written,
                  nullptr);
    wchar_t buffer[64];
    DWORD got = 0;
    std::wstring line;
    while (ReadConsoleW(in, buffer, 64, &got, nullptr) && got > 0) {
        line.append(buffer, got);
        // A line longer than the buffer arrives in pieces, so they are gathered until the newline
        // or past 256 characters.
        if (line.find(L'\n') != std::wstring::npos || line.size() > 256) break;
    }
    CloseHandle(in);
    // Without a newline find gives npos, and substr takes the whole text. The "\r" before the
    // newline is skipped by IsYes.
    return IsYes(Narrow(line.substr(0, line.find(L'\n')))) ? Answer::kYes : Answer::kNo;
}
