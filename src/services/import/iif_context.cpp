/*
 * Turns the account names of an IIF file into accounts of the chart and builds the state an import
 * works from. new_iif_import_context loads the chart and indexes the list rows;
 * resolve_iif_account then asks the cache, tries the matching rules in order and, where allowed,
 * creates the account. Lookups share the key made by iif_name_key, so the map, the list rows, the
 * cache and the use counts agree on one spelling. A created account is merged into ctx.accounts,
 * which later matches read. After a rollback, reset_iif_import_context has to run before another
 * name is resolved.
 */
#include "services/import/iif_context.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "services/ledger/chart_of_accounts.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// The part after the last ":" (the whole text without one), trimmed.
std::string_view iif_context_last_segment(std::string_view text) {
    // "EXPENSES:AUTO:FUEL" gives "FUEL", and a text ending in ":" gives an empty view. The result
    // points into `text`, which must outlive it.
    const std::size_t colon = text.rfind(':');
    return util::trim_unicode_space(colon == std::string_view::npos ? text : text.substr(colon + 1));
}

const models::Account* iif_context_by_role(const IifImportContext& ctx, std::string_view role) {
    for (const auto& a : ctx.accounts)
        if (a.system_role && *a.system_role == role) return &a;
    return nullptr;
}

// The names are upper-cased because they are compared with the last segment of a key from
// iif_name_key; an entry in mixed case would match nothing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kIifContextRoleNames = {{
    {"INVENTORY ASSET", "inventory_asset"},
    {"ACCOUNTS PAYABLE", "accounts_payable"},
    {"SALES TAX PAYABLE", "sales_tax_payable"},
    {"UNDEPOSITED FUNDS", "undeposited_funds"},
    {"RETAINED EARNINGS", "retained_earnings"},
    {"COST OF GOODS SOLD", "cost_of_goods_sold"},
    {"ACCOUNTS RECEIVABLE", "accounts_receivable"},
    {"PAYROLL LIABILITIES", "payroll_liabilities"},
}};

// `account` points into ctx.accounts, so it is good only until that vector grows or is replaced.
// Both members are null when no rule matched.
struct IifContextMatch {
    const models::Account* account = nullptr;
    const char* by = nullptr;
};

// The first rule that finds an account wins, from the most explicit to the loosest: the user's
// map, ACCNUM, an AR or AP type, the full name, the last segment, then the well-known names.
IifContextMatch iif_context_match(const IifImportContext& ctx, const std::string& key,
                                  const std::optional<std::string>& type, const std::optional<std::string>& number) {
    // Ids are tried in map order. One that isn't in the chart is passed over, and if none is there
    // the later rules still get their turn.
    if (const auto m = ctx.map_by_key.find(key); m != ctx.map_by_key.end())
        for (const std::int64_t id : m->second)
            for (const auto& a : ctx.accounts)
                if (a.id == id) return {&a, "map"};
    if (number)
        for (const auto& a : ctx.accounts)
            if (a.account_number == *number) return {&a, "number"};
    // When the chart has no account with the role, the search goes on to the names instead of
    // ending here.
    if (type && (*type == "AR" || *type == "AP"))
        if (const auto* a = iif_context_by_role(ctx, *type == "AR" ? "accounts_receivable" : "accounts_payable"))
            return {a, "role"};
    const std::string_view last = iif_context_last_segment(key);
    // The full key goes first, so an account whose own name contains ":" beats one that only
    // shares the last segment.
    for (const auto& a : ctx.accounts)
        if (iif_name_key(a.name) == key) return {&a, "name"};
    // "EXPENSES:FUEL" finds an account named "Fuel" here. Of two such accounts the lower account
    // number wins, since the chart is kept in that order.
    for (const auto& a : ctx.accounts)
        if (iif_name_key(a.name) == last) return {&a, "name"};
    for (const auto& [name, role] : kIifContextRoleNames)
        if (last == name)
            if (const auto* a = iif_context_by_role(ctx, role)) return {a, "role"};
    return {};
}

}  // namespace

std::string iif_name_key(std::string_view name) { return util::to_upper_utf8(util::trim_unicode_space(name)); }

IifRowIndex index_iif_rows_by_name(const std::vector<IifLine>* rows) {
    IifRowIndex out;
    if (!rows) return out;
    // Rows without NAME are left out, and a repeated name overwrites the earlier row. The stored
    // pointers go into `rows`, so the vector must not change while the index is in use.
    for (const auto& r : *rows)
        if (auto name = iif_field(r.row, "NAME")) out[iif_name_key(*name)] = &r.row;
    return out;
}

Result<IifImportContext> new_iif_import_context(db::Database& db, const IifImportOptions& options,
                                                const IifFile& file, bool preview) {
    IifImportContext ctx;
    ctx.db = &db;
    ctx.options = options;
    ctx.preview = preview;
    auto accounts = ledger::list_all_accounts(db);
    if (!accounts) return fail(accounts.error());
    ctx.accounts = std::move(*accounts);
    const auto section = [&](const char* type) -> const std::vector<IifLine>* {
        const auto it = file.lists.find(type);
        return it == file.lists.end() ? nullptr : &it->second;
    };
    ctx.accnt_rows = index_iif_rows_by_name(section("ACCNT"));
    ctx.cust_rows = index_iif_rows_by_name(section("CUST"));
    ctx.vend_rows = index_iif_rows_by_name(section("VEND"));
    ctx.item_rows = index_iif_rows_by_name(section("INVITEM"));
    // Map names that differ only in case or outer spaces fall on one key, so their ids collect in
    // a list rather than replacing each other.
    for (const auto& [name, id] : options.account_map) ctx.map_by_key[iif_name_key(name)].push_back(id);
    return ctx;
}

// AR and AP are absent from the table, so accounts of those types can be matched but not created.
// Types may share an account type id and differ in first number: "EXP" starts at 6010, "EXEXP" at
// 6910.
std::optional<IifAccountKind> iif_account_kind(std::string_view accnttype) {
    static constexpr std::array<std::pair<std::string_view, IifAccountKind>, 13> kinds = {{
        {"BANK", {1, 1020}},    {"FIXASSET", {4, 1510}}, {"OCASSET", {5, 1310}}, {"OASSET", {5, 1810}},
        {"CCARD", {7, 2110}},   {"OCLIAB", {8, 2310}},   {"LTLIAB", {9, 2710}},  {"EQUITY", {10, 3010}},
        {"INC", {12, 4010}},    {"EXINC", {13, 4810}},   {"COGS", {14, 5010}},   {"EXP", {15, 6010}},
        {"EXEXP", {15, 6910}},
    }};
    const std::string key = iif_name_key(accnttype);
    for (const auto& [name, kind] : kinds)
        if (key == name) return kind;
    return std::nullopt;
}

std::string format_account_label(const models::Account& account) {
    return account.account_number + " - " + account.name;
}

std::optional<std::string> account_role(const IifImportContext& ctx, std::int64_t account_id) {
    for (const auto& a : ctx.accounts)
        if (a.id == account_id) return a.system_role;
    return std::nullopt;
}

Result<std::int64_t> create_iif_account(IifImportContext& ctx, std::string_view name, const IifRow& row,
                                        const IifAccountKind& kind) {
    const auto number_taken = [&](std::string_view n) {
        for (const auto& a : ctx.accounts)
            if (a.account_number == n) return true;
        return false;
    };
    models::Account account;
    if (auto accnum = iif_field(row, "ACCNUM"); accnum && !number_taken(*accnum)) {
        account.account_number = *accnum;
    } else {
        // With 1020 and 1030 taken, a "BANK" account gets 1040. An ACCNUM already in use also ends
        // up here.
        std::int64_t n = kind.base_number;
        while (number_taken(std::to_string(n))) n += 10;
        account.account_number = std::to_string(n);
    }
    // "Expenses:Auto:Fuel" is stored as "Fuel", without its parents.
    account.name = std::string(iif_context_last_segment(util::trim_unicode_space(name)));
    account.account_type_id = kind.account_type_id;
    account.description = iif_field(row, "DESC");
    account.is_active = true;
    auto id = ledger::insert_account(*ctx.db, account);
    if (!id) return fail(id.error());
    ++ctx.created.accounts;
    // The stored row joins the chart where a fresh listing would put it (by
    // account number, byte order; the number is unique), so a file of many
    // accounts does not list the whole chart once per account.
    auto stored = ledger::load_account(*ctx.db, *id);
    if (!stored) return fail(stored.error());
    // The binary search relies on ctx.accounts being sorted by account number: "1015" goes between
    // "1010" and "1020". The insert can move the whole vector, so pointers to its accounts must
    // not be kept across this call.
    const auto at = std::upper_bound(ctx.accounts.begin(), ctx.accounts.end(), stored->account_number,
                                     [](const std::string& number, const models::Account& a) {
                                         return number < a.account_number;
                                     });
    ctx.accounts.insert(at, std::move(*stored));
    return *id;
}

Result<IifResolution> resolve_iif_account(IifImportContext& ctx, std::string_view name) {
    const std::string key = iif_name_key(name);
    auto [use_it, fresh] = ctx.account_uses.try_emplace(key);
    IifAccountUse& use = use_it->second;
    if (fresh) use.name = std::string(util::trim_unicode_space(name));
    // Counted before the cache is asked, so `uses` grows with each mention while the match details
    // are filled in only the first time.
    ++use.uses;
    if (const auto c = ctx.account_cache.find(key); c != ctx.account_cache.end()) return c->second;

    const IifRow* row = nullptr;
    if (const auto r = ctx.accnt_rows.find(key); r != ctx.accnt_rows.end()) row = r->second;
    std::optional<std::string> type, number;
    if (row) {
        if (auto t = iif_field(*row, "ACCNTTYPE")) type = util::to_upper_utf8(*t);
        number = iif_field(*row, "ACCNUM");
    }
    const std::optional<IifAccountKind> kind = type ? iif_account_kind(*type) : std::nullopt;
    use.iif_type = type;
    use.iif_number = number;
    use.can_create = kind.has_value();

    IifResolution out;
    const IifContextMatch m = iif_context_match(ctx, key, type, number);
    if (m.account) {
        out = {IifResolvedAs::Resolved, m.account->id};
        use.account_id = m.account->id;
        use.account_label = format_account_label(*m.account);
        use.matched_by = m.by;
    } else if (kind && ctx.options.create_missing_accounts) {
        // `kind` is set only when the name has an ACCNT row, so `row` isn't null in the run
        // branch.
        if (ctx.preview) {
            out = {IifResolvedAs::WouldCreate, std::nullopt};
            use.matched_by = "create";
        } else {
            auto id = create_iif_account(ctx, name, *row, *kind);
            if (!id) return fail(id.error());
            out = {IifResolvedAs::Resolved, *id};
            use.account_id = *id;
            for (const auto& a : ctx.accounts)
                if (a.id == *id) use.account_label = format_account_label(a);
            use.matched_by = "create";
        }
    }
    // Unresolved and would-create answers are cached too, so a repeated name gets the same answer
    // without another search.
    ctx.account_cache[key] = out;
    return out;
}

Status reset_iif_import_context(IifImportContext& ctx) {
    // The indexes, use counts, created counts, tax rates and warnings are left as they are.
    ctx.account_cache.clear();
    ctx.customer_cache.clear();
    ctx.customer_terms.clear();
    ctx.vendor_terms.clear();
    ctx.vendor_cache.clear();
    ctx.item_cache.clear();
    auto listed = ledger::list_all_accounts(*ctx.db);
    if (!listed) return fail(listed.error());
    ctx.accounts = std::move(*listed);
    return {};
}

}  // namespace qv::imports
