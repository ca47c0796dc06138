// The invoice document, worded with the company's invoice label set.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "models/documents/invoice_labels.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_receipt.hpp"
#include "models/settings/company_settings.hpp"
#include "db/connection.hpp"
#include "models/sales/customer_credit.hpp"
#include "repositories/sales/credit_rows.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/payment_link_rows.hpp"
#include "repositories/documents/document_labels.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/document_builders.hpp"
#include "services/documents/document_blocks.hpp"
#include "services/documents/text_measure.hpp"
#include "services/sales/customers.hpp"
#include "util/money.hpp"

namespace qv::documents {

namespace {

std::string colon(std::string_view label) { return fmt::format("{}:", label); }

// The introduction line by line under the band, each line checking its room.
void draw_invoice_intro(PdfLayout& layout, std::string_view intro) {
    if (intro.empty()) return;
    const auto lines = wrap_pdf_text(intro, 10.0f, 170.0f);
    for (const auto& line : lines) {
        if (layout.y - 6.0f < kPageBreakMm) add_pdf_page(layout);
        draw_text(current_pdf_layer(layout), layout.font_regular, 10.0f, 20.0f, layout.y, line);
        layout.y -= 5.0f;
    }
    // The gap belongs to the text: an introduction that wraps to nothing leaves layout.y where it
    // was.
    if (!lines.empty()) layout.y -= 3.0f;
}

// The totals rows, which add up on the page: the charges down to the total
// (subtotal, discount, freight, tax, late fees), then what settled it
// (payments, credits, write-offs, each when there is one, each as the
// amount it settled), then the balance due, always, 0.00 when nothing is
// owed.
std::vector<TotalsRow> invoice_totals(const models::Invoice& inv, const util::CurrencyForm& money_form, bool tax_exempt,
                                      const models::InvoiceLabels& labels,
                                      const std::vector<models::InvoiceCreditRow>& credits) {
    const auto money = [&](double v) { return format_money(money_form, v); };
    // The number and flag in each row are its point size and whether it is bold. draw_totals_block
    // treats sizes above 10.5 as large, so the 12 pt total and balance rows get extra space.
    std::vector<TotalsRow> totals{{colon(labels.subtotal), money(inv.subtotal), 10.0f, false}};
    if (inv.discount_amount > 0) {
        totals.push_back({fmt::format("Discount ({}%):", inv.discount_percent), "-" + money(inv.discount_amount),
                          10.0f, false});
    }
    // Tested by absolute value, so negative freight is printed too, while anything up to half a
    // cent counts as zero.
    if (std::abs(inv.freight_amount) > 0.005) totals.push_back({"Freight:", money(inv.freight_amount), 10.0f, false});
    // This row is there even when the tax is zero; tax_line_label decides whether it reads as
    // exempt.
    totals.push_back({tax_line_label(tax_exempt, inv.tax_amount), money(inv.tax_amount), 10.0f, false});
    if (inv.late_fee_amount > 0.005) totals.push_back({"Late Fees:", money(inv.late_fee_amount), 10.0f, false});
    totals.push_back({colon(labels.total), money(inv.total), 12.0f, true});
    // What settled the total is shown as the positive amount it was, as the
    // screen shows it ("Amount Paid: $41,250.00"): a payment is not negative.
    if (inv.amount_paid > 0.005) {
        totals.push_back({colon(labels.amount_paid), money(inv.amount_paid), 10.0f, false});
    }
    // Summed in whole cents so that many small credits cannot drift. Credits of 10.10 and 20.20
    // with a write-off of 5.00 give 3030 and 500 cents, printed as 30.30 applied and 5.00 written
    // off.
    std::int64_t credited = 0, written_off = 0;
    for (const auto& c : credits) (c.is_write_off ? written_off : credited) += to_cents(c.amount);
    if (credited > 0) totals.push_back({"Credits Applied:", money(from_cents(credited)), 10.0f, false});
    if (written_off > 0) totals.push_back({"Written Off:", money(from_cents(written_off)), 10.0f, false});
    // Printed as stored on the invoice, not derived from the rows above.
    totals.push_back({colon(labels.balance_due), money(inv.balance_due), 12.0f, true});
    return totals;
}

}  // namespace

Result<PdfBytes> compose_invoice_pdf(db::Database& db, const models::Invoice& inv, const models::Customer& customer,
                                     const models::CompanySettings& company, const models::InvoiceLabels& labels,
                                     const std::vector<models::InvoiceCreditRow>& credits,
                                     const std::optional<models::InvoicePaymentLink>& link) {
    // The invoice's own currency governs every amount on the page, whatever the company's currency
    // is.
    const auto money_form = repo::currency_form(db, inv.currency_code);
    auto layout = start_pdf_document(fmt::format("{} {}", title_case(labels.title), inv.invoice_number), company.country);
    layout.y = draw_company_header(current_pdf_layer(layout), layout.font_bold, layout.font_regular, company,
                                   layout.y);
    draw_title_lines(layout, labels.title, inv.invoice_number);

    std::vector<DetailRow> details{{colon(labels.date), util::format_display_date(inv.invoice_date)},
                                   {colon(labels.due_date), util::format_display_date(inv.due_date)}};
    if (text_filled(inv.customer_po_number)) details.push_back({"Your PO:", *inv.customer_po_number});
    if (text_filled(inv.expected_date)) details.push_back({"Expected:", util::format_display_date(*inv.expected_date)});
    if (text_filled(inv.ship_via)) details.push_back({"Ship Via:", *inv.ship_via});
    details.push_back({"Status:", invoice_status_text(inv.status)});

    const auto layer = current_pdf_layer(layout);
    // Saved before the detail rows are drawn, so that the details and the two address blocks start
    // side by side at the same height.
    const float top = layout.y;
    const float y_details = draw_detail_rows(layout, details);
    // An address written on the invoice wins over the customer's record. One of white space only
    // counts as missing and falls through to the customer; the billing address below follows the
    // same rule.
    const float y_ship = text_not_blank(inv.ship_to)
                             ? draw_address_text_block(layer, layout.font_bold, layout.font_regular, 76.0f, top,
                                                       colon(labels.ship_to), *inv.ship_to)
                             : draw_ship_to_block(layer, layout.font_bold, layout.font_regular,
                                                  colon(labels.ship_to), top, customer);
    const float y_bill = text_not_blank(inv.bill_to)
                             ? draw_address_text_block(layer, layout.font_bold, layout.font_regular, 20.0f, top,
                                                       colon(labels.bill_to), *inv.bill_to)
                             : draw_customer_block(db, layer, layout.font_bold, layout.font_regular, top,
                                                   colon(labels.bill_to), customer);
    // Heights are measured up from the bottom of the page, so the smallest value is the block that
    // reaches lowest. Ends at 200, 195 and 210 put the next part at 187.
    layout.y = std::min({y_details, y_ship, y_bill}) - 8.0f;

    draw_invoice_intro(layout, labels.intro);

    // From here until draw_rule, any page that is added repeats the table heading.
    begin_line_table(layout);
    for (const auto& line : inv.line_items) {
        draw_sales_line(layout, line.description, models::format_line_attributes(line.attributes),
                        money_form, line.quantity, line.unit_price, line.discount_percent, line.line_total,
                        line.tax_amount);
    }
    // Must come before the totals: it switches the repeated heading off, and without it a page
    // break in the totals, link or notes would print the heading again.
    draw_rule(layout);

    draw_totals_block(layout, invoice_totals(inv, money_form, customer.tax_exempt, labels, credits));

    if (link) {
        // The check covers the 4 mm gap and the 6 mm row together, so the label and the link stay
        // on one page.
        if (layout.y - 10.0f < kPageBreakMm) add_pdf_page(layout);
        layout.y -= 4.0f;
        draw_text(current_pdf_layer(layout), layout.font_bold, 9.0f, 20.0f, layout.y, "Pay online:");
        draw_text(current_pdf_layer(layout), layout.font_regular, 9.0f, 38.0f, layout.y, link->link_url);
        layout.y -= 6.0f;
    }
    layout.y -= 6.0f;

    if (text_filled(inv.notes)) draw_labeled_note(layout, colon(labels.notes), *inv.notes);
    if (text_filled(inv.terms)) draw_labeled_note(layout, colon(labels.terms), *inv.terms);

    std::optional<std::string> footer;
    // The invoice's own footer wins unless it is blank, then the label set's. With neither, the
    // optional stays empty and no footer is drawn.
    if (text_not_blank(inv.footer)) footer = inv.footer;
    else if (!labels.footer.empty()) footer = labels.footer;
    return finish_pdf_document(std::move(layout), footer);
}

// Gathers what compose_invoice_pdf draws. The invoice is loaded first because it names the
// customer, and a failed load of the invoice, customer, company, credits or labels ends the work
// with that error. Only the payment link may fail quietly.
Result<PdfBytes> build_invoice_pdf(db::Database& db, std::int64_t invoice_id) {
    auto invoice = repo::load_invoice(db, invoice_id);
    if (!invoice) return fail(invoice.error());
    auto customer = sales::load_customer(db, invoice->customer_id);
    if (!customer) return fail(customer.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    std::optional<models::InvoicePaymentLink> link;
    // A balance of half a cent or less counts as settled, so a paid invoice carries no link to pay
    // it.
    if (invoice->balance_due > 0.005 && invoice->id) {
        // Best effort: a link that cannot be read is printed as no link.
        if (auto found = repo::load_active_payment_link(db, *invoice->id)) link = std::move(*found);
    }
    std::vector<models::InvoiceCreditRow> credits;
    // An invoice without an id has nothing to look credits up by, so its list stays empty.
    if (invoice->id) {
        // The guard lasts only to the end of this block, which closes before the labels are loaded
        // and the page is composed. Calls moved inside would run while the connection is locked.
        auto g = db::lock_connection(db);
        auto applied = repo::fetch_invoice_credits(g.conn(), *invoice->id);
        if (!applied) return fail(applied.error());
        credits = std::move(*applied);
    }
    auto labels = settings::load_invoice_labels(db);
    if (!labels) return fail(labels.error());
    return compose_invoice_pdf(db, *invoice, *customer, *company, *labels, credits, link);
}

// Writes the file as an array of numbers, one for each byte in order. The "%PDF" that opens a PDF
// becomes 37, 80, 68, 70.
json::Value pdf_bytes_to_json(const PdfBytes& bytes) {
    json::Array out;
    out.reserve(bytes.size());
    // The cast makes each element a plain number instead of leaving the byte type to the JSON
    // value's choice of constructor.
    for (auto b : bytes) out.emplace_back(static_cast<unsigned>(b));
    return json::Value(std::move(out));
}

}  // namespace qv::documents
