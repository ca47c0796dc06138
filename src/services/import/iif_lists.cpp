/*
 * Finds or creates the customers, vendors and items an IIF file names, and walks the list sections
 * through those resolvers. Each resolver upper-cases the name into a key, tries the cache in the
 * context, then the books, and creates a record only when the option allows it and this is no
 * preview. The outcome goes into the cache, so list rows and transaction lines that share a
 * context get the same record. Items go further: they resolve their accounts through
 * resolve_iif_account and may borrow price and account from the transaction line that named them.
 */
#include "services/import/iif_lists.hpp"

#include <vector>

#include "db/connection.hpp"
#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "models/purchases/vendor.hpp"
#include "models/sales/customer.hpp"
#include "repositories/import/iif_lookup_rows.hpp"
#include "services/import/iif_left_out.hpp"
#include "services/items/products.hpp"
#include "services/items/service_items.hpp"
#include "services/purchases/vendors.hpp"
#include "services/sales/customers.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// A name without a list row gets a shared empty row, so callers read columns without a check and
// find each one absent. The index is asked with the resolver's upper-cased key.
const IifRow& iif_lists_row(const IifRowIndex& index, const std::string& key) {
    static const IifRow empty;
    const auto it = index.find(key);
    return it == index.end() ? empty : *it->second;
}

// `value` has to be given in upper case, since only the field is folded. An absent column gives
// false, so each caller picks the letter that departs from its default.
bool iif_lists_flag(const IifRow& row, std::string_view column, std::string_view value) {
    const auto f = iif_field(row, column);
    return f && util::to_upper_utf8(*f) == value;
}

// Takes the word off the front of `text` as well as returning it, so a second call gives the next
// word: " IL 62704" yields "IL", then "62704", then an empty word.
std::string_view iif_lists_first_word(std::string_view& text) {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !is_space(text[j])) ++j;
    const std::string_view word = text.substr(i, j - i);
    text.remove_prefix(j);
    return word;
}

}  // namespace

std::string iif_customer_name(std::string_view name) {
    return std::string(util::trim_unicode_space(name.substr(0, name.find(':'))));
}

// With the party "Acme" and the lines "Acme", "12 Main St", "Springfield, il 62704", the first is
// dropped and the last is cut up: line1 "12 Main St", city "Springfield", state "IL", postal code
// "62704".
IifAddress read_iif_address(const IifRow& row, std::string_view prefix, std::string_view party_name) {
    std::vector<std::string> lines;
    for (unsigned k = 1; k <= 5; ++k)
        if (auto f = iif_row_field_numbered(row, prefix, k)) lines.push_back(std::move(*f));
    if (!lines.empty() && iif_name_key(lines.front()) == iif_name_key(party_name)) lines.erase(lines.begin());
    IifAddress out;
    if (!lines.empty()) {
        const std::string& last = lines.back();
        // The last comma counts, so a city part may hold commas of its own.
        const std::size_t comma = last.rfind(',');
        if (comma != std::string::npos) {
            std::string_view after = std::string_view(last).substr(comma + 1);
            const std::string_view state = iif_lists_first_word(after);
            const std::string_view postal = iif_lists_first_word(after);
            // The test is strict so that an ordinary street line with a comma is not taken for a
            // city: "12 Main St, Suite 4" has a five-letter word after the comma and stays an
            // address line.
            if (state.size() == 2 && !postal.empty() && postal.front() >= '0' && postal.front() <= '9') {
                out.city = std::string(util::trim_unicode_space(std::string_view(last).substr(0, comma)));
                if (out.city->empty()) out.city.reset();
                out.state = util::to_upper_utf8(state);
                out.postal_code = std::string(postal);
                lines.pop_back();
            }
        }
    }
    if (lines.size() > 0) out.line1 = lines[0];
    if (lines.size() > 1) out.line2 = lines[1];
    return out;
}

// Jobs share their customer's key, so "Acme:Job 12" and "Acme" end at one record. Only a
// successful outcome is cached, Unresolved included; after an error the next call looks the name
// up again.
Result<IifResolution> resolve_iif_customer(IifImportContext& ctx, std::string_view name) {
    const std::string customer = iif_customer_name(name);
    const std::string key = util::to_upper_utf8(customer);
    if (const auto c = ctx.customer_cache.find(key); c != ctx.customer_cache.end()) return c->second;
    // The lock lives only inside the lambda, so this function no longer holds the connection when
    // it calls insert_customer with the database.
    Result<std::optional<std::int64_t>> found = [&] {
        auto g = db::lock_connection(*ctx.db);
        return repo::find_iif_customer(g.conn(), customer);
    }();
    if (!found) return fail(found.error());
    IifResolution out;
    if (*found) {
        ctx.existing_customers.insert(key);
        out = {IifResolvedAs::Resolved, **found};
    } else {
        ctx.new_customers.insert(customer);
        // The option is tested before the preview flag, so a preview reports Unresolved, not
        // WouldCreate, when creation is switched off.
        if (!ctx.options.create_missing_customers) out = {IifResolvedAs::Unresolved, std::nullopt};
        else if (ctx.preview) out = {IifResolvedAs::WouldCreate, std::nullopt};
        else {
            const IifRow& row = iif_lists_row(ctx.cust_rows, key);
            models::Customer c;
            c.company_name = customer;
            c.email = iif_field(row, "EMAIL");
            c.phone = iif_field(row, "PHONE1");
            const IifAddress a = read_iif_address(row, "BADDR", customer);
            c.billing_address_line1 = a.line1;
            c.billing_address_line2 = a.line2;
            c.billing_city = a.city;
            c.billing_state = a.state;
            c.billing_postal_code = a.postal_code;
            // Only an explicit "N" makes the customer exempt; a missing row or column leaves the
            // customer taxable.
            c.tax_exempt = iif_lists_flag(row, "TAXABLE", "N");
            c.notes = iif_field(row, "NOTE");
            c.shipping_same_as_billing = true;
            c.is_active = true;
            auto id = sales::insert_customer(*ctx.db, c);
            if (!id) return fail(id.error());
            ++ctx.created.customers;
            out = {IifResolvedAs::Resolved, *id};
        }
    }
    // The cache may now hold the id of a record the caller has not committed. If that transaction
    // is rolled back, the context has to be reset before it is used again.
    ctx.customer_cache[key] = out;
    return out;
}

// Works as resolve_iif_customer does, except that the name is kept whole: a colon in a vendor's
// name does not cut it.
Result<IifResolution> resolve_iif_vendor(IifImportContext& ctx, std::string_view name) {
    const std::string vendor(util::trim_unicode_space(name));
    const std::string key = util::to_upper_utf8(vendor);
    if (const auto c = ctx.vendor_cache.find(key); c != ctx.vendor_cache.end()) return c->second;
    Result<std::optional<std::int64_t>> found = [&] {
        auto g = db::lock_connection(*ctx.db);
        return repo::find_iif_vendor(g.conn(), vendor);
    }();
    if (!found) return fail(found.error());
    IifResolution out;
    if (*found) {
        ctx.existing_vendors.insert(key);
        out = {IifResolvedAs::Resolved, **found};
    } else {
        ctx.new_vendors.insert(vendor);
        if (!ctx.options.create_missing_vendors) out = {IifResolvedAs::Unresolved, std::nullopt};
        else if (ctx.preview) out = {IifResolvedAs::WouldCreate, std::nullopt};
        else {
            const IifRow& row = iif_lists_row(ctx.vend_rows, key);
            models::Vendor v;
            v.company_name = vendor;
            v.contact_name = iif_field(row, "CONT1");
            v.email = iif_field(row, "EMAIL");
            v.phone = iif_field(row, "PHONE1");
            const IifAddress a = read_iif_address(row, "ADDR", vendor);
            v.address_line1 = a.line1;
            v.address_line2 = a.line2;
            v.city = a.city;
            v.state = a.state;
            v.postal_code = a.postal_code;
            v.tax_id = iif_field(row, "TAXID");
            v.tax_id_type = "ein";
            v.is_1099_eligible = iif_lists_flag(row, "1099", "Y");
            v.is_active = true;
            v.w9_received = false;
            auto id = purchases::insert_vendor(*ctx.db, v);
            if (!id) return fail(id.error());
            ++ctx.created.vendors;
            out = {IifResolvedAs::Resolved, *id};
        }
    }
    ctx.vendor_cache[key] = out;
    return out;
}

// Looks for a product by SKU, then for a product and last a service through the import's own
// lookups, so a product wins where both carry the name. `line` matters only on creation: once the
// item is cached, later lines with other prices or accounts change nothing.
Result<IifResolution> resolve_iif_item(IifImportContext& ctx, std::string_view name, const IifItemLine& line) {
    const std::string item(util::trim_unicode_space(name));
    const std::string key = util::to_upper_utf8(item);
    if (const auto c = ctx.item_cache.find(key); c != ctx.item_cache.end()) return c->second;
    IifResolution out;
    std::optional<std::int64_t> product = items::find_product_id_by_sku(*ctx.db, item);
    // Starts as a success holding nothing, so the error check below passes when a product was
    // found and no service was asked for.
    Result<std::optional<std::int64_t>> service = std::optional<std::int64_t>{};
    if (!product) {
        auto g = db::lock_connection(*ctx.db);
        product = repo::find_iif_product(g.conn(), item);
        if (!product) service = repo::find_iif_service(g.conn(), item);
    }
    if (!service) return fail(service.error());
    if (product || *service) {
        ctx.existing_items.insert(key);
        out = product ? IifResolution{IifResolvedAs::Product, product} : IifResolution{IifResolvedAs::Service, *service};
    } else {
        ctx.new_items.insert(item);
        if (!ctx.options.create_missing_items) out = {IifResolvedAs::Unresolved, std::nullopt};
        else if (ctx.preview) out = {IifResolvedAs::WouldCreate, std::nullopt};
        else {
            const IifRow& row = iif_lists_row(ctx.item_rows, key);
            std::optional<std::int64_t> income;
            if (auto accnt = iif_field(row, "ACCNT")) {
                auto r = resolve_iif_account(ctx, *accnt);
                if (!r) return fail(r.error());
                income = r->id;
            }
            // Also reached when ACCNT names an account that did not resolve. A purchase line's
            // account is not income, so it is left for the expense account further down.
            if (!income && !line.purchase_side) income = line.account_id;
            std::optional<std::string> description = iif_field(row, "DESC");
            if (!description) description = iif_field(row, "PURCHASEDESC");
            const std::string display = description.value_or(item);
            const bool taxable = !iif_lists_flag(row, "TAXABLE", "N");
            const auto price = parse_iif_amount(iif_field(row, "PRICE"));
            // When the row gives no amounts, the line's price goes to the side it belongs to:
            // 25.00 on a sales line gives sale price 25.00 and cost 0, on a purchase line sale
            // price 0 and cost 25.00.
            const double sale_price = price ? *price : (line.purchase_side ? 0.0 : line.unit_price);
            const auto type = iif_field(row, "INVITEMTYPE");
            // Only SERV makes a service; every other type, and a row without one, makes a product.
            if (type && util::to_upper_utf8(*type) == "SERV") {
                models::Service s;
                s.code = item;
                s.name = display;
                s.description = description;
                s.default_price = sale_price;
                s.income_account_id = income;
                s.is_taxable = taxable;
                s.is_active = true;
                auto id = items::insert_service(*ctx.db, s);
                if (!id) return fail(id.error());
                out = {IifResolvedAs::Service, *id};
            } else {
                models::Product p;
                p.sku = item;
                p.name = display;
                p.description = description;
                p.unit_price = sale_price;
                const auto cost = parse_iif_amount(iif_field(row, "COST"));
                p.cost_price = cost ? *cost : (line.purchase_side ? line.unit_price : 0.0);
                p.unit_of_measure = "each";
                p.income_account_id = income;
                if (auto cogs = iif_field(row, "COGSACCNT")) {
                    auto r = resolve_iif_account(ctx, *cogs);
                    if (!r) return fail(r.error());
                    p.expense_account_id = r->id;
                }
                // The mirror of the income fallback: the line's account is used only on the
                // purchase side, and only when COGSACCNT gave none.
                if (!p.expense_account_id && line.purchase_side) p.expense_account_id = line.account_id;
                p.track_inventory = false;
                p.is_taxable = taxable;
                p.is_service = false;
                p.is_active = true;
                auto id = items::insert_product(*ctx.db, p);
                if (!id) return fail(id.error());
                out = {IifResolvedAs::Product, *id};
            }
            ++ctx.created.items;
        }
    }
    ctx.item_cache[key] = out;
    return out;
}

// Stops at the first failed row and undoes nothing itself; what earlier rows wrote is left to the
// caller's transaction.
Status import_iif_lists(IifImportContext& ctx, const IifFile& file, std::uint64_t* failed_line) {
    const auto failed = [&](const IifLine& r, const AppError& e) {
        if (failed_line) *failed_line = r.line;
        return Status(fail(e));
    };
    // Returns a reference, so a section the file lacks is answered with a static empty list that
    // outlives the call.
    const auto section = [&](const char* type) -> const std::vector<IifLine>& {
        static const std::vector<IifLine> none;
        const auto it = file.lists.find(type);
        return it == file.lists.end() ? none : it->second;
    };
    for (const auto& r : section("ACCNT")) {
        const auto name = iif_field(r.row, "NAME");
        const auto type = iif_field(r.row, "ACCNTTYPE");
        // Rows skipped here are the ones iif_left_out reports.
        if (!name || !type || !iif_account_kind(*type)) continue;
        auto res = resolve_iif_account(ctx, *name);
        if (!res) return failed(r, res.error());
        --ctx.account_uses[iif_name_key(*name)].uses;
    }
    for (const auto& r : section("CUST"))
        if (auto name = iif_field(r.row, "NAME"))
            if (auto res = resolve_iif_customer(ctx, *name); !res) return failed(r, res.error());
    for (const auto& r : section("VEND"))
        if (auto name = iif_field(r.row, "NAME"))
            if (auto res = resolve_iif_vendor(ctx, *name); !res) return failed(r, res.error());
    for (const auto& r : section("INVITEM")) {
        const auto name = iif_field(r.row, "NAME");
        if (!name) continue;
        if (iif_item_left_out(r.row)) continue;  // named by iif_left_out
        // The default line has no account and a zero price, so an item created here takes its
        // values from its own row alone.
        if (auto res = resolve_iif_item(ctx, *name, IifItemLine{}); !res) return failed(r, res.error());
    }
    return {};
}

}  // namespace qv::imports
