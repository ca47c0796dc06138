// Sales orders added to a copy of the party books (party_books.hpp) for the
// benchmarks of the sales-order list: one per hundred invoices, each of a
// customer of the book with two lines, and two invoices of every order but
// each fifth made from it (the invoices' link set), the order partly
// invoiced. Aborts on a failed write.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "db/connection.hpp"

namespace qv::bench {

inline void add_sales_orders(db::Connection& c, int invoices) {
    const int orders = std::max(1, invoices / 100);
    auto ok = [](auto r) {
        if (!r) std::abort();
    };
    ok(c.exec_batch("BEGIN"));
    for (int k = 0; k < orders; ++k) {
        ok(c.execute("INSERT INTO sales_orders (order_number, customer_id, order_date, status, subtotal, total) "
                     "VALUES (?1, (SELECT id FROM customers ORDER BY id LIMIT 1 OFFSET ?2), date('2026-01-01', '+' "
                     "|| ?3 || ' days'), ?4, 300, 300)",
                     "SO-" + std::to_string(10000 + k), std::int64_t{k * 7 % std::max(1, invoices / 5)},
                     std::int64_t{k % 365}, k % 5 == 0 ? "open" : "partially_invoiced"));
        const std::int64_t order = c.last_insert_rowid();
        for (int line = 0; line < 2; ++line)
            ok(c.execute("INSERT INTO sales_order_line_items (sales_order_id, line_order, description, quantity, "
                         "quantity_invoiced, unit_price, line_total) VALUES (?1, ?2, 'Widget', 3, ?3, 50, 150)",
                         order, std::int64_t{line}, k % 5 == 0 ? 0.0 : 1.0));
        if (k % 5 != 0)
            ok(c.execute("UPDATE invoices SET sales_order_id = ?1 WHERE id IN (?2, ?3)", order,
                         std::int64_t{2 * k + 1}, std::int64_t{2 * k + 2}));
    }
    ok(c.exec_batch("COMMIT"));
}

}  // namespace qv::bench
