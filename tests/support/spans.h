// Expected tables written as runs of entries, checked with a message that
// names every entry that differs.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/table.h"

constexpr int kIdentity = -1;  // a span whose entries equal their index

struct Span {
    int from, to;  // inclusive
    int value;     // or kIdentity
};

inline ::testing::AssertionResult MatchesSpans(const Table& table, const std::vector<Span>& spans) {
    std::string wrong;
    for (const Span& s : spans) {
        for (int i = s.from; i <= s.to; ++i) {
            const int want = s.value == kIdentity ? i : s.value;
            if (table[i] != want)
                wrong += " entry " + std::to_string(i) + " is " + std::to_string(table[i]) +
                         ", not " + std::to_string(want) + ";";
        }
    }
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong;
}
