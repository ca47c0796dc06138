#include "services/banking/register_pass.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/posted_lines.hpp"

namespace qv::banking {

namespace {

std::optional<std::string_view> text_or_none(const db::Stmt& st, int col) { return st.optional_text_view(col); }

// The account holds at least this share of the company's lines (by the
// largest line id) before the entry range is looked for, so that an account
// with few lines never walks the company's entries, and finding the range
// (a walk of the entry index from each end to the account's first and last
// line) stays short.
constexpr std::int64_t kDenseLineShare = 5;
// And its entries are at least this share of the ids of the range.
constexpr std::int64_t kDenseEntryShare = 3;

// The entries of ids ?1..?2 (whether each is posted last): the texts the finishing rules read beyond the
// register details (the parties, whose names PartyNames reads; the reference of a bill payment,
// payment or vendor payment, the one its source type reads), or the date
// and source alone. Drafts are not read: their lines, like those of an entry
// row that is missing, are not in the register.
std::string range_entries_sql(bool texts) {
    std::string sql = "SELECT je.id, je.entry_date, je.source_type";
    if (texts)
        sql += ", je.description, je.vendor_id, je.customer_id, "
               "CASE je.source_type WHEN 'bill_payment' THEN (SELECT bp.reference_number FROM bill_payments bp "
               "WHERE bp.id = je.source_id) WHEN 'payment' THEN (SELECT p.reference_number FROM payments p WHERE "
               "p.id = je.source_id) WHEN 'vendor_payment' THEN (SELECT vp.check_number FROM vendor_payments vp "
               "WHERE vp.journal_entry_id = je.id ORDER BY vp.rowid LIMIT 1) END";
    sql += ", je.is_posted = 1 FROM journal_entries je ";
    return sql + "WHERE je.id >= ?1 AND je.id <= ?2 AND " QV_SQL_ENTRY_POSTED(je) " ORDER BY je.id";
}

// Every line of the entries of ids ?1..?2 (the entry index that holds the
// amounts), in entry then line order, or without `others` only those of
// account ?3 (tested on the index's rows: "+" keeps the account index out);
// with `cleared`, whether a finalized reconciliation holds each line of
// account ?3.
std::string range_lines_sql(bool cleared, bool others) {
    std::string sql = "SELECT l.journal_entry_id, l.id, l.account_id, l.debit_amount, l.credit_amount, "
                      "COALESCE(l.debit_amount + l.credit_amount, 0)";
    sql += cleared ? ", CASE WHEN l.account_id = ?3 THEN EXISTS (SELECT 1 FROM bank_reconciliation_items i JOIN "
                     "bank_reconciliations r ON r.id = i.reconciliation_id WHERE i.journal_entry_line_id = l.id AND "
                     "r.status = 'finalized') ELSE 0 END "
                   : " ";
    return sql + "FROM journal_entry_lines l WHERE l.journal_entry_id >= ?1 AND l.journal_entry_id <= ?2 " +
           (others ? "" : "AND +l.account_id = ?3 ") + "ORDER BY l.journal_entry_id, l.id";
}

constexpr std::string_view kRangeDetailsSql =
    "SELECT d.journal_entry_id, d.entry_type, d.payee, d.memo, COALESCE(d.to_print, 0), d.bank_account_id, "
    "d.check_number FROM bank_register_details d WHERE d.journal_entry_id >= ?1 AND d.journal_entry_id <= ?2 "
    "ORDER BY d.journal_entry_id";

// The names of the vendors and customers the entries name, each read once
// per pass (an entry without a party costs nothing; a party that is not
// there has no names, as the register's outer join gives).
class PartyNames {
public:
    struct Customer {
        std::optional<std::string> company, first, last;
    };
    explicit PartyNames(db::Connection& conn) : conn_(conn) {}

    Result<const std::optional<std::string>*> vendor(std::int64_t id) {
        if (const auto at = vendors_.find(id); at != vendors_.end()) return &at->second;
        auto r = conn_.query_optional("SELECT company_name FROM vendors WHERE id = ?1",
                                      [](db::Stmt& s) { return s.get_optional_text(0); }, id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        return &vendors_.emplace(id, r->value_or(std::nullopt)).first->second;
    }
    Result<const Customer*> customer(std::int64_t id) {
        if (const auto at = customers_.find(id); at != customers_.end()) return &at->second;
        auto r = conn_.query_optional(
            "SELECT company_name, first_name, last_name FROM customers WHERE id = ?1",
            [](db::Stmt& s) { return Customer{s.get_optional_text(0), s.get_optional_text(1), s.get_optional_text(2)}; },
            id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        return &customers_.emplace(id, r->value_or(Customer{})).first->second;
    }

private:
    db::Connection& conn_;
    std::unordered_map<std::int64_t, std::optional<std::string>> vendors_;
    std::unordered_map<std::int64_t, Customer> customers_;
};

std::optional<std::string_view> party_text(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

// One line of the account in the entry being read.
struct BankLine {
    std::int64_t id = 0;
    double debit = 0.0;
    double credit = 0.0;
    bool cleared = false;
};

// A statement stepped forward to a key: its current row's first column.
class RangeCursor {
public:
    explicit RangeCursor(db::Stmt st) : st_(std::move(st)) {}
    db::Stmt& stmt() { return st_; }
    // Steps until the current row's key is at least `key`; true when a row
    // with exactly that key is current.
    DbResult<bool> seek(std::int64_t key) {
        while (!done_ && (!started_ || st_.get_int64(0) < key)) {
            auto has = st_.step();
            if (!has) return std::unexpected(has.error());
            started_ = true;
            done_ = !*has;
        }
        return !done_ && st_.get_int64(0) == key;
    }

private:
    db::Stmt st_;
    bool started_ = false;
    bool done_ = false;
};

Result<db::Stmt> prepare_range(db::Connection& conn, const std::string& sql, const RegisterRangeRead& read,
                               bool with_ledger) {
    auto st = conn.prepare(sql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    auto b = with_ledger ? st->bind_all(read.range.first, read.range.last, read.ledger)
                         : st->bind_all(read.range.first, read.range.last);
    if (!b) return fail(AppError::from_sqlite(b.error()));
    return std::move(*st);
}

}  // namespace

Result<RegisterAccountNames> read_register_account_names(db::Connection& conn) {
    auto rows = conn.query_all("SELECT id, name FROM accounts",
                               [](db::Stmt& s) { return std::pair{s.get_int64(0), s.get_optional_text(1)}; });
    if (!rows) return fail(AppError::from_sqlite(rows.error()));
    return RegisterAccountNames(rows->begin(), rows->end());
}

Result<std::optional<RegisterEntryRange>> register_dense_entry_range(db::Connection& conn, std::int64_t ledger,
                                                                     std::int64_t line_count) {
    using Range = std::optional<RegisterEntryRange>;
    auto last_line = conn.query_row("SELECT COALESCE(MAX(id), 0) FROM journal_entry_lines",
                                    [](db::Stmt& s) { return s.get_int64(0); });
    if (!last_line) return fail(AppError::from_sqlite(last_line.error()));
    if (line_count <= 0 || line_count * kDenseLineShare < *last_line) return Range{};
    // From each end of the entry index that holds the account (the account
    // index would read every line of the account to find them).
    auto end_of = [&](const char* dir) {
        return conn.query_optional("SELECT journal_entry_id FROM journal_entry_lines WHERE +account_id = ?1 ORDER BY "
                                   "journal_entry_id " + std::string(dir) + " LIMIT 1",
                                   [](db::Stmt& s) { return s.get_int64(0); }, ledger);
    };
    auto first = end_of("ASC");
    if (!first) return fail(AppError::from_sqlite(first.error()));
    auto last = end_of("DESC");
    if (!last) return fail(AppError::from_sqlite(last.error()));
    if (!*first || !*last) return Range{};
    if ((**last - **first + 1) > line_count * kDenseEntryShare) return Range{};
    return Range(RegisterEntryRange{**first, **last});
}

Status read_register_range(db::Connection& conn, const RegisterRangeRead& read, const RegisterAccountNames& names,
                           const std::function<void(const RegisterPassRow&)>& visit) {
    auto entries_st = prepare_range(conn, range_entries_sql(read.texts), read, false);
    if (!entries_st) return fail(entries_st.error());
    // The entries' other lines matter to the texts' categories alone.
    const bool others = read.texts && read.categories;
    auto lines_st = prepare_range(conn, range_lines_sql(read.cleared, others), read, read.cleared || !others);
    if (!lines_st) return fail(lines_st.error());
    const bool details_read = read.texts || read.to_print;
    std::optional<RangeCursor> details;
    if (details_read) {
        auto st = prepare_range(conn, std::string(kRangeDetailsSql), read, false);
        if (!st) return fail(st.error());
        details.emplace(std::move(*st));
    }
    auto line_text = conn.prepare("SELECT description FROM journal_entry_lines WHERE id = ?1");
    if (!line_text) return fail(AppError::from_sqlite(line_text.error()));
    RangeCursor entries(std::move(*entries_st));
    db::Stmt& lines = *lines_st;
    db::Stmt& e = entries.stmt();

    PartyNames parties(conn);
    std::vector<BankLine> bank;
    auto has = lines.step();
    if (!has) return fail(AppError::from_sqlite(has.error()));
    while (*has) {
        // One entry's lines: the account's, and what the others say.
        const std::int64_t entry = lines.get_int64(0);
        bank.clear();
        std::int64_t others = 0;
        std::optional<std::int64_t> largest_account;  // of the largest other line not below -1, the first of equals
        double largest = 0.0;
        for (; *has && lines.get_int64(0) == entry; has = lines.step()) {
            const std::int64_t account = lines.get_int64(2);
            if (account == 0 && lines.is_null(2)) continue;  // neither on the bank nor on another account
            if (account == read.ledger) {
                bank.push_back(BankLine{lines.get_int64(1), lines.get_double(3), lines.get_double(4),
                                        read.cleared && lines.get_int64(6) != 0});
                continue;
            }
            ++others;
            const double size = lines.get_double(5);
            if (size > -1 && (!largest_account || size > largest)) {
                largest = size;
                largest_account = account;
            }
        }
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (bank.empty()) continue;
        auto found = entries.seek(entry);
        if (!found) return fail(AppError::from_sqlite(found.error()));
        if (!*found) continue;  // a line whose entry row is missing, or a draft's, is not in the register

        RegisterPassRow row;
        row.entry_id = entry;
        row.date = e.text_view(1);
        row.source_type = text_or_none(e, 2);
        row.posted = e.get_int64(read.texts ? 7 : 3) != 0;
        if (read.texts) {
            row.description = text_or_none(e, 3);
            if (!e.is_null(4)) {
                auto v = parties.vendor(e.get_int64(4));
                if (!v) return fail(v.error());
                row.vendor_name = party_text(**v);
            }
            if (!e.is_null(5)) {
                auto c = parties.customer(e.get_int64(5));
                if (!c) return fail(c.error());
                row.customer_company = party_text((*c)->company);
                row.customer_first = party_text((*c)->first);
                row.customer_last = party_text((*c)->last);
            }
            const auto source_reference = text_or_none(e, 6);
            const std::string_view type = row.source_type.value_or(std::string_view{});
            if (type == "bill_payment") row.bill_payment_reference = source_reference;
            else if (type == "payment") row.payment_reference = source_reference;
            else if (type == "vendor_payment") row.vendor_payment_check = source_reference;
            row.lines_on_bank = static_cast<std::int64_t>(bank.size());
            row.other_lines = others;
            if (largest_account)
                if (const auto n = names.find(*largest_account); n != names.end() && n->second)
                    row.other_account = std::string_view(*n->second);
        }
        if (details_read) {
            auto on_details = details->seek(entry);
            if (!on_details) return fail(AppError::from_sqlite(on_details.error()));
            // The details belong to the line only for a register entry.
            if (*on_details && row.source_type == std::optional<std::string_view>("bank_register")) {
                const db::Stmt& d = details->stmt();
                row.to_print = d.get_int64(4) != 0;
                if (read.texts) {
                    row.details_type = text_or_none(d, 1);
                    row.payee = text_or_none(d, 2);
                    row.memo = text_or_none(d, 3);
                    row.details_bank_account = d.is_null(5) ? std::nullopt : std::optional(d.get_int64(5));
                    row.check_number = text_or_none(d, 6);
                }
            }
        }
        const bool line_description = read.texts && register_row_reads_line_description(row.source_type,
                                                                                         row.lines_on_bank);
        for (const auto& b : bank) {
            row.line_id = b.id;
            row.debit = b.debit;
            row.credit = b.credit;
            row.cleared = b.cleared;
            row.line_description.reset();
            if (line_description) {
                line_text->reset();
                if (auto bd = line_text->bind_all(b.id); !bd) return fail(AppError::from_sqlite(bd.error()));
                auto got = line_text->step();
                if (!got) return fail(AppError::from_sqlite(got.error()));
                if (*got) row.line_description = text_or_none(*line_text, 0);
            }
            visit(row);
        }
    }
    return {};
}

}  // namespace qv::banking
