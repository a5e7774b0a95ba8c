/*
 * Returns an empty font path, since none is looked up here.
 */
#include "host/system/label_font.h"

std::string LabelFontFile() { return ""; }
