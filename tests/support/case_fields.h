// The shared case files under tests/data: one case a line, its fields
// separated by " | "; empty lines and lines starting with '#' are comments.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline std::vector<std::string> Split(const std::string& line, const std::string& by) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find(by, start)) != std::string::npos; start = at + by.size())
        fields.push_back(line.substr(start, at - start));
    fields.push_back(line.substr(start));
    return fields;
}

struct CaseLine {
    int line;  // from 1
    std::vector<std::string> fields;
};

// Every case of the file; a line with another number of fields fails the
// test and is left out.
inline std::vector<CaseLine> ReadCaseLines(const char* path, std::size_t count) {
    std::ifstream in(path);
    std::vector<CaseLine> cases;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        auto f = Split(line, " | ");
        if (f.size() != count) {
            ADD_FAILURE() << path << " line " << n << " has " << f.size() << " fields";
            continue;
        }
        cases.push_back({n, std::move(f)});
    }
    return cases;
}
