/*
 * Supplies the POSIX side of the program search: its constants, the PATH with unset read as empty,
 * and a file test that follows links and needs execute permission.
 */
#include "host/system/find_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

const char kPathListSeparator = ':';
const char kGetMediaTools[] = "install ffmpeg (on Debian and Ubuntu: apt-get install ffmpeg)";
const char kProgramSuffix[] = "";
const bool kBesideProgramFirst = false;

std::string PathVariable() {
    const char* value = std::getenv("PATH");
    return value ? value : "";
}

bool IsProgram(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}
