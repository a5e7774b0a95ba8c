// Folders named by UTF-8 paths on both targets: what is in one, and making
// the folders a path needs.
#pragma once

#include <string>
#include <vector>

struct FolderEntry {
    std::string name;  // UTF-8, without the folder
    bool folder = false;
    bool file = false;  // a regular file, or a link to one
};

// The entries of a folder (links followed to see what they are), sorted
// by the bytes of their names. False with the reason in why when it cannot
// be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* why);

// The folder and those above it that are missing. False with the reason in
// why when one cannot be made.
bool MakeFolders(const std::string& path, std::string* why);
