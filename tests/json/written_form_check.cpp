/*
 * Reads JSON text into a tree that keeps member order, then compares the tree with a table of
 * expected keys and reports the differences as text. read_ordered fills an OrderedNode from the
 * token stream; check_written_form walks that node beside a RecordForm and looks up nested records
 * and enumeration texts by name in the FormBook. Reading stops at the first error, while the check
 * can gather several findings in the caller's list. The book holds plain pointers, so the tables
 * must outlive the check.
 */
#include "json/written_form_check.hpp"

#include <algorithm>
#include <limits>

#include "json/sources.hpp"

namespace qv::json::test {
namespace {

// Fills only the field of out that fits the token's kind; the others keep their defaults. A scalar
// comes whole with its token, but an array or object must be entered and then stepped through
// until more stays false. Each member or element is added before the recursive call fills it in
// place, which keeps keys written b, a in that order and repeated keys as separate members.
bool read_ordered_value(TextSource& s, OrderedNode& out) {
    Token t;
    if (!s.next(t)) return false;
    out.kind = t.kind;
    switch (t.kind) {
        case TokenKind::Null: return true;
        case TokenKind::Boolean: out.boolean = t.boolean; return true;
        case TokenKind::Unsigned: out.u = t.u; return true;
        case TokenKind::Signed: out.i = t.i; return true;
        case TokenKind::Double: out.d = t.d; return true;
        case TokenKind::String: out.str = std::string(t.str); return true;
        case TokenKind::Array: {
            if (!s.enter_array()) return false;
            for (;;) {
                bool more = false;
                if (!s.next_element(more)) return false;
                if (!more) return true;
                out.elements.emplace_back();
                if (!read_ordered_value(s, out.elements.back())) return false;
            }
        }
        case TokenKind::Object: {
            if (!s.enter_object()) return false;
            for (;;) {
                bool more = false;
                std::string_view key;
                if (!s.next_key(more, key)) return false;
                if (!more) return true;
                out.members.emplace_back(std::string(key), OrderedNode{});
                if (!read_ordered_value(s, out.members.back().second)) return false;
            }
        }
    }
    return false;
}

const char* shape_word(Shape s) {
    switch (s) {
        case Shape::Integer: return "integer";
        case Shape::Int32: return "int32";
        case Shape::Count: return "count";
        case Shape::Number: return "number";
        case Shape::Text: return "text";
        case Shape::Boolean: return "true/false";
        case Shape::List: return "list";
        case Shape::Enumeration: return "enumeration";
    }
    return "?";
}

const char* kind_word(TokenKind k) {
    switch (k) {
        case TokenKind::Null: return "null";
        case TokenKind::Boolean: return "true/false";
        case TokenKind::Unsigned: return "integer";
        case TokenKind::Signed: return "negative integer";
        case TokenKind::Double: return "number";
        case TokenKind::String: return "text";
        case TokenKind::Array: return "list";
        case TokenKind::Object: return "object";
    }
    return "?";
}

std::string key_list(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
}

// An Unsigned token is tested against hi alone and a Signed one against lo alone. hi must not be
// negative, or the cast would turn it into a huge bound. For Int32, 2147483648 is refused and
// -2147483648 passes.
bool is_integer(const OrderedNode& n, std::int64_t lo, std::int64_t hi) {
    if (n.kind == TokenKind::Unsigned) return n.u <= static_cast<std::uint64_t>(hi);
    if (n.kind == TokenKind::Signed) return n.i >= lo;
    return false;
}

// Whether a non-null value has the key's shape; nested lines are checked by
// the caller.
bool has_shape(const OrderedNode& n, const KeyForm& k, const FormBook& book, std::string& why) {
    // why is filled only for an enumeration; for the other shapes it stays empty and the caller
    // names just the two types. An integer token does not pass as Number: 5 is refused where 5.0
    // fits.
    switch (k.shape) {
        case Shape::Integer:
            return is_integer(n, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
        case Shape::Int32:
            return is_integer(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        case Shape::Count: return n.kind == TokenKind::Unsigned;
        case Shape::Number: return n.kind == TokenKind::Double;
        case Shape::Text: return n.kind == TokenKind::String;
        case Shape::Boolean: return n.kind == TokenKind::Boolean;
        case Shape::List: return n.kind == TokenKind::Array;
        case Shape::Enumeration: {
            if (n.kind != TokenKind::String) return false;
            const auto e = book.enums.find(k.of);
            if (e == book.enums.end()) {
                why = "no table of the enumeration " + std::string(k.of);
                return false;
            }
            const auto& texts = e->second->texts;
            if (std::find(texts.begin(), texts.end(), n.str) == texts.end()) {
                why = "\"" + n.str + "\" is not a text of " + std::string(k.of);
                return false;
            }
            return true;
        }
    }
    return false;
}

}  // namespace

bool read_ordered(std::string_view text, OrderedNode& out, std::string& error) {
    TextSource s(text);
    // A node left from an earlier read is cleared first. Success also needs finish(), since the
    // text must be one whole value; after a failure out can hold a part of it.
    out = OrderedNode{};
    if (read_ordered_value(s, out) && s.finish()) return true;
    error = s.error();
    return false;
}

void check_written_form(const OrderedNode& node, const RecordForm& form, const FormBook& book, Filling filling,
                        const std::string& path, std::vector<std::string>& problems) {
    if (node.kind != TokenKind::Object) {
        problems.push_back(path + ": written as " + kind_word(node.kind) + ", wanted an object");
        return;
    }
    // A wrong count is reported but does not stop the check; it catches a key left out of the
    // table.
    if (form.keys.size() != form.count) {
        problems.push_back(path + ": the table lists " + std::to_string(form.keys.size()) + " keys, the record has " +
                           std::to_string(form.count));
    }
    std::vector<std::string> written, wanted;
    for (const auto& [key, value] : node.members) written.push_back(key);
    for (const KeyForm& k : form.keys) wanted.emplace_back(k.key);
    // Order counts here, not just the set of keys. The loop below pairs members and table rows by
    // index, which is valid only when both lists are equal, hence the return.
    if (written != wanted) {
        problems.push_back(path + ": keys written " + key_list(written) + "; wanted " + key_list(wanted));
        return;
    }
    for (std::size_t i = 0; i < form.keys.size(); ++i) {
        const KeyForm& k = form.keys[i];
        const OrderedNode& v = node.members[i].second;
        const std::string at = path + "." + std::string(k.key);
        if (v.kind == TokenKind::Null) {
            if (!k.optional) problems.push_back(at + ": written null, but the field is not optional");
            else if (filling == Filling::Full) problems.push_back(at + ": written null in the value with every field set");
            continue;
        }
        // There is no continue here: the value is still checked for its shape, so one field can
        // add two lines.
        if (k.optional && filling == Filling::Empty) {
            problems.push_back(at + ": written " + kind_word(v.kind) + ", wanted null for an empty optional field");
        }
        std::string why;
        if (!has_shape(v, k, book, why)) {
            problems.push_back(at + ": written " + kind_word(v.kind) + ", wanted " + shape_word(k.shape) +
                               (why.empty() ? "" : " (" + why + ")"));
            continue;
        }
        if (k.shape != Shape::List) continue;
        if (filling == Filling::Full && v.elements.empty()) problems.push_back(at + ": an empty list in the full value");
        if (filling == Filling::Empty && !v.elements.empty()) problems.push_back(at + ": a list in the empty value");
        // The lookup is made even for an empty list, so a record missing from the book is reported
        // in either filling.
        const auto line = book.records.find(k.of);
        if (line == book.records.end()) {
            problems.push_back(at + ": no table of the record " + std::string(k.of));
            continue;
        }
        // Lines are checked as records of their own under the same filling, with the index added
        // to the path.
        for (std::size_t e = 0; e < v.elements.size(); ++e) {
            check_written_form(v.elements[e], *line->second, book, filling, at + "[" + std::to_string(e) + "]",
                               problems);
        }
    }
}

}  // namespace qv::json::test
