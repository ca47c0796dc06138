// The OFX and QFX reader. No std::expected: compiled by the fuzz build.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "services/banking/statement_files.hpp"
#include "util/unicode_space.hpp"

namespace qv::banking {

namespace {

// The elements the reader takes.
constexpr std::string_view kOfxElements[] = {"TRNTYPE", "DTPOSTED", "TRNAMT", "FITID",   "CHECKNUM", "NAME",
                                             "MEMO",    "ACCTID",   "ACCTTYPE", "ORG",   "DTSTART",  "DTEND",
                                             "CODE",    "MESSAGE"};

constexpr std::size_t kOfxElementCount = sizeof kOfxElements / sizeof kOfxElements[0];

// "<name>" or "</name>", in a buffer of its own for the short names the
// reader takes (a long name goes to the heap).
class OfxTag {
public:
    OfxTag(std::string_view name, bool end) {
        if (name.size() + 3 > sizeof short_) {
            long_ = std::string(end ? "</" : "<") + std::string(name) + ">";
            return;
        }
        short_[size_++] = '<';
        if (end) short_[size_++] = '/';
        for (char c : name) short_[size_++] = c;
        short_[size_++] = '>';
    }
    std::string_view view() const { return long_.empty() ? std::string_view(short_, size_) : std::string_view(long_); }

private:
    char short_[40];
    std::size_t size_ = 0;
    std::string long_;
};

// The element of kOfxElements whose open (or, with `end`, end) tag starts at
// `at`, if any.
std::optional<std::size_t> ofx_element_at(std::string_view text, std::size_t at, bool& end) {
    std::size_t i = at + 1;
    end = i < text.size() && text[i] == '/';
    if (end) ++i;
    for (std::size_t k = 0; k < kOfxElementCount; ++k) {
        const std::string_view name = kOfxElements[k];
        if (text.compare(i, name.size(), name) == 0 && i + name.size() < text.size() && text[i + name.size()] == '>')
            return k;
    }
    return std::nullopt;
}

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";

// The first "]]>" at or after a position, for positions asked in rising
// order: the text is searched once however many sections open in it (an
// unclosed "<![CDATA[" repeated must not make each "<" search to the end).
class OfxCdataCloses {
public:
    explicit OfxCdataCloses(std::string_view text) : text_(text) {}
    std::size_t at_or_after(std::size_t pos) {
        if (known_ != std::string_view::npos && known_ >= pos) return known_;
        if (none_left_) return std::string_view::npos;
        known_ = text_.find(kCdataClose, pos);
        none_left_ = known_ == std::string_view::npos;
        return known_;
    }

private:
    std::string_view text_;
    std::size_t known_ = std::string_view::npos;
    bool none_left_ = false;
};

// Where the CDATA section opening at `at` ends (after its "]]>"); `at` itself
// when no section opens there or it is never closed (then its "<" is markup).
std::size_t after_ofx_cdata(std::string_view text, std::size_t at, OfxCdataCloses& closes) {
    if (text.compare(at, kCdataOpen.size(), kCdataOpen) != 0) return at;
    const std::size_t close = closes.at_or_after(at + kCdataOpen.size());
    return close == std::string_view::npos ? at : close + kCdataClose.size();
}

// The next "<" at or after `from` that is not inside a CDATA section.
std::size_t next_ofx_markup(std::string_view text, std::size_t from, OfxCdataCloses& closes) {
    for (std::size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', from)) {
        const std::size_t after = after_ofx_cdata(text, at, closes);
        if (after == at) return at;
        from = after;
    }
    return std::string_view::npos;
}

// Where an unclosed element's value stops: the next "<", line feed or
// carriage return outside CDATA sections, else the end of the text.
std::size_t ofx_value_end(std::string_view text, std::size_t from, OfxCdataCloses& closes) {
    for (;;) {
        const std::size_t at = text.find_first_of("<\n\r", from);
        if (at == std::string_view::npos) return text.size();
        const std::size_t after = text[at] == '<' ? after_ofx_cdata(text, at, closes) : at;
        if (after == at) return at;
        from = after;
    }
}

// `value` with each CDATA section replaced by its content.
std::string unwrap_ofx_cdata(std::string_view value) {
    OfxCdataCloses closes(value);
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = value.find(kCdataOpen); at != std::string_view::npos; at = value.find(kCdataOpen, copied)) {
        const std::size_t after = after_ofx_cdata(value, at, closes);
        if (after == at) break;
        out.append(value.substr(copied, at - copied));
        out.append(value.substr(at + kCdataOpen.size(), after - kCdataClose.size() - at - kCdataOpen.size()));
        copied = after;
    }
    out.append(value.substr(copied));
    return out;
}

// How many transaction blocks open in `text`.
std::size_t ofx_blocks_in(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("<STMTTRN>"); at != std::string_view::npos; at = text.find("<STMTTRN>", at + 1)) ++n;
    return n;
}

models::SkippedStatementLine skipped_ofx_block(std::size_t n, std::string reason) {
    return {"transaction", static_cast<std::int64_t>(n), std::move(reason)};
}

std::string ofx_transaction_refusal(std::size_t n, std::string_view what, std::string_view value) {
    return "Transaction " + std::to_string(n) + " of the OFX file has " + std::string(what) + " that can't be read: \"" +
           std::string(value) + "\". Fix it in the file and upload it again.";
}

std::optional<std::string> normalized_ofx_fact(std::string_view text, std::string_view name) {
    auto v = extract_ofx_tag(text, name);
    if (v) *v = normalize_ofx_date(*v);
    return v;
}

}  // namespace

std::optional<std::string> extract_ofx_tag(std::string_view text, std::string_view name) {
    const OfxTag open(name, false);
    const std::size_t at = text.find(open.view());
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + open.view().size();
    const std::size_t end = text.find(OfxTag(name, true).view(), start);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view value = text.substr(start, end - start);
    std::string unwrapped;
    if (value.find(kCdataOpen) != std::string_view::npos) value = unwrapped = unwrap_ofx_cdata(value);
    value = util::trim_unicode_space(value);
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

std::string normalize_ofx_date(std::string_view value) {
    std::string digits;
    for (char c : value) {
        if (c >= '0' && c <= '9') digits += c;
        if (digits.size() == 8) break;
    }
    if (digits.size() < 8) return std::string(value);
    return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

std::string close_ofx_elements(std::string_view content) {
    // Each open tag of a taken element is judged where it stands: when the
    // next markup after it (outside CDATA sections) is its own end tag, the
    // element is closed already; otherwise its value stops at the next "<",
    // line feed or carriage return and the end tag is put there, so it never
    // falls inside another element's value. A file may close an element in
    // one block and not in the next. One pass over the text.
    std::string out;
    bool copying = false;  // `out` holds the text up to `copied`
    std::size_t copied = 0;
    OfxCdataCloses closes(content);
    for (std::size_t at = next_ofx_markup(content, 0, closes); at != std::string_view::npos;) {
        bool end = false;
        const auto k = ofx_element_at(content, at, end);
        if (!k || end) {
            at = next_ofx_markup(content, at + 1, closes);
            continue;
        }
        const std::size_t value_start = at + kOfxElements[*k].size() + 2;
        // Positions are asked of `closes` in rising order only.
        const std::size_t value_end = ofx_value_end(content, value_start, closes);
        const std::size_t next = value_end < content.size() && content[value_end] == '<'
                                     ? value_end
                                     : next_ofx_markup(content, value_end, closes);
        bool next_end = false;
        if (next != std::string_view::npos && ofx_element_at(content, next, next_end) == k && next_end) {
            at = next;
            continue;
        }
        if (!copying) {
            out.reserve(content.size() + content.size() / 4);
            copying = true;
        }
        out.append(content.substr(copied, value_end - copied));
        out += OfxTag(kOfxElements[*k], true).view();
        copied = value_end;
        at = next;
    }
    if (!copying) return std::string(content);
    out.append(content.substr(copied));
    return out;
}

namespace {

// The bank's error, when a STATUS aggregate of the reply (the sign-on's,
// SONRS, or a statement wrapper's, STMTTRNRS or CCSTMTTRNRS) has a CODE
// other than 0: a reply that holds an error and no statement. Empty when
// every status is 0 or the file has none. Read from the closed text.
std::string ofx_status_refusal(std::string_view closed) {
    constexpr std::string_view kOpen = "<STATUS>";
    constexpr std::string_view kClose = "</STATUS>";
    std::size_t close = closed.find(kClose);  // the first "</STATUS>" at or after `at`
    for (std::size_t at = closed.find(kOpen); at != std::string_view::npos;) {
        const std::size_t next = closed.find(kOpen, at + 1);
        if (close != std::string_view::npos && close < at) close = closed.find(kClose, at);
        // An aggregate that is never closed runs to the next status.
        const std::size_t end = std::min(close, next);
        const std::string_view status = closed.substr(at, end == std::string_view::npos ? end : end - at);
        at = next;
        const auto code = extract_ofx_tag(status, "CODE");
        if (!code || code->find_first_not_of('0') == std::string::npos) continue;
        const auto message = extract_ofx_tag(status, "MESSAGE");
        return "This file is the bank's error reply, not a statement: code " + *code +
               (message ? " (" + *message + ")" : std::string()) +
               ". Nothing was imported. Download the statement again later, or ask the bank about the error.";
    }
    return {};
}

// `period` widened by one statement's date: the earlier start (`earliest`)
// or the later end of the two; a statement without the date changes nothing.
void widen_ofx_period(std::optional<std::string>& period, std::optional<std::string> date, bool earliest) {
    if (!date) return;
    if (!period || (earliest ? *date < *period : *date > *period)) period = std::move(date);
}

// The STMTTRN blocks of one statement's text added to `out`, numbered on
// from `block_number`. A block whose FITID an earlier block gave is the same
// transaction in an overlapping statement: listed as skipped, read once.
// Sets `out.error` at a block that can't be read.
void read_ofx_blocks(std::string_view text, std::size_t& block_number,
                     std::unordered_map<std::string, std::size_t>& first_with_id, StatementReadResult& out) {
    constexpr std::string_view kOpen = "<STMTTRN>";
    constexpr std::string_view kClose = "</STMTTRN>";
    models::ParsedStatement& s = out.statement;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t start = text.find(kOpen, pos);
        if (start == std::string::npos) break;
        const std::size_t close = text.find(kClose, start);
        if (close == std::string::npos) break;
        const std::size_t end = close + kClose.size();
        pos = end;
        ++block_number;
        const std::string_view block = text.substr(start, end - start);
        auto posted = extract_ofx_tag(block, "DTPOSTED");
        auto amount_text = extract_ofx_tag(block, "TRNAMT");
        if (!posted || !amount_text) {
            s.skipped.push_back(skipped_ofx_block(block_number, posted ? "no amount" : "no date"));
            continue;
        }
        models::ParsedTransaction t;
        t.date = normalize_ofx_date(*posted);
        if (!is_real_statement_day(t.date)) {
            out.error = ofx_transaction_refusal(block_number, "a date", *posted);
            return;
        }
        const auto amount = read_ofx_amount(*amount_text);
        if (!amount) {
            out.error = ofx_transaction_refusal(block_number, "an amount", *amount_text);
            return;
        }
        t.amount = *amount;
        t.transaction_id = extract_ofx_tag(block, "FITID");
        if (t.transaction_id) {
            const auto [first, fresh] = first_with_id.try_emplace(*t.transaction_id, block_number);
            if (!fresh) {
                s.skipped.push_back(skipped_ofx_block(
                    block_number, "the same transaction id (FITID) as transaction " + std::to_string(first->second) +
                                      ", so it is imported once"));
                continue;
            }
        }
        t.memo = extract_ofx_tag(block, "MEMO");
        auto name = extract_ofx_tag(block, "NAME");
        t.description = name ? *name : t.memo ? *t.memo : std::string("Unknown");
        t.check_number = extract_ofx_tag(block, "CHECKNUM");
        t.transaction_type = extract_ofx_tag(block, "TRNTYPE");
        s.transactions.push_back(std::move(t));
    }
}

}  // namespace

StatementReadResult parse_ofx_statement(std::string_view content) {
    StatementReadResult out;
    if (content.find("<STMTTRN>") == std::string_view::npos && content.find("<stmttrn>") != std::string_view::npos) {
        out.error = "This OFX file writes its tags in lower case, which can't be read.";
        return out;
    }
    const std::string closed = close_ofx_elements(content);
    // The reply's status before its statement: an error reply has none.
    if (std::string refusal = ofx_status_refusal(closed); !refusal.empty()) {
        out.error = std::move(refusal);
        return out;
    }
    const OfxStatementSpans spans = choose_ofx_statements(closed);
    if (!spans.error.empty()) {
        out.error = spans.error;
        return out;
    }
    models::ParsedStatement& s = out.statement;
    s.institution_name = extract_ofx_tag(closed, "ORG");
    // The transaction blocks of the file are numbered from 1 in file order,
    // statements not read included: counted up to each part read.
    std::size_t counted_to = 0;
    std::size_t block_number = 0;
    // FITID -> the number of the block that first gave it.
    std::unordered_map<std::string, std::size_t> first_with_id;
    for (const OfxTextSpan& span : spans.parts) {
        block_number += ofx_blocks_in(std::string_view(closed).substr(counted_to, span.begin - counted_to));
        counted_to = span.end;
        const std::string_view text = std::string_view(closed).substr(span.begin, span.end - span.begin);
        // The account is the first statement's; the period runs over them all.
        if (&span == &spans.parts.front()) {
            s.account_id = extract_ofx_tag(text, "ACCTID");
            s.account_type = extract_ofx_tag(text, "ACCTTYPE");
        }
        widen_ofx_period(s.start_date, normalized_ofx_fact(text, "DTSTART"), true);
        widen_ofx_period(s.end_date, normalized_ofx_fact(text, "DTEND"), false);
        read_ofx_blocks(text, block_number, first_with_id, out);
        if (!out.ok()) break;
    }
    if (!out.ok()) out.statement = {};
    return out;
}

}  // namespace qv::banking
