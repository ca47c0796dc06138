#include "db/speed_indexes.hpp"

#include <cstdio>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// The customer list sums the open balances of each customer's invoices; with
// status and balance in the index it never reads the invoice rows themselves.
constexpr const char* kSpeedIndexes[] = {
    "CREATE INDEX IF NOT EXISTS qv_perf_invoices_customer_open ON invoices(customer_id, status, balance_due)",
    // The vendor list likewise sums the open balances of each vendor's bills.
    "CREATE INDEX IF NOT EXISTS qv_perf_bills_vendor_open ON bills(vendor_id, status, balance_due)",
};

}  // namespace

void create_speed_indexes(Connection& conn) {
    for (const char* sql : kSpeedIndexes) {
        if (auto r = conn.exec_batch(sql); !r)
            std::fprintf(stderr, "Speed index not created (%s): %s\n", sql, r.error().message.c_str());
    }
}

}  // namespace qv::db
