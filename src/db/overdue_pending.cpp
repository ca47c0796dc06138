/*
 * Sets up SQLite itself to queue ids of written invoices, by one table and one trigger that fills
 * it.
 */
#include "db/overdue_pending.hpp"

#include <cstdio>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// IS compares NULLs too: sent to overdue with late_fee_applied_at going from NULL to a date adds a
// row, where = would yield NULL and skip it.
constexpr const char* kPendingObjects[] = {
    "CREATE TABLE IF NOT EXISTS qv_perf_overdue_pending (invoice_id INTEGER PRIMARY KEY)",
    "CREATE TRIGGER IF NOT EXISTS qv_perf_overdue_invoice_changed AFTER UPDATE OF status, due_date, balance_due, "
    "late_fee_amount, late_fee_applied_at ON invoices FOR EACH ROW WHEN (NEW.status = 'sent' OR NEW.status = "
    "'viewed' OR NEW.status = 'partial' OR NEW.status = 'overdue') AND NOT ((OLD.status = 'sent' OR OLD.status = "
    "'viewed' OR OLD.status = 'partial') AND NEW.status = 'overdue' AND NEW.due_date IS "
    "OLD.due_date AND NEW.balance_due IS OLD.balance_due AND NEW.late_fee_amount IS OLD.late_fee_amount AND "
    "NEW.late_fee_applied_at IS OLD.late_fee_applied_at) BEGIN INSERT OR IGNORE INTO qv_perf_overdue_pending "
    "(invoice_id) VALUES (NEW.id); END",
};

}  // namespace

// An object already there by name keeps its stored text, so an edited trigger reaches such a file
// only after a drop.
void create_overdue_pending(Connection& conn) {
    for (const char* sql : kPendingObjects)
        if (auto r = conn.exec_batch(sql); !r)
            std::fprintf(stderr, "Overdue refresh's written invoices: %s\n", r.error().message.c_str());
}

}  // namespace qv::db
