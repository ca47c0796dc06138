/*
 * Builds the SELECT statements for a bank register's lines, reads each result row by column
 * position and turns it into a shown line. Rows read here go through finish_register_row, which
 * lays views over the row and hands them to register_pass_fields; the rules live in that one
 * function, so a caller holding only views gets the same result. Column order in the SQL and the
 * indexes in read_register_row form one contract and must change together. Views point into the
 * row or into a scratch struct, so both must outlive the fields made from them.
 */
#include "services/banking/register_rows.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "db/posted_lines.hpp"
#include "models/banking/register_description.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

// A company name that is blank after trimming counts as missing, so the person's name is tried
// next. The result is a copy because the trimmed view points into a string local to this function.
std::optional<std::string> register_customer_name(const std::optional<std::string>& company,
                                                 const std::optional<std::string>& first,
                                                 const std::optional<std::string>& last) {
    if (company) {
        const auto t = util::trim_blanks(*company);
        if (!t.empty()) return std::string(t);
    }
    // The joining space is added even when a part is missing and trimmed off after: no first name
    // and last "Lee" gives " Lee", then "Lee". With both missing only the space is left, which
    // trims to nothing and yields none.
    const std::string full = first.value_or("") + " " + last.value_or("");
    const auto t = util::trim_blanks(full);
    if (!t.empty()) return std::string(t);
    return std::nullopt;
}

// Only the searched text is lowered, so the needle itself must stay in lower case.
bool contains_paycheck_ascii_nocase(std::string_view s) {
    constexpr std::string_view kNeedle = "paycheck #";
    return util::ascii_lower(s).find(kNeedle) != std::string::npos;
}

// "Paycheck #1001 — Ann Lee": the reference (leading letters and digits,
// none when there are none) and the text after " — " within that paycheck's
// part (trimmed, none without the dash), as views of the description.
struct PaycheckParts {
    std::optional<std::string_view> reference;
    std::optional<std::string_view> payee;
};
PaycheckParts paycheck_parts(std::string_view d) {
    constexpr std::string_view kMark = "Paycheck #";
    PaycheckParts out;
    const auto at = d.find(kMark);
    if (at == std::string_view::npos) return out;
    std::string_view part = d.substr(at + kMark.size());
    // Cuts at the next paycheck's mark, so that a first paycheck without a dash doesn't take its
    // payee from a later one in the same description.
    if (const auto next = part.find(kMark); next != std::string_view::npos) part = part.substr(0, next);
    std::size_t n = 0;
    while (n < part.size() && ((part[n] >= '0' && part[n] <= '9') || (part[n] >= 'a' && part[n] <= 'z') ||
                               (part[n] >= 'A' && part[n] <= 'Z')))
        ++n;
    // For "Paycheck #1001 — Ann Lee" the scan stops at the space with n = 4, giving "1001". With
    // no letter or digit right after the mark the reference stays none instead of becoming an
    // empty text.
    if (n > 0) out.reference = part.substr(0, n);
    // The bytes are the UTF-8 em dash with a space on each side; a plain hyphen, or a dash without
    // the spaces, gives no payee.
    constexpr std::string_view kDash = " \xE2\x80\x94 ";
    if (const auto dash = part.find(kDash); dash != std::string_view::npos)
        out.payee = util::trim_blanks(part.substr(dash + kDash.size()));
    return out;
}

bool blank_view(const std::optional<std::string_view>& s) { return !s || util::trim_blanks(*s).empty(); }

// The view points into the string held by `s`, so `s` must stay alive and unchanged while the view
// is used; a temporary must not be passed for a view that is kept.
std::optional<std::string_view> view_of(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

// Picks the document a line opens from its entry's source type. The ids come from different
// places: the invoice and bill from the joined payment rows, the others from the entry itself.
void set_document(models::BankRegisterLine& l, const RegisterRow& row) {
    const std::string_view t = l.source_type ? std::string_view(*l.source_type) : std::string_view{};
    std::optional<std::int64_t> id;
    std::string_view kind;
    if (t == "bank_register") kind = "register", id = l.journal_entry_id;
    else if (t == "payment") kind = "invoice", id = row.invoice_id;
    else if (t == "payroll") kind = "pay_run", id = l.source_id;
    else if (t == "bill_payment") kind = "bill", id = row.bill_id;
    else if (t == "vendor_payment") kind = "vendor", id = l.vendor_id;
    else if (t == "received_payment") kind = "customer", id = l.customer_id;
    // An unlisted source type, or a listed one whose id is null, falls back to the journal entry,
    // which every row has. A "payment" entry with no joined payments row, for example, has no
    // invoice id and ends up here.
    if (kind.empty() || !id) {
        l.document_kind = "journal_entry";
        l.document_id = l.journal_entry_id;
        return;
    }
    l.document_kind = std::string(kind);
    l.document_id = *id;
}

}  // namespace

// Gives the SELECT list only: the caller appends a FROM clause naming `je` and `jel`, then
// kRegisterJoinsSql for the aliases v, c, d, bp and p. A new column put anywhere but the end
// shifts the indexes in read_register_row, register_row_amount and kRegisterLineIdColumn.
std::string register_columns_sql(RegisterColumnChoice choice) {
    std::string sql =
        "SELECT je.id, je.entry_number, je.entry_date, je.description, je.source_type, jel.debit_amount, "
        "jel.credit_amount, je.vendor_id, v.company_name, je.customer_id, c.company_name, c.first_name, c.last_name, "
        "je.source_id, ";
    sql += choice.voided ? "EXISTS (SELECT 1 FROM journal_entries rv WHERE rv.reverses_entry_id = je.id), " : "0, ";
    sql += "d.entry_type, d.payee, d.memo, COALESCE(d.to_print, 0), d.bank_account_id, d.check_number, "
           "bp.reference_number, bp.bill_id, p.reference_number, p.invoice_id, ";
    sql += choice.cleared ? "EXISTS (SELECT 1 FROM bank_reconciliation_items i JOIN bank_reconciliations r ON r.id = "
                            "i.reconciliation_id WHERE i.journal_entry_line_id = jel.id AND r.status = 'finalized'), "
                          : "0, ";
    sql += "jel.description, ";
    // The three subqueries compare with ?1, so the ledger account must be bound there. Lines with
    // a null account fall in neither count, since a comparison with NULL is not true. Among other
    // lines of 40 and 60 the account of the 60 is named; equal sizes go to the lowest line id. The
    // scan's RegisterEntrySides applies the same choice and must stay in step.
    sql += choice.sides
               ? "(SELECT COUNT(*) FROM journal_entry_lines b WHERE b.journal_entry_id = je.id AND b.account_id = ?1), "
                 "(SELECT COUNT(*) FROM journal_entry_lines o WHERE o.journal_entry_id = je.id AND o.account_id <> ?1), "
                 "(SELECT a.name FROM journal_entry_lines o LEFT JOIN accounts a ON a.id = o.account_id WHERE "
                 "o.journal_entry_id = je.id AND o.account_id <> ?1 AND COALESCE(o.debit_amount + o.credit_amount, 0) "
                 "> -1 ORDER BY COALESCE(o.debit_amount + o.credit_amount, 0) DESC, o.id LIMIT 1), "
               : "0, 0, NULL, ";
    // The CASE leaves the check number null for other source types. The line id comes last, at
    // index 31, where kRegisterLineIdColumn expects it.
    sql += "CASE WHEN je.source_type = 'vendor_payment' THEN (SELECT vp.check_number FROM vendor_payments vp WHERE "
           "vp.journal_entry_id = je.id ORDER BY vp.rowid LIMIT 1) END, jel.id ";
    return sql;
}

std::string register_days_sql(RegisterColumnChoice choice) {
    // "+jel.account_id": each entry's lines come through the entry index; the
    // account index would give every line of the account for each entry of
    // the days (on a file without statistics the planner may take it).
    return register_columns_sql(choice) + std::string(kRegisterByDaysSql) + std::string(kRegisterJoinsSql) +
           "WHERE +jel.account_id = ?1 AND " QV_SQL_ENTRY_POSTED(je) " " + std::string(kRegisterDatedSql) +
           std::string(kRegisterOrderSql);
}

// Without `dated` the statement has no ?2 or ?3, so only the account is bound; with it, the first
// and last day must be bound too.
std::string register_all_sql(bool dated, RegisterColumnChoice choice) {
    return register_columns_sql(choice) + std::string(kRegisterByAccountSql) + std::string(kRegisterJoinsSql) +
           "WHERE jel.account_id = ?1 AND " QV_SQL_ENTRY_POSTED(je) " " +
           (dated ? std::string(kRegisterDatedSql) : std::string()) +
           std::string(kRegisterOrderSql);
}

// Reads by position the columns register_columns_sql lists. Balance, category, document, reference
// and entry type are not set here; finish_register_row fills them.
RegisterRow read_register_row(db::Stmt& st) {
    RegisterRow row;
    auto& l = row.line;
    l.journal_entry_id = st.get_int64(0);
    l.entry_number = st.get_text(1);
    l.date = st.get_text(2);
    l.description = st.get_optional_text(3).value_or("");
    l.source_type = st.get_optional_text(4);
    // A debit on the bank's ledger account raises its balance, so it is the deposit, and a credit
    // is the payment.
    l.deposit = st.get_double(5);
    l.payment = st.get_double(6);
    l.vendor_id = st.get_optional_int64(7);
    l.vendor_name = st.get_optional_text(8);
    l.customer_id = st.get_optional_int64(9);
    l.customer_name = register_customer_name(st.get_optional_text(10), st.get_optional_text(11), st.get_optional_text(12));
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
    // This mark, the voided mark and the counts of lines also accept the constant 0 the SQL puts
    // in for a column left out, so a false here may only mean that the read didn't ask.
    l.cleared = st.get_int64(25) != 0;
    row.line_description = st.get_optional_text(26);
    row.lines_on_bank = st.get_int64(27);
    row.other_lines = st.get_int64(28);
    row.other_account = st.get_optional_text(29);
    row.vendor_payment_check = st.get_optional_text(30);
    return row;
}

// Must cover each case in which register_pass_fields uses the line's description. A reader may
// leave that text out when this says false, so a rule widened there but not here would find none.
bool register_row_reads_line_description(std::optional<std::string_view> source_type, std::int64_t lines_on_bank) {
    return lines_on_bank > 1 ||
           (source_type && (*source_type == "payroll" || *source_type == "paycheck_void" || *source_type == "payroll_void"));
}

// The order of steps matters: the description is settled first because the reference, payee and
// entry type may be parsed from it, and the transfer direction is turned last so that it also
// covers a parsed type. The next call with the same `texts` overwrites what earlier results view,
// so use or copy the fields before it.
RegisterLineFields register_pass_fields(const RegisterPassRow& row, std::int64_t bank_account_id,
                                        RegisterFieldTexts& texts) {
    RegisterLineFields f;
    f.date = row.date;
    f.deposit = row.debit;
    f.payment = row.credit;
    f.cleared = row.cleared;
    f.to_print = row.to_print;
    f.source_type = row.source_type;
    f.vendor_name = row.vendor_name;
    // register_customer_name, on views.
    if (row.customer_company && !util::trim_blanks(*row.customer_company).empty()) {
        f.customer_name = util::trim_blanks(*row.customer_company);
    } else {
        // Built in the caller's scratch string because the customer name is kept as a view; a
        // local string would be gone on return.
        texts.customer.assign(row.customer_first.value_or(std::string_view{}));
        texts.customer += ' ';
        texts.customer += row.customer_last.value_or(std::string_view{});
        if (const auto t = util::trim_blanks(texts.customer); !t.empty()) f.customer_name = t;
    }
    f.description = row.description.value_or(std::string_view{});
    const std::string_view type = row.source_type.value_or(std::string_view{});
    const bool paycheck_line = (type == "payroll" || type == "paycheck_void" || type == "payroll_void") &&
                               row.line_description && contains_paycheck_ascii_nocase(*row.line_description);
    // The line's own text replaces the entry's when one entry covers several paychecks or has
    // several lines on the bank, so that each line shows its own description. An empty one leaves
    // the entry's in place.
    if ((paycheck_line || row.lines_on_bank > 1) && row.line_description && !row.line_description->empty())
        f.description = *row.line_description;
    // A bank_register entry with 3 other lines shows "Split (3 accounts)"; other source types show
    // the largest line's account however many lines there are. With no other line the category
    // stays empty.
    if (row.other_lines > 0) {
        if ((type == "bank_register" || type == "bank_transaction") && row.other_lines > 1) {
            texts.category = "Split (" + std::to_string(row.other_lines) + " accounts)";
            f.category = texts.category;
        } else {
            f.category = row.other_account.value_or(std::string_view{});
        }
    }
    if (type == "bank_register") f.reference = row.check_number;
    else if (type == "bill_payment") f.reference = row.bill_payment_reference;
    else if (type == "payment") f.reference = row.payment_reference;
    else if (type == "vendor_payment") f.reference = row.vendor_payment_check;
    // A blank reference must become none, or the paycheck number further down would not be tried.
    if (blank_view(f.reference)) f.reference.reset();
    f.entry_type = row.details_type;
    f.payee = row.payee;
    f.memo = row.memo;
    // Without an entry type from the details, all four fields come from parsing the description,
    // and a part the parser doesn't find clears what was set before. The result is stored in
    // `texts` because the fields view it.
    if (type == "bank_register" && !row.details_type) {
        texts.parsed = parse_register_description(f.description);
        f.entry_type = view_of(texts.parsed.entry_type);
        f.payee = view_of(texts.parsed.payee);
        f.memo = view_of(texts.parsed.memo);
        f.reference = view_of(texts.parsed.check_number);
    }
    // A description "Paycheck #1001 — Ann Lee" gives reference "1001", and payee "Ann Lee" only if
    // no payee is known yet.
    if (!f.reference) {
        const auto parts = paycheck_parts(f.description);
        if (parts.reference) f.reference = parts.reference;
        if (!f.payee && parts.payee) f.payee = parts.payee;
    }
    if (!f.payee) {
        if (f.vendor_name) f.payee = f.vendor_name;
        else if (f.customer_name) f.payee = f.customer_name;
    }
    // The stored type is told from the side of the account in the details. If they name account 1
    // and say "transfer", the register of account 2 shows "transfer_in", and the other way round.
    // The else keeps a type just turned from being turned back.
    if (type == "bank_register" && row.details_bank_account && *row.details_bank_account != bank_account_id &&
        f.entry_type) {
        if (*f.entry_type == "transfer") f.entry_type = std::string_view("transfer_in");
        else if (*f.entry_type == "transfer_in") f.entry_type = std::string_view("transfer");
    }
    f.register_document = type == "bank_register";
    return f;
}

// Leans towards true: a needless true costs only the finishing of one line, while a wrong false
// loses a match. A new row text that register_pass_fields puts into a searched field must join the
// list below.
bool register_row_may_hold(const RegisterPassRow& row, std::string_view piece) {
    // A split's category is made here ("Split (2 accounts)"), not read.
    const std::string_view type = row.source_type.value_or(std::string_view{});
    if ((type == "bank_register" || type == "bank_transaction") && row.other_lines > 1) return true;
    // Every searched text register_pass_fields gives is one of these, or a
    // part of one (a description's parts; a customer's first and last names
    // joined by a space, which no piece holds).
    for (const auto& text : {row.description, row.line_description, row.vendor_name, row.customer_company,
                             row.customer_first, row.customer_last, row.payee, row.memo, row.check_number,
                             row.bill_payment_reference, row.payment_reference, row.vendor_payment_check,
                             row.other_account})
        if (text && register_text_may_hold(*text, piece)) return true;
    return false;
}

// Uses up `row`: its line is changed in place and then moved out, so the caller must not read
// row.line afterwards.
models::BankRegisterLine finish_register_row(RegisterRow& row, std::int64_t bank_account_id, double balance) {
    auto& l = row.line;
    l.balance = balance;
    // The one set of finishing rules, on views of the row as read.
    RegisterPassRow view;
    view.date = l.date;
    view.debit = l.deposit;
    view.credit = l.payment;
    view.cleared = l.cleared;
    view.to_print = l.to_print;
    view.description = l.description;
    view.source_type = view_of(l.source_type);
    view.vendor_name = view_of(l.vendor_name);
    view.customer_company = view_of(l.customer_name);  // already the shown name (register_customer_name)
    view.details_type = view_of(row.details_type);
    view.payee = view_of(l.payee);
    view.memo = view_of(l.memo);
    view.details_bank_account = row.details_bank_account;
    view.check_number = view_of(row.check_number);
    view.bill_payment_reference = view_of(row.bill_payment_reference);
    view.payment_reference = view_of(row.payment_reference);
    view.vendor_payment_check = view_of(row.vendor_payment_check);
    view.line_description = view_of(row.line_description);
    view.lines_on_bank = row.lines_on_bank;
    view.other_lines = row.other_lines;
    view.other_account = view_of(row.other_account);
    RegisterFieldTexts texts;
    const RegisterLineFields f = register_pass_fields(view, bank_account_id, texts);
    // The fields view the line's own texts: every one is copied out before any is set.
    const auto own = [](std::optional<std::string_view> v) {
        return v ? std::optional<std::string>(std::in_place, *v) : std::nullopt;
    };
    std::string description(f.description);
    std::string category(f.category);
    auto entry_type = own(f.entry_type);
    auto reference = own(f.reference);
    auto payee = own(f.payee);
    auto memo = own(f.memo);
    l.description = std::move(description);
    l.category = std::move(category);
    l.entry_type = std::move(entry_type);
    l.reference = std::move(reference);
    l.payee = std::move(payee);
    l.memo = std::move(memo);
    // Runs before the line is moved out, since it reads the line's source type and ids as well as
    // the row's invoice and bill.
    set_document(l, row);
    return std::move(l);
}

// `balances` needs a value for each line id, as the two are matched by index. The lines are picked
// by id alone, with no test of days or posting; that choice belongs to the caller.
Result<std::vector<models::BankRegisterLine>> finish_register_lines(db::Connection& conn,
                                                                   std::int64_t bank_account_id, std::int64_t ledger,
                                                                   const std::vector<std::int64_t>& line_ids,
                                                                   const std::vector<double>& balances) {
    std::vector<models::BankRegisterLine> out;
    if (line_ids.empty()) return out;
    auto st = conn.prepare(register_columns_sql() + std::string(kRegisterByAccountSql) +
                           std::string(kRegisterJoinsSql) + "WHERE jel.id = ?2 AND jel.account_id = ?1");
    if (!st) return fail(AppError::from_sqlite(st.error()));
    out.reserve(line_ids.size());
    for (std::size_t i = 0; i < line_ids.size(); ++i) {
        // One statement serves every line, so it is reset before new values are bound for the next
        // id.
        st->reset();
        if (auto b = st->bind_all(ledger, line_ids[i]); !b) return fail(AppError::from_sqlite(b.error()));
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        // A missing line fails the whole call instead of being skipped, so a successful result has
        // one line per id, in the same places. A line that no longer belongs to the ledger account
        // counts as missing too.
        if (!*has) return fail(AppError::database("register line " + std::to_string(line_ids[i]) + " vanished"));
        auto row = read_register_row(*st);
        out.push_back(finish_register_row(row, bank_account_id, balances[i]));
    }
    return out;
}

}  // namespace qv::banking
