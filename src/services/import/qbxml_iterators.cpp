/*
 * Hands out a long query answer in pages. Start stores the full row list in the context under a
 * new id and returns the first page; Continue finds that entry and takes more rows from its front;
 * Stop drops it. The rows are those gathered at Start, so later pages do not query again, and the
 * id works only with the context that holds the entry.
 */
#include "services/import/qbxml_iterators.hpp"

#include <algorithm>
#include <charconv>

#include "services/import/qbxml_refs.hpp"
#include "services/import/xml_paths.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"
#include "util/uuid.hpp"

namespace qv::imports {

namespace {

// The view points into the request's own text, so the request must outlive it.
std::optional<std::string_view> iterator_attribute(const XmlElement& request, std::string_view name) {
    for (const auto& [key, value] : request.attributes)
        if (util::ascii_iequal(key, name)) return util::trim_unicode_space(value);
    return std::nullopt;
}

// MaxReturned as a signed 64-bit decimal (an optional "+"), else none.
std::optional<std::int64_t> iterator_batch(const XmlElement& request) {
    const auto text = xml_path_text(request, {"MaxReturned"});
    if (!text) return std::nullopt;
    std::string_view t = *text;
    // std::from_chars does not accept a leading plus, so it is removed first.
    if (t.starts_with('+')) t.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

// Moves the first `batch` rows of `rest` (all of them for a negative batch) into the page.
void take_batch(QbxmlIteratorPage& page, std::vector<QbxmlIteratorRow>& rest, std::int64_t batch) {
    const std::size_t n =
        batch < 0 ? rest.size() : std::min(rest.size(), static_cast<std::size_t>(batch));
    // The rows are copied out before the erase removes them. With five rows left and a batch of 2,
    // the page gets two and `remaining` becomes 3; a batch of 0 gives an empty page and leaves all
    // five.
    page.rows.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
    rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
    page.remaining = static_cast<std::int64_t>(rest.size());
}

}  // namespace

QbxmlIteration qbxml_iteration(const XmlElement& request) {
    const auto v = iterator_attribute(request, "iterator");
    if (!v) return QbxmlIteration::None;
    if (util::ascii_iequal(*v, "Start")) return QbxmlIteration::Start;
    if (util::ascii_iequal(*v, "Continue")) return QbxmlIteration::Continue;
    if (util::ascii_iequal(*v, "Stop")) return QbxmlIteration::Stop;
    // An unknown value is treated like a missing attribute.
    return QbxmlIteration::None;
}

// Call it with Start, Continue or Stop: None would take the Continue path. `all` is used only for
// Start, and the other modes ignore it.
QbxmlIteratorPage qbxml_iterator_page(QbxmlContext& ctx, const XmlElement& request, QbxmlIteration mode,
                                      std::vector<QbxmlIteratorRow> all, std::int64_t default_batch) {
    QbxmlIteratorPage page;
    if (mode == QbxmlIteration::Start) {
        // The batch size is stored with the rows so that a Continue without MaxReturned keeps the
        // size chosen at Start.
        QbxmlIterator it{request.name, std::move(all), iterator_batch(request).value_or(default_batch)};
        take_batch(page, it.rest, it.batch);
        page.iterator_id = "{" + new_uuid_v4() + "}";
        // Stored after the first page is taken, so the entry holds only the rows still to be sent.
        ctx.iterators.emplace_back(page.iterator_id, std::move(it));
        return page;
    }
    const std::string id(iterator_attribute(request, "iteratorID").value_or(""));
    auto found = std::find_if(ctx.iterators.begin(), ctx.iterators.end(),
                              [&](const auto& entry) { return entry.first == id; });
    // The request name must match too, so an id begun by one kind of query cannot be continued or
    // stopped by another. The end test comes first because `found` may not be read otherwise.
    if (found == ctx.iterators.end() || found->second.request != request.name) {
        page.refusal = qbxml_refusal(3000, "The iteratorID \"" + id + "\" names no " + request.name +
                                               " iterator of this sync. Start the query again with "
                                               "iterator=\"Start\".");
        return page;
    }
    page.iterator_id = id;
    if (mode == QbxmlIteration::Stop) {
        // Stop returns the id without rows; the erase makes `found` invalid, hence the return at
        // once.
        ctx.iterators.erase(found);
        return page;
    }
    // A MaxReturned given here applies to this page only, and the stored size stays. An exhausted
    // iterator remains in the context, so a further Continue gives an empty page with 0 remaining
    // until Stop removes it.
    take_batch(page, found->second.rest, iterator_batch(request).value_or(found->second.batch));
    return page;
}

// Meant for a page without a refusal: the refusal is not looked at or copied here.
RequestOutcome with_iterator(RequestOutcome outcome, const QbxmlIteratorPage& page) {
    outcome.iterator_id = page.iterator_id;
    outcome.iterator_remaining = page.remaining;
    return outcome;
}

}  // namespace qv::imports
