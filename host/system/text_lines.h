// A child's text, a line at a time: ffmpeg and ffprobe end lines in "\n",
// and Windows builds in "\r\n".
#pragma once

#include <string>
#include <vector>

// The lines of text, each without its "\n" or "\r\n"; a text that ends in a
// newline has no empty line after it.
std::vector<std::string> TextLines(const std::string& text);
