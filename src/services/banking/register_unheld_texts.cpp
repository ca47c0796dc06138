#include "services/banking/register_unheld_texts.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "db/connection.hpp"
#include "db/page_cache.hpp"
#include "db/read_connection.hpp"
#include "db/register_keys.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_unheld_search.hpp"

namespace qv::banking {

namespace {

std::atomic<std::uint64_t> g_changes{0};

// Texts kept as they are read: one met again right after itself in its
// place (`slot`) is not kept twice.
class TextsBuilder {
public:
    enum Slot { kDescription, kVendor, kCustomer, kReference, kCheck, kPayLine, kPayee, kMemo, kNumber, kSlots };
    explicit TextsBuilder(UnheldTexts& out) : out_(out) {
        out_.text_start.push_back(0);
        out_.payee_start.push_back(0);
    }

    // Text `text` of the entry being read (a NULL one is none), searched
    // for the needle's first run anywhere (`hold`) or where a match starts.
    void add(std::optional<std::string_view> text, bool hold, int slot) {
        if (!text) return;
        Last& last = last_[static_cast<std::size_t>(slot)];
        if (!last.known || last.raw != *text) {
            last.known = true;
            last.raw.assign(*text);
            const bool any = !register_text_lowered_alone(*text, lowered_);
            last.number = static_cast<std::uint32_t>(out_.text_any.size());
            out_.lowered += lowered_;
            out_.text_start.push_back(static_cast<std::uint32_t>(out_.lowered.size()));
            out_.text_any.push_back(any ? 1 : 0);
        }
        out_.text_ref.push_back(last.number * 2 + (hold ? 1 : 0));
    }

    // The entry's payee as written.
    std::uint32_t payee(std::string_view text) {
        if (!payee_.known || payee_.raw != text) {
            payee_.known = true;
            payee_.raw.assign(text);
            payee_.number = static_cast<std::uint32_t>(out_.payee_start.size() - 1);
            out_.payees += text;
            out_.payee_start.push_back(static_cast<std::uint32_t>(out_.payees.size()));
        }
        return payee_.number;
    }

private:
    struct Last {
        bool known = false;
        std::string raw;
        std::uint32_t number = 0;
    };
    UnheldTexts& out_;
    std::array<Last, kSlots> last_;
    Last payee_;
    std::string lowered_;
};

constexpr std::string_view kPaycheck = "Paycheck #";

}  // namespace

std::uint64_t register_keys_changes() { return g_changes.load(std::memory_order_acquire); }
void note_register_keys_change() { g_changes.fetch_add(1, std::memory_order_acq_rel); }

std::size_t UnheldTexts::first_after(std::int64_t id) const {
    return static_cast<std::size_t>(std::upper_bound(ids.begin(), ids.end(), id) - ids.begin());
}

std::size_t UnheldTexts::place_of(std::int64_t id) const {
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    return at != ids.end() && *at == id ? static_cast<std::size_t>(at - ids.begin()) : ids.size();
}

std::pair<const std::uint32_t*, const std::uint32_t*> UnheldTexts::of_day(std::int32_t d) const {
    const auto [from, to] = std::equal_range(by_day.begin(), by_day.end(), d, [this](auto a, auto b) {
        if constexpr (std::is_same_v<decltype(a), std::int32_t>) return a < day[b];
        else return day[a] < b;
    });
    return {by_day.data() + (from - by_day.begin()), by_day.data() + (to - by_day.begin())};
}

std::size_t UnheldTexts::bytes() const {
    return ids.size() * (8 + 4 + 4 + 4 + 1 + 4 + 4 + 4) + line_id.size() * 24 + text_ref.size() * 4 + lowered.size() +
           text_start.size() * 4 + text_any.size() + payees.size() + payee_start.size() * 4;
}

UnheldTextsUse unheld_texts_use(db::Database& db) {
    return UnheldTextsUse{&db, &db.shared_state<UnheldTextsStore>(), register_keys_changes()};
}

UnheldTextsStore::~UnheldTextsStore() {
    stop = true;
    if (reader.joinable()) reader.join();
}

void wait_for_unheld_texts(UnheldTextsStore& store) {
    std::thread done;
    {
        std::lock_guard<std::mutex> hold(store.mutex);
        done.swap(store.reader);
    }
    if (done.joinable()) done.join();
}

void forget_unheld_texts(UnheldTextsStore& store) {
    std::shared_ptr<const UnheldTexts> gone;
    std::lock_guard<std::mutex> hold(store.mutex);
    gone.swap(store.kept);
}

namespace {

// The kept inputs of the entries after `after` through `upto` (by_day not
// made yet, the vectors not fitted); none when an index the read needs is
// missing or `stop` was set meanwhile. Every 1,024 rows read adds 1,024 to
// `rows` (when given).
Result<std::shared_ptr<UnheldTexts>> read_texts_range(db::Connection& conn, std::int64_t ledger, std::int64_t after,
                                                      std::int64_t upto, const std::atomic<bool>* stop,
                                                      std::atomic<std::uint64_t>* read_rows) {
    std::size_t rows = 0;
    // Every 1,024 rows read, whether the read is to stop.
    const auto stopped = [&] {
        if ((++rows & 1023) != 0) return false;
        if (read_rows) read_rows->fetch_add(1024, std::memory_order_relaxed);
        return stop && stop->load();
    };
    using Texts = std::shared_ptr<UnheldTexts>;
    auto out = std::make_shared<UnheldTexts>();
    out->ledger = ledger;
    out->after = after;
    UnheldTexts& o = *out;
    // The register details of the entries after `after`, by entry.
    struct Details {
        std::int64_t entry;
        std::optional<std::string> payee, memo, number;
    };
    std::vector<Details> details;
    {
        auto st = conn.prepare(
            "SELECT journal_entry_id, payee, memo, check_number FROM bank_register_details WHERE journal_entry_id > "
            "?1 AND journal_entry_id <= ?2 ORDER BY journal_entry_id");
        if (!st) return fail(AppError::from_sqlite(st.error()));
        if (auto b = st->bind_all(after, upto); !b) return fail(AppError::from_sqlite(b.error()));
        for (;;) {
            auto has = st->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            if (!*has) break;
            details.push_back(Details{st->get_int64(0), st->get_optional_text(1), st->get_optional_text(2),
                                      st->get_optional_text(3)});
        }
    }
    // The account's lines of posted entries from the index holding their
    // amounts, in entry order (an entry's by line id once read), each with
    // its entry's head (looked up by id: the entries next to one another
    // are mostly the account's).
    auto lines = conn.prepare(
        "SELECT l.journal_entry_id, l.id, l.debit_amount, l.credit_amount, je.entry_date, je.description, "
        "je.source_type, je.vendor_id, je.customer_id, CASE WHEN je.source_type IN ('bank_register', "
        "'bank_transaction') THEN (SELECT COUNT(*) FROM journal_entry_lines o WHERE o.journal_entry_id = je.id) ELSE "
        "0 END, CASE je.source_type WHEN 'bill_payment' THEN (SELECT reference_number FROM bill_payments WHERE id = "
        "je.source_id) WHEN 'payment' THEN (SELECT reference_number FROM payments WHERE id = je.source_id) END FROM "
        "journal_entry_lines l INDEXED BY qv_perf_journal_lines_account_order CROSS JOIN journal_entries je ON je.id "
        "= l.journal_entry_id WHERE l.account_id = ?1 AND l.journal_entry_id > ?2 AND l.journal_entry_id <= ?3 AND "
        "(l.credit_amount IS NULL OR l.credit_amount IS NOT NULL) AND je.is_posted = 1 ORDER BY l.account_id, "
        "l.journal_entry_id, l.line_order, l.id");
    if (!lines) return Texts{};  // the index is not in the file
    auto vendor = conn.prepare("SELECT company_name FROM vendors WHERE id = ?1");
    auto customer = conn.prepare("SELECT company_name, first_name, last_name FROM customers WHERE id = ?1");
    auto checks = conn.prepare("SELECT check_number FROM vendor_payments WHERE journal_entry_id = ?1");
    auto pay_lines = conn.prepare(
        "SELECT description FROM journal_entry_lines WHERE journal_entry_id = ?1 AND account_id = ?2");
    if (!vendor || !customer || !checks || !pay_lines) return fail(AppError::from_sqlite(conn.last_error(1)));
    // Room for the entries of the range were they all the account's, as
    // in a large read's pieces they mostly are, up to 16,384 of them (some
    // 1 MB; a piece of more entries, or an open range, grows as it reads).
    {
        const auto span = static_cast<std::size_t>(std::clamp<std::int64_t>(upto - after, 0, 1 << 14));
        o.ids.reserve(span);
        o.day.reserve(span);
        o.split_lines.reserve(span);
        o.split_kind.reserve(span);
        o.payee_of.reserve(span);
        o.line_at.reserve(span + 1);
        o.text_at.reserve(span + 1);
        o.line_id.reserve(span);
        o.debit.reserve(span);
        o.credit.reserve(span);
        o.text_ref.reserve(span + span / 4);
    }
    TextsBuilder texts(o);
    std::unordered_map<std::int64_t, std::optional<std::string>> vendors;
    std::unordered_map<std::int64_t, std::array<std::optional<std::string>, 3>> customers;
    std::size_t d = 0;  // the next details row
    std::optional<std::string> last_date;
    std::int32_t last_day = UnheldTexts::kOddDay;
    // The texts of entry `id`, whose head is `h`'s columns from 4 on.
    const auto take = [&](db::Stmt& h, std::int64_t id) -> Status {
        o.text_at.push_back(static_cast<std::uint32_t>(o.text_ref.size()));
        // A run of entries shares one date.
        const auto date = h.optional_text_view(4);
        if (!date) {
            o.day.push_back(UnheldTexts::kOddDay);
        } else {
            if (!last_date || *last_date != *date) {
                last_date = std::string(*date);
                last_day = UnheldTexts::kOddDay;
                if (const auto number = db::register_day_number(*date);
                    number && db::register_day_text(*number) == *date)
                    last_day = static_cast<std::int32_t>(*number);
            }
            o.day.push_back(last_day);
        }
        const std::string_view source = h.optional_text_view(6).value_or(std::string_view());
        o.split_kind.push_back(source == "bank_register" || source == "bank_transaction" ? 1 : 0);
        o.split_lines.push_back(static_cast<std::uint32_t>(h.get_int64(9)));
        while (d < details.size() && details[d].entry < id) ++d;
        const Details* own = d < details.size() && details[d].entry == id ? &details[d] : nullptr;
        // A description is searched in parts for a paycheck's and a
        // register entry's without its details' type (every details row has one).
        const auto description = h.optional_text_view(5);
        if (description)
            texts.add(description,
                      description->find(kPaycheck) != std::string_view::npos || (source == "bank_register" && !own),
                      TextsBuilder::kDescription);
        if (const auto v = h.get_optional_int64(7)) {
            auto found = vendors.find(*v);
            if (found == vendors.end()) {
                vendor->reset();
                if (auto b = vendor->bind_all(*v); !b) return fail(AppError::from_sqlite(b.error()));
                auto has = vendor->step();
                if (!has) return fail(AppError::from_sqlite(has.error()));
                found = vendors.emplace(*v, *has ? vendor->get_optional_text(0) : std::nullopt).first;
            }
            if (found->second) texts.add(std::string_view(*found->second), false, TextsBuilder::kVendor);
        }
        if (const auto c = h.get_optional_int64(8)) {
            auto found = customers.find(*c);
            if (found == customers.end()) {
                customer->reset();
                if (auto b = customer->bind_all(*c); !b) return fail(AppError::from_sqlite(b.error()));
                auto has = customer->step();
                if (!has) return fail(AppError::from_sqlite(has.error()));
                std::array<std::optional<std::string>, 3> names;
                if (*has)
                    for (int i = 0; i < 3; ++i) names[static_cast<std::size_t>(i)] = customer->get_optional_text(i);
                found = customers.emplace(*c, std::move(names)).first;
            }
            for (const auto& name : found->second)
                if (name) texts.add(std::string_view(*name), true, TextsBuilder::kCustomer);
        }
        texts.add(h.optional_text_view(10), false, TextsBuilder::kReference);  // a bill payment's or payment's
        if (source == "vendor_payment") {
            checks->reset();
            if (auto b = checks->bind_all(id); !b) return fail(AppError::from_sqlite(b.error()));
            for (;;) {
                auto has = checks->step();
                if (!has) return fail(AppError::from_sqlite(has.error()));
                if (!*has) break;
                texts.add(checks->optional_text_view(0), false, TextsBuilder::kCheck);
            }
        }
        if (source == "payroll" || source == "paycheck_void" || source == "payroll_void") {
            pay_lines->reset();
            if (auto b = pay_lines->bind_all(id, ledger); !b) return fail(AppError::from_sqlite(b.error()));
            for (;;) {
                auto has = pay_lines->step();
                if (!has) return fail(AppError::from_sqlite(has.error()));
                if (!*has) break;
                const auto text = pay_lines->optional_text_view(0);
                texts.add(text, text && text->find(kPaycheck) != std::string_view::npos, TextsBuilder::kPayLine);
            }
        }
        std::uint32_t payee = UnheldTexts::kNone;
        if (own) {
            int slot = TextsBuilder::kPayee;
            for (const auto* t : {&own->payee, &own->memo, &own->number}) {
                if (*t) texts.add(std::string_view(**t), false, slot);
                ++slot;
            }
            // Its lines' payee (every details row has a type).
            if (source == "bank_register" && own->payee) payee = texts.payee(*own->payee);
        }
        o.payee_of.push_back(payee);
        return {};
    };
    if (auto b = lines->bind_all(ledger, after, upto); !b) return fail(AppError::from_sqlite(b.error()));
    for (;;) {
        auto has = lines->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        if (stopped()) return Texts{};
        const std::int64_t entry = lines->get_int64(0);
        if (o.ids.empty() || o.ids.back() != entry) {
            o.ids.push_back(entry);
            o.line_at.push_back(static_cast<std::uint32_t>(o.line_id.size()));
            if (auto r = take(*lines, entry); !r) return fail(r.error());
        }
        o.line_id.push_back(lines->get_int64(1));
        o.debit.push_back(lines->get_double(2));
        o.credit.push_back(lines->get_double(3));
    }
    o.line_at.push_back(static_cast<std::uint32_t>(o.line_id.size()));
    o.text_at.push_back(static_cast<std::uint32_t>(o.text_ref.size()));
    // An entry's lines by id.
    for (std::size_t k = 0; k < o.ids.size(); ++k) {
        const auto from = o.line_at[k], to = o.line_at[k + 1];
        if (to - from < 2 || std::is_sorted(o.line_id.begin() + from, o.line_id.begin() + to)) continue;
        std::vector<std::size_t> order(to - from);
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = from + i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return o.line_id[a] < o.line_id[b]; });
        std::vector<std::int64_t> ids;
        std::vector<double> debits, credits;
        for (const auto i : order) {
            ids.push_back(o.line_id[i]);
            debits.push_back(o.debit[i]);
            credits.push_back(o.credit[i]);
        }
        std::copy(ids.begin(), ids.end(), o.line_id.begin() + from);
        std::copy(debits.begin(), debits.end(), o.debit.begin() + from);
        std::copy(credits.begin(), credits.end(), o.credit.begin() + from);
    }
    return out;
}

// Appends `part` (the entries after `to`'s) to `to`: its lines, texts and
// payees numbered after `to`'s.
void append_texts(UnheldTexts& to, const UnheldTexts& part) {
    const auto lines = static_cast<std::uint32_t>(to.line_id.size());
    const auto refs = static_cast<std::uint32_t>(to.text_ref.size());
    const auto texts = static_cast<std::uint32_t>(to.texts());
    const auto text_bytes = static_cast<std::uint32_t>(to.lowered.size());
    const auto payees = static_cast<std::uint32_t>(to.payee_start.size() - 1);
    const auto payee_bytes = static_cast<std::uint32_t>(to.payees.size());
    const auto add = [](auto& into, const auto& from) { into.insert(into.end(), from.begin(), from.end()); };
    add(to.ids, part.ids);
    add(to.day, part.day);
    add(to.split_lines, part.split_lines);
    add(to.split_kind, part.split_kind);
    add(to.line_id, part.line_id);
    add(to.debit, part.debit);
    add(to.credit, part.credit);
    add(to.text_any, part.text_any);
    to.lowered += part.lowered;
    to.payees += part.payees;
    // Each table of places has one more than its entries: the first of the
    // part's is the last of `to`'s.
    to.line_at.pop_back();
    to.text_at.pop_back();
    for (const auto at : part.line_at) to.line_at.push_back(at + lines);
    for (const auto at : part.text_at) to.text_at.push_back(at + refs);
    for (const auto ref : part.text_ref) to.text_ref.push_back(ref + texts * 2);
    for (std::size_t t = 1; t < part.text_start.size(); ++t) to.text_start.push_back(part.text_start[t] + text_bytes);
    for (std::size_t p = 1; p < part.payee_start.size(); ++p)
        to.payee_start.push_back(part.payee_start[p] + payee_bytes);
    for (const auto p : part.payee_of) to.payee_of.push_back(p == UnheldTexts::kNone ? p : p + payees);
}

// The entries' places by day, and every vector fitted to its size.
void finish_texts(UnheldTexts& o) {
    // By day, then place: counted out when the days span a few years, as
    // they mostly do.
    std::int32_t low = std::numeric_limits<std::int32_t>::max(), high = std::numeric_limits<std::int32_t>::min();
    std::size_t dated = 0;
    for (const auto d : o.day)
        if (d != UnheldTexts::kOddDay) {
            low = std::min(low, d);
            high = std::max(high, d);
            ++dated;
        }
    o.by_day.resize(dated);
    if (dated > 0 && static_cast<std::int64_t>(high) - low < (std::int64_t{1} << 20)) {
        std::vector<std::uint32_t> next(static_cast<std::size_t>(high - low) + 2, 0);
        for (const auto d : o.day)
            if (d != UnheldTexts::kOddDay) ++next[static_cast<std::size_t>(d - low) + 1];
        for (std::size_t i = 1; i < next.size(); ++i) next[i] += next[i - 1];
        for (std::size_t k = 0; k < o.ids.size(); ++k)
            if (const auto d = o.day[k]; d != UnheldTexts::kOddDay)
                o.by_day[next[static_cast<std::size_t>(d - low)]++] = static_cast<std::uint32_t>(k);
    } else {
        std::size_t at = 0;
        for (std::size_t k = 0; k < o.ids.size(); ++k)
            if (o.day[k] != UnheldTexts::kOddDay) o.by_day[at++] = static_cast<std::uint32_t>(k);
        std::stable_sort(o.by_day.begin(), o.by_day.end(),
                         [&o](std::uint32_t a, std::uint32_t b) { return o.day[a] < o.day[b]; });
    }
    // No copy made of those about as large as they need be (a merge's).
    const auto fit = [](auto& v) {
        if (v.capacity() > v.size() + v.size() / 8) v.shrink_to_fit();
    };
    for (auto* v : {&o.line_at, &o.text_at, &o.split_lines, &o.by_day, &o.text_start, &o.payee_of, &o.payee_start,
                    &o.text_ref})
        fit(*v);
    fit(o.ids);
    fit(o.day);
    fit(o.split_kind);
    fit(o.text_any);
    fit(o.line_id);
    fit(o.debit);
    fit(o.credit);
    fit(o.lowered);
    fit(o.payees);
}

// Room made in `to` for `scale` times what `sample` holds (the first part
// of a read in pieces; a part more than that makes room itself).
void reserve_for(UnheldTexts& to, const UnheldTexts& sample, double scale) {
    const auto times = [scale](std::size_t n) { return static_cast<std::size_t>(static_cast<double>(n) * scale) + 1; };
    const std::size_t entries = times(sample.size()), lines = times(sample.line_id.size()),
                      refs = times(sample.text_ref.size()), texts = times(sample.texts()),
                      text_bytes = times(sample.lowered.size()), payees = times(sample.payee_start.size() - 1),
                      payee_bytes = times(sample.payees.size());
    to.ids.reserve(entries);
    to.day.reserve(entries);
    to.split_lines.reserve(entries);
    to.split_kind.reserve(entries);
    to.payee_of.reserve(entries);
    to.line_at.reserve(entries + 1);
    to.text_at.reserve(entries + 1);
    to.line_id.reserve(lines);
    to.debit.reserve(lines);
    to.credit.reserve(lines);
    to.text_ref.reserve(refs);
    to.text_any.reserve(texts);
    to.text_start.reserve(texts + 1);
    to.lowered.reserve(text_bytes);
    to.payee_start.reserve(payees + 1);
    to.payees.reserve(payee_bytes);
}

}  // namespace

Result<std::shared_ptr<UnheldTexts>> read_unheld_texts(db::Connection& conn, std::int64_t ledger, std::int64_t after,
                                                       const std::atomic<bool>* stop) {
    auto read = read_texts_range(conn, ledger, after, std::numeric_limits<std::int64_t>::max(), stop, nullptr);
    if (read && *read) finish_texts(**read);
    return read;
}

int unheld_texts_slices(std::int64_t span) {
    const unsigned cores = std::thread::hardware_concurrency();
    const std::int64_t most = std::clamp<std::int64_t>(cores > 1 ? cores - 1 : 1, 1, kMostUnheldTextsSlices);
    return static_cast<int>(std::clamp<std::int64_t>(span / kUnheldTextsSliceSpan + 1, 1, most));
}

Result<std::shared_ptr<UnheldTexts>> read_unheld_texts_in_slices(std::int64_t ledger, const UnheldTextsSlices& how) {
    using Texts = std::shared_ptr<UnheldTexts>;
    const std::size_t k = how.conns.size();
    if (k == 0) return Texts{};
    // What the first connection's read finds: the entry the account is held
    // through (none: it may not be read, or the read failed) and the last
    // entry of all (the last of the account's would cost a walk of its lines).
    struct Plan {
        std::optional<std::int64_t> through;
        std::int64_t top = 0;
    };
    std::promise<Plan> planned;
    std::shared_future<Plan> plan = planned.get_future().share();
    // The ids are read in kPiecesPerSlice pieces a connection, each taken
    // by the next connection free (so that one slow to open or to read
    // leaves its share to the others), and put together in id order.
    const std::size_t pieces = k == 1 ? 1 : k * kPiecesPerSlice;
    const auto bounds = [pieces](const Plan& p, std::size_t i) {
        const std::int64_t span = std::max<std::int64_t>(p.top - *p.through, 0);
        const auto at = [&](std::size_t j) {
            const auto n = static_cast<std::int64_t>(pieces), m = static_cast<std::int64_t>(j);
            return *p.through + span / n * m + span % n * m / n;  // span * m / n, with no overflow
        };
        return std::pair{at(i), i + 1 == pieces ? std::numeric_limits<std::int64_t>::max() : at(i + 1)};
    };
    std::vector<Result<Texts>> parts(pieces, Texts{});
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[pieces]);
    for (std::size_t i = 0; i < pieces; ++i) done[i] = false;
    std::atomic<std::size_t> next{0};
    // The pieces read so far, put together in order by the first
    // connection's thread between its own pieces, and once all are read.
    auto out = std::make_shared<UnheldTexts>();
    out->ledger = ledger;
    out->line_at.push_back(0);
    out->text_at.push_back(0);
    out->text_start.push_back(0);
    out->payee_start.push_back(0);
    std::size_t merged = 0;
    bool whole = true;  // every piece merged so far was read
    const auto merge_done = [&] {
        for (; merged < pieces && done[merged].load(std::memory_order_acquire); ++merged) {
            Result<Texts>& part = parts[merged];
            if (!part || !*part) {
                whole = false;
                continue;
            }
            if (merged == 0) reserve_for(*out, **part, static_cast<double>(pieces) * 1.1);
            if (whole) append_texts(*out, **part);
            part = Texts{};  // its memory let go at once
        }
    };
    const auto read_pieces = [&](db::Connection& conn, const Plan& p, bool merges) -> Status {
        for (std::size_t i = next.fetch_add(1); i < pieces; i = next.fetch_add(1)) {
            const auto [after, upto] = bounds(p, i);
            parts[i] = read_texts_range(conn, ledger, after, upto, how.stop, how.rows);
            const bool read = parts[i] && *parts[i];
            done[i].store(true, std::memory_order_release);
            if (!read) return {};
            if (merges) merge_done();
        }
        return {};
    };
    // Each connection's read agrees with the first's on what the account
    // is held through (a write between their starts marks what it touched,
    // and so changes that answer).
    std::vector<char> agreed(k, 0);
    // The other connections on threads of their own, each opened meanwhile
    // (several milliseconds), then reading once the plan is made.
    std::vector<std::thread> others;
    others.reserve(k - 1);
    for (std::size_t c = 1; c < k; ++c)
        others.emplace_back([&, c] {
            if (!*how.conns[c] && how.open) *how.conns[c] = how.open();
            const Plan& p = plan.get();
            if (!p.through || !*how.conns[c]) return;
            db::Connection& conn = **how.conns[c];
            (void)db::with_transaction(conn, [&]() -> Status {
                if (register_keys_through_as_kept(conn, ledger) != p.through) return {};
                agreed[c] = 1;
                return read_pieces(conn, p, false);
            });
        });
    Plan first;
    if (!*how.conns[0] && how.open) *how.conns[0] = how.open();
    Status status;
    if (*how.conns[0]) {
        db::Connection& conn = **how.conns[0];
        status = db::with_transaction(conn, [&]() -> Status {
            const auto through = register_keys_through_as_kept(conn, ledger);
            if (!through || *through == std::numeric_limits<std::int64_t>::max()) return {};
            auto top = conn.query_row("SELECT COALESCE(MAX(id), 0) FROM journal_entries",
                                      [](db::Stmt& s) { return s.get_int64(0); });
            if (!top) return fail(AppError::from_sqlite(top.error()));
            first = Plan{through, *top};
            agreed[0] = 1;
            if (how.first_began) how.first_began();
            planned.set_value(first);
            return read_pieces(conn, first, true);
        });
    }
    if (!first.through) planned.set_value(Plan{});
    for (auto& t : others) t.join();
    if (!status) return fail(status.error());
    // A piece left by a connection that stopped reading is none.
    for (std::size_t i = 0; i < pieces; ++i) done[i] = true;
    for (auto& part : parts)
        if (!part) return fail(part.error());
    for (std::size_t c = 0; c < k; ++c)
        if (!agreed[c]) return Texts{};
    merge_done();
    if (!whole || merged < pieces) return Texts{};
    out->after = *first.through;
    finish_texts(*out);
    return out;
}

namespace {

// The read in the background of ledger account `ledger`'s kept texts, in
// `slices` slices on the store's own connections (db/read_connection.hpp),
// each in a read transaction of its own: of the entries after the one the
// account is held through then, when nothing is marked for the keys to
// take in; kept unless a refresh took in a change since the read began.
void read_in_background(db::Database& db, UnheldTextsStore& store, std::int64_t ledger, int slices) {
    const auto k = static_cast<std::size_t>(std::max(slices, 1));
    if (store.slice_conns.size() < k - 1) store.slice_conns.resize(k - 1);
    UnheldTextsSlices how;
    how.conns.push_back(&store.conn);
    for (std::size_t i = 0; i + 1 < k; ++i) how.conns.push_back(&store.slice_conns[i]);
    // Each slice's share of the one reader's page cache.
    const std::int64_t cache_kib = std::max<std::int64_t>(db::kCompanyCacheKib / static_cast<std::int64_t>(k), 1024);
    std::function<std::unique_ptr<db::Connection>()> open;
    {
        std::lock_guard<std::mutex> hold(store.mutex);
        open = store.open_slice;
    }
    how.open = [&db, open, cache_kib]() -> std::unique_ptr<db::Connection> {
        auto conn = open ? open() : db::open_own_reading_connection(db);
        if (conn) (void)conn->exec_batch("PRAGMA cache_size = -" + std::to_string(cache_kib));
        return conn;
    };
    how.stop = &store.stop;
    how.rows = &store.rows_read;
    // The read's pace is timed from its first row on (the connections'
    // opening aside).
    how.first_began = [&store] {
        std::lock_guard<std::mutex> hold(store.mutex);
        store.began = std::chrono::steady_clock::now();
    };
    const std::uint64_t changes = register_keys_changes();
    auto read = read_unheld_texts_in_slices(ledger, how);
    std::lock_guard<std::mutex> hold(store.mutex);
    if (read && *read && !store.stop) {
        (*read)->changes = changes;
        if (register_keys_changes() == changes) store.kept = std::move(*read);
    }
    store.reading = false;
    store.ended.notify_all();
}

// The last entry of all, as `conn` reads the books (no later one has a
// line on any account); 0 when there is none or the read failed.
std::int64_t last_entry_of(db::Connection& conn) {
    auto top = conn.query_row("SELECT COALESCE(MAX(id), 0) FROM journal_entries",
                              [](db::Stmt& s) { return s.get_int64(0); });
    return top ? *top : 0;
}

// Under the store's mutex: starts the background read of ledger account
// `ledger`'s texts, of the entries after about `through` up to `top`,
// unless one is under way or the store is stopping.
void start_reading(db::Database& db, UnheldTextsStore& store, std::int64_t ledger, std::int64_t through,
                   std::int64_t top) {
    if (store.reading || store.stop) return;
    if (store.reader.joinable()) store.reader.join();  // ended: it let go of `reading`
    const std::int64_t span = std::max<std::int64_t>(top - through, 0);
    const int slices = store.slices > 0 ? store.slices : unheld_texts_slices(span);
    store.reading = true;
    store.reading_ledger = ledger;
    store.began = std::chrono::steady_clock::now();
    store.rows_read = 0;
    store.rows_expected = static_cast<std::uint64_t>(span);  // the lines' walk, each with its entry
    store.reader = std::thread(read_in_background, std::ref(db), std::ref(store), ledger, slices);
}

// The least time of rows read that tells the read's pace.
constexpr std::chrono::milliseconds kPaceSample{10};

// Under the store's mutex (`hold`): waits for the read under way of
// ledger account `ledger`'s texts when it looks to end within the time the
// page's own read would take (its entries at kOwnReadPerEntry, from
// kWorthWaitingFor to kMostWaitForTexts), and kMostWaitForTexts at most.
void wait_when_nearly_read(UnheldTextsStore& store, std::unique_lock<std::mutex>& hold, std::int64_t ledger) {
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + kMostWaitForTexts;
    const auto worth = std::clamp<clock::duration>(
        kOwnReadPerEntry * static_cast<std::int64_t>(std::min<std::uint64_t>(store.rows_expected, 1u << 30)),
        kWorthWaitingFor, kMostWaitForTexts);
    while (store.reading && store.reading_ledger == ledger) {
        const auto now = clock::now();
        if (now >= until) return;
        const std::uint64_t done = store.rows_read.load(std::memory_order_relaxed);
        const auto spent = now - store.began;
        // The time left at the pace so far; before the first rows are read
        // (the connections opening yet) the pace is waited for, as long as
        // `worth` from the read's start, and then told from kPaceSample of
        // rows at least (the slices' first rows come a few at a time as
        // each begins).
        if (done == 0 || spent < kPaceSample) {
            if (spent > worth) return;
        } else {
            const double left = done >= store.rows_expected
                                    ? 0.0
                                    : static_cast<double>(store.rows_expected - done) / static_cast<double>(done);
            if (std::chrono::duration<double>(spent) * left > worth) return;
        }
        store.ended.wait_until(hold, std::min(until, now + std::chrono::milliseconds(2)));
    }
}

}  // namespace

void read_unheld_texts_ahead(db::Database& db, db::Connection& books, std::int64_t ledger, std::int64_t through) {
    if (through < 0 || through == std::numeric_limits<std::int64_t>::max() || !books.autocommit()) return;
    UnheldTextsStore& store = db.shared_state<UnheldTextsStore>();
    {
        std::lock_guard<std::mutex> hold(store.mutex);
        if (store.reading || store.stop) return;
        if (store.kept && store.kept->ledger == ledger && store.kept->changes == register_keys_changes() &&
            store.kept->after <= through)
            return;
    }
    // The slices' connections are opened from the books' source, found now
    // (under the lock) once for all.
    std::optional<db::ReadingSource> source;
    bool known = false;
    {
        std::lock_guard<std::mutex> hold(store.mutex);
        known = static_cast<bool>(store.open_slice);
    }
    if (!known) {
        source = db::reading_source(books);
        if (!source) return;  // no reading connection for these books
    }
    const std::int64_t top = last_entry_of(books);
    std::lock_guard<std::mutex> hold(store.mutex);
    if (!store.open_slice && source)
        store.open_slice = [source = *source] { return db::open_own_reading_connection(source); };
    start_reading(db, store, ledger, through, top);
}

Result<std::shared_ptr<const UnheldTexts>> unheld_texts_for(db::Connection& conn, const UnheldTextsUse& use,
                                                           std::int64_t ledger, std::int64_t through, bool wait) {
    using Kept = std::shared_ptr<const UnheldTexts>;
    if (!use.store) return Kept{};
    // Nothing marked for the keys to take in, as this read sees the books.
    if (register_keys_through_as_kept(conn, ledger) != through) return Kept{};
    const std::uint64_t now = register_keys_changes();
    // Read before the last change taken in (`now`, and as counted before
    // this read began): each of those changes was in this read when it was
    // taken in (this read finds none left), and none was in theirs; so
    // nothing the kept texts hold has changed between their read and this one.
    const auto current = [&](const Kept& kept) {
        return kept && kept->ledger == ledger && kept->changes == now && kept->changes == use.changes &&
               kept->after <= through;
    };
    std::unique_lock<std::mutex> hold(use.store->mutex);
    if (current(use.store->kept)) return use.store->kept;
    // A read under way and nearly done is waited for rather than this
    // page's read of every entry not yet held.
    if (wait) wait_when_nearly_read(*use.store, hold, ledger);
    if (current(use.store->kept)) return use.store->kept;
    // Read again, off this page's way.
    if (use.db) {
        hold.unlock();
        const std::int64_t top = last_entry_of(conn);
        hold.lock();
        start_reading(*use.db, *use.store, ledger, through, top);
    }
    return Kept{};
}

}  // namespace qv::banking
