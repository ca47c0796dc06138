/*
 * Builds giving statements, and cuts the receipt for a single gift out of the same statement. For
 * a receipt, the gift is first resolved to its customer and day, then the statement for that
 * customer and day is built and filtered down to the one gift. Both documents therefore take their
 * figures from the same gift query. The connection lock is taken step by step and not held across
 * a whole build.
 */
#include "services/sales/giving.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "models/sales/giving.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/giving_rows.hpp"
#include "services/sales/statement_texts.hpp"
#include "util/money.hpp"

namespace qv::sales {

namespace {

struct GiftOrigin {
    std::int64_t customer_id = 0;
    std::string date;
};

// A payment row is joined to its invoice because the customer is read from there. Voided rows are
// filtered in the SQL, so a voided gift and an unknown id end in the same not-found text.
Result<GiftOrigin> find_gift_origin(db::Database& db, std::string_view source_type, std::int64_t id) {
    std::string_view sql;
    std::string missing;
    if (source_type == "sales_receipt") {
        sql = "SELECT customer_id, receipt_date FROM sales_receipts WHERE id = ?1 AND voided_at IS NULL";
        missing = "receipt " + std::to_string(id) + " not found (or voided)";
    } else if (source_type == "payment") {
        sql = "SELECT i.customer_id, p.payment_date FROM payments p JOIN invoices i ON i.id = p.invoice_id "
              "WHERE p.id = ?1 AND p.voided_at IS NULL";
        missing = "payment " + std::to_string(id) + " not found (or voided)";
    } else {
        return fail(AppError::validation("Unknown gift type '" + std::string(source_type) + "'"));
    }
    auto g = db::lock_connection(db);
    return rows::found_or(g.conn().query_optional(
                              sql,
                              [](const db::Stmt& st) -> DbResult<GiftOrigin> {
                                  rows::RowReader r(st);
                                  GiftOrigin o{r.integer(0), r.text(1)};
                                  return r.finish(std::move(o));
                              },
                              id),
                          std::move(missing));
}

}  // namespace

Result<std::vector<models::GivingDonor>> list_giving_donors(db::Database& db, std::string_view start,
                                                            std::string_view end) {
    if (auto c = check_giving_period(start, end); !c) return fail(c.error());
    auto g = db::lock_connection(db);
    return repo::query_giving_donors(g.conn(), start, end);
}

Result<models::GivingStatement> build_giving_statement(db::Database& db, std::int64_t customer_id,
                                                       std::string_view start, std::string_view end) {
    if (auto c = check_giving_period(start, end); !c) return fail(c.error());
    models::GivingStatement s;
    {
        // This block ends the lock before customer_address_lines is called, which is given the
        // database and not this connection.
        auto g = db::lock_connection(db);
        auto gifts = repo::query_giving_gifts(g.conn(), customer_id, start, end);
        if (!gifts) return fail(gifts.error());
        s.gifts = std::move(*gifts);
    }
    auto who = customer_address_lines(db, customer_id);
    if (!who) return fail(who.error());
    s.customer_id = customer_id;
    s.customer_name = std::move(who->name);
    s.email = std::move(who->email);
    s.address_lines = std::move(who->lines);
    s.start_date = std::string(start);
    s.end_date = std::string(end);
    double total = 0;
    for (const models::GivingGift& gift : s.gifts) total += gift.deductible;
    // Rounding once after the sum removes binary drift: 0.1 + 0.2 adds up to 0.30000000000000004
    // and becomes 0.30.
    s.total = round_cents(total);
    return s;
}

Result<models::GivingStatement> build_gift_receipt(db::Database& db, std::string_view source_type,
                                                   std::int64_t source_id) {
    auto origin = find_gift_origin(db, source_type, source_id);
    if (!origin) return fail(origin.error());
    // The period includes both ends, so the same date twice means that one day. The customer's
    // other gifts of the day come back too and are dropped below.
    auto s = build_giving_statement(db, origin->customer_id, origin->date, origin->date);
    if (!s) return s;
    std::vector<models::GivingGift> kept;
    double total = 0;
    for (models::GivingGift& gift : s->gifts) {
        // Type and id must both match, because receipts and payments are numbered in separate
        // tables: receipt 7 and payment 7 can fall on the same day.
        if (gift.source_type == source_type && gift.source_id == source_id) {
            total += gift.deductible;
            kept.push_back(std::move(gift));
        }
    }
    // The row exists and is not voided, since find_gift_origin found it; nothing kept means the
    // gift query did not count it as a gift.
    if (kept.empty())
        return fail(AppError::validation(
            source_type == "payment"
                ? "This payment paid only for goods or services (its invoice's income is on sales accounts, or the "
                  "invoice says so in Goods or services in return), so it is not a gift and has no gift receipt. "
                  "Where part was a gift, type the value of what was given in return on the invoice."
                : "This sales receipt paid only for goods or services, so it is not a gift and has no gift receipt. "
                  "Where part was a gift, void it and record it again with the value of what was given in return "
                  "in Goods or services in return, or record a gift with a donation item or as one amount to a "
                  "contributions or other income account."));
    s->gifts = std::move(kept);
    // Replaces the day's total: with gifts of 50 and 20 that day the statement said 70, and the
    // receipt for the first must say 50.
    s->total = total;
    return s;
}

}  // namespace qv::sales
