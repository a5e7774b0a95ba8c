// A child's text, a line at a time: ffmpeg and ffprobe end lines in "\n",
// and Windows builds in "\r\n".
#pragma once

#include <string>
#include <vector>

// The lines of text, each without its "\n" or "\r\n"; a text that ends in a
// newline has no empty line after it.
std::vector<std::string> TextLines(const std::string& text);

// Text from a file, a child or a name, fit to show: every control character
// but the newline and the tab as \xHH (ESC as \x1B, C1 controls too), so
// that no byte of it moves the cursor, clears the screen or sets a title.
std::string Printable(const std::string& text);
