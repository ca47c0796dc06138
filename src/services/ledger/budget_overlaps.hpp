// Which budget line counts which spending, when lines of one budget on the
// same account overlap (only books an older build saved hold such lines:
// new ones are refused). Every posting is counted in exactly one line:
//   - a line that another line wholly holds (the same account, a period and
//     class and location filters inside the other's; of two alike, the
//     later saved) counts none of its own: the holder counts it;
//   - of the other lines, where two overlap in part (some days of both
//     periods, a class and a location both count), the earlier saved (the
//     lower id) counts the overlap, and the later counts only the rest.
// Pure: works on the lines alone; the caller reads the books.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::models {
struct BudgetItem;
}  // namespace qv::models

namespace qv::ledger {

// A part of the books: one account's postings dated `start` through `end`
// (both included, "YYYY-MM-DD"), of one class and location when given (none:
// every class, every location).
struct BudgetSlice {
    std::string start;
    std::string end;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
};

// One term of a line's count: `sign` (+1 or -1) times the activity of the
// line's account over `slice`.
struct BudgetSliceTerm {
    int sign = 1;
    BudgetSlice slice;
};

// The part of a line that an earlier line counts: that line's id and the
// overlap of the two (its days, and the class and location it is narrowed to).
struct CountedElsewhere {
    std::int64_t line_id = 0;
    BudgetSlice part;
};

struct BudgetLineCount {
    std::optional<std::int64_t> held_by;  // the line wholly holding this one (it then counts 0)
    // What this line counts: the sum of these terms (empty when held). A line
    // that overlaps no earlier line has one term, its own slice.
    std::vector<BudgetSliceTerm> terms;
    std::vector<CountedElsewhere> elsewhere;  // the parts earlier lines count, by their id
};

// The count of every line with an id, by id. Lines of different accounts
// never share spending; a line whose dates are not civil dates overlaps none.
std::map<std::int64_t, BudgetLineCount> plan_budget_line_counts(const std::vector<models::BudgetItem>& items);

}  // namespace qv::ledger
