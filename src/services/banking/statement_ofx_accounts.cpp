// Which account statement of an OFX file is read. A download may hold the
// statements of several accounts (checking and savings together, a card, an
// investment account); only one account's lines may go into the bank account
// the user chose. No std::expected: compiled by the fuzz build.
#include <algorithm>
#include <string>
#include <vector>

#include "services/banking/statement_files.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

enum class OfxAccountKind { Bank, Card, Investment };

struct OfxAggregate {
    std::string_view open;
    std::string_view close;
    OfxAccountKind kind;
};

constexpr OfxAggregate kOfxAggregates[] = {
    {"<STMTRS>", "</STMTRS>", OfxAccountKind::Bank},
    {"<CCSTMTRS>", "</CCSTMTRS>", OfxAccountKind::Card},
    {"<INVSTMTRS>", "</INVSTMTRS>", OfxAccountKind::Investment},
};

struct OfxAccountPart {
    OfxAccountKind kind;
    std::size_t begin;
    std::size_t end;
};

bool ofx_part_has(std::string_view text, const OfxAccountPart& p, std::string_view what) {
    const std::size_t at = text.find(what, p.begin);
    return at != std::string_view::npos && at + what.size() <= p.end;
}

// An investment transaction (a buy, a sale, income) holds an INVTRAN; its
// cash lines are STMTTRN blocks inside INVBANKTRAN.
bool ofx_part_has_lines(std::string_view text, const OfxAccountPart& p) {
    return ofx_part_has(text, p, "<STMTTRN>") ||
           (p.kind == OfxAccountKind::Investment && ofx_part_has(text, p, "<INVTRAN>"));
}

// The statement aggregates in file order. One without its end tag runs to
// the next statement's open tag or the end of the text.
std::vector<OfxAccountPart> ofx_account_parts(std::string_view text) {
    std::vector<OfxAccountPart> parts;
    std::size_t pos = 0;
    for (;;) {
        const OfxAggregate* next = nullptr;
        std::size_t at = std::string_view::npos;
        for (const auto& a : kOfxAggregates) {
            const std::size_t found = text.find(a.open, pos);
            if (found < at) at = found, next = &a;
        }
        if (!next) break;
        std::size_t following = std::string_view::npos;
        for (const auto& a : kOfxAggregates) following = std::min(following, text.find(a.open, at + next->open.size()));
        const std::size_t close = text.find(next->close, at);
        std::size_t end = close == std::string_view::npos ? text.size() : close + next->close.size();
        if (following < end && (close == std::string_view::npos || following < close)) end = following;
        parts.push_back({next->kind, at, end});
        pos = end;
    }
    return parts;
}

// "account …1234 (checking)": the last four characters of the account
// number and the kind of account, for telling the accounts apart.
std::string ofx_account_label(std::string_view text, const OfxAccountPart& p) {
    const std::string_view part = text.substr(p.begin, p.end - p.begin);
    std::string type;
    if (p.kind == OfxAccountKind::Card) {
        type = "credit card";
    } else if (p.kind == OfxAccountKind::Investment) {
        type = "investment";
    } else {
        const std::string written = util::ascii_lower(extract_ofx_tag(part, "ACCTTYPE").value_or("bank"));
        type = written == "moneymrkt" ? "money market" : written == "creditline" ? "credit line" : written;
    }
    const auto number = extract_ofx_tag(part, "ACCTID");
    if (!number) return "account without a number (" + type + ")";
    const std::string_view n = *number;
    return "account \xE2\x80\xA6" + std::string(n.substr(n.size() > 4 ? n.size() - 4 : 0)) + " (" + type + ")";
}

std::string several_accounts_refusal(std::string_view text, const std::vector<OfxAccountPart>& with_lines) {
    std::string list;
    for (const auto& p : with_lines) {
        if (!list.empty()) list += ", ";
        list += ofx_account_label(text, p);
    }
    return "This file holds statements for " + std::to_string(with_lines.size()) + " accounts: " + list +
           ". Download one account at a time, then import it.";
}

constexpr std::string_view kInvestmentRefusal =
    "This is an investment statement; only bank and card statements can be imported.";

}  // namespace

OfxStatementSpan choose_ofx_statement(std::string_view text) {
    OfxStatementSpan out;
    const std::vector<OfxAccountPart> parts = ofx_account_parts(text);
    if (parts.empty()) {
        out.end = text.size();
        return out;
    }
    std::vector<OfxAccountPart> with_lines;
    for (const auto& p : parts)
        if (ofx_part_has_lines(text, p)) with_lines.push_back(p);
    const OfxAccountPart* chosen = nullptr;
    if (with_lines.size() > 1) {
        out.error = several_accounts_refusal(text, with_lines);
        return out;
    }
    if (with_lines.size() == 1) {
        chosen = &with_lines.front();
    } else {
        for (const auto& p : parts)
            if (p.kind != OfxAccountKind::Investment) {
                chosen = &p;
                break;
            }
    }
    if (!chosen || chosen->kind == OfxAccountKind::Investment) {
        out.error = std::string(kInvestmentRefusal);
        return out;
    }
    out.begin = chosen->begin;
    out.end = chosen->end;
    return out;
}

}  // namespace qv::banking
