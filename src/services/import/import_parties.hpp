// Matching or creating the customer, vendor and products a grouped document
// names, the customer's default tax rate, and the line records of the three
// document kinds. Every lookup asks the run's names first and tells them
// what it found or created (see ImportRunNames). Every write joins the
// caller's transaction: the import runs each document, its parties and
// products in one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/import/grouped_import.hpp"
#include "models/receipts/document_kinds.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_lines.hpp"
#include "services/sales_tax/line_tax_rate.hpp"

namespace qv::db {
class Database;
}

namespace qv::imports {

// The names one grouped import run has already matched to ids: customers and
// vendors by party number and by name, products by their key (SKU or vendor
// item number). Each name then costs one lookup per run instead of one per
// document or line. The run opens a unit per document: what a unit learned is
// taken back when the unit fails (its rows were rolled back, and their ids
// may be given to other rows), and everything is forgotten when a whole batch
// is lost. Keys are kept byte for byte, so a key the run has not met yet is
// looked up in the books exactly as before.
enum class ImportNameKind { CustomerNumber, CustomerName, VendorNumber, VendorName, ProductKey };

class ImportRunNames {
public:
    std::optional<std::int64_t> find(ImportNameKind kind, std::string_view key) const;
    // Remembers `key` -> `id` as learned by the open unit (a key already
    // known keeps its id).
    void remember(ImportNameKind kind, std::string_view key, std::int64_t id);
    // The sales-tax rate chain's answer for a customer's document that names
    // no rate, as the run first read it (the run writes no rates and never
    // changes a stored customer's); none when not asked yet.
    const std::optional<sales::SalesLineRate>* find_customer_rate(std::int64_t customer_id) const;
    void remember_customer_rate(std::int64_t customer_id, const std::optional<sales::SalesLineRate>& rate);
    // A new unit starts: what earlier units learned stays.
    void open_unit() {
        unit_.clear();
        unit_rates_.clear();
    }
    // The open unit's writes were rolled back: forgets what it learned.
    void take_back_unit();
    // The batch's writes were rolled back: forgets everything.
    void forget_all();

private:
    static constexpr std::size_t kKinds = 5;
    // Keys are found by their text as given, without a copy of it.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Map = std::unordered_map<std::string, std::int64_t, KeyHash, std::equal_to<>>;
    std::array<Map, kKinds> maps_;
    std::vector<std::pair<ImportNameKind, std::string>> unit_;
    std::unordered_map<std::int64_t, std::optional<sales::SalesLineRate>> customer_rates_;
    std::vector<std::int64_t> unit_rates_;
};

// The name a document's party is looked up, reported and created under: the
// customer (or vendor) name when not blank, else the party number, else the
// blank name itself.
std::string import_party_name(const models::GroupedDocument& doc, models::GroupedDocumentKind kind);

struct ImportCustomer {
    std::int64_t id = 0;
    std::optional<std::string> warning;  // for a customer created without a tax rate
};

// By party number (ignoring case), then by name (company name, or first and
// last name, exactly); else created when `create` is on (its tax rate
// settled from the file), else Validation "No customer named \"{name}\".
// Tick \"create missing customers\" to add them during import."
Result<ImportCustomer> resolve_import_customer(db::Database& db, ImportRunNames& names, bool create,
                                               const std::string& name, const models::PartyDetails& party);

// The same for vendors (the customers' flag governs them too).
Result<std::int64_t> resolve_import_vendor(db::Database& db, ImportRunNames& names, bool create,
                                           const std::string& name, const models::PartyDetails& party);

// The product of a line by its SKU (for a purchase also by the vendor item
// number); none without a key, or when not found and `create` is off.
Result<std::optional<std::int64_t>> resolve_line_product(db::Database& db, ImportRunNames& names, bool create,
                                                         const models::GroupedLine& line, bool purchase,
                                                         std::optional<std::int64_t> vendor_id);

// The three line records at `position` with the resolved product.
Result<models::InvoiceLineItem> build_invoice_line_from_import(db::Database& db, ImportRunNames& names,
                                                               const models::GroupedLine& line, std::int32_t position,
                                                               bool create_products);
Result<models::SalesOrderLineItem> build_sales_order_line_from_import(db::Database& db, ImportRunNames& names,
                                                                      const models::GroupedLine& line,
                                                                      std::int32_t position, bool create_products);
Result<models::PurchaseOrderLineItem> build_purchase_order_line_from_import(db::Database& db, ImportRunNames& names,
                                                                            const models::GroupedLine& line,
                                                                            std::int32_t position,
                                                                            bool create_products,
                                                                            std::int64_t vendor_id);

}  // namespace qv::imports
