// What the module's stored-table loader will find when it loads: the
// gamma.ini it reads (the current directory joined with that name) and,
// when that cannot give a table, why.
#pragma once

#include <string>
#include <vector>

// One line naming the file, then one line with the reason if it cannot
// give the whole table.
std::vector<std::string> ExplainStoredTable();
