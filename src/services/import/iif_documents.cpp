// The record each kind of IIF block makes, through the service that owns
// it (which validates, totals and posts as for a record entered by hand),
// with the block's import key on it inside the block's transaction: written by
// the insert for invoices, bills and journal entries, stamped right after for
// the other kinds; either way the row reads the same.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/purchases/vendor.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_lines.hpp"
#include "repositories/import/iif_lookup_rows.hpp"
#include "services/import/iif_transactions.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "services/purchases/vendor_credits.hpp"
#include "services/purchases/vendors.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/customers.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/sales_orders.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "util/money.hpp"
#include "util/text_case.hpp"

namespace qv::imports {

namespace {

using IifDocsKind = IifTransactionKind;
using IifDocsOutcome = IifBlockOutcome;

// Reads the TRNS row only; the columns of split rows come through f.lines or are read directly.
std::optional<std::string> iif_docs_field(const IifBlockFacts& f, std::string_view column) {
    return iif_field(f.block->trns.row, column);
}

// prefix + `n` (at most 8) random upper-case hexadecimal digits, drawn as the
// ledger draws entry numbers (a UUID's first digits, without a call for fresh
// system randomness per document).
std::string iif_docs_random_number(std::string_view prefix, std::size_t n) {
    return ledger::new_entry_number(prefix).substr(0, prefix.size() + n);
}

// DOCNUM, else prefix + 6 random characters, drawn again while another credit
// of the table carries the number: with 16^6 numbers a clash gets likely after
// a few thousand credits. Five draws are checked; a sixth, drawn after five
// taken numbers, is used unchecked.
Result<std::string> iif_docs_credit_number(IifImportContext& ctx, const IifBlockFacts& f, std::string_view table,
                                           std::string_view prefix) {
    // A number from the file is taken as it stands; only drawn numbers are looked up.
    if (auto doc = iif_docs_field(f, "DOCNUM")) return *doc;
    std::string number = iif_docs_random_number(prefix, 6);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The connection lock lives inside the lambda, so it is released before the next draw and
        // before the caller goes on to services that use the same database.
        Result<bool> taken = [&] {
            auto g = db::lock_connection(*ctx.db);
            return repo::iif_number_taken(g.conn(), table, "credit_number", number);
        }();
        if (!taken) return fail(taken.error());
        if (!*taken) break;
        number = iif_docs_random_number(prefix, 6);
    }
    return number;
}

// `problem` is a sentence for the user that refuses the block, while database errors travel in the
// surrounding Result. An unset tax_rate_id goes with shares that are all 0.
struct IifDocsTax {
    std::vector<double> shares;  // per line; 0 on lines without a share
    std::optional<std::int64_t> tax_rate_id;
    std::optional<std::string> problem;
};

// The context's active tax rates, listed once for the whole preview or run.
Result<const std::vector<models::TaxRate>*> iif_docs_active_rates(IifImportContext& ctx) {
    // The pointer handed out goes into the context, so it holds as long as the context stays in
    // place and the list isn't replaced.
    if (!ctx.active_tax_rates) {
        auto listed = sales::list_active_tax_rates(*ctx.db);
        if (!listed) return fail(listed.error());
        ctx.active_tax_rates = std::move(*listed);
    }
    return &*ctx.active_tax_rates;
}

// Spreads the block's sales-tax total over its taxable lines (all lines above
// 0 when none is marked) in proportion to their amounts, the last taxed line
// taking what rounding leaves; the one active rate matching the rate carries
// the lines' tax_rate_id; of several matching rates, the one the sales-tax
// rate chain gives the customer.
Result<IifDocsTax> iif_docs_spread_tax(IifImportContext& ctx, const IifLineSet& set,
                                       std::optional<std::int64_t> customer_id) {
    IifDocsTax out;
    out.shares.assign(set.lines.size(), 0.0);
    // Half a cent or less counts as no tax. The absolute value lets the negative tax of a credit
    // pass on to the spreading.
    if (std::fabs(set.tax_total) <= 0.005) return out;
    std::vector<std::size_t> taxed;
    for (std::size_t i = 0; i < set.lines.size(); ++i)
        if (set.lines[i].taxable) taxed.push_back(i);
    if (taxed.empty())
        for (std::size_t i = 0; i < set.lines.size(); ++i)
            if (set.lines[i].amount > 0) taxed.push_back(i);
    double base = 0;
    for (const std::size_t i : taxed) base += set.lines[i].amount;
    // Taxable lines can cancel out, such as 50.00 and -50.00, and the shares below divide by this
    // sum.
    if (std::fabs(base) < 0.005) {
        out.problem = "It charges sales tax on nothing.";
        return out;
    }
    double given = 0;
    // Tax of 1.00 over three lines of 10.00 gives 0.33, 0.33 and, for the last, 1.00 - 0.66 =
    // 0.34, so the shares add up to the file's total.
    for (std::size_t k = 0; k < taxed.size(); ++k) {
        const std::size_t i = taxed[k];
        out.shares[i] = k + 1 < taxed.size() ? round_cents(set.tax_total * set.lines[i].amount / base)
                                             : round_cents(set.tax_total - given);
        given += out.shares[i];
    }
    double rate = 0;
    // The file's own rate is preferred. Otherwise the rate is worked out in percent from the lines
    // that got a share: 8.25 of tax on 100.00 gives 8.25.
    if (set.tax_rate) {
        rate = *set.tax_rate;
    } else {
        double sum = 0;
        for (std::size_t i = 0; i < set.lines.size(); ++i)
            if (out.shares[i] != 0) sum += set.lines[i].amount;
        rate = sum != 0 ? set.tax_total / sum * 100.0 : 0.0;
    }
    auto rates = iif_docs_active_rates(ctx);
    if (!rates) return fail(rates.error());
    std::optional<std::int64_t> match;
    int matches = 0;
    // The tolerance covers a rate rounded to two decimals: 8.25 matches a stored 8.255 but not
    // 8.26.
    for (const auto& r : **rates)
        if (std::fabs(r.rate - rate) <= 0.0051) {
            ++matches;
            match = r.id;
        }
    // Two active rates may have the same percentage, so the customer's own rate decides. If that
    // one doesn't match the file, `matches` stays above 1 and the tax is dropped below. Without a
    // customer id the chain is asked for customer 0.
    if (matches > 1) {
        auto chain = sales::sales_line_tax_rate(*ctx.db, customer_id.value_or(0), std::nullopt);
        if (!chain) return fail(chain.error());
        if (*chain && std::fabs((*chain)->rate - rate) <= 0.0051) {
            matches = 1;
            match = (*chain)->id;
        }
    }
    if (matches == 1) out.tax_rate_id = match;
    // Without one rate that is surely the file's, the lines stay untaxed: tax
    // recorded under no rate could not be filed, and the totals warning says
    // the document differs from the file.
    else out.shares.assign(set.lines.size(), 0.0);
    return out;
}

IifDocsOutcome iif_docs_created(IifDocsKind kind, std::int64_t id, std::string label) {
    IifDocsOutcome o;
    o.is = IifDocsOutcome::Is::Created;
    o.created = {std::string(iif_kind_text(kind)), id, std::move(label)};
    return o;
}

// Checks come first and writing last, so a preview meets the same tax and number refusals as a
// run. Refusals are ordinary outcomes with a sentence for the user; only errors of the services
// return as failures.
Result<IifDocsOutcome> iif_docs_invoice(IifImportContext& ctx, const IifBlockFacts& f) {
    auto tax = iif_docs_spread_tax(ctx, f.lines, f.party_id);
    if (!tax) return fail(tax.error());
    if (tax->problem) return IifDocsOutcome::refused(*tax->problem);
    // A block whose customer has no id ends here as ready, before its number is looked up.
    if (!f.party_id) return IifDocsOutcome::ready();
    const auto doc = iif_docs_field(f, "DOCNUM");
    if (doc) {
        // Looked up in its own scope so that the connection lock is gone before the services below
        // are called.
        Result<std::int64_t> used = [&] {
            auto g = db::lock_connection(*ctx.db);
            return sales::count_invoices_with_number(g.conn(), *doc);
        }();
        if (!used) return fail(used.error());
        if (*used > 0) return IifDocsOutcome::refused("Invoice number " + *doc + " is already used here.");
    }
    if (ctx.preview) return IifDocsOutcome::ready();
    models::Invoice inv;
    // Empty when the file gives no DOCNUM; the label and the warning below therefore use the
    // number on the saved invoice.
    inv.invoice_number = doc.value_or("");
    inv.customer_id = *f.party_id;
    // Saved as sent, as an invoice entered and sent by hand: a draft posts nothing.
    inv.status = models::InvoiceStatus::Sent;
    inv.invoice_date = f.date;
    // A DUEDATE that can't be read counts as absent, and the due date then comes from the
    // customer's terms.
    if (auto due = read_iif_date(iif_docs_field(f, "DUEDATE"))) {
        inv.due_date = *due;
    } else {
        // Customers without terms are cached as well, as an empty optional, so each customer is
        // loaded at most once for this until the context is reset.
        auto terms = ctx.customer_terms.find(*f.party_id);
        if (terms == ctx.customer_terms.end()) {
            auto c = sales::load_customer(*ctx.db, *f.party_id);
            if (!c) return fail(c.error());
            terms = ctx.customer_terms.emplace(*f.party_id, c->payment_terms).first;
        }
        auto d = sales::invoice_due_date_after_terms(terms->second, f.date);
        if (!d) return fail(d.error());
        inv.due_date = *d;
    }
    inv.customer_po_number = iif_docs_field(f, "PONUM");
    inv.ship_via = iif_docs_field(f, "SHIPVIA");
    inv.notes = iif_docs_field(f, "MEMO");
    for (std::size_t i = 0; i < f.lines.lines.size(); ++i) {
        const IifImportLine& l = f.lines.lines[i];
        models::InvoiceLineItem li;
        // A line refers to a product, a service or neither; one without an item keeps just its
        // description, quantity and price.
        if (l.item && l.item->as == IifResolvedAs::Product) li.product_id = l.item->id;
        if (l.item && l.item->as == IifResolvedAs::Service) li.service_id = l.item->id;
        li.line_order = static_cast<std::int32_t>(i);
        li.description = l.description;
        li.quantity = l.quantity;
        li.unit_price = l.unit_price;
        li.tax_amount = tax->shares[i];
        // The rate goes only on lines that carry tax, so a line with a zero share isn't recorded
        // under a rate.
        if (tax->shares[i] != 0) li.tax_rate_id = tax->tax_rate_id;
        li.class_id = l.class_id;
        inv.line_items.push_back(std::move(li));
    }
    // The key goes in with the row (the row as a stamp after the save would leave it).
    auto saved = sales::save_new_imported_invoice(*ctx.db, std::move(inv), f.key);
    if (!saved) return fail(saved.error());
    // The invoice is already saved, so a difference only warns. The limit lets one cent of
    // rounding pass: 100.01 against 100.00 is quiet, 100.02 is reported. Without a readable AMOUNT
    // nothing is compared.
    if (auto amount = parse_iif_amount(iif_docs_field(f, "AMOUNT")); amount && std::fabs(saved->total - *amount) > 0.011)
        ctx.warnings.push_back(fmt::format("Invoice {}: totals {:.2f} here against {:.2f} in the file.",
                                           saved->invoice_number, saved->total, *amount));
    return iif_docs_created(f.kind, saved->id.value_or(0), "Invoice " + saved->invoice_number);
}

// Follows the invoice's path, but looks up no number and compares no totals here. The tax check
// still comes before the preview returns, so its refusal shows there too.
Result<IifDocsOutcome> iif_docs_sales_order(IifImportContext& ctx, const IifBlockFacts& f) {
    auto tax = iif_docs_spread_tax(ctx, f.lines, f.party_id);
    if (!tax) return fail(tax.error());
    if (tax->problem) return IifDocsOutcome::refused(*tax->problem);
    if (!f.party_id || ctx.preview) return IifDocsOutcome::ready();
    models::SalesOrder so;
    // Empty without DOCNUM; the label takes the number from the saved order.
    so.order_number = iif_docs_field(f, "DOCNUM").value_or("");
    so.customer_id = *f.party_id;
    so.order_date = f.date;
    so.customer_po_number = iif_docs_field(f, "PONUM");
    so.ship_via = iif_docs_field(f, "SHIPVIA");
    so.notes = iif_docs_field(f, "MEMO");
    for (std::size_t i = 0; i < f.lines.lines.size(); ++i) {
        const IifImportLine& l = f.lines.lines[i];
        models::SalesOrderLineItem li;
        // Only products are linked. A line whose item is a service keeps its description, quantity
        // and price without a link.
        if (l.item && l.item->as == IifResolvedAs::Product) li.product_id = l.item->id;
        li.description = l.description;
        li.quantity = l.quantity;
        li.unit_price = l.unit_price;
        li.tax_amount = tax->shares[i];
        // As on invoices, a line with no share of the tax names no rate.
        if (tax->shares[i] != 0) li.tax_rate_id = tax->tax_rate_id;
        so.line_items.push_back(std::move(li));
    }
    // The key goes in with the row (the row as a stamp after the save would leave it).
    auto saved = sales::insert_sales_order(*ctx.db, std::move(so), sales::LineTaxes::AsCharged, f.key);
    if (!saved) return fail(saved.error());
    return iif_docs_created(f.kind, saved->id.value_or(0), "Sales order " + saved->order_number);
}

// Turns the whole block into one amount rather than copying its lines. Both refusals come before
// the preview returns, so the user sees them without a run.
Result<IifDocsOutcome> iif_docs_customer_credit(IifImportContext& ctx, const IifBlockFacts& f) {
    double sum = 0;
    for (const auto& l : f.lines.lines) sum += l.amount;
    // The lines of a credit memo are negative here, so the sign is turned: lines of -50.00 and
    // -30.00 without tax give a credit of 80.00. A block that adds up to a charge gives zero or
    // less and is refused.
    const double credit = round_cents(-sum - f.lines.tax_total);
    if (credit <= 0) return IifDocsOutcome::refused("A credit memo for nothing.");
    // Its tax would otherwise reverse income and leave sales tax payable too high.
    if (std::fabs(f.lines.tax_total) > 0.005)
        return IifDocsOutcome::refused(fmt::format(
            "Its {:.2f} of sales tax can't be credited apart from the rest here. Enter this credit memo by hand.",
            std::fabs(f.lines.tax_total)));
    if (!f.party_id || ctx.preview) return IifDocsOutcome::ready();
    auto number = iif_docs_credit_number(ctx, f, "customer_credits", "CM-");
    if (!number) return fail(number.error());
    models::CustomerCredit c;
    c.credit_number = *number;
    c.customer_id = *f.party_id;
    c.credit_date = f.date;
    c.amount = credit;
    // The credit has room for one income account, so the first line that has an account decides;
    // without one the field stays unset.
    for (const auto& l : f.lines.lines)
        if (l.account) {
            c.income_account_id = l.account;
            break;
        }
    c.notes = iif_docs_field(f, "MEMO");
    // The import key is passed along with the credit, so the two are handed over in one call.
    auto id = sales::issue_customer_credit_tx(*ctx.db, c, f.key);
    if (!id) return fail(id.error());
    return iif_docs_created(f.kind, *id, "Customer credit " + *number);
}

// Bills, vendor credits and purchase orders share the checks, the total and the product lookup,
// then part ways by kind. Nothing after the preview's return runs in a preview, including the
// lookups of numbers.
Result<IifDocsOutcome> iif_docs_vendor_kind(IifImportContext& ctx, const IifBlockFacts& f) {
    // Purchase orders are exempt because their lines carry no account. Previews are exempt because
    // an account that would only be created has no id yet.
    if (f.kind != IifDocsKind::PurchaseOrder && !ctx.preview)
        for (const auto& l : f.lines.lines)
            if (!l.account) return IifDocsOutcome::refused("Line \"" + l.description + "\" names no account.");
    if (!f.party_id || ctx.preview) return IifDocsOutcome::ready();
    const auto doc = iif_docs_field(f, "DOCNUM");
    const auto memo = iif_docs_field(f, "MEMO");
    double total = 0;
    // The total is added up from the lines and not taken from AMOUNT on the TRNS row, so it agrees
    // with the line totals stored below.
    for (const auto& l : f.lines.lines) total += l.amount;
    total = round_cents(total);
    // Gives an id only for products; a service item or a missing item leaves the line without a
    // product.
    const auto product_of = [](const IifImportLine& l) -> std::optional<std::int64_t> {
        if (l.item && l.item->as == IifResolvedAs::Product) return l.item->id;
        return std::nullopt;
    };

    if (f.kind == IifDocsKind::Bill) {
        std::string due;
        // As for invoices, a DUEDATE that can't be read falls back to the terms.
        if (auto d = read_iif_date(iif_docs_field(f, "DUEDATE"))) {
            due = *d;
        } else {
            // A vendor without terms gets 30 days: a bill of 2024-01-31 is due on 2024-03-01. The
            // missing terms are cached too, so the vendor isn't loaded again for its next bill.
            auto terms = ctx.vendor_terms.find(*f.party_id);
            if (terms == ctx.vendor_terms.end()) {
                auto vendor = purchases::load_vendor(*ctx.db, *f.party_id);
                if (!vendor) return fail(vendor.error());
                terms = ctx.vendor_terms.emplace(*f.party_id, vendor->payment_terms).first;
            }
            // Terms that run past the last writable day leave the bill due on its date.
            due = add_days_to_date(f.date, terms->second.value_or(30)).value_or(f.date);
        }
        // The bill gets the next number of the books, and the vendor's DOCNUM is kept as the
        // reference. Two vendors can thus use the same number without a clash.
        auto number = purchases::compute_next_bill_number(*ctx.db);
        if (!number) return fail(number.error());
        models::Bill bill;
        bill.bill_number = *number;
        bill.reference_number = doc;
        bill.vendor_id = *f.party_id;
        bill.bill_date = f.date;
        bill.due_date = due;
        bill.notes = memo;
        // Nothing has been paid yet, so the balance equals the total. Tax stays 0, and subtotal
        // and total are the same sum.
        bill.subtotal = bill.total = bill.balance_due = total;
        bill.tax_amount = bill.amount_paid = 0;
        for (std::size_t i = 0; i < f.lines.lines.size(); ++i) {
            const IifImportLine& l = f.lines.lines[i];
            models::BillLineItem li;
            // The check at the top has refused any run with a line lacking an account, so the
            // optional holds a value here.
            li.account_id = *l.account;
            li.product_id = product_of(l);
            li.description = l.description;
            li.quantity = l.quantity;
            li.unit_price = l.unit_price;
            // The file's amount is stored as it is, not worked out again from quantity and price,
            // which may round differently.
            li.line_total = l.amount;
            li.line_order = static_cast<std::int32_t>(i);
            li.class_id = l.class_id;
            bill.line_items.push_back(std::move(li));
        }
        auto id = purchases::create_imported_bill_tx(*ctx.db, std::move(bill), f.key);
        if (!id) return fail(id.error());
        return iif_docs_created(f.kind, *id, doc ? "Bill " + *number + " (their " + *doc + ")" : "Bill " + *number);
    }

    if (f.kind == IifDocsKind::VendorCredit) {
        // Uses DOCNUM as the credit's number, or a drawn "VC-" number checked against the vendor
        // credits.
        auto number = iif_docs_credit_number(ctx, f, "vendor_credits", "VC-");
        if (!number) return fail(number.error());
        models::VendorCredit vc;
        vc.credit_number = *number;
        vc.vendor_id = *f.party_id;
        vc.credit_date = f.date;
        vc.notes = memo;
        // Only quantity and unit cost are handed over; unlike on a bill, neither a line amount nor
        // the total computed above is set.
        for (const auto& l : f.lines.lines) {
            models::VendorCreditLine li;
            li.account_id = l.account;
            li.product_id = product_of(l);
            li.description = l.description;
            li.quantity = l.quantity;
            li.unit_cost = l.unit_price;
            vc.lines.push_back(std::move(li));
        }
        auto id = purchases::issue_vendor_credit_tx(*ctx.db, vc, f.key);
        if (!id) return fail(id.error());
        return iif_docs_created(f.kind, *id, "Vendor credit " + *number);
    }

    // Only purchase orders get this far, since the two branches above return.
    std::string po_number;
    if (doc) {
        // Here DOCNUM becomes the order's own number, unlike on a bill, so it must not be in use
        // already.
        Result<bool> taken = [&] {
            auto g = db::lock_connection(*ctx.db);
            return repo::iif_number_taken(g.conn(), "purchase_orders", "po_number", *doc);
        }();
        if (!taken) return fail(taken.error());
        if (*taken) return IifDocsOutcome::refused("Purchase order number " + *doc + " is already used here.");
        po_number = *doc;
    } else {
        auto next = purchases::compute_next_po_number(*ctx.db);
        if (!next) return fail(next.error());
        po_number = *next;
    }
    models::PurchaseOrder po;
    po.po_number = po_number;
    po.vendor_id = *f.party_id;
    po.order_date = f.date;
    // Comes from DUEDATE, else SHIPDATE, and stays empty when neither can be read; no terms are
    // added to the order date.
    po.expected_date = iif_expected_date(f.block->trns.row);
    po.shipping_method = iif_docs_field(f, "SHIPVIA");
    po.terms = iif_docs_field(f, "TERMS");
    po.notes = memo;
    // Orders carry no tax here, so subtotal and total are the same sum of the lines.
    po.subtotal = po.total = total;
    po.tax_amount = 0;
    for (std::size_t i = 0; i < f.lines.lines.size(); ++i) {
        const IifImportLine& l = f.lines.lines[i];
        models::PurchaseOrderLineItem li;
        li.product_id = product_of(l);
        li.description = l.description;
        li.quantity = l.quantity;
        li.unit_price = l.unit_price;
        li.line_total = l.amount;
        li.line_order = static_cast<std::int32_t>(i);
        po.line_items.push_back(std::move(li));
    }
    auto id = purchases::insert_purchase_order(*ctx.db, po, f.key);
    if (!id) return fail(id.error());
    return iif_docs_created(f.kind, *id, "Purchase order " + po_number);
}

// Each row of the block with an amount becomes one line of the entry, the TRNS row included. The
// loop also runs in a preview, since resolving the accounts is what fills the list the user
// chooses from.
Result<IifDocsOutcome> iif_docs_journal_entry(IifImportContext& ctx, const IifBlockFacts& f) {
    const IifRow& trns = f.block->trns.row;
    const auto trns_memo = iif_field(trns, "MEMO");
    // The TRNS row goes first, so it gets line order 1 and the splits count from 2.
    std::vector<const IifLine*> rows{&f.block->trns};
    for (const auto& s : f.block->splits) rows.push_back(&s);
    models::JournalEntry entry;
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        const IifRow& row = rows[pos]->row;
        const double amount = round_cents(parse_iif_amount(iif_field(row, "AMOUNT")).value_or(0.0));
        // A row without an amount is skipped before its account is looked at, so it can't refuse
        // the entry. A missing AMOUNT counts as 0.
        if (std::fabs(amount) < 0.005) continue;
        // The row's problem ends the entry; the preview still lists the later rows' accounts.
        const auto refused_at = [&](std::string sentence) -> Result<IifDocsOutcome> {
            // Rows up to `pos` have had their turn in this loop, so noting starts one row later
            // and doesn't count an account twice.
            if (auto noted = note_iif_account_uses(ctx, *f.block, f.kind, pos + 1); !noted) return fail(noted.error());
            return IifDocsOutcome::refused(std::move(sentence));
        };
        const auto accnt = iif_field(row, "ACCNT");
        if (!accnt) return refused_at("A line names no account.");
        auto res = resolve_iif_account(ctx, *accnt);
        if (!res) return fail(res.error());
        if (res->as == IifResolvedAs::Unresolved)
            return refused_at("Account \"" + *accnt + "\" isn't matched to one here — choose it under Accounts.");
        models::JournalEntryLine line;
        // In a preview an account still to be created has no id. Its line is added all the same,
        // so that it counts towards the two lines needed below.
        if (res->id) {
            // An account without a role gives an empty optional, which equals neither name and
            // passes. The check is on the matched account's role, so it works whatever the file
            // calls the account.
            const auto role = account_role(ctx, *res->id);
            if (role == "accounts_payable" || role == "accounts_receivable")
                return refused_at(std::string("It posts to Accounts ") +
                                  (role == "accounts_payable" ? "Payable" : "Receivable") +
                                  ", which only invoices, bills and their payments may move here. Enter it "
                                  "as one of those.");
            line.account_id = *res->id;
        }
        // The sign picks the side: 25.00 is a debit of 25.00, -25.00 a credit of 25.00, and the
        // other side is 0.
        line.debit_amount = amount > 0 ? amount : 0;
        line.credit_amount = amount < 0 ? -amount : 0;
        line.description = iif_field(row, "MEMO");
        // A row without its own memo takes the memo of the TRNS row.
        if (!line.description) line.description = trns_memo;
        line.class_id = iif_class_id(*ctx.db, iif_field(row, "CLASS"));
        // Numbered by the row's place in the block, so skipped rows leave gaps: if the second of
        // three rows has no amount, the lines are 1 and 3.
        line.line_order = static_cast<std::int32_t>(pos + 1);
        entry.lines.push_back(std::move(line));
    }
    // Counts the lines kept, not the rows, so a block of three rows with one amount is refused.
    // The check precedes the preview's return and shows up there as well.
    if (entry.lines.size() < 2) return IifDocsOutcome::refused("It has fewer than two lines with amounts.");
    if (ctx.preview) return IifDocsOutcome::ready();

    // "GENERAL JOURNAL" with DOCNUM 12 and memo "Rent" becomes "General journal 12 — Rent"; absent
    // parts are left out with their separators.
    std::string label = util::to_lower_utf8(iif_field(trns, "TRNSTYPE").value_or(""));
    // The range check keeps the arithmetic to ASCII letters; a first byte of a multi-byte
    // character would be damaged by it.
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
    if (auto doc = iif_field(trns, "DOCNUM")) label += " " + *doc;
    if (auto name = iif_field(trns, "NAME")) label += " — " + *name;
    if (trns_memo) label += " — " + *trns_memo;

    entry.entry_number = iif_docs_random_number("JE-", 8);
    entry.entry_date = f.date;
    // The suffix goes only into the stored description; the outcome reports the label without it.
    entry.description = label + " (from IIF)";
    entry.source_type = "iif_import";
    entry.is_posted = true;
    auto id = ledger::post_new_journal_entry(*ctx.db, entry, ledger::PostOptions{"JE-", f.key});
    if (!id) return fail(id.error());
    return iif_docs_created(f.kind, *id, label);
}

}  // namespace

// Sends the block to the function for its kind, which either writes one record, reports it as
// ready or refuses it with a sentence. The switch has no default, so a compiler that warns about
// unhandled enum values points here when a kind is added.
Result<IifBlockOutcome> make_iif_record(IifImportContext& ctx, const IifBlockFacts& f) {
    switch (f.kind) {
        case IifDocsKind::Invoice: return iif_docs_invoice(ctx, f);
        case IifDocsKind::SalesOrder: return iif_docs_sales_order(ctx, f);
        case IifDocsKind::CustomerCredit: return iif_docs_customer_credit(ctx, f);
        case IifDocsKind::Bill:
        case IifDocsKind::VendorCredit:
        case IifDocsKind::PurchaseOrder: return iif_docs_vendor_kind(ctx, f);
        case IifDocsKind::JournalEntry: return iif_docs_journal_entry(ctx, f);
        // Leaves the switch for the refusal below, so a Skip block that gets here writes nothing.
        case IifDocsKind::Skip: break;
    }
    return IifBlockOutcome::refused("Not a transaction type this importer reads.");
}

}  // namespace qv::imports
