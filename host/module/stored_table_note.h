// What the module's stored-table loader will find when it loads: the
// gamma.ini it reads (the current directory joined with that name) and,
// when that cannot give a table, why.
#pragma once

#include <string>

struct StoredTableSource {
    std::string file;     // the path the loader reads
    std::string problem;  // why it cannot give the whole table; "" when it can
};

StoredTableSource ExplainStoredTable();

// The path the loader reads, found without opening it.
std::string StoredTablePath();
