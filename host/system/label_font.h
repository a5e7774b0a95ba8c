// A font file for the labels ffmpeg draws on a picture, where its own font
// search may find none: Windows builds of ffmpeg often carry no fontconfig
// setup, and drawtext then refuses to draw at all.
#pragma once

#include <string>

// On Windows the first of a few fonts every release has, from the Windows
// folder's Fonts; elsewhere "" (fontconfig finds one there).
std::string LabelFontFile();
