#include "services/sales/sales_orders.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/order_left_figures.hpp"
#include "db/plain_refusals.hpp"
#include "models/sales/sales_order_args.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/sales_order_rows.hpp"
#include "repositories/sales/order_left_rows.hpp"
#include "services/sales/estimate_conversion.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/order_invoice_lines.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

double order_line_net(const models::SalesOrderLineItem& l) {
    return (1.0 - l.discount_percent / 100.0) * (l.quantity * l.unit_price);
}

// The net the tax rule is asked about: order_line_net to cents, as the
// invoice's line net.
double taxed_order_net(const models::SalesOrderLineItem& l) { return round_cents(order_line_net(l)); }

// The tax rule on the order's lines (an order names no rate of its own: the
// customer's, else the default, is the chain's). `stored`: the order before
// an edit, whose lines left as they were keep their tax.
Status charge_order_line_taxes(db::Database& db, models::SalesOrder& o, LineTaxes taxes,
                               const models::SalesOrder* stored) {
    if (taxes == LineTaxes::AsCharged) return {};
    auto chain = load_sales_tax_chain(db, o.customer_id, std::nullopt);
    if (!chain) return fail(chain.error());
    const std::optional<StoredLines<models::SalesOrderLineItem>> before =
        stored ? std::optional<StoredLines<models::SalesOrderLineItem>>({stored->line_items, stored->discount_percent})
               : std::nullopt;
    return apply_line_taxes(*chain, o.line_items, taxed_order_net, o.discount_percent, taxes,
                            before ? &*before : nullptr);
}

std::unexpected<AppError> order_db_failure(const DbError& e) { return fail(AppError::from_sqlite(e)); }

Status store_sales_order_lines(db::Connection& c, std::int64_t order_id,
                               const std::vector<models::SalesOrderLineItem>& lines) {
    std::vector<std::optional<std::string>> attributes;
    attributes.reserve(lines.size());
    for (const auto& l : lines) attributes.push_back(sales::line_attributes_json(l.attributes));
    if (auto r = repo::insert_sales_order_line_rows(c, order_id, lines, attributes); !r) return order_db_failure(r.error());
    return {};
}

Result<models::SalesOrder> load_order_for_change(db::Connection& c, std::int64_t id) {
    return repo::load_sales_order_on(c, id);
}

// The order's dates, its header figures and the rows it names, and its number
// unused by another order; the line figures are validate_sales_order_lines'.
// "Order date must be a valid date in YYYY-MM-DD format", "Freight amount must
// be an amount between ...", "Discount percent must be between 0 and 100",
// "Customer 9 not found", "Line 2 product 7 not found", "Sales order number
// SO-1 is already used".
Status check_sales_order_header(db::Connection& c, const models::SalesOrder& o) {
    if (auto r = parse_calendar_date_field(o.order_date, "Order date"); !r) return r;
    if (o.expected_date && !util::trim_unicode_space(*o.expected_date).empty())
        if (auto r = parse_calendar_date_field(*o.expected_date, "Expected date"); !r) return r;
    if (auto r = check_amount_limit(o.freight_amount, "Freight amount"); !r) return r;
    if (!(o.discount_percent >= 0 && o.discount_percent <= 100))
        return fail(AppError::validation("Discount percent must be between 0 and 100"));
    if (auto r = db::require_rows(c, {{"customers", o.customer_id, "Customer"},
                                      {"estimates", o.estimate_id, "Estimate"},
                                      {"projects", o.project_id, "Project"}});
        !r)
        return r;
    for (std::size_t i = 0; i < o.line_items.size(); ++i) {
        const auto& l = o.line_items[i];
        const std::string n = "Line " + std::to_string(i + 1);
        const std::string product = n + " product", service = n + " service", rate = n + " tax rate";
        if (auto r = db::require_rows(c, {{"products", l.product_id, product},
                                          {"services", l.service_id, service},
                                          {"tax_rates", l.tax_rate_id, rate}});
            !r)
            return r;
    }
    if (util::trim_unicode_space(o.order_number).empty()) return {};
    return db::require_unused(c, "sales_orders", "order_number", o.order_number, "Sales order number", o.id);
}

}  // namespace

Status validate_sales_order_lines(const std::vector<models::SalesOrderLineItem>& lines) {
    if (lines.empty()) return fail(AppError::validation("A sales order needs at least one line"));
    double sum = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        const std::string n = "Line " + std::to_string(i + 1);
        if (auto r = check_amount_limit(l.quantity, n + " quantity"); !r) return r;
        if (auto r = check_amount_limit(l.unit_price, n + " unit price"); !r) return r;
        if (auto r = check_amount_limit(l.tax_amount, n + " tax amount"); !r) return r;
        if (!(l.discount_percent >= 0 && l.discount_percent <= 100))
            return fail(AppError::validation(n + " discount percent must be between 0 and 100"));
        if (!(l.quantity > 0))
            return fail(AppError::validation("Every line on a sales order needs a quantity greater than zero. To "
                                             "show an allowance, use a negative unit price."));
        sum += order_line_net(l) + l.tax_amount;
    }
    if (sum < -0.005)
        return fail(AppError::validation(
            "The allowances on this order come to more than the goods, so it totals less than nothing."));
    return {};
}

void compute_sales_order_totals(models::SalesOrder& order) {
    order.freight_amount = round_cents(order.freight_amount);
    double subtotal = 0, tax = 0;
    for (auto& l : order.line_items) {
        const double net = taxed_order_net(l);
        l.tax_amount = round_cents(l.tax_amount);
        l.line_total = round_cents(net + l.tax_amount);
        subtotal += net;
        tax += l.tax_amount;
    }
    order.subtotal = round_cents(subtotal);
    order.tax_amount = round_cents(tax);
    order.discount_amount = round_cents(order.discount_percent / 100.0 * order.subtotal);
    order.total = round_cents(order.subtotal - order.discount_amount + order.freight_amount + order.tax_amount);
}

Result<models::SalesOrder> insert_sales_order(db::Database& db, models::SalesOrder order, LineTaxes taxes,
                                              std::optional<std::string_view> import_key) {
    if (auto s = validate_sales_order_lines(order.line_items); !s) return fail(s.error());
    for (auto& l : order.line_items) l.quantity_invoiced = 0;
    order.status = models::SalesOrderStatus::Open;
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::SalesOrder> {
        if (auto r = check_sales_order_header(c, order); !r) return fail(r.error());
        // An estimate becomes one order or one invoice, once.
        if (order.estimate_id)
            if (auto r = refuse_converted_estimate(c, *order.estimate_id); !r) return fail(r.error());
        if (auto r = charge_order_line_taxes(db, order, taxes, nullptr); !r) return fail(r.error());
        compute_sales_order_totals(order);
        if (util::trim_unicode_space(order.order_number).empty()) {
            auto number = repo::next_sales_order_number(c);
            if (!number) return fail(number.error());
            order.order_number = std::move(*number);
        }
        auto id = repo::insert_sales_order_row(c, order, import_key);
        if (!id) return order_db_failure(id.error());
        if (auto s = store_sales_order_lines(c, *id, order.line_items); !s) return fail(s.error());
        if (order.estimate_id)
            if (auto r = mark_estimate_ordered(c, *order.estimate_id); !r) return fail(r.error());
        return repo::load_sales_order_on(c, *id);
    });
}

Result<models::SalesOrder> update_existing_sales_order(db::Database& db, models::SalesOrder order) {
    if (!order.id) return fail(AppError::validation("Sales order ID required"));
    const std::int64_t id = *order.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::SalesOrder> {
        auto stored = load_order_for_change(c, id);
        if (!stored) return fail(stored.error());
        for (const auto& l : stored->line_items) {
            if (l.quantity_invoiced > 0)
                return fail(AppError::validation(
                    "This order has already been partly invoiced, so its lines can no longer be changed. Edit the "
                    "invoice instead, or cancel the remaining quantity."));
        }
        if (auto s = validate_sales_order_lines(order.line_items); !s) return fail(s.error());
        if (auto r = check_sales_order_header(c, order); !r) return fail(r.error());
        if (auto r = charge_order_line_taxes(db, order, LineTaxes::Checked, &*stored); !r) return fail(r.error());
        compute_sales_order_totals(order);
        // Nothing is invoiced on an order that may still change, whatever the
        // client sent: an invoiced quantity without an invoice would hide goods.
        for (auto& l : order.line_items) l.quantity_invoiced = 0;
        if (auto u = repo::update_sales_order_row(c, order); !u) return order_db_failure(u.error());
        if (auto d = repo::delete_sales_order_lines(c, id); !d) return order_db_failure(d.error());
        if (auto s = store_sales_order_lines(c, id, order.line_items); !s) return fail(s.error());
        return repo::load_sales_order_on(c, id);
    });
}

Status cancel_existing_sales_order(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto order = load_order_for_change(c, id);
        if (!order) return fail(order.error());
        if (order->status == models::SalesOrderStatus::Closed)
            return fail(AppError::validation("This order is fully invoiced, so there is nothing left to cancel."));
        if (auto s = repo::set_sales_order_status_row(c, id, models::SalesOrderStatus::Cancelled); !s)
            return order_db_failure(s.error());
        if (auto r = repo::retire_cancelled_order_number(c, id); !r) return order_db_failure(r.error());
        return {};
    });
}

Status delete_existing_sales_order(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto order = load_order_for_change(c, id);
        if (!order) return fail(order.error());
        double invoiced = 0;
        for (const auto& l : order->line_items) invoiced += l.quantity_invoiced;
        auto invoices = repo::fetch_sales_order_invoice_ids(c, id);
        if (!invoices) return order_db_failure(invoices.error());
        if (invoiced > 0 || !invoices->empty())
            return fail(AppError::validation("Order " + order->order_number +
                                             " has been invoiced, so it stays as part of that history. Use Cancel "
                                             "Remainder to abandon what is left; that also frees the order number "
                                             "for a corrected import."));
        if (auto d = repo::delete_sales_order_row(c, id); !d) return order_db_failure(d.error());
        return {};
    });
}

Status close_existing_sales_order(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto order = load_order_for_change(c, id);
        if (!order) return fail(order.error());
        switch (order->status) {
            case models::SalesOrderStatus::Closed: return {};
            case models::SalesOrderStatus::Cancelled:
                return fail(AppError::validation("This order was cancelled; there is nothing to close."));
            case models::SalesOrderStatus::Open:
            case models::SalesOrderStatus::PartiallyInvoiced: break;
        }
        if (auto s = repo::set_sales_order_status_row(c, id, models::SalesOrderStatus::Closed); !s)
            return order_db_failure(s.error());
        return {};
    });
}

namespace {

// The list rows of `filter` with each one's figure of what is left to
// invoice (see query_sales_orders), on a connection whose lock the caller
// holds; with `orders`, of those orders alone.
Result<std::vector<models::SalesOrderSummary>> list_with_left(db::Connection& conn,
                                                              const models::SalesOrderFilter& filter,
                                                              const std::vector<std::int64_t>* orders = nullptr) {
    auto rows = repo::query_sales_order_list(conn, filter, orders);
    if (!rows) return rows;
    const bool by_left = filter.sort_by && *filter.sort_by == "left";
    // A page's figures are worked out for its own orders alone; by what is
    // left to invoice, for every order of the filter before the page is cut.
    const bool paged = filter.page || filter.per_page;
    std::vector<std::int64_t> listed;
    if (paged && !by_left)
        for (const auto& row : *rows) listed.push_back(row.id);
    const std::vector<std::int64_t>* only = paged && !by_left ? &listed : orders;
    auto lines = repo::query_uninvoiced_order_lines(conn, filter, only);
    if (!lines) return fail(lines.error());
    auto terms = repo::query_order_invoicing_terms(conn, filter, only);
    if (!terms) return fail(terms.error());
    std::map<std::int64_t, std::vector<models::SalesOrderLineItem>> by_order;
    for (auto& l : *lines) by_order[l.sales_order_id.value_or(0)].push_back(std::move(l));
    std::map<std::int64_t, const repo::OrderInvoicingTerms*> terms_of;
    for (const auto& t : *terms) terms_of[t.order_id] = &t;
    for (auto& row : *rows) {
        auto found = by_order.find(row.id);
        auto term = terms_of.find(row.id);
        if (found == by_order.end() || term == terms_of.end()) continue;
        const auto& t = *term->second;
        row.uninvoiced_total =
            t.invoice_count > 0
                ? order_total_left_to_invoice(t.total, t.invoiced_total)
                : order_left_to_invoice(found->second, t.discount_percent,
                                        freight_left_to_bill(t.freight_amount, t.freight_invoiced));
    }
    // "left" sorts by the figure just worked out; the query gave the rows in
    // id order of the asked direction, which the stable sort keeps for ties.
    if (by_left) {
        const bool ascending = filter.sort_dir && util::ascii_iequal(*filter.sort_dir, "asc");
        std::stable_sort(rows->begin(), rows->end(), [&](const auto& a, const auto& b) {
            return ascending ? a.uninvoiced_total < b.uninvoiced_total : a.uninvoiced_total > b.uninvoiced_total;
        });
        if (paged) {
            const auto [offset, limit] = rows::page_window(filter.page, filter.per_page);
            const auto first = std::min<std::size_t>(rows->size(), static_cast<std::size_t>(offset));
            const auto last = std::min<std::size_t>(rows->size(), first + static_cast<std::size_t>(limit));
            rows->erase(rows->begin() + static_cast<std::ptrdiff_t>(last), rows->end());
            rows->erase(rows->begin(), rows->begin() + static_cast<std::ptrdiff_t>(first));
        }
    }
    return rows;
}

// Up to this many stale orders are worked out as a page is read and merged
// into the kept figures' walk; past it, they are worked out and kept first
// (a write of its own), so that no page works out more.
constexpr std::int64_t kMostStaleOrdersMerged = 32;
// Past this many stale orders every order's figure is worked out at once
// (one read of every line and invoice) to be kept, instead of each stale
// one's alone (whose statements name their ids).
constexpr std::int64_t kMostStaleOrdersApart = 256;

// Works out the stale orders' figures of what is left to invoice again and
// keeps them in the file (db/order_left_figures.hpp), in one write
// transaction on the caller's connection, outside any. False when they
// could not be kept (a read-only or busy file, a figure that is not a
// number): the caller then works out every figure as it reads.
bool bring_left_figures_up(db::Connection& conn) {
    Status kept = db::with_transaction(conn, [&](db::Connection& c) -> Status {
        auto ids = repo::stale_left_orders(c, kMostStaleOrdersApart + 1);
        if (!ids) return order_db_failure(ids.error());
        const bool every = static_cast<std::int64_t>(ids->size()) > kMostStaleOrdersApart;
        auto rows = list_with_left(c, models::SalesOrderFilter{}, every ? nullptr : &*ids);
        if (!rows) return fail(rows.error());
        std::vector<repo::OrderLeft> figures;
        figures.reserve(rows->size());
        for (const auto& r : *rows) {
            if (!std::isfinite(r.uninvoiced_total))
                return fail(AppError::validation("An order's figure left to invoice is not a number."));
            figures.emplace_back(r.id, r.uninvoiced_total);
        }
        if (auto w = repo::keep_left_figures(c, every ? nullptr : &*ids, figures); !w)
            return order_db_failure(w.error());
        return {};
    });
    return kept.has_value();
}

// A page by what is left to invoice, in one read of the books: the kept
// figures walked in that order up to the page's end, the stale orders (at
// most kMostStaleOrdersMerged) worked out and merged in; the same rows as the
// general read's, with the figures' generation they were read at. None
// when the stale orders were more by then, or one's figure is not a number.
struct LeftPage {
    std::vector<models::SalesOrderSummary> rows;
    std::optional<std::int64_t> generation;
};
Result<std::optional<LeftPage>> merged_left_page(db::Connection& conn, const models::SalesOrderFilter& filter) {
    using Page = std::optional<LeftPage>;
    return db::with_transaction(conn, [&](db::Connection& c) -> Result<Page> {
        auto generation = repo::left_figures_generation(c);
        if (!generation) return order_db_failure(generation.error());
        auto stale = repo::stale_left_orders(c, kMostStaleOrdersMerged + 1);
        if (!stale) return order_db_failure(stale.error());
        if (static_cast<std::int64_t>(stale->size()) > kMostStaleOrdersMerged) return Page{};
        const auto [offset, limit] = rows::page_window(filter.page, filter.per_page);
        // Nothing stale: the page is the kept figures' own.
        if (stale->empty()) {
            auto page = repo::query_kept_left_rows(c, filter, limit, offset);
            if (!page) return fail(page.error());
            return Page(LeftPage{std::move(*page), *generation});
        }
        auto walked = repo::query_kept_left_rows(c, filter, rows::page_end(filter.page, filter.per_page));
        if (!walked) return fail(walked.error());
        models::SalesOrderFilter of_stale;
        of_stale.customer_id = filter.customer_id;
        of_stale.open_only = filter.open_only;
        auto fresh = list_with_left(c, of_stale, &repo::kStaleLeftOrders);
        if (!fresh) return fail(fresh.error());
        for (const auto& r : *fresh)
            if (!std::isfinite(r.uninvoiced_total)) return Page{};
        const bool ascending = filter.sort_dir && util::ascii_iequal(*filter.sort_dir, "asc");
        const auto before = [ascending](const models::SalesOrderSummary& a, const models::SalesOrderSummary& b) {
            if (a.uninvoiced_total != b.uninvoiced_total)
                return ascending ? a.uninvoiced_total < b.uninvoiced_total : a.uninvoiced_total > b.uninvoiced_total;
            return ascending ? a.id < b.id : a.id > b.id;
        };
        std::sort(fresh->begin(), fresh->end(), before);
        std::vector<models::SalesOrderSummary> merged;
        merged.reserve(walked->size() + fresh->size());
        std::merge(std::make_move_iterator(walked->begin()), std::make_move_iterator(walked->end()),
                   std::make_move_iterator(fresh->begin()), std::make_move_iterator(fresh->end()),
                   std::back_inserter(merged), before);
        const auto first = std::min<std::size_t>(merged.size(), static_cast<std::size_t>(offset));
        const auto last = std::min<std::size_t>(merged.size(), first + static_cast<std::size_t>(limit));
        return Page(LeftPage{{std::make_move_iterator(merged.begin() + first),
                              std::make_move_iterator(merged.begin() + last)},
                             *generation});
    });
}

// The company's latest pages by what is left to invoice, each with the kept
// figures' generation it was read at (db/order_left_figures.hpp): a page
// asked again while the generation is the same (nothing it shows or reads
// written since, on any connection) is that page. At most kLeftPagesKept,
// the latest used last; nothing more is kept in the file.
struct LeftPageMemo {
    struct Page {
        std::optional<std::int64_t> customer_id;
        bool open_only = false;
        bool ascending = false;
        rows::PageWindow window;
        std::int64_t generation = 0;
        std::vector<models::SalesOrderSummary> rows;
        bool same_ask(const Page& o) const {
            return customer_id == o.customer_id && open_only == o.open_only && ascending == o.ascending &&
                   window.offset == o.window.offset && window.limit == o.window.limit;
        }
    };
    std::mutex mutex;
    std::vector<Page> pages;
};
constexpr std::size_t kLeftPagesKept = 8;

// A page by what is left to invoice: merged_left_page, the stale orders
// worked out and kept first when they are too many to merge; a page just
// read and still true given again. The connection's lock is held by the
// caller. Inside a transaction (what it wrote may yet be rolled back), or
// where the figures cannot be kept, every figure is worked out as the
// general read does.
Result<std::vector<models::SalesOrderSummary>> left_ordered_page(db::Database& db, db::Connection& conn,
                                                                 const models::SalesOrderFilter& filter) {
    if (!conn.autocommit() || !db::order_left_figures_ready(conn)) return list_with_left(conn, filter);
    auto& memo = db.shared_state<LeftPageMemo>();
    std::lock_guard<std::mutex> guard(memo.mutex);
    LeftPageMemo::Page asked{filter.customer_id, filter.open_only,
                             filter.sort_dir && util::ascii_iequal(*filter.sort_dir, "asc"),
                             rows::page_window(filter.page, filter.per_page), 0, {}};
    auto known = std::find_if(memo.pages.begin(), memo.pages.end(),
                              [&](const LeftPageMemo::Page& p) { return p.same_ask(asked); });
    if (known != memo.pages.end()) {
        auto now = repo::left_figures_generation(conn);
        if (now && *now && **now == known->generation) {
            std::rotate(known, known + 1, memo.pages.end());
            return memo.pages.back().rows;
        }
        memo.pages.erase(known);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto page = merged_left_page(conn, filter);
        if (!page) return fail(page.error());
        if (*page) {
            if ((*page)->generation) {
                if (memo.pages.size() >= kLeftPagesKept) memo.pages.erase(memo.pages.begin());
                asked.generation = *(*page)->generation;
                asked.rows = (*page)->rows;
                memo.pages.push_back(std::move(asked));
            }
            return std::move((*page)->rows);
        }
        if (attempt > 0 || !bring_left_figures_up(conn)) break;
    }
    return list_with_left(conn, filter);
}

}  // namespace

Result<std::vector<models::SalesOrderSummary>> query_sales_orders(db::Database& db,
                                                                  const models::SalesOrderFilter& filter) {
    // The lock is held throughout, so the rows, their lines and their
    // invoices' freight are of one moment.
    auto g = db::lock_connection(db);
    const bool by_left = filter.sort_by && *filter.sort_by == "left";
    if (by_left && (filter.page || filter.per_page)) return left_ordered_page(db, g.conn(), filter);
    return list_with_left(g.conn(), filter);
}

Result<std::vector<std::int64_t>> sales_order_invoice_ids(db::Database& db, std::int64_t order_id) {
    auto g = db::lock_connection(db);
    auto r = repo::fetch_sales_order_invoice_ids(g.conn(), order_id);
    if (!r) return order_db_failure(r.error());
    return std::move(*r);
}

Result<std::vector<std::pair<std::int64_t, std::string>>> sales_order_invoice_refs(db::Database& db,
                                                                                  std::int64_t order_id) {
    auto g = db::lock_connection(db);
    auto r = repo::fetch_sales_order_invoice_refs(g.conn(), order_id);
    if (!r) return order_db_failure(r.error());
    return std::move(*r);
}

}  // namespace qv::sales
