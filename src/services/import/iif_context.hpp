// The state one IIF preview or run shares across its steps, and the account
// matching: a name of the file becomes an account of the chart by the user's
// map, the file's own ACCNT row (number, AR/AP role), the chart's names and
// the well-known system roles, or is created when allowed (in a preview it
// is only reported as "create"). In a run every write joins the transaction
// the caller holds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app_error.hpp"
#include "models/import/iif_records.hpp"
#include "models/ledger/account.hpp"
#include "models/sales/customer_contact.hpp"
#include "services/import/iif_reader.hpp"

namespace qv::db {
class Database;
}

namespace qv::imports {

using IifImportOptions = models::IifImportOptions;
using IifAccountUse = models::IifAccountPreview;

// What a name of the file resolved to. Accounts, customers and vendors give
// Resolved; items Product or Service.
enum class IifResolvedAs { Resolved, Product, Service, WouldCreate, Unresolved };

struct IifResolution {
    IifResolvedAs as = IifResolvedAs::Unresolved;
    std::optional<std::int64_t> id;
    bool found() const { return id.has_value(); }
};

struct IifCreatedCounts {
    std::uint64_t customers = 0, vendors = 0, items = 0, accounts = 0;
};

// Upper-cased trimmed NAME -> the last list row of that name.
using IifRowIndex = std::unordered_map<std::string, const IifRow*>;

struct IifImportContext {
    db::Database* db = nullptr;
    IifImportOptions options;
    bool preview = true;
    std::vector<models::Account> accounts;  // the whole chart, by account number
    // The active tax rates, listed on first use (the import writes none).
    std::optional<std::vector<models::TaxRate>> active_tax_rates;
    std::vector<std::string> warnings;
    IifRowIndex accnt_rows, cust_rows, vend_rows, item_rows;
    std::unordered_map<std::string, IifResolution> account_cache, customer_cache, vendor_cache, item_cache;
    // Each customer's payment terms as first read for an invoice's due date
    // (the import never changes a stored customer's terms).
    std::unordered_map<std::int64_t, std::optional<std::int32_t>> customer_terms;
    // Likewise each vendor's payment terms, for a bill's due date.
    std::unordered_map<std::int64_t, std::optional<std::int32_t>> vendor_terms;
    std::map<std::string, IifAccountUse> account_uses;  // by upper-cased name, byte order
    std::set<std::string> existing_customers, existing_vendors, existing_items;  // upper-cased
    std::set<std::string> new_customers, new_vendors, new_items;                 // as written
    IifCreatedCounts created;
    // account_map keyed by the trimmed upper-cased name, ids in map order.
    std::unordered_map<std::string, std::vector<std::int64_t>> map_by_key;
};

// Trimmed and upper-cased (full Unicode): the key every name is matched by.
std::string iif_name_key(std::string_view name);

// Lists the chart and indexes the file's ACCNT, CUST, VEND and INVITEM rows.
// The file must outlive the context (the indexes point into it).
Result<IifImportContext> new_iif_import_context(db::Database& db, const IifImportOptions& options,
                                                const IifFile& file, bool preview);

IifRowIndex index_iif_rows_by_name(const std::vector<IifLine>* rows);

// The account type id and the first number of new accounts for an ACCNTTYPE.
struct IifAccountKind {
    std::int64_t account_type_id = 0;
    std::int64_t base_number = 0;
};
std::optional<IifAccountKind> iif_account_kind(std::string_view accnttype);

Result<IifResolution> resolve_iif_account(IifImportContext& ctx, std::string_view name);

// Creates the account for `name` from its ACCNT row (run only) and adds the
// stored row to the context's chart in the order a fresh listing gives, so
// later matches see it.
Result<std::int64_t> create_iif_account(IifImportContext& ctx, std::string_view name, const IifRow& row,
                                        const IifAccountKind& kind);

// "{account_number} - {name}".
std::string format_account_label(const models::Account& account);

// The system role of an account of the context's chart, or none.
std::optional<std::string> account_role(const IifImportContext& ctx, std::int64_t account_id);

// After a rolled-back step: empties the four caches and the terms read (their
// ids may name rows that no longer exist) and lists the chart again; on a
// listing failure the old list stays.
Status reset_iif_import_context(IifImportContext& ctx);

}  // namespace qv::imports
