// The standard streams as gammahost uses them: binary, a terminal or not,
// and the raw line writer for standard error (the messages themselves go
// through console.h).
#pragma once

#include <cstdio>
#include <string>

// A terminal or a console. Under Wine _isatty is also true for /dev/null,
// so Windows asks the console.
bool IsTerminal(std::FILE* stream);

// Binary standard streams; a closed output pipe or a file size limit
// becomes a write error with a message instead of a silent death by signal.
void PrepareStandardStreams();

// A line on standard error, shown right in a console too.
void PrintError(const std::string& line);
