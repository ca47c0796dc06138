// The credit memo of one customer credit.
#include <algorithm>

#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/sales/customer_credit_loader.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/document_builders.hpp"
#include "services/documents/layout.hpp"
#include "services/sales/customers.hpp"

namespace qv::documents {

namespace {

// "Void" for a voided credit, "Used" when nothing of it remains, else "Open".
std::string credit_status_word(const models::CustomerCredit& c, double remaining) {
    // The void test comes first, so a voided credit with nothing left still reads "Void" and not
    // "Used". Either the timestamp or the status text is enough.
    if (c.voided_at || c.status == "void") return "Void";
    // Half a cent of tolerance absorbs floating point residue: 0.004 left counts as used, 0.01 as
    // open.
    return remaining <= 0.005 ? "Used" : "Open";
}

}  // namespace

// Works from records that are already loaded; the database is still needed for the customer block
// and the currency form.
Result<PdfBytes> compose_credit_memo_pdf(db::Database& db, const models::CustomerCredit& credit,
                                         const models::Customer& customer, const models::CompanySettings& company) {
    // A 100.00 credit with 60.00 applied and 15.00 refunded leaves 25.00. The clamp keeps an
    // overdrawn or slightly misrounded balance from printing as a negative.
    const double remaining = std::max(0.0, credit.amount - credit.applied_amount - credit.refunded_amount);
    auto layout = start_pdf_document(fmt::format("Credit Memo {}", credit.credit_number), company.country);
    layout.y = draw_company_header(current_pdf_layer(layout), layout.font_bold, layout.font_regular, company,
                                   layout.y);
    draw_title_lines(layout, "CREDIT MEMO", credit.credit_number);

    // Saved before the detail rows are drawn, so the customer block starts at the same height
    // beside them.
    const float top = layout.y;
    const float y_details = draw_detail_rows(
        layout, {{"Date:", util::format_display_date(credit.credit_date)}, {"Status:", credit_status_word(credit, remaining)}});
    const float y_customer = draw_customer_block(db, current_pdf_layer(layout), layout.font_bold,
                                                 layout.font_regular, top, "Credit To:", customer);
    // The smaller y is the lower end on the page, so the table clears the longer block: ends at
    // 210 and 196 put it at 188.
    layout.y = std::min(y_details, y_customer) - 8.0f;

    const auto code = repo::currency_form(db, company.currency_code);
    begin_line_table(layout);
    // A credit without lines still gets one row, quantity 1 at the full amount, described by its
    // notes. The notes are then not printed again at the end, and the subtotal and tax rows are
    // left out.
    if (credit.lines.empty()) {
        const std::string description = text_filled(credit.notes) ? *credit.notes : "Credit";
        draw_line_item(layout, description, {}, code, 1.0, credit.amount, credit.amount);
    } else {
        for (const auto& line : credit.lines) {
            std::vector<std::string> details;
            if (line.restock) details.emplace_back("Returned to stock");
            draw_line_item(layout, line.description, details, code, line.quantity, line.unit_price, line.amount);
        }
    }
    draw_rule(layout);

    const auto money = [&](double v) { return format_money(code, v); };
    std::vector<TotalsRow> totals;
    if (!credit.lines.empty()) {
        // The credit amount includes tax, so the subtotal is derived: 108.00 with 8.00 tax shows
        // 100.00.
        totals.push_back({"Subtotal:", money(credit.amount - credit.tax_amount), 10.0f, false});
        totals.push_back(
            {tax_line_label(customer.tax_exempt, credit.tax_amount), money(credit.tax_amount), 10.0f, false});
    }
    totals.push_back({"Total Credit:", money(credit.amount), 12.0f, true});
    // Applied and refunded rows appear from about a cent up, with the minus sign put before the
    // formatted positive amount. The remaining row is printed even at zero.
    if (credit.applied_amount > 0.005) totals.push_back({"Applied:", "-" + money(credit.applied_amount), 10.0f, false});
    if (credit.refunded_amount > 0.005) {
        totals.push_back({"Refunded:", "-" + money(credit.refunded_amount), 10.0f, false});
    }
    totals.push_back({"Remaining:", money(remaining), 10.0f, true});
    draw_totals_block(layout, totals);
    layout.y -= 6.0f;

    if (!credit.lines.empty() && text_filled(credit.notes)) draw_labeled_note(layout, "Notes:", *credit.notes);
    return finish_pdf_document(std::move(layout), std::nullopt);
}

// The credit is loaded first because it supplies the customer id. The first load that fails ends
// the build with its own error.
Result<PdfBytes> layout_credit_memo_pdf(db::Database& db, std::int64_t credit_id) {
    auto credit = repo::load_customer_credit(db, credit_id);
    if (!credit) return fail(credit.error());
    auto customer = sales::load_customer(db, credit->customer_id);
    if (!customer) return fail(customer.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    return compose_credit_memo_pdf(db, *credit, *customer, *company);
}

}  // namespace qv::documents
