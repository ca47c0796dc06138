// Commands on sales receipts. The services (services/sales/sales_receipts.hpp)
// check, book and void; a write that succeeded is then audited on
// "sales_receipts" (a failed audit row is dropped and the command still
// succeeds): create "INSERT" with new values {"amount","customer_id"} of the
// stored receipt, void "UPDATE" with old values "{}" and new values
// {"action":"void"}, also for a receipt that was already void.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/sales/sales_receipt_commands.hpp"
#include "json/json.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/sales_receipt.hpp"
#include "services/audit/audit_log.hpp"
#include "services/sales/sales_receipt_store.hpp"
#include "services/sales/sales_receipts.hpp"

namespace qv::commands {

namespace {

Result<models::SalesReceipt> create_sales_receipt(db::Database& db, lib::Arg<"receipt", models::SalesReceipt> receipt) {
    auto stored = sales::create_receipt(db, *receipt);
    if (!stored) return stored;
    json::Value v = json::Value::object();
    v.set("amount", json::Value(stored->amount));
    v.set("customer_id", json::Value(stored->customer_id));
    (void)ledger::write_audit_log(db, "sales_receipts", stored->id.value_or(0), ledger::kAuditInsert, std::nullopt,
                                  json::write(v));
    return stored;
}

Result<std::vector<models::SalesReceipt>> get_sales_receipts(db::Database& db,
                                                             lib::Arg<"filter", models::SalesReceiptFilter> filter) {
    return sales::list_receipts(db, *filter);
}

Result<models::SalesReceipt> get_sales_receipt(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::load_sales_receipt(db, *id);
}

Result<std::string> next_sales_receipt_number(db::Database& db) { return sales::next_receipt_number(db); }

Status void_sales_receipt(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    // A void sent again (its answer lost) answers as the first did and logs no second void.
    if (auto stored = sales::load_sales_receipt(db, *id); stored && stored->voided_at) return {};
    if (auto r = sales::void_receipt(db, *id); !r) return r;
    (void)ledger::write_audit_log(db, "sales_receipts", *id, ledger::kAuditUpdate, std::string("{}"),
                                  std::string(R"({"action":"void"})"));
    return {};
}

}  // namespace

void register_sales_receipt_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "create_sales_receipt", &create_sales_receipt);
    lib::add_command(r, "get_sales_receipts", &get_sales_receipts);
    lib::add_command(r, "get_sales_receipt", &get_sales_receipt);
    lib::add_command(r, "next_sales_receipt_number", &next_sales_receipt_number);
    lib::add_command(r, "void_sales_receipt", &void_sales_receipt);
}

}  // namespace qv::commands
