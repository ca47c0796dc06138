/*
 * Turns a built-in chart of accounts into a nonprofit one by walking fixed tables: accounts are
 * renamed, then hidden, then added, and classes come last. The accounts are read once at the
 * start, and the three account passes work on that snapshot, so later comparisons see the names
 * from before the renames. Each pass skips what is already in place and records what it did in the
 * report. The first hard failure ends the work, and run_nonprofit_chart supplies the transaction
 * that undoes the steps before it.
 */
#include "services/ledger/nonprofit_chart.hpp"
#include "util/text.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "models/ledger/account.hpp"
#include "models/ledger/tracking_class.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/chart_of_accounts.hpp"
#include "services/ledger/classes.hpp"

namespace qv::models {

QV_JSON_RECORD(NonprofitChartReport, field("renamed", &Self::renamed), field("hidden", &Self::hidden),
               field("added", &Self::added), field("classes_added", &Self::classes_added),
               field("left_alone", &Self::left_alone));

}  // namespace qv::models

namespace qv::ledger {

namespace {

// Accounts to rename are found by system role, so a name the user has already changed is replaced
// too. Only the name is written; the role stays, and lookups by role still find the account
// afterwards.
struct NonprofitRename {
    std::string_view role;
    std::string_view name;
};
constexpr std::array<NonprofitRename, 6> kNonprofitRenames{{
    {"owner_capital", "Net Assets Without Donor Restrictions"},
    {"retained_earnings", "Net Assets, Prior Years"},
    {"opening_balance_equity", "Opening Balance Net Assets"},
    {"sales_revenue", "Contributions"},
    {"service_revenue", "Program Service Revenue"},
    {"accounts_receivable", "Pledges & Grants Receivable"},
}};

// A role the chart doesn't have is no error: account_with_role gives null and hide_unused passes
// over it.
constexpr std::array<std::string_view, 5> kNonprofitHidden{
    "inventory_asset", "cost_of_goods_sold", "purchase_discounts", "freight_income", "sales_tax_payable"};

// The owner's drawing account of the built-in chart carries no role; it is
// known by its name (any case). A nonprofit has no owner to draw.
constexpr std::array<std::string_view, 4> kOwnerDrawNames{"owner draws", "owner draw", "owner's draws",
                                                          "owners draws"};

// An account to add. `type_id` goes into the new row as it stands, so it must agree with the ids
// account_types was seeded with.
struct NonprofitAccount {
    std::string_view number;
    std::string_view name;
    std::int64_t type_id;  // seeded account_types id
};
constexpr std::array<NonprofitAccount, 5> kNonprofitAccounts{{
    {"3300", "Net Assets With Donor Restrictions", 10},
    {"4400", "Grants", 12},
    {"4500", "Fundraising Events", 12},
    {"4600", "In-Kind Contributions", 13},
    {"4700", "Membership Dues", 12},
}};

struct NonprofitClass {
    std::string_view name;
    std::string_view description;
};
constexpr std::array<NonprofitClass, 3> kNonprofitClasses{{
    {"Program Services", "Work carried out to fulfil the organisation's purpose"},
    {"Management & General", "Running the organisation itself"},
    {"Fundraising", "Raising the money that pays for the rest"},
}};

// The before side of each account audit row, and the after side of a rename and an add, so the old
// and new values share the same keys.
std::string account_audit_values(const models::Account& a) {
    json::Value v = json::Value::object();
    v.set("account_number", json::Value(a.account_number));
    v.set("name", json::Value(a.name));
    return json::write(v);
}

using util::ascii_lower;

// The result points into the caller's vector, so it holds only while that vector is neither
// changed nor destroyed. Null when no account has the role.
const models::Account* account_with_role(const std::vector<models::Account>& accounts, std::string_view role) {
    for (const auto& a : accounts)
        if (a.system_role && *a.system_role == role) return &a;
    return nullptr;
}

bool is_owner_draws(const models::Account& a) {
    // An account with a role or the built-in flag never counts as owner's draws, whatever its
    // name, so the role pass and the name pass can't both hide the same account.
    if (a.is_system_account || a.system_role) return false;
    // Only the account's name is lowered here, so the entries of kOwnerDrawNames must be in lower
    // case to match.
    const std::string name = ascii_lower(a.name);
    for (std::string_view n : kOwnerDrawNames)
        if (name == n) return true;
    return false;
}

// Makes an active account `a` inactive (none or inactive: nothing). An account
// with a balance or posted lines stays as it is, listed in `left_alone`; any
// other failure is the run's. Built-in accounts get that check from the
// account rules, others from check_account_can_be_hidden.
Status hide_unused(db::Database& db, const models::Account* a, models::NonprofitChartReport& report) {
    if (!a || !a->id || !a->is_active) return {};
    const std::string label = a->account_number + " " + a->name;
    // Success is returned for a rule's refusal so that the caller's loop goes on to the next
    // account; a database error, for example, still stops the run.
    auto refused = [&](const AppError& e) -> Status {
        const auto kind = e.kind();
        if (kind != AppError::Kind::Validation && kind != AppError::Kind::BusinessRule) return fail(e);
        report.left_alone.push_back(label);
        return {};
    };
    if (!a->is_system_account)
        if (auto c = check_account_can_be_hidden(db, *a); !c) return refused(c.error());
    // The change is made on a copy because `*a` must keep the old values for the audit row below.
    models::Account hidden = *a;
    hidden.is_active = false;
    if (auto u = update_account_row(db, hidden); !u) return refused(u.error());
    json::Value after = json::Value::object();
    after.set("is_active", json::Value(false));
    (void)write_audit_log(db, "accounts", *a->id, kAuditUpdate, account_audit_values(*a), json::write(after));
    report.hidden.push_back(label);
    return {};
}

}  // namespace

Status apply_nonprofit_chart_tx(db::Database& db, models::NonprofitChartReport& report) {
    auto accounts = list_all_accounts(db);
    if (!accounts) return fail(accounts.error());

    for (const auto& r : kNonprofitRenames) {
        const models::Account* a = account_with_role(*accounts, r.role);
        // The exact comparison is what keeps a second run from writing the row, an audit row and a
        // report line again.
        if (!a || !a->id || a->name == r.name) continue;
        models::Account renamed = *a;
        renamed.name = std::string(r.name);
        if (auto u = update_account_row(db, renamed); !u) return u;
        (void)write_audit_log(db, "accounts", *a->id, kAuditUpdate, account_audit_values(*a),
                              account_audit_values(renamed));
        // `a` still points at the snapshot, so its name here is the old one.
        report.renamed.push_back(a->name + " \u2192 " + renamed.name);
    }

    for (std::string_view role : kNonprofitHidden)
        if (auto h = hide_unused(db, account_with_role(*accounts, role), report); !h) return h;
    for (const auto& a : *accounts)
        if (is_owner_draws(a))
            if (auto h = hide_unused(db, &a, report); !h) return h;

    for (const auto& n : kNonprofitAccounts) {
        // Either a matching number or a matching name is enough to skip the account. If the user
        // already has "Grants" under 4450, no 4400 account is added; if 4400 is in use under
        // another name, that account is left as it is.
        bool taken = false;
        for (const auto& a : *accounts)
            if (a.account_number == n.number || a.name == n.name) taken = true;
        if (taken) continue;
        models::Account a;
        a.account_number = std::string(n.number);
        a.name = std::string(n.name);
        a.account_type_id = n.type_id;
        a.is_active = true;
        auto id = insert_account(db, a);
        if (!id) return fail(id.error());
        (void)write_audit_log(db, "accounts", *id, kAuditInsert, std::nullopt, account_audit_values(a));
        report.added.push_back(a.account_number + " " + a.name);
    }

    auto classes = list_classes(db, models::ClassFilter{});
    if (!classes) return fail(classes.error());
    for (const auto& c : kNonprofitClasses) {
        // Both names are lowered, so an existing "fundraising" counts as "Fundraising" and gets no
        // near-duplicate beside it.
        bool exists = false;
        for (const auto& have : *classes)
            if (ascii_lower(have.name) == ascii_lower(c.name)) exists = true;
        if (exists) continue;
        models::Class cls;
        cls.name = std::string(c.name);
        cls.description = std::string(c.description);
        cls.is_active = true;
        if (auto id = insert_class(db, cls); !id) return fail(id.error());
        report.classes_added.push_back(cls.name);
    }
    return {};
}

Result<models::NonprofitChartReport> run_nonprofit_chart(db::Database& db) {
    return db::with_transaction(db, [&]() -> Result<models::NonprofitChartReport> {
        // The report lives inside the transaction's function, so a failure drops the partly filled
        // lists together with the changes they describe.
        models::NonprofitChartReport report;
        if (auto r = apply_nonprofit_chart_tx(db, report); !r) return fail(r.error());
        return report;
    });
}

}  // namespace qv::ledger
