// Iterated queries (qbXML's iterator attribute on a query request): a peer
// starts an iterator ("Start"), takes MaxReturned records per request
// ("Continue" with the iteratorID it was given) until the answer's
// iteratorRemainingCount is 0, or ends it early ("Stop"). The rows of a
// started iterator are fixed when it starts and kept in the sync session's
// context (QbxmlContext::iterators); a finished iterator stays known, and
// continuing it answers no records and 0 remaining.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "services/import/qbxml_processor.hpp"

namespace qv::imports {

enum class QbxmlIteration { None, Start, Continue, Stop };

// The request's iterator attribute (ASCII case ignored in name and value);
// None without one or with another value.
QbxmlIteration qbxml_iteration(const XmlElement& request);

// One answer of an iterated query: the rows to write now, and the iterator
// attributes, or the refusal of a Continue or Stop naming an iterator this
// session doesn't know (3000).
struct QbxmlIteratorPage {
    std::vector<QbxmlIteratorRow> rows;
    std::string iterator_id;
    std::int64_t remaining = 0;
    std::optional<RequestOutcome> refusal;
};

// Start: `all` is the whole selection; the first batch (the request's
// MaxReturned, else `default_batch`; a negative one takes all) is answered
// and the rest kept under a new iteratorID. Continue: `all` is not read;
// the next batch (the Continue's MaxReturned, else the Start's) of the named
// iterator. Stop: no rows, and the iterator is dropped.
QbxmlIteratorPage qbxml_iterator_page(QbxmlContext& ctx, const XmlElement& request, QbxmlIteration mode,
                                      std::vector<QbxmlIteratorRow> all, std::int64_t default_batch);

// `outcome` with the page's iterator attributes.
RequestOutcome with_iterator(RequestOutcome outcome, const QbxmlIteratorPage& page);

}  // namespace qv::imports
