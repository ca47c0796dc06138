/*
 * Ties bills, their lines and payments, and the filter, rows and totals of the bill list to JSON
 * keys, and converts a bill's status to and from its stored word. A bill nests its lines, and the
 * argument wrappers nest a bill or a filter. The records only carry amounts: totals, balances and
 * home currency figures are taken as given and not worked out here. The two status functions
 * belong together, since each word the one returns is read back by the other as the same status.
 */
#include "models/purchases/bill.hpp"
#include "util/text.hpp"

#include "json/record.hpp"

namespace qv::models {

// line_total travels beside quantity and unit_price and is not derived from them: a line of 3 at
// 2.50 sent with 7.49 reads as 7.49. unit_price has no money mark, line_total does.
QV_JSON_RECORD(BillLineItem,
               field("id", &Self::id),
               field("bill_id", &Self::bill_id),
               field("account_id", &Self::account_id),
               field("account_name", &Self::account_name),
               field("description", &Self::description),
               field("quantity", &Self::quantity),
               field("unit_price", &Self::unit_price),
               field("line_total", &Self::line_total, money),
               field("line_order", &Self::line_order),
               field("class_id", &Self::class_id),
               field("location_id", &Self::location_id),
               field("product_id", &Self::product_id));

// Bills without currency_code and exchange_rate read as USD at 1.0, and without line_items as a
// bill with no lines. The amounts from subtotal to balance_due have no such default, so a sender
// must give them even when they are 0.
QV_JSON_RECORD(Bill,
               field("id", &Self::id),
               field("bill_number", &Self::bill_number),
               field("vendor_id", &Self::vendor_id),
               field("currency_code", &Self::currency_code, defaulted),
               field("exchange_rate", &Self::exchange_rate, defaulted),
               field("vendor_name", &Self::vendor_name),
               field("bill_date", &Self::bill_date),
               field("due_date", &Self::due_date),
               field("status", &Self::status),
               field("subtotal", &Self::subtotal, money),
               field("tax_amount", &Self::tax_amount, money),
               field("total", &Self::total, money),
               field("amount_paid", &Self::amount_paid, money),
               field("balance_due", &Self::balance_due, money),
               field("reference_number", &Self::reference_number),
               field("notes", &Self::notes),
               field("attachment_path", &Self::attachment_path),
               field("journal_entry_id", &Self::journal_entry_id),
               field("related_invoice_id", &Self::related_invoice_id),
               field("project_id", &Self::project_id),
               field("purchase_order_id", &Self::purchase_order_id),
               field("purchase_order_number", &Self::purchase_order_number),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("line_items", &Self::line_items, defaulted),
               field("row_version", &Self::row_version, defaulted));

// A new bill has no stored version to name, so the expected version may be left out and then reads
// as none.
QV_JSON_RECORD(BillArgs,
               field("bill", &Self::bill),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// Positions matter when the filter comes as an array: the first four values are vendor_id, status,
// date_from and date_to, and the last three may be missing. Inserting a field earlier would shift
// the values a peer sends.
QV_JSON_RECORD(BillFilter,
               field("vendor_id", &Self::vendor_id),
               field("status", &Self::status),
               field("date_from", &Self::date_from),
               field("date_to", &Self::date_to),
               field("page", &Self::page, defaulted),
               field("per_page", &Self::per_page, defaulted),
               field("overdue_only", &Self::overdue_only, defaulted));

QV_JSON_RECORD(BillListArgs, field("filter", &Self::filter, defaulted));
QV_JSON_RECORD(BillListTotals,
               field("total_unpaid", &Self::total_unpaid, money),
               field("due_this_week", &Self::due_this_week, money),
               field("overdue", &Self::overdue, money),
               field("paid_this_month", &Self::paid_this_month, money));
QV_JSON_RECORD(BillIdArgs, field("bill_id", &Self::bill_id));
QV_JSON_RECORD(PoIdArgs, field("po_id", &Self::po_id));

// A list row carries two balances because bills may differ in currency: balance_due goes with
// currency_code, home_balance_due is the one that can be added up across rows.
QV_JSON_RECORD(BillSummary,
               field("id", &Self::id),
               field("bill_number", &Self::bill_number),
               field("vendor_id", &Self::vendor_id),
               field("vendor_name", &Self::vendor_name),
               field("bill_date", &Self::bill_date),
               field("due_date", &Self::due_date),
               field("status", &Self::status),
               field("total", &Self::total, money),
               field("balance_due", &Self::balance_due, money),
               field("currency_code", &Self::currency_code),
               field("home_balance_due", &Self::home_balance_due, money));

// discount_amount combines two options: it is an amount, and it reads as 0 when missing. A voiding
// row names its payment in voids_payment_id and has negated amounts, so a payment of 100 and its
// void of -100 sum to 0.
QV_JSON_RECORD(BillPayment,
               field("id", &Self::id),
               field("bill_id", &Self::bill_id),
               field("payment_date", &Self::payment_date),
               field("amount", &Self::amount, money),
               field("payment_method", &Self::payment_method),
               field("reference_number", &Self::reference_number),
               field("bank_account_id", &Self::bank_account_id),
               field("discount_amount", &Self::discount_amount, defaulted | money),
               field("notes", &Self::notes),
               field("journal_entry_id", &Self::journal_entry_id),
               field("created_at", &Self::created_at),
               field("vendor_payment_id", &Self::vendor_payment_id),
               field("voids_payment_id", &Self::voids_payment_id),
               field("voided", &Self::voided, defaulted),
               field("bank_amount", &Self::bank_amount, money));

// Lower-casing first makes "PAID" and "Paid" both give Paid. Text that matches none of the three
// words, the empty text included, ends as Unpaid without an error, so a new status needs its own
// line here or its bills will read as unpaid.
BillStatus parse_bill_status(std::string_view stored) {
    const std::string word = util::ascii_lower(stored);
    if (word == "partial") return BillStatus::Partial;
    if (word == "paid") return BillStatus::Paid;
    if (word == "void") return BillStatus::Void;
    return BillStatus::Unpaid;
}

// The returned view points at a string literal, so it stays valid for the whole run and the caller
// owns nothing.
std::string_view bill_status_word(BillStatus status) {
    switch (status) {
        case BillStatus::Partial: return "partial";
        case BillStatus::Paid: return "paid";
        case BillStatus::Void: return "void";
        // Unpaid leaves the switch to share the final return, which also gives a value outside the
        // enumeration a word. With no default label, a compiler that checks switches can point out
        // a status added later.
        case BillStatus::Unpaid: break;
    }
    return "unpaid";
}

}  // namespace qv::models
