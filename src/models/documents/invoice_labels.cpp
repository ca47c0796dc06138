/*
 * Supplies the built-in invoice captions and the JSON table that reads and writes a label set.
 */
#include "models/documents/invoice_labels.hpp"

#include "json/record.hpp"

namespace qv::models {

// The texts live in the member initialisers, so changing one there changes this set as well as
// what an absent key falls back to.
InvoiceLabels default_invoice_labels() { return InvoiceLabels{}; }

// With every field `defaulted`, {"title": "BILL"} changes the title alone and "total" still reads
// "Total".
QV_JSON_RECORD(InvoiceLabels,
               field("title", &Self::title, defaulted),
               field("number", &Self::number, defaulted),
               field("date", &Self::date, defaulted),
               field("due_date", &Self::due_date, defaulted),
               field("bill_to", &Self::bill_to, defaulted),
               field("ship_to", &Self::ship_to, defaulted),
               field("subtotal", &Self::subtotal, defaulted),
               field("total", &Self::total, defaulted),
               field("amount_paid", &Self::amount_paid, defaulted),
               field("balance_due", &Self::balance_due, defaulted),
               field("notes", &Self::notes, defaulted),
               field("terms", &Self::terms, defaulted),
               field("intro", &Self::intro, defaulted),
               field("footer", &Self::footer, defaulted));

QV_JSON_RECORD(InvoiceLabelsArgs, field("labels", &Self::labels));

}  // namespace qv::models
