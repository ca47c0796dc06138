// Products, services and accounts of the column-mapped import. Prices and
// balances are money cells, rounded to cents; stock figures plain numbers.
// A product or service row must pass the same field checks as one typed in
// (a name, prices not below 0, figures within the amount limit). A product tracks
// stock exactly when the file gives its quantity on hand. An account's
// opening balance (above half a cent) is posted against Opening Balance
// Equity on its given date, else on December 31 of last year.
#include <cmath>
#include <string>

#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "models/ledger/account.hpp"
#include "services/import/mapped_records.hpp"
#include "services/items/products.hpp"
#include "services/items/service_items.hpp"
#include "services/ledger/chart_of_accounts.hpp"
#include "services/ledger/opening_balance.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

// Compared with the absolute value, so a balance of -0.01 is posted while -0.004 counts as none.
constexpr double kMappedCatalogueNoBalance = 0.005;

// Builds the product without writing it. The check and the create function both call this, so a
// row is read and judged by the same rules each time.
Result<models::Product> mapped_catalogue_product(const MappedValues& row, const MappedColumnMarks& marks) {
    models::Product p;
    // A missing name becomes an empty text here and is left to check_product_fields at the end.
    p.name = mapped_text(row, "name").value_or(std::string());
    p.sku = mapped_text(row, "sku");
    p.description = mapped_text(row, "description");
    // Two levels of result: a failure means the cell can't be read, while a success holding no
    // value means it was not given. That is why each read is tested first and only later given its
    // default.
    auto unit_price = read_mapped_money(row, "unit_price", "Sales price", marks);
    if (!unit_price) return fail(unit_price.error());
    auto cost_price = read_mapped_money(row, "cost_price", "Cost price", marks);
    if (!cost_price) return fail(cost_price.error());
    auto on_hand = read_mapped_plain_number(row, "quantity_on_hand", "Quantity on hand");
    if (!on_hand) return fail(on_hand.error());
    auto reorder = read_mapped_plain_number(row, "reorder_point", "Reorder point");
    if (!reorder) return fail(reorder.error());
    // Rounded before the field check, so the check judges the very prices that are stored; a price
    // not given becomes 0.
    p.unit_price = round_cents(unit_price->value_or(0.0));
    p.cost_price = round_cents(cost_price->value_or(0.0));
    // Asks whether the cell was given, not whether it is above zero: a quantity of 0 turns
    // tracking on, and a reorder point alone does not.
    p.track_inventory = on_hand->has_value();
    p.quantity_on_hand = on_hand->value_or(0.0);
    p.reorder_point = reorder->value_or(0.0);
    p.reorder_quantity = 0;
    p.unit_of_measure = mapped_text(row, "unit_of_measure").value_or("each");
    p.is_taxable = true;
    p.is_service = false;
    p.is_active = true;
    // Must stay after the last assignment, since it judges the finished record.
    if (auto ok = items::check_product_fields(p); !ok) return fail(ok.error());
    return p;
}

// Shared by the service check and the service creation, like the product reader; the default price
// is the one cell here that can fail to be read.
Result<models::Service> mapped_catalogue_service(const MappedValues& row, const MappedColumnMarks& marks) {
    models::Service s;
    s.name = mapped_text(row, "name").value_or(std::string());
    s.code = mapped_text(row, "code");
    s.description = mapped_text(row, "description");
    auto price = read_mapped_money(row, "default_price", "Default price", marks);
    if (!price) return fail(price.error());
    s.default_price = round_cents(price->value_or(0.0));
    s.is_taxable = true;
    s.is_active = true;
    if (auto ok = items::check_service_fields(s); !ok) return fail(ok.error());
    return s;
}

// An opening balance still to be posted, with its sign kept as read.
struct MappedCatalogueOpening {
    std::string date;
    double amount = 0;
};

// The account together with its posting; `opening` stays empty when there is no balance worth
// posting, and creation then ends with the account itself.
struct MappedCatalogueAccount {
    models::Account account;
    std::optional<MappedCatalogueOpening> opening;
};

Result<MappedCatalogueAccount> mapped_catalogue_account(const MappedValues& row, const MappedColumnMarks& marks) {
    MappedCatalogueAccount out;
    out.account.account_number = mapped_text(row, "account_number").value_or(std::string());
    out.account.name = mapped_text(row, "name").value_or(std::string());
    // A row without a type still goes through the guess, with an empty text, so the type id is set
    // by guess_account_type in either case.
    out.account.account_type_id = guess_account_type(mapped_text(row, "account_type").value_or(std::string()));
    out.account.description = mapped_text(row, "description");
    out.account.is_system_account = false;
    out.account.is_active = true;
    auto balance = read_mapped_money(row, "opening_balance", "Opening balance", marks);
    if (!balance) return fail(balance.error());
    const double amount = balance->value_or(0.0);
    // Returns before the date is read, so a bad balance date can't refuse an account that has no
    // balance to post.
    if (std::fabs(amount) <= kMappedCatalogueNoBalance) return out;
    auto date = read_mapped_date(row, "opening_balance_date", "Balance date");
    if (!date) return fail(date.error());
    // Year end is only the fallback: a date given in the row wins.
    out.opening = MappedCatalogueOpening{date->value_or(last_year_end()), amount};
    return out;
}

}  // namespace

// Three outcomes: an error refuses the row, a text says why it is skipped as a duplicate, and an
// empty optional accepts it and records its keys.
Result<std::optional<std::string>> check_mapped_product(const MappedValues& row, const MappedColumnMarks& marks,
                                                        MappedRecordKeys& keys) {
    const std::string* name = mapped_cell(row, "name");
    if (!name) return fail(AppError::validation("Product name is required"));
    const std::string* sku = mapped_cell(row, "sku");
    // Either key is enough for a duplicate, and both are lower-cased, so "Bolt" matches "BOLT";
    // the sets must therefore hold lower-cased texts. Tested before the other cells are read, so a
    // duplicate with a bad price is skipped, not refused.
    if (keys.names.contains(util::ascii_lower(*name)) || (sku && keys.skus.contains(util::ascii_lower(*sku))))
        return std::optional<std::string>("Duplicate: product '" + *name + "' already exists");
    if (auto p = mapped_catalogue_product(row, marks); !p) return fail(p.error());
    // Recorded only once the row has passed, so a later row of the same file with this name or SKU
    // counts as a duplicate.
    keys.names.insert(util::ascii_lower(*name));
    if (sku) keys.skus.insert(util::ascii_lower(*sku));
    return std::optional<std::string>{};
}

// Has the same three outcomes as the product check, but the name alone decides a duplicate; the
// code is not compared.
Result<std::optional<std::string>> check_mapped_service(const MappedValues& row, const MappedColumnMarks& marks,
                                                        MappedRecordKeys& keys) {
    const std::string* name = mapped_cell(row, "name");
    if (!name) return fail(AppError::validation("Service name is required"));
    if (keys.names.contains(util::ascii_lower(*name)))
        return std::optional<std::string>("Duplicate: service '" + *name + "' already exists");
    if (auto s = mapped_catalogue_service(row, marks); !s) return fail(s.error());
    keys.names.insert(util::ascii_lower(*name));
    return std::optional<std::string>{};
}

Result<std::optional<std::string>> check_mapped_account(const MappedValues& row, const MappedColumnMarks& marks,
                                                        MappedRecordKeys& keys) {
    const std::string* number = mapped_cell(row, "account_number");
    if (!number || !mapped_cell(row, "name")) return fail(AppError::validation("Account name and number are required"));
    // For accounts, `names` holds account numbers, compared exactly as written with no
    // lower-casing; two accounts may share a name.
    if (keys.names.contains(*number))
        return std::optional<std::string>("Duplicate: account number '" + *number + "' already exists");
    // The account built here is dropped: this call only finds errors, and creation builds it again
    // from the row.
    if (auto a = mapped_catalogue_account(row, marks); !a) return fail(a.error());
    keys.names.insert(*number);
    return std::optional<std::string>{};
}

// Reads the row afresh and makes no duplicate test of its own, so check_mapped_product should have
// accepted the row first.
Status create_mapped_product(db::Database& db, const MappedValues& row, const MappedColumnMarks& marks) {
    auto product = mapped_catalogue_product(row, marks);
    if (!product) return fail(product.error());
    if (auto id = items::insert_product(db, *product); !id) return fail(id.error());
    return {};
}

// Relies on check_mapped_service for duplicates in the same way; the new id is not passed on.
Status create_mapped_service(db::Database& db, const MappedValues& row, const MappedColumnMarks& marks) {
    auto service = mapped_catalogue_service(row, marks);
    if (!service) return fail(service.error());
    if (auto id = items::insert_service(db, *service); !id) return fail(id.error());
    return {};
}

Status create_mapped_account(db::Database& db, const MappedValues& row, const MappedColumnMarks& marks) {
    auto plan = mapped_catalogue_account(row, marks);
    if (!plan) return fail(plan.error());
    // The account goes in first because the opening balance is posted against its new id.
    auto id = ledger::insert_account(db, plan->account);
    if (!id) return fail(id.error());
    if (!plan->opening) return {};
    return ledger::set_account_opening_balance(db, *id, plan->opening->date, plan->opening->amount);
}

}  // namespace qv::imports
