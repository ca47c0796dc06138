/*
 * Issues customer credits, voids them and reads them back. A request gets its number and checks
 * first, then splits: without lines it becomes a two-line journal entry for the amount sent; with
 * lines each is priced, the priced lines are grouped into journal lines, and
 * insert_customer_credit_tx writes entry, credit, lines, tax rows and returned stock. The nested
 * steps join the outer transaction, so a failure late in the chain takes the earlier writes with
 * it. Voiding walks the same trail backwards: entry reversed, stock taken out again, tax rows
 * deleted, status set.
 */
#include "services/sales/customer_credits.hpp"

#include <algorithm>
#include <fmt/format.h>

#include <tuple>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/customer_credit_list_rows.hpp"
#include "repositories/sales/customer_credit_loader.hpp"
#include "repositories/sales/customer_listed_name.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "services/items/stock.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/sales_tax/collected_rows.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/posting_description.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

// The income account of a service or product line when it names an account
// that still exists; none otherwise.
Result<std::optional<std::int64_t>> credit_item_income_account(db::Database& db, const char* table, std::int64_t id) {
    // The table name is pasted into the SQL text, so it has to be a fixed name from the code; the
    // callers pass "services" or "products". The join drops an item whose account is null or gone,
    // which sends the line to the default account.
    auto g = db::lock_connection(db);
    auto r = rows::mapped(g->query_optional(
        std::string("SELECT i.income_account_id FROM ") + table +
            " i JOIN accounts a ON a.id = i.income_account_id WHERE i.id = ?1",
        [](const db::Stmt& st) { return st.get_int64(0); }, id));
    if (!r) return fail(r.error());
    return *r;
}

// Completes the line in place. On success its description is trimmed, its amount and tax are set
// and income_account_id has a value, which credit_memo_lines relies on when it dereferences that
// field unchecked. `n` is the line's number as shown to the user, counted from 1.
Status price_credit_line(db::Database& db, models::CustomerCreditLine& line, std::size_t n,
                         const sales::SalesTaxChain& chain, std::int64_t default_income,
                         std::optional<std::int64_t> credit_location) {
    // The negated comparisons refuse NaN too. A price of zero is allowed on a single line; a
    // credit whose lines add up to nothing is refused later, on the total.
    if (!(line.quantity > 0) || !(line.unit_price >= 0))
        return fail(AppError::validation(
            fmt::format("Line {} needs a quantity above zero and a price that isn't negative.", n)));
    line.description = std::string(util::trim_blanks(line.description));
    if (line.description.empty()) return fail(AppError::validation(fmt::format("Line {} needs a description.", n)));
    // Returned stock is booked by product id, so a restock flag on a service or free-text line
    // would have nothing to act on.
    if (line.restock && !line.product_id)
        return fail(AppError::validation("\"" + line.description + "\": only a product can go back into stock."));
    // Any amount sent with the line is overwritten: 3 at 4.333 makes 12.999, stored as 13.00. The
    // tax below is worked out on this rounded amount.
    line.amount = round_cents(line.quantity * line.unit_price);
    // The server prices the tax (a sent tax is not read): a line without a
    // rate stays untaxed.
    const auto charge = sales::line_tax_charge(chain, line.tax_rate_id, 0.0, line.amount);
    // Keeps the id of the rate actually charged, so the stored rate and the stored tax belong
    // together; without a charged rate the id is emptied.
    line.tax_rate_id = charge.rate ? std::optional<std::int64_t>(charge.rate->id) : std::nullopt;
    line.tax_amount = charge.tax;
    // The line's own account wins, then that of its service or product, then the credit's default.
    // A line naming both a service and a product is looked up by the service only; if that has no
    // account, the default is used and the product isn't tried.
    if (!line.income_account_id) {
        std::optional<std::int64_t> found;
        if (line.service_id) {
            auto a = credit_item_income_account(db, "services", *line.service_id);
            if (!a) return fail(a.error());
            found = *a;
        } else if (line.product_id) {
            auto a = credit_item_income_account(db, "products", *line.product_id);
            if (!a) return fail(a.error());
            found = *a;
        }
        line.income_account_id = found.value_or(default_income);
    }
    // A line without a location takes the credit's, and must do so before grouping, where the
    // location is part of the key. The class has no such fallback.
    if (!line.location_id) line.location_id = credit_location;
    return {};
}

// One debit per (income account, class, location) in order of first
// appearance, the tax debit on 2200, and the credit of the whole on 1100.
Result<std::vector<models::JournalEntryLine>> credit_memo_lines(db::Database& db, const models::CustomerCredit& c,
                                                                const std::string& memo) {
    struct Group {
        std::int64_t account;
        std::optional<std::int64_t> class_id, location_id;
        double sum;
    };
    // A plain vector with a linear search keeps the order of first appearance. Two lines without a
    // class count as the same class. Lines of 40 and 10 on one account and 5 on another, otherwise
    // alike, give debits of 50 and 5.
    std::vector<Group> groups;
    for (const auto& l : c.lines) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.account == *l.income_account_id && g.class_id == l.class_id && g.location_id == l.location_id;
        });
        if (it == groups.end()) groups.push_back({*l.income_account_id, l.class_id, l.location_id, l.amount});
        else it->sum += l.amount;
    }
    std::vector<models::JournalEntryLine> out;
    int order = 1;
    for (const auto& g : groups) {
        // Summing doubles can leave a residue, so each group is rounded back to cents before it is
        // posted.
        auto line = make_journal_line(g.account, order++, memo, round_cents(g.sum), 0);
        line.class_id = g.class_id;
        line.location_id = g.location_id;
        out.push_back(std::move(line));
    }
    // The tax was rounded to cents by the caller, so this test only separates none from some; an
    // untaxed credit gets no line on 2200 and doesn't need that account to be found.
    if (c.tax_amount > 0.005) {
        auto tax = ledger::account_id_for_default_number(db, "2200");
        if (!tax) return fail(tax.error());
        out.push_back(make_journal_line(*tax, order++, memo + " tax", c.tax_amount, 0));
    }
    auto ar = ledger::account_id_for_default_number(db, "1100");
    if (!ar) return fail(ar.error());
    // The total is net plus tax and so equals the debits above: groups of 50 and 5 with 4.40 tax
    // are balanced by 59.40 here.
    out.push_back(make_journal_line(*ar, order, memo, 0, c.amount));
    return out;
}

// Here the amount is the one sent, rounded to cents, and no tax is split off. The accounts and the
// customer's name are settled before the transaction below, so a failure in any of them comes
// before the first posting.
Result<std::int64_t> issue_lineless_credit(db::Database& db, const models::CustomerCredit& c,
                                           std::optional<std::string_view> import_key) {
    const double amount = round_cents(c.amount);
    if (!(amount > 0)) return fail(AppError::validation("Credit amount must be positive"));
    std::int64_t income = 0;
    if (c.income_account_id) income = *c.income_account_id;
    else {
        auto a = ledger::account_id_for_default_number(db, "4000");
        if (!a) return fail(a.error());
        income = *a;
    }
    auto ar = ledger::account_id_for_default_number(db, "1100");
    if (!ar) return fail(ar.error());
    const std::string memo = "Customer credit " + c.credit_number;
    std::string customer;
    {
        // The guard's scope ends with the block, so it covers the name lookup and not the posting
        // that follows.
        auto g = db::lock_connection(db);
        auto name = repo::customer_listed_name(g.conn(), c.customer_id);
        if (!name) return fail(AppError::from_sqlite(name.error()));
        customer = std::move(*name);
    }
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = c.credit_date;
    e.description = util::posting_description({memo, customer});
    e.source_type = "customer_credit";
    e.is_posted = true;
    e.lines = {make_journal_line(income, 1, memo, amount, 0), make_journal_line(*ar, 2, memo, 0, amount)};
    return db::with_transaction(db, [&](db::Connection& conn) -> Result<std::int64_t> {
        auto entry = ledger::post_journal_entry(db, e, {.generated_number_prefix = "JE-"});
        if (!entry) return fail(entry.error());
        // The entry is posted first because the credit row stores its id. row_version starts at 1
        // for a credit that came with an import key and at 0 otherwise.
        if (auto i = rows::written(conn.execute(
                "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, "
                "income_account_id, status, notes, journal_entry_id, location_id, external_ref, row_version) VALUES "
                "(?1, ?2, ?3, ?4, 0, ?5, 'open', ?6, ?7, ?8, ?9, ?10)",
                c.credit_number, c.customer_id, c.credit_date, amount, income, c.notes, *entry, c.location_id,
                import_key, std::int64_t{import_key ? 1 : 0}));
            !i)
            return fail(i.error());
        return conn.last_insert_rowid();
    });
}

}  // namespace

// Also used by credit_refunds.cpp. Amounts are taken as given, without rounding or a check that
// only one side is filled; class and location stay unset for the caller to add, as
// credit_memo_lines does.
models::JournalEntryLine make_journal_line(std::int64_t account_id, int line_order, const std::string& description,
                                           double debit, double credit) {
    models::JournalEntryLine l;
    l.account_id = account_id;
    l.line_order = line_order;
    l.description = description;
    l.debit_amount = debit;
    l.credit_amount = credit;
    return l;
}

namespace {

// The credit's number, date and the rows it names, checked before anything is
// priced or written: "Credit date must be a valid date in YYYY-MM-DD format",
// "Credit number CM-1 is already used", "Customer 9 not found", "Line 2
// product 7 not found".
Status check_credit_request(db::Connection& c, const models::CustomerCredit& credit) {
    // By now a blank number has been replaced from the series, so a generated number passes the
    // same checks as one that was sent, including the one for numbers already used.
    if (auto r = require_non_empty(credit.credit_number, "Credit number"); !r) return r;
    if (auto r = parse_calendar_date_field(credit.credit_date, "Credit date"); !r) return r;
    // This is the amount as sent. For a credit with lines it is replaced by the priced total
    // later, but it still has to be within the limit.
    if (auto r = check_amount_limit(credit.amount, "Amount"); !r) return r;
    if (auto r = db::require_unused(c, "customer_credits", "credit_number", credit.credit_number, "Credit number"); !r)
        return r;
    if (auto r = db::require_rows(c, {{"customers", credit.customer_id, "Customer"},
                                      {"accounts", credit.income_account_id, "Income account"},
                                      {"locations", credit.location_id, "Location"}});
        !r)
        return r;
    for (std::size_t i = 0; i < credit.lines.size(); ++i) {
        const auto& l = credit.lines[i];
        // The label carries the line's position counted from 1, the same count that the pricing
        // refusals use.
        const std::string n = fmt::format("Line {} ", i + 1);
        if (auto r = check_amount_limit(l.quantity, n + "quantity"); !r) return r;
        if (auto r = check_amount_limit(l.unit_price, n + "unit price"); !r) return r;
        const std::string product = n + "product", service = n + "service", account = n + "income account",
                          klass = n + "class", location = n + "location", rate = n + "tax rate";
        if (auto r = db::require_rows(c, {{"products", l.product_id, product},
                                          {"services", l.service_id, service},
                                          {"accounts", l.income_account_id, account},
                                          {"classes", l.class_id, klass},
                                          {"locations", l.location_id, location},
                                          {"tax_rates", l.tax_rate_id, rate}});
            !r)
            return r;
    }
    return {};
}

// Runs inside the transaction of issue_customer_credit_tx and expects a request that
// check_credit_request has passed. Everything that can be refused on price or accounts is settled
// before insert_customer_credit_tx writes the first row.
Result<std::int64_t> issue_priced_credit(db::Database& db, const models::CustomerCredit& credit,
                                         std::optional<std::string_view> import_key) {
    // Without lines there is nothing to price, so the amount sent decides; with lines that amount
    // is ignored and the total is built from them.
    if (credit.lines.empty()) return issue_lineless_credit(db, credit, import_key);
    {
        auto g = db::lock_connection(db);
        auto r = g->query_row("SELECT COALESCE(tax_exempt, 0) FROM customers WHERE id = ?1",
                              [](const db::Stmt& st) { return st.get_int64(0) != 0; }, credit.customer_id);
        if (!r) return fail(AppError::not_found(fmt::format("customer {} not found", credit.customer_id)));
    }
    std::int64_t default_income = 0;
    if (credit.income_account_id) default_income = *credit.income_account_id;
    else {
        auto a = ledger::account_id_for_default_number(db, "4000");
        if (!a) return fail(a.error());
        default_income = *a;
    }
    // Loaded once for the customer and shared by all lines.
    auto chain = sales::load_sales_tax_chain(db, credit.customer_id, std::nullopt);
    if (!chain) return fail(chain.error());
    // Pricing changes the lines, so it works on a copy. The default income account goes on the
    // copy as well and is stored on the credit row even when each line has found its own.
    models::CustomerCredit priced = credit;
    priced.income_account_id = default_income;
    double net = 0, tax = 0;
    for (std::size_t i = 0; i < priced.lines.size(); ++i) {
        auto& line = priced.lines[i];
        if (auto p = price_credit_line(db, line, i + 1, *chain, default_income, credit.location_id); !p)
            return fail(p.error());
        net += line.amount;
        tax += line.tax_amount;
    }
    // Tax is rounded first and the total is built from the rounded figure, so the stored tax and
    // total match the journal lines. Lines of 20.00 and 10.00 with tax of 1.65 and 0.83 give 2.48
    // tax and a total of 32.48.
    priced.tax_amount = round_cents(tax);
    priced.amount = round_cents(priced.tax_amount + net);
    if (!(priced.amount > 0)) return fail(AppError::validation("Credit amount must be positive"));
    const std::string memo = "Credit memo " + credit.credit_number;
    auto lines = credit_memo_lines(db, priced, memo);
    if (!lines) return fail(lines.error());
    return insert_customer_credit_tx(db, priced, memo, *lines, import_key);
}

}  // namespace

Result<std::int64_t> issue_customer_credit_tx(db::Database& db, const models::CustomerCredit& request,
                                              std::optional<std::string_view> import_key) {
    // Drawing the number, checking it and saving the credit share one transaction, so another
    // credit can't take the same number in between. The request stays untouched; the number goes
    // into a copy.
    auto saved = db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        models::CustomerCredit credit = request;
        // A number of only spaces counts as blank. One that was sent is kept exactly as sent,
        // surrounding spaces included.
        if (util::trim_unicode_space(credit.credit_number).empty()) {
            auto next = repo::next_series_number(c, repo::DocumentSeries::CreditMemo);
            if (!next) return fail(next.error());
            credit.credit_number = std::move(*next);
        }
        if (auto r = check_credit_request(c, credit); !r) return fail(r.error());
        return issue_priced_credit(db, credit, import_key);
    });
    // Comes after the transaction block and receives its outcome, an id or a refusal, together
    // with the date as requested; what it returns is the caller's answer.
    return ledger::closed_period_first(db, request.credit_date, "customer_credit", std::move(saved));
}


// Expects a priced credit and balanced journal lines; amounts and tax are stored as given and not
// worked out again. The order of the writes matters, since later steps need ids or rows that
// earlier ones create.
Result<std::int64_t> insert_customer_credit_tx(db::Database& db, const models::CustomerCredit& c,
                                               const std::string& memo,
                                               const std::vector<models::JournalEntryLine>& lines,
                                               std::optional<std::string_view> import_key) {
    return db::with_transaction(db, [&](db::Connection& conn) -> Result<std::int64_t> {
        auto customer = repo::customer_listed_name(conn, c.customer_id);
        if (!customer) return fail(AppError::from_sqlite(customer.error()));
        models::JournalEntry e;
        e.entry_number = ledger::new_entry_number("JE-");
        e.entry_date = c.credit_date;
        e.description = util::posting_description({memo, *customer});
        e.source_type = "customer_credit";
        e.is_posted = true;
        e.lines = lines;
        auto entry = ledger::post_journal_entry(db, e, {.generated_number_prefix = "JE-"});
        if (!entry) return fail(entry.error());
        if (auto i = rows::written(conn.execute(
                "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, "
                "income_account_id, status, notes, journal_entry_id, tax_amount, location_id, external_ref, "
                "row_version) VALUES (?1, ?2, ?3, ?4, 0, ?5, 'open', ?6, ?7, ?8, ?9, ?10, ?11)",
                c.credit_number, c.customer_id, c.credit_date, c.amount, c.income_account_id, c.notes, *entry,
                c.tax_amount, c.location_id, import_key, std::int64_t{import_key ? 1 : 0}));
            !i)
            return fail(i.error());
        // Read straight after the insert of the credit, because the line inserts that follow
        // change the connection's last row id.
        const std::int64_t id = conn.last_insert_rowid();
        // Entry and credit point at each other. The entry had to exist before the credit row could
        // name it, so its source_id can only be filled in now that the credit has an id.
        if (auto u = rows::written(conn.execute("UPDATE journal_entries SET source_id = ?1, customer_id = ?2 WHERE id = ?3",
                                                id, c.customer_id, *entry));
            !u)
            return fail(u.error());
        for (std::size_t n = 0; n < c.lines.size(); ++n) {
            const auto& l = c.lines[n];
            // line_order is the position in the request counted from 1, so the stored order is the
            // one in which the lines were sent.
            if (auto i = rows::written(conn.execute(
                    "INSERT INTO customer_credit_lines (credit_id, line_order, product_id, service_id, description, "
                    "quantity, unit_price, amount, income_account_id, class_id, tax_rate_id, tax_amount, restock, "
                    "location_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                    id, static_cast<std::int64_t>(n + 1), l.product_id, l.service_id, l.description, l.quantity,
                    l.unit_price, l.amount, l.income_account_id, l.class_id, l.tax_rate_id, l.tax_amount,
                    l.restock, l.location_id));
                !i)
                return fail(i.error());
        }
        // It is given only the credit's id, so the credit and its lines have to be stored before
        // this call.
        if (auto t = sales_tax::rewrite_credit_tax_rows(conn, id); !t) return fail(t.error());
        for (const auto& l : c.lines) {
            // Goods that were credited but not put back leave stock alone. A restocked line of 3
            // moves the product by +3, with the credit's id as the source of the movement.
            if (!l.restock || !l.product_id) continue;
            auto moved = items::adjust_product_stock(db, *l.product_id, "return", l.quantity,
                                                     std::string("customer_credit"), id,
                                                     "Returned by the customer — credit memo " + c.credit_number);
            if (!moved) return fail(moved.error());
        }
        return id;
    });
}

// Makes no checks of its own: whoever calls it must have settled that the credit may be voided,
// and must hold a transaction, since reversal, stock, tax rows and status are separate writes that
// belong together.
Status void_customer_credit_tx(db::Database& db, std::int64_t credit_id, const std::string& number,
                               std::optional<std::int64_t> journal_entry_id,
                               const std::vector<models::CustomerCreditLine>& lines) {
    // A credit without a journal entry has nothing to reverse and goes straight on to stock and
    // status.
    if (journal_entry_id)
        if (auto r = ledger::reverse_posted_entry(db, *journal_entry_id, "Void credit memo " + number); !r)
            return fail(r.error());
    for (const auto& l : lines) {
        if (!l.restock || !l.product_id) continue;
        // The same lines that went into stock at issue come out again with the sign turned: +3
        // then, -3 now.
        auto moved = items::adjust_product_stock(db, *l.product_id, "void", -l.quantity,
                                                 std::string("customer_credit"), credit_id, std::nullopt);
        if (!moved) return fail(moved.error());
    }
    auto g = db::lock_connection(db);
    // The tax rows are removed outright, while the credit and its lines stay in their tables,
    // marked void with the time.
    if (auto d = rows::written(g->execute("DELETE FROM customer_credit_tax WHERE credit_id = ?1", credit_id)); !d)
        return d;
    return rows::written(g->execute("UPDATE customer_credits SET status = 'void', voided_at = datetime('now'), "
                                    "updated_at = datetime('now') WHERE id = ?1",
                                    credit_id));
}

Status void_credit_memo(db::Database& db, std::int64_t credit_id) {
    return db::with_transaction(db, [&]() -> Status {
        auto c = load_customer_credit(db, credit_id);
        if (!c) return fail(c.error());
        // A repeated void succeeds without doing anything. Going on would reverse the entry and
        // take the stock out a second time. It comes before the write-off check, so a write-off
        // already void is accepted too.
        if (c->voided_at || c->status == "void") return {};
        if (c->is_write_off)
            return fail(AppError::validation("This is a bad-debt write-off; reverse it from the invoice instead."));
        // The reversal undoes the whole entry, so none of the credit may be in use. Up to half a
        // cent counts as unused, which keeps floating-point residue from blocking the void.
        if (c->applied_amount > 0.005 || c->refunded_amount > 0.005)
            return fail(AppError::validation(fmt::format(
                "Credit {} has been applied or refunded ({:.2f} applied, {:.2f} refunded). Remove those first, then "
                "void it.",
                c->credit_number, c->applied_amount, c->refunded_amount)));
        return void_customer_credit_tx(db, credit_id, c->credit_number, c->journal_entry_id, c->lines);
    });
}

// A prepayment is a row in vendor_credits; here only its entry is reversed and its status set,
// with no stock or tax rows to undo. As with the customer form, checks and transaction are left to
// the caller.
Status void_vendor_prepayment_tx(db::Database& db, std::int64_t id, const std::string& number,
                                 std::optional<std::int64_t> journal_entry_id) {
    if (journal_entry_id)
        if (auto r = ledger::reverse_posted_entry(db, *journal_entry_id, "Void prepayment " + number); !r)
            return fail(r.error());
    auto g = db::lock_connection(db);
    return rows::written(g->execute("UPDATE vendor_credits SET status = 'void', voided_at = datetime('now'), "
                                    "updated_at = datetime('now') WHERE id = ?1",
                                    id));
}

Result<std::vector<models::CustomerCredit>> fetch_customer_credits(db::Database& db,
                                                                   std::optional<std::int64_t> customer_id) {
    auto g = db::lock_connection(db);
    // The id settles the order among credits of one day, newest first, so the list doesn't shift
    // between calls. The leading space is needed because the text is appended directly to the SQL.
    const std::string order = " ORDER BY cc.credit_date DESC, cc.id DESC";
    // Without a customer the list covers the credits of all customers, void ones included, as no
    // status filter is added.
    if (customer_id)
        return rows::mapped(g->query_all(std::string(repo::kCustomerCreditSelectSql) + " WHERE cc.customer_id = ?1" +
                                             order,
                                         &repo::read_customer_credit_row, *customer_id));
    return rows::mapped(g->query_all(std::string(repo::kCustomerCreditSelectSql) + order,
                                     &repo::read_customer_credit_row));
}

// No guard is taken here, unlike in the list above. void_credit_memo calls this inside its
// transaction, so the amounts it checks are those of the credit it then voids.
Result<models::CustomerCredit> load_customer_credit(db::Database& db, std::int64_t credit_id) {
    return repo::load_customer_credit(db, credit_id);
}

}  // namespace qv::sales
