// Vendor checks: the face to the vendor and two vouchers of the bills paid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "db/connection.hpp"
#include "models/purchases/vendor.hpp"
#include "models/purchases/vendor_payment.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/purchases/vendor_payment_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/check_face.hpp"
#include "services/documents/layout.hpp"
#include "services/purchases/vendor_payments.hpp"
#include "services/purchases/vendors.hpp"
#include "util/money.hpp"
#include "util/unicode_space.hpp"

namespace qv::documents {

namespace {

// From this many bills on, the last ones fold into one "{n} more bills" row.
constexpr std::size_t kBillVoucherFoldAt = 16;
constexpr std::size_t kBillVoucherRowsShown = 14;
// From this many bills on, the memo names three and counts the rest.
constexpr std::size_t kBillMemoFoldAt = 5;
constexpr double kShownDiscount = 0.005;

std::string vendor_check_address(const models::Vendor& v) {
    std::string out;
    const auto add = [&out](std::string_view line) {
        if (line.empty()) return;
        if (!out.empty()) out += '\n';
        out += line;
    };
    if (v.address_line1) add(util::trim_unicode_space(*v.address_line1));
    if (v.address_line2) add(util::trim_unicode_space(*v.address_line2));
    add(city_state_postal_line(v.city, v.state, v.postal_code));
    return out;
}

std::string vendor_check_memo(const models::VendorPayment& p) {
    if (p.memo && !util::trim_unicode_space(*p.memo).empty()) return *p.memo;
    std::vector<std::string> refs;
    for (const auto& l : p.lines) refs.push_back(l.vendor_reference.value_or(l.bill_number));
    const bool fold = refs.size() >= kBillMemoFoldAt;
    const std::size_t named = fold ? 3 : refs.size();
    std::string out;
    for (std::size_t i = 0; i < named; ++i) out += (i == 0 ? "" : ", ") + refs[i];
    if (fold) out = fmt::format("{} and {} more", out, refs.size() - named);
    return out;
}

// One bill's row of the voucher, in the bank's currency: what of the check
// paid it and its discount, and for a bill in another currency its own
// amount paid in that currency's form ("€400.00").
struct VoucherRow {
    std::int64_t paid_cents = 0;
    std::int64_t discount_cents = 0;
    std::optional<std::string> own_amount;
};

// `bank_cents` shared over the bills in proportion to `home_cents` (each
// bill's payment at its rate), so that the rows add up to the check to the
// cent: the whole cents first, then one more cent to the largest remainders
// (the earlier row on a tie). When the bills' home amounts already add up to
// the check (every payment posted as the check was written) each row is its
// home amount unchanged.
std::vector<std::int64_t> bank_shares(std::int64_t bank_cents, const std::vector<std::int64_t>& home_cents) {
    std::int64_t sum = 0;
    for (const auto c : home_cents) sum += c;
    if (sum == bank_cents || sum <= 0) return home_cents;
    std::vector<std::int64_t> out(home_cents.size());
    std::vector<std::pair<long double, std::size_t>> remainders;
    std::int64_t given = 0;
    for (std::size_t i = 0; i < home_cents.size(); ++i) {
        const long double exact = static_cast<long double>(bank_cents) * home_cents[i] / sum;
        out[i] = static_cast<std::int64_t>(std::floor(exact));
        given += out[i];
        remainders.emplace_back(exact - out[i], i);
    }
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; given < bank_cents && k < remainders.size(); ++k, ++given) ++out[remainders[k].second];
    return out;
}

// The voucher rows of payment `p` (its amount already what left the bank),
// one per line in order: each bill's payment and discount at the bill's rate,
// the payments then shared so they add up to the check.
Result<std::vector<VoucherRow>> voucher_rows(db::Database& db, const models::VendorPayment& p) {
    std::vector<repo::PaidBillCurrency> currencies;
    {
        auto g = db::lock_connection(db);
        auto read = repo::vendor_payment_bill_currencies(g.conn(), p.id);
        if (!read) return fail(read.error());
        currencies = std::move(*read);
    }
    const auto currency_of = [&](std::int64_t bill_payment_id) -> const repo::PaidBillCurrency* {
        for (const auto& c : currencies)
            if (c.bill_payment_id == bill_payment_id) return &c;
        return nullptr;
    };
    std::vector<VoucherRow> rows(p.lines.size());
    std::vector<std::int64_t> home(p.lines.size());
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const auto& l = p.lines[i];
        const auto* c = currency_of(l.bill_payment_id);
        const double rate = c ? c->rate : 1.0;
        home[i] = to_cents(l.amount * rate);
        rows[i].discount_cents = l.discount > kShownDiscount ? to_cents(l.discount * rate) : 0;
        if (c && c->foreign_code) rows[i].own_amount = repo::money_text(db, *c->foreign_code, l.amount);
    }
    const auto shares = bank_shares(to_cents(p.amount), home);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].paid_cents = shares[i];
    return rows;
}

// Draws one voucher with its top line at `t`: the rows, their money in the
// bank's (home) currency as the check is, a bill in another currency with its
// own amount beside.
void draw_bill_voucher(PdfLayer layer, PdfFont regular, PdfFont bold, const models::CompanySettings& company,
                       const util::CurrencyForm& code, const models::VendorPayment& p,
                       const std::vector<VoucherRow>& rows, float t) {
    draw_horizontal_line(layer, 18, 198, t + 3);
    draw_text(layer, bold, 10, 18, t - 2, p.vendor_name);
    draw_text(layer, regular, 8, 18, t - 6, company.company_name);
    draw_text_right(layer, bold, 10, 198, t - 2, fmt::format("Check No. {}", p.check_number.value_or("")));
    draw_text_right(layer, regular, 8, 198, t - 6, util::format_display_date(p.payment_date));
    const float head = t - 13;
    draw_text(layer, bold, 8, 18, head, "Bill");
    draw_text(layer, bold, 8, 48, head, "Their invoice");
    draw_text(layer, bold, 8, 92, head, "Date");
    bool any_foreign = false;
    for (const auto& r : rows) any_foreign = any_foreign || r.own_amount.has_value();
    if (any_foreign) draw_text_right(layer, bold, 8, 138, head, "Bill amount");
    draw_text_right(layer, bold, 8, 160, head, "Discount");
    draw_text_right(layer, bold, 8, 198, head, "Paid");
    float y = t - 17.2f;
    const bool fold = p.lines.size() >= kBillVoucherFoldAt;
    const std::size_t shown = fold ? kBillVoucherRowsShown : p.lines.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& l = p.lines[i];
        draw_text(layer, regular, 8, 18, y, l.bill_number);
        if (l.vendor_reference) draw_text(layer, regular, 8, 48, y, *l.vendor_reference);
        draw_text(layer, regular, 8, 92, y, util::format_display_date(l.bill_date));
        if (rows[i].own_amount) draw_text_right(layer, regular, 8, 138, y, *rows[i].own_amount);
        if (rows[i].discount_cents > 0)
            draw_text_right(layer, regular, 8, 160, y, format_money(code, from_cents(rows[i].discount_cents)));
        draw_text_right(layer, regular, 8, 198, y, format_money(code, from_cents(rows[i].paid_cents)));
        y -= 3.8f;
    }
    if (fold) {
        std::int64_t discount = 0;
        std::int64_t paid = 0;
        for (std::size_t i = shown; i < rows.size(); ++i) {
            discount += rows[i].discount_cents;
            paid += rows[i].paid_cents;
        }
        draw_text(layer, regular, 8, 18, y, fmt::format("{} more bills", p.lines.size() - shown));
        if (discount > 0) draw_text_right(layer, regular, 8, 160, y, format_money(code, from_cents(discount)));
        draw_text_right(layer, regular, 8, 198, y, format_money(code, from_cents(paid)));
        y -= 3.8f;
    }
    draw_horizontal_line(layer, 130, 198, y + 1.6f);
    y -= 1.5f;
    draw_text(layer, bold, 9, 110, y, "Check total");
    std::int64_t discount_total = 0;
    for (const auto& r : rows) discount_total += r.discount_cents;
    if (discount_total > 0) draw_text_right(layer, regular, 9, 160, y, format_money(code, from_cents(discount_total)));
    draw_text_right(layer, bold, 9, 198, y, format_money(code, p.amount));
}

}  // namespace

Result<CheckPdfBytes> build_vendor_checks_pdf(db::Database& db, const std::vector<std::int64_t>& ids) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    // The check and its vouchers are in the bank's currency, the company's own.
    const auto money_form = repo::currency_form(db, company->currency_code);
    PdfDocument doc("Vendor checks");
    const auto regular = doc.font(false);
    const auto bold = doc.font(true);
    doc.add_page(kLetterWidthMm, kLetterHeightMm);
    const auto [dx, dy] = check_alignment_offset(db);
    const bool labels = check_labels_enabled(db);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto p = purchases::load_vendor_payment(db, ids[i]);
        if (!p) return fail(p.error());
        if (p->voided_at) {
            return fail(AppError::business_rule(fmt::format("{} was voided, so it can't be printed.", p->payment_number)));
        }
        if (!p->check_number) {
            return fail(AppError::business_rule(
                fmt::format("{} wasn't paid by a numbered check, so there's no check to print.", p->payment_number)));
        }
        // The check is written for what leaves the bank, in the bank's
        // currency: a bill in another currency was paid at the day's rate.
        {
            auto g = db::lock_connection(db);
            auto bank = repo::vendor_payment_bank_amount(g.conn(), ids[i]);
            if (!bank) return fail(bank.error());
            if (*bank) p->amount = **bank;
        }
        if (!check_amount_printable(p->amount)) {
            return fail(AppError::validation(fmt::format(
                "{} must be for more than zero and less than one trillion dollars.", p->payment_number)));
        }
        auto vendor = purchases::load_vendor(db, p->vendor_id);
        if (!vendor) return fail(vendor.error());
        const CheckFace face{p->amount,         p->vendor_name,  vendor_check_address(*vendor), p->payment_date,
                             vendor_check_memo(*p), *p->check_number, labels};
        const auto layer = i == 0 ? doc.page(0) : doc.add_page(kLetterWidthMm, kLetterHeightMm);
        begin_check_offset(layer, dx, dy);
        draw_check_face(layer, regular, bold, *company, face);
        auto rows = voucher_rows(db, *p);
        if (!rows) return fail(rows.error());
        draw_bill_voucher(layer, regular, bold, *company, money_form, *p, *rows, kFirstVoucherTopMm);
        draw_bill_voucher(layer, regular, bold, *company, money_form, *p, *rows, kSecondVoucherTopMm);
        end_check_offset(layer);
    }
    return doc.bytes();
}

Status mark_vendor_payments_printed(db::Database& db, const std::vector<std::int64_t>& ids) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        for (const auto id : ids) {
            auto w = c.execute("UPDATE vendor_payments SET printed_at = datetime('now') WHERE id = ?1", id);
            if (!w) return fail(AppError::from_sqlite(w.error()));
        }
        return {};
    });
}

}  // namespace qv::documents
