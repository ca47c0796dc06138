// The reader of the double-brace template language: a scan into text and
// tags (with "~" whitespace control and "\{{" escapes), then a tree built
// with a stack of open blocks. Every failure is a short reason for the user.
#include <cctype>
#include <cstdlib>
#include <optional>

#include "services/email/template_tree.hpp"

namespace qv::email::tpl {

namespace {

// What the marker behind the opening braces makes of a tag. Else covers the word and a lone caret;
// Inverse is a caret with a name, which opens a block. Unescaped serves both triple braces and the
// ampersand form.
enum class TagKind { Output, Unescaped, Open, Inverse, Close, Else, Partial, InlineOpen, Comment };

// One step of the flat scan: literal text or a single tag. The strip flags are used up at the end
// of tpl_scan; TreeBuilder does not read them.
struct Piece {
    bool is_tag = false;
    std::string text;  // Text: the text; tag: its content without braces, markers and "~"
    TagKind tag = TagKind::Output;
    bool strip_before = false;
    bool strip_after = false;
};

using Unexpected = std::unexpected<std::string>;

// Blocks and sub-expressions nest at most this deep (the renderer recurses).
constexpr std::size_t kTplMaxDepth = 64;

Piece tpl_text_piece(std::string text) {
    Piece p;
    p.text = std::move(text);
    return p;
}

Node tpl_node(Node::Kind kind, std::string text = {}) {
    Node n;
    n.kind = kind;
    n.text = std::move(text);
    return n;
}

Expr tpl_path_expr(std::string path) {
    Expr e;
    e.kind = Expr::Kind::Path;
    e.text = std::move(path);
    return e;
}

bool tpl_is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text, which must outlive it. Input of blanks alone gives
// an empty view.
std::string_view tpl_trim(std::string_view s) {
    while (!s.empty() && tpl_is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && tpl_is_space(s.back())) s.remove_suffix(1);
    return s;
}

// The end of a tag that closes with `close`, skipping quoted literals.
std::size_t tpl_find_close(std::string_view s, std::size_t from, std::string_view close) {
    // Remembers which quote opened the literal, so the other kind inside it is plain text and
    // closing braces between quotes do not end the tag. A literal left open runs to the end of the
    // text and gives npos.
    char quote = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (s.compare(i, close.size(), close) == 0) return i;
    }
    return std::string_view::npos;
}

// Collects plain characters in one string and flushes it when a tag starts. The order of the tests
// matters: escape, four braces, dashed comment, then triple and double braces, because the longer
// openers also begin with two braces and would be taken for the shorter ones.
std::expected<std::vector<Piece>, std::string> tpl_scan(std::string_view s) {
    std::vector<Piece> out;
    std::string text;
    auto flush = [&] {
        // Empty runs are dropped, so adjacent tags have no text piece between them. The clear
        // afterwards gives the moved-from string a known state again.
        if (!text.empty()) out.push_back(tpl_text_piece(std::move(text)));
        text.clear();
    };
    std::size_t i = 0;
    while (i < s.size()) {
        // The backslash is dropped and the two braces become text. The rest of the escaped tag,
        // closing braces included, then passes as ordinary characters.
        if (s[i] == '\\' && s.compare(i + 1, 2, "{{") == 0) {
            text += "{{";
            i += 3;
            continue;
        }
        if (s.compare(i, 2, "{{") != 0) {
            text += s[i++];
            continue;
        }
        flush();
        if (s.compare(i, 4, "{{{{") == 0) {  // raw block: its content is text
            std::size_t open_end = s.find("}}}}", i + 4);
            if (open_end == std::string_view::npos) return Unexpected("unterminated raw block");
            std::string name(tpl_trim(s.substr(i + 4, open_end - i - 4)));
            // The closing tag must repeat the opener's trimmed content exactly, without blanks
            // inside its own braces. The first match ends the block.
            std::string closing = "{{{{/" + name + "}}}}";
            std::size_t close_at = s.find(closing, open_end + 4);
            if (close_at == std::string_view::npos) return Unexpected("unclosed raw block '" + name + "'");
            // Pushed as it stands: tags and backslashes inside are not interpreted, and the
            // block's name is not kept.
            out.push_back(tpl_text_piece(std::string(s.substr(open_end + 4, close_at - open_end - 4))));
            i = close_at + closing.size();
            continue;
        }
        if (s.compare(i, 5, "{{!--") == 0 || s.compare(i, 6, "{{~!--") == 0) {
            // Only a double dash directly before the closing braces, or before "~" and those
            // braces, ends this comment, so it may contain braces and other dashes. Searching on
            // from end + 1 lets three dashes before the braces match at the second one.
            std::size_t end = s.find("--", i + 5);
            while (end != std::string_view::npos && s.compare(end + 2, 2, "}}") != 0 &&
                   s.compare(end + 2, 3, "~}}") != 0)
                end = s.find("--", end + 1);
            if (end == std::string_view::npos) return Unexpected("unterminated comment");
            Piece p{true, "", TagKind::Comment, s[i + 2] == '~', s[end + 2] == '~'};
            out.push_back(std::move(p));
            // end stands on the dashes: five characters are left to pass with a "~", four without.
            i = end + (s[end + 2] == '~' ? 5 : 4);
            continue;
        }
        const bool triple = s.compare(i, 3, "{{{") == 0;
        const std::string_view close = triple ? "}}}" : "}}";
        std::size_t start = i + (triple ? 3 : 2);
        std::size_t end = tpl_find_close(s, start, close);
        if (end == std::string_view::npos) return Unexpected(triple ? "unterminated '{{{'" : "unterminated '{{'");
        std::string_view body = s.substr(start, end - start);
        Piece p;
        p.is_tag = true;
        // "~" must go before the marker is looked at: the body "~#if x~" becomes "#if x" with both
        // flags set.
        if (!body.empty() && body.front() == '~') {
            p.strip_before = true;
            body.remove_prefix(1);
        }
        if (!body.empty() && body.back() == '~') {
            p.strip_after = true;
            body.remove_suffix(1);
        }
        i = end + close.size();
        if (triple) {
            p.tag = TagKind::Unescaped;
            p.text = std::string(tpl_trim(body));
        } else if (!body.empty() && body.front() == '!') {
            // The piece is kept, with empty text, so that its "~" flags still work in the pass
            // below; the builder drops it later.
            p.tag = TagKind::Comment;
        } else {
            std::string_view b = tpl_trim(body);
            auto rest = [&](std::size_t n) { return std::string(tpl_trim(b.substr(n))); };
            // "#*" is tested before "#", which would otherwise claim it. "else" counts only alone
            // or before a blank, so "elsewhere" stays an ordinary path.
            if (b.starts_with("#*")) p.tag = TagKind::InlineOpen, p.text = rest(2);
            else if (b.starts_with('#')) p.tag = TagKind::Open, p.text = rest(1);
            else if (b.starts_with('/')) p.tag = TagKind::Close, p.text = rest(1);
            else if (b.starts_with('^')) p.tag = b.size() == 1 ? TagKind::Else : TagKind::Inverse, p.text = rest(1);
            else if (b.starts_with('>')) p.tag = TagKind::Partial, p.text = rest(1);
            else if (b.starts_with('&')) p.tag = TagKind::Unescaped, p.text = rest(1);
            else if (b == "else" || (b.starts_with("else") && b.size() > 4 && tpl_is_space(b[4])))
                p.tag = TagKind::Else, p.text = rest(4);
            else p.tag = TagKind::Output, p.text = std::string(b);
        }
        out.push_back(std::move(p));
    }
    flush();
    // Whitespace control: "~" eats the blanks of the neighbouring text.
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (!out[k].is_tag) continue;
        // Only text directly beside the tag is trimmed; another tag in between stops the effect. A
        // text piece emptied here stays in the list, so the indexes of this loop hold.
        if (out[k].strip_before && k > 0 && !out[k - 1].is_tag) {
            auto& t = out[k - 1].text;
            while (!t.empty() && tpl_is_space(t.back())) t.pop_back();
        }
        if (out[k].strip_after && k + 1 < out.size() && !out[k + 1].is_tag) {
            auto& t = out[k + 1].text;
            std::size_t n = 0;
            while (n < t.size() && tpl_is_space(t[n])) ++n;
            t.erase(0, n);
        }
    }
    return out;
}

// Expression tokens of one tag.
class ExprReader {
public:
    explicit ExprReader(std::string_view s) : s_(s) {}

    bool at_end() {
        skip();
        return pos_ >= s_.size();
    }
    bool peek(char c) {
        skip();
        return pos_ < s_.size() && s_[pos_] == c;
    }

    // One argument: a literal, a path or a parenthesised sub-expression.
    std::expected<Expr, std::string> value() {
        skip();
        if (pos_ >= s_.size()) return Unexpected("missing argument");
        char c = s_[pos_];
        if (c == '(') {
            // The 65th open parenthesis is refused before recursing, which bounds the mutual
            // recursion of value and call. The count falls after each complete sub-expression, so
            // siblings do not add up.
            if (++depth_ > kTplMaxDepth) return Unexpected("sub-expressions nest too deeply");
            ++pos_;
            auto call = this->call(true);
            if (!call) return call;
            // call stops at the closing parenthesis without consuming it; that is done here.
            if (!peek(')')) return Unexpected("unclosed '('");
            ++pos_;
            --depth_;
            return call;
        }
        Expr e;
        if (c == '"' || c == '\'') {
            // The literal ends at the next quote of the same kind, with no escape for it. Text
            // containing one kind must be wrapped in the other.
            std::size_t end = s_.find(c, pos_ + 1);
            if (end == std::string_view::npos) return Unexpected("unterminated string");
            e.kind = Expr::Kind::String;
            e.text = std::string(s_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
            return e;
        }
        std::string word = this->word();
        // An empty word means c is one of the delimiters, such as "=" or a brace. Without this
        // refusal the position would not move and the loop in call would never end.
        if (word.empty()) return Unexpected(std::string("unexpected '") + c + "'");
        // Keywords and numbers must match the whole word; "trueish" and "1.2.3" both end up as
        // paths.
        if (word == "true" || word == "false") {
            e.kind = Expr::Kind::Bool;
            e.flag = word == "true";
        } else if (word == "null" || word == "undefined") {
            e.kind = Expr::Kind::Null;
        } else if (is_number(word)) {
            e.kind = Expr::Kind::Number;
            e.number = std::strtod(word.c_str(), nullptr);
        } else {
            e.kind = Expr::Kind::Path;
            e.text = std::move(word);
        }
        return e;
    }

    // A helper call: its name, then arguments and key=value pairs up to the
    // end or (inside parentheses) up to ')'.
    std::expected<Expr, std::string> call(bool nested) {
        skip();
        Expr e;
        e.kind = Expr::Kind::Call;
        e.text = word();
        if (e.text.empty()) return Unexpected("missing helper name");
        for (;;) {
            if (at_end()) {
                if (nested) return Unexpected("unclosed '('");
                break;
            }
            if (peek(')')) {
                if (!nested) return Unexpected("unexpected ')'");
                break;
            }
            // Looks ahead for key=value. The "=" must touch the key, though blanks may follow it.
            // Otherwise the position goes back and the same word is read again as an argument: in
            // "format total digits=2", total becomes an argument and digits a hash entry.
            std::size_t save = pos_;
            std::string key = word();
            if (!key.empty() && pos_ < s_.size() && s_[pos_] == '=') {
                ++pos_;
                auto v = value();
                if (!v) return v;
                e.hash.emplace_back(std::move(key), std::move(*v));
                continue;
            }
            pos_ = save;
            auto v = value();
            if (!v) return v;
            e.args.push_back(std::move(*v));
        }
        return e;
    }

private:
    void skip() {
        while (pos_ < s_.size() && tpl_is_space(s_[pos_])) ++pos_;
    }
    // Does not skip leading blanks, so callers do that first. On a delimiter it returns an empty
    // string and stays where it is.
    std::string word() {
        std::size_t start = pos_;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (tpl_is_space(c) || c == '(' || c == ')' || c == '=' || c == '"' || c == '\'' || c == '}' ||
                c == '{')
                break;
            ++pos_;
        }
        return std::string(s_.substr(start, pos_ - start));
    }
    // Takes an optional minus, digits and at most one dot, with at least one digit: "-5", ".5" and
    // "5." are numbers, while "-", "." and "1e3" are not. The word must not be empty.
    static bool is_number(const std::string& w) {
        std::size_t k = (w[0] == '-') ? 1 : 0;
        if (k >= w.size()) return false;
        bool digit = false, dot = false;
        for (; k < w.size(); ++k) {
            if (std::isdigit(static_cast<unsigned char>(w[k]))) digit = true;
            else if (w[k] == '.' && !dot) dot = true;
            else return false;
        }
        return digit;
    }

    // Only a view is held, so the tag's text must outlive the reader.
    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
};

// The expression of an output tag: a single path or literal, or a call.
std::expected<Expr, std::string> tpl_output_expr(std::string_view text) {
    if (tpl_trim(text).empty()) return Unexpected("empty '{{}}'");
    ExprReader r(text);
    // Whether a word is a path or a helper shows only once it is known if anything follows.
    // "total" alone stays a path; for "format total" the first read gives the path "format", then
    // a fresh reader starts over and returns a call with one argument. A sub-expression followed
    // by more is refused just like a literal.
    auto first = r.value();
    if (!first) return first;
    if (r.at_end()) return first;
    if (first->kind != Expr::Kind::Path) return Unexpected("a literal cannot be called");
    ExprReader again(text);
    auto call = again.call(false);
    if (!call) return call;
    return call;
}

// A block still waiting for its closing tag. Its node is held here and joins the tree only when
// close_one moves it into its parent.
struct OpenBlock {
    Node node;
    bool in_inverse = false;
    bool chained = false;    // opened by "{{else if …}}": closes with its parent
    std::string close_name;  // the name its closing tag carries, when not the helper's
};

// Nests the flat pieces by keeping the open blocks on a stack. One object serves one build, since
// root_ is moved out at the end and an error can leave blocks open.
class TreeBuilder {
public:
    std::expected<Tree, std::string> build(std::vector<Piece>& pieces) {
        for (auto& p : pieces) {
            if (!p.is_tag) {
                append(tpl_node(Node::Kind::Text, std::move(p.text)));
                continue;
            }
            if (auto r = tag(p); !r) return Unexpected(r.error());
        }
        if (!stack_.empty()) return Unexpected("unclosed block '" + stack_.back().node.expr.text + "'");
        return std::move(root_);
    }

private:
    // Where the next node belongs: the root when no block is open, otherwise the innermost block's
    // body or, past its else, its inverse list. Do not hold the reference across a push or pop of
    // stack_.
    std::vector<Node>& current() {
        if (stack_.empty()) return root_;
        auto& top = stack_.back();
        return top.in_inverse ? top.node.inverse : top.node.body;
    }
    void append(Node n) { current().push_back(std::move(n)); }

    std::expected<void, std::string> open(std::string_view text, bool inverse, bool chained) {
        // Counts the entries already open, so with 64 on the stack the next block is refused.
        if (stack_.size() >= kTplMaxDepth) return Unexpected("blocks nest too deeply");
        ExprReader r(text);
        auto call = r.call(false);
        if (!call) return Unexpected(call.error());
        OpenBlock b;
        b.node.kind = Node::Kind::Block;
        b.node.expr = std::move(*call);
        if (inverse) {  // {{^name}}: the block's body is the else part
            // "{{^paid}}" turns into a call of "unless" with the path "paid" as its first
            // argument. The path is made from the name, so this must run before the name is
            // overwritten; close_name keeps what the closing tag will say.
            b.node.expr.args.insert(b.node.expr.args.begin(), tpl_path_expr(b.node.expr.text));
            b.node.expr.text = "unless";
            b.close_name = std::string(tpl_trim(text));
        }
        b.chained = chained;
        stack_.push_back(std::move(b));
        return {};
    }

    // Needs a non-empty stack. The pop comes before the append so that current() already means the
    // parent; otherwise the node would be added to the entry being closed.
    std::expected<void, std::string> close_one() {
        Node done = std::move(stack_.back().node);
        stack_.pop_back();
        append(std::move(done));
        return {};
    }

    std::expected<void, std::string> tag(Piece& p) {
        switch (p.tag) {
            case TagKind::Comment:
                return {};
            case TagKind::Output:
            case TagKind::Unescaped: {
                auto e = tpl_output_expr(p.text);
                if (!e) return Unexpected(e.error());
                Node n = tpl_node(Node::Kind::Output);
                n.escape = p.tag == TagKind::Output;
                n.expr = std::move(*e);
                append(std::move(n));
                return {};
            }
            case TagKind::Partial: {
                std::string name(tpl_trim(p.text));
                if (name.empty()) return Unexpected("missing partial name");
                Node n = tpl_node(Node::Kind::Partial, name);
                append(std::move(n));
                return {};
            }
            case TagKind::InlineOpen: {
                ExprReader r(p.text);
                auto call = r.call(false);
                if (!call) return Unexpected(call.error());
                if (call->text != "inline" || call->args.size() != 1 || call->args[0].kind != Expr::Kind::String)
                    return Unexpected("unknown decorator '" + call->text + "'");
                OpenBlock b;
                b.node.kind = Node::Kind::InlinePartial;
                // Read before the call is moved on the next line. The call's own name, "inline",
                // stays in expr and is what the closing tag has to match.
                b.node.text = call->args[0].text;
                b.node.expr = std::move(*call);
                stack_.push_back(std::move(b));
                return {};
            }
            case TagKind::Open:
                return open(p.text, false, false);
            case TagKind::Inverse:
                return open(p.text, true, false);
            case TagKind::Else: {
                // Refuses an else outside any block, a second one in the same block, and one
                // directly inside an inline partial.
                if (stack_.empty() || stack_.back().in_inverse || stack_.back().node.kind != Node::Kind::Block)
                    return Unexpected("unexpected '{{else}}'");
                // Set before open, so that a chained block lands in this block's else part when it
                // closes. In "if a, else if b, else", the last else therefore belongs to b.
                stack_.back().in_inverse = true;
                if (!tpl_trim(p.text).empty()) return open(p.text, false, true);
                return {};
            }
            case TagKind::Close: {
                std::string name(tpl_trim(p.text));
                // One closing tag may end several blocks. Chained ones on top are closed without
                // comparing names, each into its parent's else part; the first unchained block
                // must carry the tag's name and ends the loop. For "if a, else if b", the closing
                // "if" closes b, then a.
                for (;;) {
                    if (stack_.empty()) return Unexpected("unexpected '{{/" + name + "}}'");
                    auto& top = stack_.back();
                    const std::string& opened = top.close_name.empty() ? top.node.expr.text : top.close_name;
                    // Copied, because close_one pops the entry that top and opened refer to.
                    const bool chained = top.chained;
                    if (!chained && opened != name)
                        return Unexpected("'{{/" + name + "}}' closes block '" + opened + "'");
                    if (auto r = close_one(); !r) return r;
                    if (!chained) return {};
                }
            }
        }
        return {};
    }

    Tree root_;
    std::vector<OpenBlock> stack_;
};

}  // namespace

// Scans the whole text before building, so a scan error anywhere is reported ahead of a nesting
// error. Empty text gives an empty tree. The builder moves text out of the pieces, so the list is
// spent afterwards.
std::expected<Tree, std::string> parse_template(std::string_view text) {
    auto pieces = tpl_scan(text);
    if (!pieces) return Unexpected(pieces.error());
    TreeBuilder b;
    return b.build(*pieces);
}

}  // namespace qv::email::tpl
