// A few invoice numbers of another shape than the natural-order key's
// (repositories/rows/natural_number_key.hpp), given to a copy of the party
// books (party_books.hpp, numbered "INV-<n>") for the benchmarks of the
// invoice list by number: twelve invoices spread over the book, the same
// twelve places at any size, renumbered so that in the natural order four
// come before every "INV-" number ("2024-0001"), four between two of them
// ("INV-<id>-2", just after "INV-<id>") and four after them all
// ("Z1-<id>"). Aborts on a failed write.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "db/connection.hpp"

namespace qv::bench {

inline constexpr int kUnkeyedInvoiceNumbers = 12;

inline void renumber_a_few_invoices(db::Connection& c, int invoices) {
    auto ok = [](auto r) {
        if (!r) std::abort();
    };
    ok(c.exec_batch("BEGIN"));
    for (int k = 0; k < kUnkeyedInvoiceNumbers; ++k) {
        const std::int64_t id = 1 + static_cast<std::int64_t>(2 * k + 1) * invoices / (2 * kUnkeyedInvoiceNumbers);
        const std::string number = k % 3 == 0   ? "2024-000" + std::to_string(k / 3 + 1)
                                   : k % 3 == 1 ? "INV-" + std::to_string(id) + "-2"
                                                : "Z1-" + std::to_string(id);
        ok(c.execute("UPDATE invoices SET invoice_number = ?1 WHERE id = ?2", number, id));
    }
    ok(c.exec_batch("COMMIT"));
}

}  // namespace qv::bench
