/*
 * Fills an EstimateDocument from the stored estimate and hands it with the customer and company
 * settings to compose_estimate_pdf, which does the drawing. All three reads finish before any
 * layout starts, so a failed read leaves no half-built document. A field added to EstimateDocument
 * prints its default until it is copied here too.
 */
#include "services/documents/estimate_document.hpp"

#include "models/sales/customer.hpp"
#include "models/sales/estimate.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/sales/customers.hpp"
#include "services/sales/estimates.hpp"

namespace qv::documents {

Result<PdfBytes> build_estimate_pdf(db::Database& db, std::int64_t estimate_id) {
    auto estimate = sales::load_estimate(db, estimate_id);
    if (!estimate) return fail(estimate.error());
    auto customer = sales::load_customer(db, estimate->customer_id);
    if (!customer) return fail(customer.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    EstimateDocument doc;
    doc.estimate_number = estimate->estimate_number;
    doc.estimate_date = estimate->estimate_date;
    doc.expiry_date = estimate->expiry_date;
    doc.status = estimate->status;
    doc.subtotal = estimate->subtotal;
    doc.discount_amount = estimate->discount_amount;
    doc.tax_amount = estimate->tax_amount;
    doc.total = estimate->total;
    doc.notes = estimate->notes;
    doc.terms = estimate->terms;
    doc.footer = estimate->footer;
    doc.customer_id = estimate->customer_id;
    // Moved, not copied, so estimate->line_items must not be read after this; the composer sees
    // just doc.
    doc.line_items = std::move(estimate->line_items);
    return compose_estimate_pdf(db, doc, *customer, *company);
}

}  // namespace qv::documents
