// What the agings' document readers share: a statement stepped to its end,
// figures by document id read back in ascending id order, and the items made
// of a document's row or of unapplied credits.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "repositories/reports/aging_items.hpp"
#include "util/money.hpp"

namespace qv::repo::aging_pass {

// Runs `sql` with the as-of date as ?1 (none: a statement without it),
// handing each row to `row`.
template <class F>
DbResult<void> each_row(db::Connection& c, std::string_view sql, std::optional<std::string_view> as_of, F&& row) {
    auto st = c.prepare(sql);
    if (!st) return std::unexpected(st.error());
    if (as_of)
        if (auto b = st->bind_all_borrowed(*as_of); !b) return std::unexpected(b.error());
    for (;;) {
        auto has = st->step();
        if (!has) return std::unexpected(has.error());
        if (!*has) return {};
        if (auto r = row(*st); !r) return r;
    }
}

inline std::optional<double> optional_double(const db::Stmt& st, int col) {
    if (st.is_null(col)) return std::nullopt;
    return st.get_double(col);
}

// Figures by id, added in ascending id order and asked for in ascending id
// order: each question moves on from where the last one stopped, so a pass
// over every document reads them all once.
template <class V>
class ById {
public:
    // The figures of `id`, made when `id` is past the last one added.
    V& at_end(std::int64_t id) {
        if (rows_.empty() || rows_.back().first != id) rows_.emplace_back(id, V{});
        return rows_.back().second;
    }
    const V* find(std::int64_t id) {
        while (next_ < rows_.size() && rows_[next_].first < id) ++next_;
        return next_ < rows_.size() && rows_[next_].first == id ? &rows_[next_].second : nullptr;
    }

private:
    std::vector<std::pair<std::int64_t, V>> rows_;
    std::size_t next_ = 0;
};

// A document's payments: those dated by the as-of date summed (none: none
// had an amount), all of them summed (NULL amounts left out), and whether one
// is dated after it.
struct Payments {
    std::optional<double> by_date;
    double all = 0;
    bool later = false;
    // Those dated by the as-of date each brought home at the rate asked for
    // and rounded to cents, as each payment's posting relieved the document.
    std::int64_t home_cents_by_date = 0;
};

// The documents' payments read alongside the documents themselves: rows of
// (document id, dated by the as-of date, dated after it, amount) in document
// order, stepped only as far as the document asked for. Nothing is held but
// the current document's figures, so the pass over the documents and this one
// share the cache with nothing else (on a large book a list of every paid
// document's figures, written and read back, was as large as the index).
class PaymentsAlong {
public:
    // Prepares `sql` with the as-of date as ?1; `as_of` must outlive this.
    DbResult<void> open(db::Connection& c, std::string_view sql, std::string_view as_of) {
        auto st = c.prepare(sql);
        if (!st) return std::unexpected(st.error());
        if (auto b = st->bind_all_borrowed(as_of); !b) return std::unexpected(b.error());
        st_.emplace(std::move(*st));
        return next();
    }
    // The payments of `id` (nullptr: none), valid until the next call. Ids
    // are asked for in ascending order; rows of documents never asked for
    // are passed over.
    // `rate` brings each payment home (home_cents_by_date).
    DbResult<const Payments*> find(std::int64_t id, double rate = 1.0) {
        while (has_ && doc_ < id)
            if (auto n = next(); !n) return std::unexpected(n.error());
        if (!has_ || doc_ != id) return nullptr;
        current_ = Payments{};
        while (has_ && doc_ == id) {
            if (st_->get_int64(2) != 0) current_.later = true;
            if (!st_->is_null(3)) {
                const double amount = st_->get_double(3);
                current_.all += amount;
                if (st_->get_int64(1) != 0) {
                    current_.by_date = current_.by_date.value_or(0) + amount;
                    current_.home_cents_by_date += to_cents(amount * rate);
                }
            }
            if (auto n = next(); !n) return std::unexpected(n.error());
        }
        return &current_;
    }

private:
    DbResult<void> next() {
        auto has = st_->step();
        if (!has) return std::unexpected(has.error());
        has_ = *has;
        if (has_) doc_ = st_->get_int64(0);
        return {};
    }
    std::optional<db::Stmt> st_;
    bool has_ = false;
    std::int64_t doc_ = 0;
    Payments current_;
};

// Reads rows of (document id, a figure or NULL) in document order into `out`.
inline DbResult<void> read_figures(db::Connection& c, std::string_view sql, std::string_view as_of,
                                   ById<std::optional<double>>& out) {
    return each_row(c, sql, as_of, [&](const db::Stmt& st) -> DbResult<void> {
        out.at_end(st.get_int64(0)) = optional_double(st, 1);
        return {};
    });
}

// The rate that brings a document's own amounts home, as its postings used
// it: column `col` when it is a number above 0, else 1 (a home document, or
// one from before rates were kept).
inline double home_rate(const db::Stmt& st, int col) {
    if (st.is_null(col)) return 1.0;
    const double r = st.get_double(col);
    return std::isfinite(r) && r > 0 ? r : 1.0;
}

// What a document in another currency (rate not 1) leaves open at home, as
// its postings have it: its own amount (`gross`, less what is settled other
// than by payments: `others`) at its rate, less each payment dated by then at
// the same rate, each rounded to cents as posted. A home document (rate 1)
// gives `gross - others - payments` unchanged.
inline double home_open(double gross, double others, const Payments* pay, double rate) {
    if (rate == 1.0) return gross - (pay ? pay->by_date.value_or(0) : 0) - others;
    const std::int64_t cents = to_cents(gross * rate) - to_cents(others * rate) - (pay ? pay->home_cents_by_date : 0);
    return from_cents(cents);
}

// A document of the current row of `st` (party in `party_col`, due date in
// `due_col`) whose open amount is `left`: an item when it is open beyond half
// a cent and has a party.
inline DbResult<void> add_document(std::vector<AgingItem>& items, AgingBuckets& buckets, const db::Stmt& st,
                                   int party_col, int due_col, double left) {
    const auto cents = aging_open_cents(left);
    if (!cents || st.is_null(party_col)) return {};  // settled, or joins no party
    auto bucket = buckets.of_column(st, due_col);
    if (!bucket) return std::unexpected(bucket.error());
    items.push_back(AgingItem{st.get_int64(party_col), *cents, *bucket});
    return {};
}

// Unapplied credits, each due on the date itself and negative: the rows of
// `credits_sql` (credit id, party, amount, refunded by the date) in credit id
// order, less each credit's applications dated by then, from the rows of
// `applied_sql` (credit id, their sum or NULL) in credit id order. Both are
// read in passes, where a sum asked of each credit would seek its
// applications one credit at a time. A credit without an amount is not open.
inline DbResult<void> add_credits(db::Connection& c, std::string_view credits_sql, std::string_view applied_sql,
                                  std::string_view as_of, AgingBuckets& buckets, std::vector<AgingItem>& items) {
    ById<std::optional<double>> applied;
    if (auto r = read_figures(c, applied_sql, as_of, applied); !r) return r;
    auto due_now = buckets.of_text(as_of);
    if (!due_now) return std::unexpected(due_now.error());
    return each_row(c, credits_sql, as_of, [&](const db::Stmt& st) -> DbResult<void> {
        if (st.is_null(1) || st.is_null(2)) return {};
        const std::optional<double>* used = applied.find(st.get_int64(0));
        // As the sum in SQL would be: the amount less what is applied, less
        // what is refunded, the whole negated.
        const double left = st.get_double(2) - (used ? used->value_or(0) : 0) - st.get_double(3);
        if (const auto cents = aging_open_cents(-left)) items.push_back(AgingItem{st.get_int64(1), *cents, *due_now});
        return {};
    });
}

}  // namespace qv::repo::aging_pass
