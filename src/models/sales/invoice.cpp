/*
 * Ties the JSON keys of the invoice records to their members, the order of the fields being the
 * order of elements in the array form. An array has to reach the last field not marked
 * `defaulted`, so a marked field ahead of that one can be missing only from an object. An optional
 * member may be missing from an object even without the mark. InvoiceArgs holds an Invoice and
 * that its InvoiceLineItems, so a change to an inner table also changes what the outer ones read
 * and write.
 */
#include "models/sales/invoice.hpp"

#include "json/record.hpp"

namespace qv::models {

// `tax_rate_id`, the tenth field, is the last without `defaulted` and so sets the shortest array.
// A line that leaves out `quantity` keeps the member's initial 1, so it counts as one unit, not
// none. `unit_price` is not marked `money`, while `tax_amount` and `line_total` are.
QV_JSON_RECORD(InvoiceLineItem, field("id", &Self::id), field("invoice_id", &Self::invoice_id),
               field("product_id", &Self::product_id), field("service_id", &Self::service_id, defaulted),
               field("line_order", &Self::line_order, defaulted), field("description", &Self::description),
               field("quantity", &Self::quantity, defaulted), field("unit_price", &Self::unit_price, defaulted),
               field("discount_percent", &Self::discount_percent, defaulted),
               field("tax_rate_id", &Self::tax_rate_id), field("attributes", &Self::attributes, defaulted),
               field("sales_order_line_item_id", &Self::sales_order_line_item_id, defaulted),
               field("class_id", &Self::class_id, defaulted), field("location_id", &Self::location_id, defaulted),
               field("tax_amount", &Self::tax_amount, defaulted | money),
               field("line_total", &Self::line_total, defaulted | money));

// New fields go at the end and `defaulted`: one put in the middle would shift the later elements,
// and an unmarked one would make arrays that stop at `updated_at` too short. Without their keys,
// `currency_code` stays "USD", `exchange_rate` 1.0 and `status` Draft, from the member
// initialisers. The rate and the percent are not marked `money`, the currency amounts are.
QV_JSON_RECORD(Invoice, field("id", &Self::id), field("invoice_number", &Self::invoice_number),
               field("customer_id", &Self::customer_id), field("currency_code", &Self::currency_code, defaulted),
               field("exchange_rate", &Self::exchange_rate, defaulted), field("estimate_id", &Self::estimate_id),
               field("sales_order_id", &Self::sales_order_id, defaulted),
               field("project_id", &Self::project_id, defaulted),
               field("tax_rate_id", &Self::tax_rate_id, defaulted), field("invoice_date", &Self::invoice_date),
               field("due_date", &Self::due_date), field("status", &Self::status, defaulted),
               field("subtotal", &Self::subtotal, defaulted | money),
               field("tax_amount", &Self::tax_amount, defaulted | money),
               field("discount_amount", &Self::discount_amount, defaulted | money),
               field("discount_percent", &Self::discount_percent, defaulted),
               field("total", &Self::total, defaulted | money),
               field("amount_paid", &Self::amount_paid, defaulted | money),
               field("balance_due", &Self::balance_due, defaulted | money),
               field("freight_amount", &Self::freight_amount, defaulted | money), field("notes", &Self::notes),
               field("terms", &Self::terms), field("ship_via", &Self::ship_via),
               field("customer_po_number", &Self::customer_po_number, defaulted),
               field("expected_date", &Self::expected_date, defaulted), field("bill_to", &Self::bill_to, defaulted),
               field("ship_to", &Self::ship_to, defaulted), field("footer", &Self::footer),
               field("sent_at", &Self::sent_at), field("viewed_at", &Self::viewed_at),
               field("paid_at", &Self::paid_at), field("journal_entry_id", &Self::journal_entry_id),
               field("line_items", &Self::line_items, defaulted), field("customer_name", &Self::customer_name),
               field("last_reminder_sent_at", &Self::last_reminder_sent_at),
               field("reminder_count", &Self::reminder_count, defaulted),
               field("next_reminder_date", &Self::next_reminder_date),
               field("late_fee_amount", &Self::late_fee_amount, defaulted | money),
               field("late_fee_applied_at", &Self::late_fee_applied_at), field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at), field("row_version", &Self::row_version, defaulted),
               field("goods_services_value", &Self::goods_services_value, defaulted | money));

// An array of one element, the invoice, is enough. To give `time_entry_ids` in an array, the
// version's place before it must be filled too, with null for none.
QV_JSON_RECORD(InvoiceArgs, field("invoice", &Self::invoice),
               field("expected_row_version", &Self::expected_row_version, defaulted),
               field("time_entry_ids", &Self::time_entry_ids, defaulted));

// Nothing is `defaulted`, yet an object may leave out any key because the members are all
// optional; only the array form is held to its full ten elements.
QV_JSON_RECORD(InvoiceFilter, field("status", &Self::status), field("customer_id", &Self::customer_id),
               field("date_from", &Self::date_from), field("date_to", &Self::date_to),
               field("search", &Self::search), field("overdue_only", &Self::overdue_only),
               field("page", &Self::page), field("per_page", &Self::per_page), field("sort_by", &Self::sort_by),
               field("sort_dir", &Self::sort_dir));

// Written only, hence no `defaulted`. The two home amounts stand beside the invoice's own so that
// rows in different currencies can be added up.
QV_JSON_RECORD(InvoiceListRow, field("id", &Self::id), field("invoice_number", &Self::invoice_number),
               field("customer_id", &Self::customer_id), field("customer_name", &Self::customer_name),
               field("invoice_date", &Self::invoice_date), field("due_date", &Self::due_date),
               field("status", &Self::status), field("total", &Self::total, money),
               field("balance_due", &Self::balance_due, money), field("currency_code", &Self::currency_code),
               field("home_balance_due", &Self::home_balance_due, money), field("home_total", &Self::home_total, money));

// `total` and `balance_due` are in the invoice's currency, so a reader needs `foreign_currency` to
// tell which one; absent means the home currency.
QV_JSON_RECORD(OpenInvoiceForPayment, field("id", &Self::id), field("invoice_number", &Self::invoice_number),
               field("invoice_date", &Self::invoice_date), field("due_date", &Self::due_date),
               field("total", &Self::total, money), field("balance_due", &Self::balance_due, money),
               field("foreign_currency", &Self::foreign_currency));

}  // namespace qv::models
