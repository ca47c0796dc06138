/*
 * Builds a pay run's journal lines in memory from its paychecks. The accounts that every run needs
 * are resolved first, then classes, splits and employer local taxes are read into maps keyed by
 * employee or paycheck. Wages, employer taxes and employer benefits are each gathered into buckets
 * by account and class, and allocate_to_classes turns those into cent amounts that add up to the
 * group's rounded total. Reimbursements, advances, repayments and net pay follow as single lines.
 * What employees have withheld is not added up anywhere: it falls out as the difference that the
 * last line puts on the liabilities account.
 */
#include "services/payroll/payroll_journal.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "repositories/payroll/pay_run_posting_rows.hpp"
#include "services/ledger/default_accounts.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

// Amounts already in cents are either 0 or at least 0.01 in size, so half a cent tells them apart
// without an exact comparison of doubles.
constexpr double kJournalHalfCent = 0.005;

// The account of `first`, else of `fallback` (the first error is dropped).
Result<std::int64_t> journal_account(db::Database& db, std::string_view first, std::string_view fallback = {}) {
    auto id = ledger::account_id_for_default_number(db, first);
    if (id || fallback.empty()) return id;
    return ledger::account_id_for_default_number(db, fallback);
}

// One share of a paycheck's amount in split mode.
struct JournalPart {
    std::optional<std::int64_t> class_id;
    // Replaces the group's account for wages only; taxes and benefits keep theirs.
    std::optional<std::int64_t> account_id;
    // Relative weight, not a fraction: it is divided by the sum of the paycheck's weights when the
    // amount is shared out.
    double weight = 1.0;
};

enum class JournalGroup { Wages, EmployerTaxes, EmployerBenefits };

// Merges by account and class, two absent classes counting as equal, so each pair has one bucket.
// New pairs go to the end, and this first-seen order later helps decide which bucket takes the
// rounding remainder.
void add_to_bucket(std::vector<JournalBucket>& buckets, std::int64_t account, std::optional<std::int64_t> cls,
                   double amount) {
    for (auto& b : buckets)
        if (b.account_id == account && b.class_id == cls) {
            b.amount += amount;
            return;
        }
    buckets.push_back({account, cls, amount});
}

models::JournalEntryLine journal_line(std::int64_t account, std::string description, double debit, double credit,
                                      std::optional<std::int64_t> cls = std::nullopt) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.description = std::move(description);
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.class_id = cls;
    return l;
}

}  // namespace

// Three equal buckets and a total of 100.00 give 33.33, 33.33 and, as the remainder, 33.34;
// rounding each one on its own would lose a cent.
std::vector<JournalBucket> allocate_to_classes(std::vector<JournalBucket> buckets, double total,
                                               std::int64_t group_account) {
    double spread = 0.0;
    for (const auto& b : buckets) spread += b.amount;
    // Amounts of opposite sign can cancel out, and dividing by a spread near zero would blow the
    // shares up.
    if (buckets.empty() || std::abs(spread) < kJournalHalfCent) return {{group_account, std::nullopt, total}};
    if (buckets.size() == 1) {
        buckets.front().amount = total;
        return buckets;
    }
    // Classless buckets move to the end, so the remainder falls on one of them whenever there is
    // one.
    std::stable_partition(buckets.begin(), buckets.end(),
                          [](const JournalBucket& b) { return b.class_id.has_value(); });
    double given = 0.0;
    for (std::size_t i = 0; i + 1 < buckets.size(); ++i) {
        buckets[i].amount = round_cents(buckets[i].amount / spread * total);
        given += buckets[i].amount;
    }
    // Rounded again because subtracting doubles can leave a tiny error below the cent.
    buckets.back().amount = round_cents(total - given);
    return buckets;
}

Result<std::int64_t> payroll_liabilities_account(db::Database& db) { return journal_account(db, "2300", "2000"); }

Result<std::vector<models::JournalEntryLine>> build_payroll_journal_lines(
    db::Database& db, const models::PayRun& run, const std::vector<const models::PayrollItem*>& items) {
    // Wages and employer taxes fall back on each other's number, so either account alone serves
    // both. These lookups run even if no line ends up using the account, so a missing one fails
    // the build before any paycheck data is read.
    auto wages_account = journal_account(db, "6000", "6100");
    if (!wages_account) return fail(wages_account.error());
    auto taxes_account = journal_account(db, "6100", "6000");
    if (!taxes_account) return fail(taxes_account.error());
    auto net_account = journal_account(db, "1010");
    if (!net_account) return fail(net_account.error());
    auto liabilities = payroll_liabilities_account(db);
    if (!liabilities) return fail(liabilities.error());

    const std::int64_t version = run.posting_version.value_or(1);
    const std::int64_t run_id = run.id.value_or(0);

    // Class of each paycheck by employee.
    std::unordered_map<std::int64_t, std::int64_t> classes;
    // From version 2 the class comes from the paycheck, so lines rebuilt later for a void do not
    // follow a change of the employee's class.
    if (version >= 2) {
        for (const auto* item : items) {
            if (item->class_id) classes[item->employee_id] = *item->class_id;
            else classes.erase(item->employee_id);
        }
    } else {
        std::vector<std::int64_t> ids;
        ids.reserve(items.size());
        for (const auto* item : items) ids.push_back(item->employee_id);
        auto read = repo::employee_classes(db, ids);
        if (!read) return fail(read.error());
        for (const auto& [employee, cls] : *read)
            if (cls) classes[employee] = *cls;
    }
    auto class_of = [&](std::int64_t employee) -> std::optional<std::int64_t> {
        auto it = classes.find(employee);
        if (it == classes.end()) return std::nullopt;
        return it->second;
    };

    // Splits (split mode only): an item whose hours add up to nothing weighs
    // each split the same.
    std::unordered_map<std::int64_t, std::vector<JournalPart>> parts;
    const bool split_mode = version >= 3;
    if (split_mode) {
        auto split_rows = repo::pay_run_split_rows(db, run_id);
        if (!split_rows) return fail(split_rows.error());
        std::unordered_map<std::int64_t, std::vector<models::PayrollItemSplit>> splits;
        for (const auto& [item_id, split] : *split_rows) splits[item_id].push_back(split);
        for (auto& [item_id, list] : splits) {
            double hours = 0.0;
            for (const auto& s : list) hours += s.hours;
            auto& out = parts[item_id];
            // Splits of 30 and 10 hours weigh 30 and 10, which is 75% and 25% of each amount; two
            // splits of 0 hours weigh 1 and 1, which is half each.
            for (const auto& s : list) out.push_back({s.class_id, s.account_id, hours > 0.0 ? s.hours : 1.0});
        }
    }

    auto local_tax_rows = repo::pay_run_employer_local_taxes(db, run_id);
    if (!local_tax_rows) return fail(local_tax_rows.error());
    std::unordered_map<std::int64_t, double> local_taxes(local_tax_rows->begin(), local_tax_rows->end());
    auto local_tax_of = [&](std::int64_t employee) {
        auto it = local_taxes.find(employee);
        return it == local_taxes.end() ? 0.0 : it->second;
    };

    const std::string& n = run.pay_run_number;
    std::vector<models::JournalEntryLine> lines;

    struct GroupSpec {
        JournalGroup group;
        std::string description;
    };
    const GroupSpec groups[] = {{JournalGroup::Wages, "Wages - Pay Run " + n},
                                {JournalGroup::EmployerTaxes, "Employer Taxes - Pay Run " + n},
                                {JournalGroup::EmployerBenefits, "Employer Benefits - Pay Run " + n}};
    for (const auto& spec : groups) {
        // The same function feeds the group total and the buckets, so both rest on the same
        // figures. The employer's local tax is not on the paycheck and comes from the map read
        // above.
        auto amount_of = [&](const models::PayrollItem& p) {
            switch (spec.group) {
                case JournalGroup::Wages: return p.gross_pay - p.cash_tips - p.shareholder_health;
                case JournalGroup::EmployerTaxes:
                    return p.employer_social_security + p.employer_medicare + p.employer_futa + p.employer_suta +
                           local_tax_of(p.employee_id);
                case JournalGroup::EmployerBenefits: break;
            }
            return models::employer_contributions_of(p);
        };
        double sum = 0.0;
        for (const auto* item : items) sum += amount_of(*item);
        // Rounded once, after adding the unrounded amounts; the buckets are then fitted to this
        // figure.
        const double total = round_cents(sum);
        if (std::abs(total) < kJournalHalfCent) continue;

        std::int64_t account = 0;
        switch (spec.group) {
            case JournalGroup::Wages: account = *wages_account; break;
            case JournalGroup::EmployerTaxes: account = *taxes_account; break;
            case JournalGroup::EmployerBenefits: {
                // Looked up only when there is a benefits total, so a run without benefits never
                // asks for 6150.
                auto benefits = journal_account(db, "6150", "6000");
                if (!benefits) return fail(benefits.error());
                account = *benefits;
                break;
            }
        }

        std::vector<JournalBucket> buckets;
        for (const auto* item : items) {
            const double amount = amount_of(*item);
            if (!split_mode) {
                add_to_bucket(buckets, account, class_of(item->employee_id), amount);
                continue;
            }
            std::vector<JournalPart> own;
            // A paycheck without an id or without splits becomes a single part with its employee's
            // class, the same outcome as in version 2.
            auto found = item->id ? parts.find(*item->id) : parts.end();
            if (found != parts.end() && !found->second.empty()) own = found->second;
            else own.push_back({class_of(item->employee_id), std::nullopt, 1.0});
            // Above zero in each case: the hours when they add up to something, else one for each
            // part.
            double weights = 0.0;
            for (const auto& part : own) weights += part.weight;
            for (const auto& part : own) {
                const std::int64_t target =
                    spec.group == JournalGroup::Wages && part.account_id ? *part.account_id : account;
                add_to_bucket(buckets, target, part.class_id, amount * part.weight / weights);
            }
        }
        for (const auto& b : allocate_to_classes(std::move(buckets), total, account))
            if (std::abs(b.amount) >= kJournalHalfCent)
                lines.push_back(journal_line(b.account_id, spec.description, b.amount, 0.0, b.class_id));
    }

    double reimbursements = 0.0, advances = 0.0, repayments = 0.0, net = 0.0;
    for (const auto* item : items) {
        reimbursements += item->reimbursements;
        advances += item->advance_amount;
        repayments += item->advance_repayment;
        net += item->net_pay;
    }
    reimbursements = round_cents(reimbursements);
    advances = round_cents(advances);
    repayments = round_cents(repayments);
    net = round_cents(net);

    if (reimbursements > kJournalHalfCent) {
        auto account = journal_account(db, "6900", "6000");
        if (!account) return fail(account.error());
        lines.push_back(journal_line(*account, "Employee Reimbursements - Pay Run " + n, reimbursements, 0.0));
    }
    // Both lines use one account: new advances raise what employees owe, repayments lower it.
    if (advances > kJournalHalfCent || repayments > kJournalHalfCent) {
        auto account = journal_account(db, "1310");
        if (!account) return fail(account.error());
        if (advances > kJournalHalfCent)
            lines.push_back(journal_line(*account, "Employee Advances - Pay Run " + n, advances, 0.0));
        if (repayments > kJournalHalfCent)
            lines.push_back(journal_line(*account, "Advance Repayments - Pay Run " + n, 0.0, repayments));
    }
    // void_paycheck looks for exactly this description to find the net pay line, so the wording
    // has to change in both places together.
    if (net > kJournalHalfCent) lines.push_back(journal_line(*net_account, "Net Pay - Pay Run " + n, 0.0, net));

    // Balance in whole cents: every line above is already a cent amount.
    std::int64_t difference = 0;
    // With debits of 1000.00 for wages and 76.50 for employer taxes and a credit of 800.00 for net
    // pay, the difference is 27650 cents, and 276.50 is credited to liabilities. Counting in
    // integers keeps the sum exact.
    for (const auto& l : lines) difference += to_cents(l.debit_amount) - to_cents(l.credit_amount);
    if (difference > 0)
        lines.push_back(journal_line(*liabilities, "Payroll Tax Liabilities - Pay Run " + n, 0.0,
                                     from_cents(difference)));
    else if (difference < 0)
        lines.push_back(journal_line(*liabilities, "Payroll Tax Liabilities - Pay Run " + n, from_cents(-difference),
                                     0.0));

    std::int32_t order = 0;
    // Numbered last, so that the balancing line is included.
    for (auto& l : lines) l.line_order = ++order;
    return lines;
}

}  // namespace qv::payroll
