#include "services/banking/register_view.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "services/banking/bank_accounts.hpp"
#include "models/banking/register_description.hpp"
#include "services/banking/register_entries.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

// The ids of entries that some entry reverses; an uncorrelated IN list, so
// SQLite builds it once per statement instead of probing the unindexed
// reverses_entry_id column per row.
constexpr std::string_view kReversedIdsSql =
    "(SELECT reverses_entry_id FROM journal_entries WHERE reverses_entry_id IS NOT NULL)";

// One row of the register query, before finishing.
struct RegisterRow {
    models::BankRegisterLine line;
    std::optional<std::string> line_description;
    std::optional<std::string> details_type;
    std::optional<std::int64_t> details_bank_account;
    std::optional<std::string> check_number;
    std::optional<std::string> bill_payment_reference;
    std::optional<std::int64_t> bill_id;
    std::optional<std::string> payment_reference;
    std::optional<std::int64_t> invoice_id;
    std::int64_t line_id = 0;
};

// The other side of an entry: its lines on other accounts than the bank's.
struct OtherSide {
    std::int64_t lines = 0;
    double best_amount = -1.0;
    std::optional<std::string> best_name;
};

std::optional<std::string> customer_display_name(const std::optional<std::string>& company,
                                                 const std::optional<std::string>& first,
                                                 const std::optional<std::string>& last) {
    if (company) {
        const auto t = util::trim_blanks(*company);
        if (!t.empty()) return std::string(t);
    }
    const std::string full = first.value_or("") + " " + last.value_or("");
    const auto t = util::trim_blanks(full);
    if (!t.empty()) return std::string(t);
    return std::nullopt;
}

bool blank_text(const std::optional<std::string>& s) { return !s || util::trim_blanks(*s).empty(); }

bool contains_paycheck_ascii_nocase(std::string_view s) {
    constexpr std::string_view kNeedle = "paycheck #";
    return util::ascii_lower(s).find(kNeedle) != std::string::npos;
}

bool payroll_source(const std::optional<std::string>& t) {
    return t && (*t == "payroll" || *t == "paycheck_void" || *t == "payroll_void");
}

// "Paycheck #1001 — Ann Lee": the reference (leading letters and digits) and,
// when the line has no payee, the text after " — " within that paycheck's part.
void apply_paycheck_reference(models::BankRegisterLine& l) {
    constexpr std::string_view kMark = "Paycheck #";
    const std::string_view d = l.description;
    const auto at = d.find(kMark);
    if (at == std::string_view::npos) return;
    std::string_view part = d.substr(at + kMark.size());
    if (const auto next = part.find(kMark); next != std::string_view::npos) part = part.substr(0, next);
    std::size_t n = 0;
    while (n < part.size() && ((part[n] >= '0' && part[n] <= '9') || (part[n] >= 'a' && part[n] <= 'z') ||
                               (part[n] >= 'A' && part[n] <= 'Z')))
        ++n;
    if (n > 0) l.reference = std::string(part.substr(0, n));
    if (!l.payee) {
        constexpr std::string_view kDash = " \xE2\x80\x94 ";
        if (const auto dash = part.find(kDash); dash != std::string_view::npos)
            l.payee = std::string(util::trim_blanks(part.substr(dash + kDash.size())));
    }
}

void set_document(models::BankRegisterLine& l, const RegisterRow& row) {
    const std::string t = l.source_type.value_or("");
    std::optional<std::int64_t> id;
    std::string_view kind;
    if (t == "bank_register") kind = "register", id = l.journal_entry_id;
    else if (t == "payment") kind = "invoice", id = row.invoice_id;
    else if (t == "payroll") kind = "pay_run", id = l.source_id;
    else if (t == "bill_payment") kind = "bill", id = row.bill_id;
    else if (t == "vendor_payment") kind = "vendor", id = l.vendor_id;
    else if (t == "received_payment") kind = "customer", id = l.customer_id;
    if (kind.empty() || !id) {
        l.document_kind = "journal_entry";
        l.document_id = l.journal_entry_id;
        return;
    }
    l.document_kind = std::string(kind);
    l.document_id = *id;
}

}  // namespace

Result<std::vector<models::BankRegisterLine>> list_bank_register(db::Database& db, std::int64_t bank_account_id,
                                                                 std::int64_t limit) {
    auto ledger = bank_ledger_account_id(db, bank_account_id);
    if (!ledger) return fail(ledger.error());
    auto g = db::lock_connection(db);

    // Pass 1: the other-side lines of every entry on the account.
    std::unordered_map<std::int64_t, OtherSide> other_sides;
    {
        auto st = g->prepare(
            "SELECT o.journal_entry_id, o.debit_amount + o.credit_amount, a.name FROM journal_entry_lines o "
            "LEFT JOIN accounts a ON a.id = o.account_id WHERE o.account_id <> ?1 AND o.journal_entry_id IN "
            "(SELECT journal_entry_id FROM journal_entry_lines WHERE account_id = ?1) ORDER BY o.journal_entry_id, o.id");
        if (!st) return fail(AppError::from_sqlite(st.error()));
        if (auto b = st->bind_all(*ledger); !b) return fail(AppError::from_sqlite(b.error()));
        for (;;) {
            auto has = st->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            if (!*has) break;
            auto& side = other_sides[st->get_int64(0)];
            ++side.lines;
            const double amount = st->get_double(1);
            if (amount > side.best_amount) {
                side.best_amount = amount;
                side.best_name = st->get_optional_text(2);
            }
        }
    }
    // Pass 2: the check numbers of vendor payments, by their entry.
    std::unordered_map<std::int64_t, std::optional<std::string>> vendor_checks;
    {
        auto r = g->query_all(
            "SELECT journal_entry_id, check_number FROM vendor_payments WHERE journal_entry_id IS NOT NULL",
            [](db::Stmt& st) { return std::pair{st.get_int64(0), st.get_optional_text(1)}; });
        if (!r) return fail(AppError::from_sqlite(r.error()));
        for (auto& [id, number] : *r) vendor_checks.emplace(id, std::move(number));
    }

    // Pass 3: the account's lines in order, with what each needs joined by key.
    // CROSS JOIN keeps the account's lines the outer loop (by the account
    // index, then one sort); otherwise the planner may walk every entry of the
    // company by date to skip the sort.
    const std::string sql =
        "SELECT je.id, je.entry_number, je.entry_date, je.description, je.source_type, jel.debit_amount, "
        "jel.credit_amount, je.vendor_id, v.company_name, je.customer_id, c.company_name, c.first_name, c.last_name, "
        "je.source_id, je.id IN " + std::string(kReversedIdsSql) +
        ", d.entry_type, d.payee, d.memo, COALESCE(d.to_print, 0), d.bank_account_id, d.check_number, "
        "bp.reference_number, bp.bill_id, p.reference_number, p.invoice_id, "
        "jel.id IN (SELECT i.journal_entry_line_id FROM bank_reconciliation_items i JOIN bank_reconciliations r "
        "ON r.id = i.reconciliation_id WHERE r.status = 'finalized'), jel.description, jel.id "
        "FROM journal_entry_lines jel CROSS JOIN journal_entries je ON je.id = jel.journal_entry_id "
        "LEFT JOIN vendors v ON v.id = je.vendor_id LEFT JOIN customers c ON c.id = je.customer_id "
        "LEFT JOIN bank_register_details d ON je.source_type = 'bank_register' AND d.journal_entry_id = je.id "
        "LEFT JOIN bill_payments bp ON je.source_type = 'bill_payment' AND bp.id = je.source_id "
        "LEFT JOIN payments p ON je.source_type = 'payment' AND p.id = je.source_id "
        "WHERE jel.account_id = ?1 ORDER BY je.entry_date, je.id, jel.id";
    auto rows = g->query_all(
        sql,
        [](db::Stmt& st) {
            RegisterRow row;
            auto& l = row.line;
            l.journal_entry_id = st.get_int64(0);
            l.entry_number = st.get_text(1);
            l.date = st.get_text(2);
            l.description = st.get_optional_text(3).value_or("");
            l.source_type = st.get_optional_text(4);
            l.deposit = st.get_double(5);
            l.payment = st.get_double(6);
            l.vendor_id = st.get_optional_int64(7);
            l.vendor_name = st.get_optional_text(8);
            l.customer_id = st.get_optional_int64(9);
            l.customer_name =
                customer_display_name(st.get_optional_text(10), st.get_optional_text(11), st.get_optional_text(12));
            l.source_id = st.get_optional_int64(13);
            l.voided = st.get_int64(14) != 0;
            row.details_type = st.get_optional_text(15);
            l.payee = st.get_optional_text(16);
            l.memo = st.get_optional_text(17);
            l.to_print = st.get_int64(18) != 0;
            row.details_bank_account = st.get_optional_int64(19);
            row.check_number = st.get_optional_text(20);
            row.bill_payment_reference = st.get_optional_text(21);
            row.bill_id = st.get_optional_int64(22);
            row.payment_reference = st.get_optional_text(23);
            row.invoice_id = st.get_optional_int64(24);
            l.cleared = st.get_int64(25) != 0;
            row.line_description = st.get_optional_text(26);
            row.line_id = st.get_int64(27);
            return row;
        },
        *ledger);
    if (!rows) return fail(AppError::from_sqlite(rows.error()));

    std::vector<models::BankRegisterLine> out;
    out.reserve(rows->size());
    double running = 0.0;
    auto& all = *rows;
    for (std::size_t i = 0; i < all.size();) {
        // The lines of one entry are adjacent (ordered by date, then entry id).
        std::size_t end = i;
        while (end < all.size() && all[end].line.journal_entry_id == all[i].line.journal_entry_id) ++end;
        const bool several_on_bank = end - i > 1;
        for (; i < end; ++i) {
            RegisterRow& row = all[i];
            auto& l = row.line;
            running += l.deposit - l.payment;
            l.balance = round_cents(running);
            const std::string type = l.source_type.value_or("");
            if ((payroll_source(l.source_type) && row.line_description &&
                 contains_paycheck_ascii_nocase(*row.line_description)) ||
                several_on_bank) {
                if (row.line_description && !row.line_description->empty()) l.description = *row.line_description;
            }

            if (const auto it = other_sides.find(l.journal_entry_id); it != other_sides.end()) {
                const auto& side = it->second;
                if ((type == "bank_register" || type == "bank_transaction") && side.lines > 1)
                    l.category = "Split (" + std::to_string(side.lines) + " accounts)";
                else l.category = side.best_name.value_or("");
            }

            if (type == "bank_register") l.reference = row.check_number;
            else if (type == "bill_payment") l.reference = row.bill_payment_reference;
            else if (type == "payment") l.reference = row.payment_reference;
            else if (type == "vendor_payment") {
                if (const auto it = vendor_checks.find(l.journal_entry_id); it != vendor_checks.end())
                    l.reference = it->second;
            }
            if (blank_text(l.reference)) l.reference.reset();

            l.entry_type = row.details_type;
            if (type == "bank_register" && !row.details_type) {
                auto parsed = parse_register_description(l.description);
                l.entry_type = std::move(parsed.entry_type);
                l.payee = std::move(parsed.payee);
                l.memo = std::move(parsed.memo);
                l.reference = std::move(parsed.check_number);
            }
            if (!l.reference) apply_paycheck_reference(l);
            if (!l.payee) {
                if (l.vendor_name) l.payee = l.vendor_name;
                else if (l.customer_name) l.payee = l.customer_name;
            }
            if (type == "bank_register" && row.details_bank_account && *row.details_bank_account != bank_account_id &&
                l.entry_type) {
                if (*l.entry_type == "transfer") l.entry_type = "transfer_in";
                else if (*l.entry_type == "transfer_in") l.entry_type = "transfer";
            }
            set_document(l, row);
            out.push_back(std::move(l));
        }
    }
    std::reverse(out.begin(), out.end());
    if (limit > 0 && out.size() > static_cast<std::size_t>(limit)) out.resize(static_cast<std::size_t>(limit));
    return out;
}

Result<std::vector<std::string>> list_register_payees(db::Database& db) {
    auto g = db::lock_connection(db);
    auto r = g->query_all(
        "SELECT d.payee FROM bank_register_details d JOIN journal_entries je ON je.id = d.journal_entry_id "
        "WHERE d.payee IS NOT NULL AND TRIM(d.payee) <> '' GROUP BY lower(d.payee) "
        "ORDER BY MAX(je.entry_date) DESC, MAX(je.id) DESC LIMIT 1000",
        [](db::Stmt& st) { return st.get_text(0); });
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return std::move(*r);
}

Result<std::optional<models::RegisterEntryDetail>> find_last_register_entry_for_payee(
    db::Database& db, const std::optional<std::string>& payee, std::optional<std::int64_t> vendor_id) {
    std::optional<std::string> name;
    if (payee && !util::trim_blanks(*payee).empty()) name = std::string(util::trim_blanks(*payee));
    if (!name && !vendor_id) return std::optional<models::RegisterEntryDetail>{};
    std::optional<std::int64_t> found;
    {
        auto g = db::lock_connection(db);
        // NOCASE folds ASCII letters only, as lower() does, and can use the
        // payee index.
        auto r = g->query_optional(
            "SELECT je.id FROM bank_register_details d JOIN journal_entries je ON je.id = d.journal_entry_id "
            "WHERE ((?1 IS NOT NULL AND d.payee = ?1 COLLATE NOCASE) OR (?2 IS NOT NULL AND je.vendor_id = ?2)) "
            "AND d.entry_type IN ('check', 'withdrawal', 'deposit') AND je.id NOT IN " +
                std::string(kReversedIdsSql) + " ORDER BY je.entry_date DESC, je.id DESC LIMIT 1",
            [](db::Stmt& st) { return st.get_int64(0); }, name, vendor_id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        found = *r;
    }
    if (!found) return std::optional<models::RegisterEntryDetail>{};
    auto detail = load_register_entry(db, *found);
    if (!detail) return fail(detail.error());
    return std::optional<models::RegisterEntryDetail>(std::move(*detail));
}

Result<std::vector<std::int64_t>> list_register_checks_to_print(db::Database& db, std::int64_t bank_account_id) {
    auto g = db::lock_connection(db);
    auto r = g->query_all(
        "SELECT d.journal_entry_id FROM bank_register_details d JOIN journal_entries je ON je.id = d.journal_entry_id "
        "WHERE d.bank_account_id = ?1 AND d.to_print = 1 AND d.entry_type = 'check' AND je.id NOT IN " +
            std::string(kReversedIdsSql) + " ORDER BY je.entry_date, je.id",
        [](db::Stmt& st) { return st.get_int64(0); }, bank_account_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return std::move(*r);
}

}  // namespace qv::banking
