// Which account statement of an OFX file is read. A download may hold the
// statements of several accounts (checking and savings together, a card, an
// investment account); only one account's lines may go into the bank account
// the user chose. No std::expected: compiled by the fuzz build.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <optional>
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
    return text.substr(p.begin, p.end - p.begin).find(what) != std::string_view::npos;
}

// The next occurrence of a tag at or after a position, for positions asked
// in rising order: each tag's search runs over the text once, however many
// statements the file holds.
class OfxTagCursor {
public:
    OfxTagCursor(std::string_view text, std::string_view tag) : text_(text), tag_(tag) {}
    std::size_t at_or_after(std::size_t pos) {
        if (!searched_ || (known_ != std::string_view::npos && known_ < pos)) {
            known_ = text_.find(tag_, pos);
            searched_ = true;
        }
        return known_;
    }

private:
    std::string_view text_;
    std::string_view tag_;
    std::size_t known_ = std::string_view::npos;
    bool searched_ = false;
};

// An investment transaction (a buy, a sale, income) holds an INVTRAN; its
// cash lines are STMTTRN blocks inside INVBANKTRAN.
bool ofx_part_has_lines(std::string_view text, const OfxAccountPart& p) {
    return ofx_part_has(text, p, "<STMTTRN>") ||
           (p.kind == OfxAccountKind::Investment && ofx_part_has(text, p, "<INVTRAN>"));
}

// The statement aggregates in file order. One without its end tag runs to
// the next statement's open tag or the end of the text.
std::vector<OfxAccountPart> ofx_account_parts(std::string_view text) {
    constexpr std::size_t kinds = sizeof kOfxAggregates / sizeof kOfxAggregates[0];
    std::vector<OfxTagCursor> opens, closes;
    for (const auto& a : kOfxAggregates) {
        opens.emplace_back(text, a.open);
        closes.emplace_back(text, a.close);
    }
    auto first_open = [&](std::size_t pos, std::size_t& kind) {
        std::size_t at = std::string_view::npos;
        for (std::size_t k = 0; k < kinds; ++k)
            if (const std::size_t found = opens[k].at_or_after(pos); found < at) at = found, kind = k;
        return at;
    };
    std::vector<OfxAccountPart> parts;
    std::size_t pos = 0;
    for (;;) {
        std::size_t k = 0;
        const std::size_t at = first_open(pos, k);
        if (at == std::string_view::npos) break;
        std::size_t ignored = 0;
        const std::size_t following = first_open(at + kOfxAggregates[k].open.size(), ignored);
        const std::size_t close = closes[k].at_or_after(at);
        std::size_t end = close == std::string_view::npos ? text.size() : close + kOfxAggregates[k].close.size();
        if (following < end && (close == std::string_view::npos || following < close)) end = following;
        parts.push_back({kOfxAggregates[k].kind, at, end});
        pos = end;
    }
    return parts;
}

// The account a statement is of: its kind, number and (of a bank
// statement) type as written. A statement without a number is an account of
// its own: nothing shows it is another statement's.
struct OfxAccountKey {
    OfxAccountKind kind;
    std::string number;
    std::string type;
    auto operator<=>(const OfxAccountKey&) const = default;
};

std::optional<OfxAccountKey> ofx_account_key(std::string_view text, const OfxAccountPart& p) {
    const std::string_view part = text.substr(p.begin, p.end - p.begin);
    auto number = extract_ofx_tag(part, "ACCTID");
    if (!number) return std::nullopt;
    std::string type = p.kind == OfxAccountKind::Bank ? util::ascii_lower(extract_ofx_tag(part, "ACCTTYPE").value_or(""))
                                                      : std::string();
    return OfxAccountKey{p.kind, std::move(*number), std::move(type)};
}

// "account …1234 (checking)": the last `tail` characters of the account
// number (the whole number when it has no more) and the kind of account,
// for telling the accounts apart.
std::string ofx_account_label(std::string_view text, const OfxAccountPart& p, std::size_t tail = 4) {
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
    if (n.size() <= tail) return "account " + std::string(n) + " (" + type + ")";
    return "account \xE2\x80\xA6" + std::string(n.substr(n.size() - tail)) + " (" + type + ")";
}

// The statements with lines grouped by account, in the order each account
// first stands in the file.
std::vector<std::vector<OfxAccountPart>> ofx_accounts_with_lines(std::string_view text,
                                                                 const std::vector<OfxAccountPart>& parts) {
    std::vector<std::vector<OfxAccountPart>> accounts;
    std::map<OfxAccountKey, std::size_t> index;
    for (const auto& p : parts) {
        if (!ofx_part_has_lines(text, p)) continue;
        auto key = ofx_account_key(text, p);
        if (key) {
            const auto [it, fresh] = index.try_emplace(std::move(*key), accounts.size());
            if (!fresh) {
                accounts[it->second].push_back(p);
                continue;
            }
        }
        accounts.push_back({p});
    }
    return accounts;
}

// The accounts' labels, each unlike the others: where two end alike (two
// cards of one bank ending 8910), more of their numbers is shown, up to the
// whole; accounts still alike (no number) are told by their statement's
// place in the file.
std::vector<std::string> ofx_account_labels_apart(std::string_view text,
                                                  const std::vector<std::vector<OfxAccountPart>>& accounts) {
    std::vector<std::size_t> tail(accounts.size(), 4);
    std::vector<std::string> labels(accounts.size());
    std::unordered_map<std::string, std::size_t> uses;
    const auto count_uses = [&] {
        uses.clear();
        for (const std::string& l : labels) ++uses[l];
    };
    for (std::size_t i = 0; i < accounts.size(); ++i) labels[i] = ofx_account_label(text, accounts[i].front(), tail[i]);
    count_uses();
    for (bool longer = true; longer;) {
        longer = false;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (uses[labels[i]] < 2 || labels[i].find(" \xE2\x80\xA6") == std::string::npos) continue;
            tail[i] += 2;
            labels[i] = ofx_account_label(text, accounts[i].front(), tail[i]);
            longer = true;
        }
        if (longer) count_uses();
    }
    bool alike = false;
    for (const auto& [label, n] : uses) alike |= n > 1;
    if (!alike) return labels;
    std::unordered_map<std::size_t, std::size_t> place;  // a statement's start: its place in the file, from 1
    for (const auto& p : ofx_account_parts(text)) place.emplace(p.begin, place.size() + 1);
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (uses[labels[i]] > 1)
            labels[i] += " in the file's statement " + std::to_string(place[accounts[i].front().begin]);
    return labels;
}

std::string several_accounts_refusal(std::string_view text, const std::vector<std::vector<OfxAccountPart>>& accounts) {
    std::string list;
    for (const std::string& label : ofx_account_labels_apart(text, accounts)) {
        if (!list.empty()) list += ", ";
        list += label;
    }
    return "This file holds statements for " + std::to_string(accounts.size()) + " accounts: " + list +
           ". Download one account at a time, then import it.";
}

constexpr std::string_view kInvestmentRefusal =
    "This is an investment statement; only bank and card statements can be imported.";

}  // namespace

OfxStatementSpans choose_ofx_statements(std::string_view text) {
    OfxStatementSpans out;
    const std::vector<OfxAccountPart> parts = ofx_account_parts(text);
    if (parts.empty()) {
        out.parts.push_back({0, text.size()});
        return out;
    }
    const auto accounts = ofx_accounts_with_lines(text, parts);
    if (accounts.size() > 1) {
        out.error = several_accounts_refusal(text, accounts);
        return out;
    }
    std::vector<OfxAccountPart> chosen;
    if (accounts.size() == 1) {
        chosen = accounts.front();
    } else {
        for (const auto& p : parts)
            if (p.kind != OfxAccountKind::Investment) {
                chosen.push_back(p);
                break;
            }
    }
    if (chosen.empty() || chosen.front().kind == OfxAccountKind::Investment) {
        out.error = std::string(kInvestmentRefusal);
        return out;
    }
    for (const auto& p : chosen) out.parts.push_back({p.begin, p.end});
    return out;
}

}  // namespace qv::banking
