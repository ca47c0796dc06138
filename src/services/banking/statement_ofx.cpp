// The OFX and QFX reader. No std::expected: compiled by the fuzz build.
#include <string>

#include "services/banking/statement_files.hpp"
#include "util/unicode_space.hpp"

namespace qv::banking {

namespace {

// The elements the reader takes, in the order they are closed.
constexpr std::string_view kOfxElements[] = {"TRNTYPE", "DTPOSTED", "TRNAMT", "FITID",   "CHECKNUM", "NAME",
                                             "MEMO",    "ACCTID",   "ACCTTYPE", "ORG",   "DTSTART",  "DTEND"};

std::string open_tag(std::string_view name) { return "<" + std::string(name) + ">"; }
std::string end_tag(std::string_view name) { return "</" + std::string(name) + ">"; }

// Closes one element throughout `text` in a single pass.
std::string close_ofx_element(std::string text, std::string_view name) {
    const std::string open = open_tag(name);
    const std::string close = end_tag(name);
    if (text.find(open) == std::string::npos || text.find(close) != std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = text.find(open, pos);
        if (at == std::string::npos) break;
        const std::size_t value_start = at + open.size();
        std::size_t value_end = text.find_first_of("<\n\r", value_start);
        if (value_end == std::string::npos) value_end = text.size();
        out.append(text, pos, value_end - pos);
        out += close;
        pos = value_end;
    }
    out.append(text, pos, std::string::npos);
    return out;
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
    const std::string open = open_tag(name);
    const std::size_t at = text.find(open);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + open.size();
    const std::size_t end = text.find(end_tag(name), start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view value = util::trim_unicode_space(text.substr(start, end - start));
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
    std::string text(content);
    for (std::string_view name : kOfxElements) text = close_ofx_element(std::move(text), name);
    return text;
}

StatementReadResult parse_ofx_statement(std::string_view content) {
    StatementReadResult out;
    if (content.find("<STMTTRN>") == std::string_view::npos && content.find("<stmttrn>") != std::string_view::npos) {
        out.error = "This OFX file writes its tags in lower case, which can't be read.";
        return out;
    }
    const std::string text = close_ofx_elements(content);
    models::ParsedStatement& s = out.statement;
    s.account_id = extract_ofx_tag(text, "ACCTID");
    s.account_type = extract_ofx_tag(text, "ACCTTYPE");
    s.institution_name = extract_ofx_tag(text, "ORG");
    s.start_date = normalized_ofx_fact(text, "DTSTART");
    s.end_date = normalized_ofx_fact(text, "DTEND");

    constexpr std::string_view kOpen = "<STMTTRN>";
    constexpr std::string_view kClose = "</STMTTRN>";
    std::size_t pos = 0;
    std::size_t block_number = 0;
    for (;;) {
        const std::size_t start = text.find(kOpen, pos);
        if (start == std::string::npos) break;
        const std::size_t close = text.find(kClose, start);
        if (close == std::string::npos) break;
        const std::size_t end = close + kClose.size();
        pos = end;
        ++block_number;
        const std::string_view block = std::string_view(text).substr(start, end - start);
        auto posted = extract_ofx_tag(block, "DTPOSTED");
        auto amount_text = extract_ofx_tag(block, "TRNAMT");
        if (!posted || !amount_text) continue;
        models::ParsedTransaction t;
        t.date = normalize_ofx_date(*posted);
        if (!is_real_statement_day(t.date)) {
            out.error = ofx_transaction_refusal(block_number, "a date", *posted);
            break;
        }
        const auto amount = read_plain_decimal(*amount_text);
        if (!amount) {
            out.error = ofx_transaction_refusal(block_number, "an amount", *amount_text);
            break;
        }
        t.amount = *amount;
        t.transaction_id = extract_ofx_tag(block, "FITID");
        t.memo = extract_ofx_tag(block, "MEMO");
        auto name = extract_ofx_tag(block, "NAME");
        t.description = name ? *name : t.memo ? *t.memo : std::string("Unknown");
        t.check_number = extract_ofx_tag(block, "CHECKNUM");
        t.transaction_type = extract_ofx_tag(block, "TRNTYPE");
        s.transactions.push_back(std::move(t));
    }
    if (!out.ok()) out.statement = {};
    return out;
}

}  // namespace qv::banking
