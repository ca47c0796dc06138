// quorvane-cli: imports one CSV file into a company by a saved import
// mapping, without the window, and lists the saved mappings and the
// companies. One command per run; reports go to `out`, errors to `err` as
// one "error: …" line. Exit status: 0 done (or nothing new), 1 could not run,
// 2 ran but a document could not be imported (or is blocked in a dry run).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qv::cli {

// The 19-line usage text, ending in a newline.
extern const char* const kUsageText;

// `args`: the process arguments after the program's name.
int cli_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qv::cli
