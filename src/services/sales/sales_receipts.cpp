/*
 * Turns a receipt request into a checked, priced and grouped booking, and guards the voiding of a
 * stored one. Creation works on its own copy of the request: the checks and pricing run before the
 * transaction, while default accounts, income groups and the booking itself run inside it. The
 * pieces share that copy, so their order matters: pricing sets the amount, the default income
 * account must be known before grouping, and grouping fills in line locations that are then
 * stored. Voiding reads the receipt twice, and only the second read, made inside the transaction,
 * decides.
 */
#include "services/sales/sales_receipts.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/sales_receipt.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/sales_receipt_rows.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/sales/goods_in_return.hpp"
#include "services/sales/sales_receipt_store.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/amount_limit.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

struct ReceiptCustomer {
    std::string name;
    bool tax_exempt = false;
};

// The name is the trimmed company name, else first and last name joined and trimmed, else empty. A
// blank company with first name "Ann" and no last name gives "Ann", without the joining space. An
// empty name is not a failure.
Result<ReceiptCustomer> read_receipt_customer(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    auto row = g.conn().query_optional(
        "SELECT COALESCE(NULLIF(TRIM(company_name), ''), NULLIF(TRIM(COALESCE(first_name, '') || ' ' || "
        "COALESCE(last_name, '')), ''), ''), COALESCE(tax_exempt, 0) FROM customers WHERE id = ?1",
        [](const db::Stmt& st) -> DbResult<ReceiptCustomer> {
            rows::RowReader r(st);
            ReceiptCustomer c{r.text(0), r.nonzero_flag(1)};
            return r.finish(std::move(c));
        },
        id);
    // Any failure of this read is reported as the missing customer.
    if (!row || !*row) return fail(AppError::not_found("customer " + std::to_string(id) + " not found"));
    return std::move(**row);
}

// Blank (or only white space) becomes absent; anything else stays as sent.
std::optional<std::string> sales_receipt_text_or_none(const std::optional<std::string>& text) {
    if (!text || util::trim_unicode_space(*text).empty()) return std::nullopt;
    return text;
}

// Line checks and amounts; the receipt's tax and amount become the sums.
Status price_receipt_lines(models::SalesReceipt& r, const SalesTaxChain& chain) {
    double net = 0;
    double tax = 0;
    std::size_t n = 0;
    for (models::SalesReceiptLine& l : r.lines) {
        ++n;
        // Written as a negated comparison so that a NaN quantity is refused as well. The price
        // only has to be finite: a negative one passes and makes the line an allowance.
        if (!(l.quantity > 0) || !std::isfinite(l.unit_price))
            return fail(AppError::validation("Line " + std::to_string(n) +
                                             " needs a quantity above zero and a price."));
        l.description = std::string(util::trim_unicode_space(l.description));
        if (l.description.empty())
            return fail(AppError::validation("Line " + std::to_string(n) + " needs a description."));
        // Rounding per line keeps the receipt equal to the sum of its stored lines. Two lines of 1
        // × 0.334 are 0.33 each and total 0.66, where rounding only the sum would give 0.67.
        l.amount = round_cents(l.quantity * l.unit_price);
        // The server prices the tax (a sent tax is not read): a line without
        // a rate stays untaxed.
        const LineTaxCharge charge = line_tax_charge(chain, l.tax_rate_id, 0.0, l.amount);
        // The rate is replaced by the one actually charged, so a line that named a rate but got
        // none is stored without it.
        l.tax_rate_id = charge.rate ? std::optional<std::int64_t>(charge.rate->id) : std::nullopt;
        l.tax_amount = charge.tax;
        net += l.amount;
        tax += l.tax_amount;
    }
    // The sums are rounded again because adding cents as doubles can drift. The tax is rounded
    // first and the amount built from it, so the amount agrees with the tax figure that is stored
    // and posted.
    r.tax_amount = round_cents(tax);
    r.amount = round_cents(r.tax_amount + net);
    return {};
}

// The income account of a service or product whose account exists; none otherwise.
Result<std::optional<std::int64_t>> item_income_account(db::Database& db, std::string_view table, std::int64_t id) {
    // The join leaves out an item whose account id matches no account, so the caller falls back
    // instead of posting to it. The table name becomes part of the SQL text, as a table cannot be
    // a bound parameter, so pass only fixed names as line_income_account does.
    auto g = db::lock_connection(db);
    const std::string sql = "SELECT i.income_account_id FROM " + std::string(table) +
                            " i JOIN accounts a ON a.id = i.income_account_id WHERE i.id = ?1";
    return rows::mapped(g.conn().query_optional(sql, [](const db::Stmt& st) { return rows::read_integer(st, 0); }, id));
}

Result<std::int64_t> line_income_account(db::Database& db, const models::SalesReceiptLine& l,
                                         std::int64_t receipt_account) {
    // An id of 0 or below counts as not chosen. A line naming a service looks no further than that
    // service: if it yields no account the receipt's is used, even when the line also names a
    // product.
    if (l.income_account_id && *l.income_account_id > 0) return *l.income_account_id;
    std::optional<std::int64_t> found;
    if (l.service_id) {
        auto a = item_income_account(db, "services", *l.service_id);
        if (!a) return fail(a.error());
        found = *a;
    } else if (l.product_id) {
        auto a = item_income_account(db, "products", *l.product_id);
        if (!a) return fail(a.error());
        found = *a;
    }
    return found ? *found : receipt_account;
}

Result<std::vector<ReceiptIncomePosting>> income_groups(db::Database& db, models::SalesReceipt& r) {
    std::vector<ReceiptIncomePosting> groups;
    // Without lines the whole amount is one group. That balances because create_receipt has set
    // the tax to 0 on this path.
    if (r.lines.empty()) {
        groups.push_back({r.class_id, r.location_id, r.income_account_id, r.amount});
        return groups;
    }
    for (models::SalesReceiptLine& l : r.lines) {
        // Written back into the receipt, so the stored line carries the inherited location. An
        // inherited class goes only into the group, and the line keeps its own class field as
        // sent.
        if (!l.location_id) l.location_id = r.location_id;
        auto account = line_income_account(db, l, r.income_account_id);
        if (!account) return fail(account.error());
        const std::optional<std::int64_t> cls = l.class_id ? l.class_id : r.class_id;
        // Looked up afresh for each line, since emplace_back may move the vector and leave an
        // older pointer dangling. Lines of 40.00 and 25.00 sharing account, class and location
        // become one group of 65.00; a 10.00 line in another class starts a second.
        ReceiptIncomePosting* group = nullptr;
        for (ReceiptIncomePosting& g : groups) {
            if (g.account_id == *account && g.class_id == cls && g.location_id == l.location_id) group = &g;
        }
        if (!group) group = &groups.emplace_back(ReceiptIncomePosting{cls, l.location_id, *account, 0.0});
        group->amount += l.amount;
    }
    return groups;
}

// The receipt's figures inside the amount limit and every row it names found:
// "Line 2 unit price must be an amount between ...", "Class 9 not found",
// "Line 1 tax rate 7 not found". The bank account is checked where its ledger
// account is read.
Status check_receipt_request(db::Connection& c, const models::SalesReceipt& r) {
    if (auto a = check_amount_limit(r.amount, "Amount"); !a) return a;
    // An account id of 0 or below means none was named, so it is passed as absent rather than
    // looked up as a row.
    const std::optional<std::int64_t> income =
        r.income_account_id > 0 ? std::optional<std::int64_t>(r.income_account_id) : std::nullopt;
    if (auto a = db::require_rows(c, {{"accounts", income, "Income account"},
                                      {"classes", r.class_id, "Class"},
                                      {"locations", r.location_id, "Location"}});
        !a)
        return a;
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const auto& l = r.lines[i];
        const std::string n = "Line " + std::to_string(i + 1);
        if (auto a = check_amount_limit(l.quantity, n + " quantity"); !a) return a;
        if (auto a = check_amount_limit(l.unit_price, n + " unit price"); !a) return a;
        const std::string product = n + " product", service = n + " service", account = n + " income account",
                          klass = n + " class", location = n + " location", rate = n + " tax rate";
        if (auto a = db::require_rows(c, {{"products", l.product_id, product},
                                          {"services", l.service_id, service},
                                          {"accounts", l.income_account_id, account},
                                          {"classes", l.class_id, klass},
                                          {"locations", l.location_id, location},
                                          {"tax_rates", l.tax_rate_id, rate}});
            !a)
            return a;
    }
    return {};
}

}  // namespace

Result<models::SalesReceipt> create_receipt(db::Database& db, const models::SalesReceipt& given) {
    // The lambda is called on the spot (see the closing "}())"), so all the work, including the
    // transaction, has finished before closed_period_first is entered. That function receives the
    // finished result and cannot hold the work back.
    return ledger::closed_period_first(db, given.receipt_date, "sales_receipt", [&]() -> Result<models::SalesReceipt> {
        // A copy, because pricing, trimming and the defaults below rewrite fields while the
        // request is const.
        models::SalesReceipt r = given;
        if (r.customer_id <= 0) return fail(AppError::validation("Choose who the money came from"));
        if (!dates::parse_civil_date(r.receipt_date)) return fail(AppError::validation("A valid date is required"));
        auto customer = read_receipt_customer(db, r.customer_id);
        if (!customer) return fail(customer.error());
        {
            auto g = db::lock_connection(db);
            if (auto c = check_receipt_request(g.conn(), r); !c) return fail(c.error());
        }

        if (!r.lines.empty()) {
            // The chain is loaded once and used for every line. Pricing then overwrites the amount
            // and tax that were sent.
            auto chain = load_sales_tax_chain(db, r.customer_id, std::nullopt);
            if (!chain) return fail(chain.error());
            if (auto p = price_receipt_lines(r, *chain); !p) return fail(p.error());
        } else {
            // A receipt without lines carries no tax, whatever was sent, and needs an account
            // named here because there is no line to take one from.
            r.tax_amount = 0;
            if (r.income_account_id < 1) return fail(AppError::validation("Choose the income account this belongs to"));
        }
        // Tested after pricing, so allowances that cancel out the goods are refused too: lines of
        // 20.00 and -20.00 without tax come to 0. The negated form also refuses NaN.
        if (!(r.amount > 0)) return fail(AppError::validation("Amount must be greater than zero"));
        r.amount = round_cents(r.amount);
        // Needs the final amount, so it stays after pricing and rounding.
        if (auto v = settle_goods_in_return(r.goods_services_value, r.amount, "receipt"); !v) return fail(v.error());
        r.payment_method = sales_receipt_text_or_none(r.payment_method);
        r.reference_number = sales_receipt_text_or_none(r.reference_number);
        r.memo = sales_receipt_text_or_none(r.memo);

        return db::with_transaction(db, [&]() -> Result<models::SalesReceipt> {
            // Default accounts resolve inside the transaction: a refused posting
            // also undoes the reactivation of a retired built-in account.
            if (r.income_account_id < 1) {
                auto income = ledger::account_id_for_default_number(db, "4000");
                if (!income) return fail(income.error());
                r.income_account_id = *income;
            }
            auto deposit = r.bank_account_id ? banking::bank_ledger_account_id(db, *r.bank_account_id)
                                             : ledger::account_id_for_default_number(db, "1050");
            if (!deposit) return fail(deposit.error());
            // Must follow the default income account, which lines without an account of their own
            // fall back on, and come before the booking, which stores the line locations it fills
            // in.
            auto income = income_groups(db, r);
            if (!income) return fail(income.error());
            std::optional<std::int64_t> tax_account;
            // The tax is already in whole cents, so this threshold separates 0.00 from 0.01
            // without comparing doubles for equality. With no account set, receipt_entry adds no
            // tax line.
            if (r.tax_amount > 0.005) {
                auto t = ledger::account_id_for_default_number(db, "2200");
                if (!t) return fail(t.error());
                tax_account = *t;
            }
            // The booking holds references to r and the groups and a view of the customer's name,
            // so all of them must outlive the call.
            const ReceiptBooking booking{r, customer->name, *deposit, *income, tax_account};
            return create_sales_receipt_tx(db, booking);
        });
    }());
}

Result<std::vector<models::SalesReceipt>> list_receipts(db::Database& db, const models::SalesReceiptFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::query_sales_receipts(g.conn(), filter);
}

Status void_receipt(db::Database& db, std::int64_t id) {
    // Fails an unknown id before the transaction is opened.
    if (auto first = load_sales_receipt(db, id); !first) return fail(first.error());
    return db::with_transaction(db, [&]() -> Status {
        // The row as it is now, under this transaction: a void or a deposit
        // made by another caller since the read above is seen here.
        auto r = load_sales_receipt(db, id);
        if (!r) return fail(r.error());
        // Comes before the deposit test, so a receipt that is already void reports success even if
        // it names a deposit.
        if (r->voided_at) return {};
        if (r->deposit_number)
            return fail(AppError::validation("This receipt was taken to the bank in deposit " + *r->deposit_number +
                                             ". Delete that deposit first, then void the receipt."));
        // Entry id and lines come from the read made in this transaction, so what is reversed
        // matches the row as it now stands.
        return void_sales_receipt_tx(db, id, r->receipt_number, r->journal_entry_id, r->lines);
    });
}

}  // namespace qv::sales
