// The sales orders a write on the company's connection may have changed the
// list row of (the order, its customer's name) or the figure of what is left
// to invoice of (its lines, the invoices made from it and their lines), so
// that a list kept in memory re-reads those orders alone.
//
// Once watched, the connection carries temporary triggers on sales_orders,
// sales_order_line_items, invoices, invoice_line_items and customers that
// name each order such a row belongs to, before and after the write, to a
// function of the connection: nothing is written for it, and the triggers
// and the log live only as long as the connection (never in the file, so a
// later open starts with nothing to trust). A write rolled back still names
// its orders (read again, harmlessly). Other connections' commits are not
// seen: a caller compares other_commits_version() too.
//
// Every call runs on the connection's thread with its lock held, outside a
// transaction (a trigger made inside one would go with its rollback).
#pragma once

#include <cstdint>
#include <vector>

#include "db/db_error.hpp"

namespace qv::db {
class Connection;
}  // namespace qv::db

namespace qv::repo {

// The orders named since the last take: their ids (ascending, each once), or
// `all` when more than kMostTouchedOrders were (the ids are then empty).
struct TouchedSalesOrders {
    std::vector<std::int64_t> ids;
    bool all = false;
};
inline constexpr std::size_t kMostTouchedOrders = 512;

// One per open company (its connection).
class SalesOrderTouches {
public:
    // Makes the triggers and the function unless the connection has them.
    // True when they were there already (every touch since the last take is
    // in the log); false when they were just made (writes before are not
    // known). A failure leaves nothing watched to rely on.
    DbResult<bool> watch(db::Connection& c);
    // The orders named since the last take, and an empty log after.
    TouchedSalesOrders take();

    struct Log;

private:
    Log* log_ = nullptr;  // owned by the connection's function: freed when it closes
};

// A number that changes whenever another connection, in this process or
// another, commits to the books' file (PRAGMA data_version); this
// connection's own commits leave it.
DbResult<std::int64_t> other_commits_version(db::Connection& c);

}  // namespace qv::repo
