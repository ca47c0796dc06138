// The walk over a parsed template. Values are texts, numbers, flags, none, or
// the values map itself (the root context); the helpers are fixed and nothing
// outlives one call.
#include "services/email/template_render.hpp"

#include <cmath>
#include <expected>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "services/email/template_tree.hpp"

namespace qv::email {

namespace {

// An empty tag that stands for the whole values map, so the root context moves through values and
// frames without copying the map. The variant's == needs the defaulted operator; two roots compare
// equal.
struct TplRoot {
    bool operator==(const TplRoot&) const = default;
};
using TplValue = std::variant<std::monostate, std::string, double, bool, TplRoot>;

// One level of context. `with` and each turn of `each` push one, while `if`, `unless` and partials
// do not, so "../" does not count them.
struct TplFrame {
    TplValue self;
    std::optional<std::string> key;  // @key inside {{#each}} over the values
    // Set together by `each`, so a frame that has an index also has a count.
    std::optional<std::size_t> index, count;
};

using TplFail = std::unexpected<std::string>;

// Leaves the loop fields unset, so @index and @key are absent directly inside a `with`, even one
// within an `each`; "../@index" reaches them there.
TplFrame tpl_frame(TplValue self) {
    TplFrame f;
    f.self = std::move(self);
    return f;
}

class TplRenderer {
public:
    TplRenderer(const TemplateValues& values, TemplateEscaping escaping) : values_(values), escaping_(escaping) {}

    // The root frame is never popped, which keeps frames_ non-empty for path(). On failure the
    // text collected so far is dropped.
    std::expected<std::string, std::string> run(const tpl::Tree& tree) {
        frames_.push_back(tpl_frame(TplRoot{}));
        std::string out;
        if (auto r = nodes(tree, out); !r) return TplFail(r.error());
        return out;
    }

private:
    bool truthy(const TplValue& v) const {
        if (std::holds_alternative<std::string>(v)) return !std::get<std::string>(v).empty();
        if (std::holds_alternative<double>(v)) return std::get<double>(v) != 0;
        if (std::holds_alternative<bool>(v)) return std::get<bool>(v);
        if (std::holds_alternative<TplRoot>(v)) return !values_.empty();
        return false;
    }

    std::string text_of(const TplValue& v) const {
        if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
        if (std::holds_alternative<double>(v)) {
            double d = std::get<double>(v);
            // Whole numbers print without a fraction: 3.0 gives "3", 2.5 goes to fmt. The bound
            // keeps the cast within long long; infinity and NaN fail the test and are never cast.
            if (std::floor(d) == d && std::fabs(d) < 1e15) return fmt::format("{}", static_cast<long long>(d));
            return fmt::format("{}", d);
        }
        if (std::holds_alternative<bool>(v)) return std::get<bool>(v) ? "true" : "false";
        if (std::holds_alternative<TplRoot>(v)) return "[object]";
        return "";
    }

    // Only the root has members. A path such as "a.b" therefore finds the text of "a" and then
    // nothing, since a text has no "b".
    TplValue member(const TplValue& of, std::string_view name) const {
        if (!std::holds_alternative<TplRoot>(of)) return {};
        auto it = values_.find(std::string(name));
        if (it == values_.end()) return {};
        return it->second;
    }

    TplValue path(std::string_view p) const {
        std::size_t depth = frames_.size() - 1;
        // Each "../" goes one frame up and stops at the root, so surplus ones do no harm: with one
        // `each` open, "../../name" reads the same as "../name".
        while (p.starts_with("../")) {
            p.remove_prefix(3);
            if (depth > 0) --depth;
        }
        const TplFrame& f = frames_[depth];
        if (p == "@key") return f.key ? TplValue(*f.key) : TplValue{};
        if (p == "@index") return f.index ? TplValue(static_cast<double>(*f.index)) : TplValue{};
        if (p == "@first") return f.index ? TplValue(*f.index == 0) : TplValue{};
        // Reading the count relies on it being set with the index. With 3 values, index 2 gives 2
        // + 1 == 3, so the flag is true.
        if (p == "@last") return f.index ? TplValue(*f.index + 1 == *f.count) : TplValue{};
        TplValue at = f.self;
        // Restarts at the root from however deep a frame: "@root.name" becomes "name" looked up in
        // the values, and "@root" alone leaves an empty path, which is the root itself.
        if (p.starts_with("@root")) {
            at = TplRoot{};
            p.remove_prefix(5);
            if (!p.empty() && (p[0] == '.' || p[0] == '/')) p.remove_prefix(1);
        }
        if (p == "this" || p == "." || p.empty()) return at;
        if (p.starts_with("this.") || p.starts_with("this/")) p.remove_prefix(5);
        while (!p.empty()) {
            std::size_t cut = p.find_first_of("./");
            std::string_view seg = p.substr(0, cut);
            // Brackets let a segment hold characters such as spaces: "[first name]" looks up
            // "first name".
            if (seg.size() >= 2 && seg.front() == '[' && seg.back() == ']') seg = seg.substr(1, seg.size() - 2);
            at = member(at, seg);
            // The last segment has no separator. Without this break, cut + 1 would wrap to 0,
            // nothing would be removed and the loop would not end.
            if (cut == std::string_view::npos) break;
            p.remove_prefix(cut + 1);
        }
        return at;
    }

    // Gives -1, 0 or 1 for two numbers or two texts; any other pair clears `comparable`. Texts are
    // ordered by their bytes, so "10" comes before "9".
    static int compare(const TplValue& a, const TplValue& b, bool& comparable) {
        comparable = true;
        if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b))
            return std::get<double>(a) < std::get<double>(b) ? -1 : (std::get<double>(a) > std::get<double>(b));
        if (std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b))
            return std::get<std::string>(a).compare(std::get<std::string>(b)) < 0
                       ? -1
                       : (std::get<std::string>(a) != std::get<std::string>(b));
        comparable = false;
        return 0;
    }

    std::expected<TplValue, std::string> eval(const tpl::Expr& e) {
        using K = tpl::Expr::Kind;
        switch (e.kind) {
            case K::Path:
                return path(e.text);
            case K::String:
                return TplValue(e.text);
            case K::Number:
                return TplValue(e.number);
            case K::Bool:
                return TplValue(e.flag);
            case K::Null:
                return TplValue{};
            case K::Call:
                return call(e);
        }
        return TplValue{};
    }

    // Arguments are evaluated first, left to right, so a failing one fails the call even where
    // `and` or `or` could already be decided. Nested calls come back here through eval().
    std::expected<TplValue, std::string> call(const tpl::Expr& e) {
        std::vector<TplValue> a;
        for (const auto& x : e.args) {
            auto v = eval(x);
            if (!v) return v;
            a.push_back(std::move(*v));
        }
        const std::string& h = e.text;
        // Has to pass before a[0] or a[1] is read, because the argument count comes straight from
        // the template.
        auto want = [&](std::size_t n) -> std::expected<void, std::string> {
            if (a.size() != n) return TplFail(fmt::format("helper '{}' takes {} argument(s)", h, n));
            return {};
        };
        if (h == "eq" || h == "ne") {
            if (auto w = want(2); !w) return TplFail(w.error());
            // Variants are equal only when they hold the same type: the text "1" differs from the
            // number 1, and the text "true" from the flag true. Two absent values are equal.
            bool equal = a[0] == a[1];
            return TplValue(h == "eq" ? equal : !equal);
        }
        if (h == "gt" || h == "gte" || h == "lt" || h == "lte") {
            if (auto w = want(2); !w) return TplFail(w.error());
            bool ok = false;
            int c = compare(a[0], a[1], ok);
            // Values of the map are texts, so one compared with a number literal ends here: "10"
            // against 5 is false for gt and for lte alike.
            if (!ok) return TplValue(false);
            if (h == "gt") return TplValue(c > 0);
            if (h == "gte") return TplValue(c >= 0);
            if (h == "lt") return TplValue(c < 0);
            return TplValue(c <= 0);
        }
        if (h == "and" || h == "or") {
            if (a.size() < 2) return TplFail(fmt::format("helper '{}' takes at least 2 arguments", h));
            bool all = true, any = false;
            for (const auto& v : a) {
                bool t = truthy(v);
                all = all && t;
                any = any || t;
            }
            // The result is a flag and not one of the operands, so an output of `or` prints "true"
            // or "false".
            return TplValue(h == "and" ? all : any);
        }
        if (h == "not") {
            if (auto w = want(1); !w) return TplFail(w.error());
            return TplValue(!truthy(a[0]));
        }
        if (h == "len") {
            if (auto w = want(1); !w) return TplFail(w.error());
            if (std::holds_alternative<std::string>(a[0])) {
                std::size_t n = 0;
                // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "é" is C3 A9
                // and counts as 1.
                for (unsigned char c : std::get<std::string>(a[0]))
                    if ((c & 0xC0) != 0x80) ++n;
                return TplValue(static_cast<double>(n));
            }
            if (std::holds_alternative<TplRoot>(a[0])) return TplValue(static_cast<double>(values_.size()));
            // An absent value lands here too, and the failure makes render_template return the
            // whole template unrendered.
            return TplFail("helper 'len' takes a text");
        }
        if (h == "lookup") {
            if (auto w = want(2); !w) return TplFail(w.error());
            // The name is used whole, not split at dots or slashes as in path(), so a key such as
            // "order.id" can be reached this way.
            return member(a[0], text_of(a[1]));
        }
        // Empty text prints nothing and counts as false; the arguments have been evaluated all the
        // same.
        if (h == "log") return TplValue(std::string());
        return TplFail("unknown helper '" + h + "'");
    }

    std::string escaped(std::string text) const {
        if (escaping_ == TemplateEscaping::PlainText) return text;
        return escape_html_text(text);
    }

    // Pops before handing on the result, failed or not, so each push is matched and the caller's
    // context is current again.
    std::expected<void, std::string> with_frame(TplFrame f, const tpl::Tree& body, std::string& out) {
        frames_.push_back(std::move(f));
        auto r = nodes(body, out);
        frames_.pop_back();
        return r;
    }

    std::expected<void, std::string> block(const tpl::Node& n, std::string& out) {
        const std::string& h = n.expr.text;
        if (h == "if" || h == "unless" || h == "with" || h == "each") {
            if (n.expr.args.size() != 1) return TplFail(fmt::format("block '{}' takes 1 argument", h));
            // Evaluated in the surrounding frame, before any new one is pushed.
            auto v = eval(n.expr.args[0]);
            if (!v) return TplFail(v.error());
            bool t = truthy(*v);
            if (h == "if") return nodes(t ? n.body : n.inverse, out);
            if (h == "unless") return nodes(t ? n.inverse : n.body, out);
            if (h == "with") {
                if (!t) return nodes(n.inverse, out);
                // The value becomes `this`. When it is a text, plain names inside the body find
                // nothing; other values need "../" or "@root".
                return with_frame(tpl_frame(*v), n.body, out);
            }
            // Only the root can be looped over; a text, even a non-empty one, takes the else part.
            if (!std::holds_alternative<TplRoot>(*v) || values_.empty()) return nodes(n.inverse, out);
            std::size_t i = 0;
            // The map is ordered, so turns run in key order and not in the order the values were
            // gathered.
            for (const auto& [key, value] : values_) {
                TplFrame f = tpl_frame(value);
                f.key = key;
                f.index = i++;
                f.count = values_.size();
                if (auto r = with_frame(std::move(f), n.body, out); !r) return r;
            }
            return {};
        }
        return TplFail("unknown block helper '" + h + "'");
    }

    std::expected<void, std::string> nodes(const tpl::Tree& tree, std::string& out) {
        using K = tpl::Node::Kind;
        for (const auto& n : tree) {
            switch (n.kind) {
                case K::Text:
                    out += n.text;
                    break;
                case K::Output: {
                    auto v = eval(n.expr);
                    if (!v) return TplFail(v.error());
                    out += n.escape ? escaped(text_of(*v)) : text_of(*v);
                    break;
                }
                case K::Block:
                    if (auto r = block(n, out); !r) return r;
                    break;
                case K::InlinePartial:
                    // Registered when the walk gets here, so a definition must come before its use
                    // and one in a branch not taken does not exist. It stays known after its block
                    // ends, and a later one of the same name replaces it.
                    partials_[n.text] = &n.body;
                    break;
                case K::Partial: {
                    auto it = partials_.find(n.text);
                    if (it == partials_.end()) return TplFail("partial '" + n.text + "' not found");
                    // Ends partials that call themselves: 32 levels may be open at once, and the
                    // 33rd fails the render.
                    if (++partial_depth_ > 32) return TplFail("partials nest too deeply");
                    // No frame is pushed, so the partial sees the caller's `this` and loop fields.
                    auto r = nodes(*it->second, out);
                    --partial_depth_;
                    if (!r) return r;
                    break;
                }
            }
        }
        return {};
    }

    const TemplateValues& values_;
    TemplateEscaping escaping_;
    std::vector<TplFrame> frames_;
    // Points into the tree given to run(), which must stay alive and unchanged during the walk.
    std::map<std::string, const tpl::Tree*> partials_;
    int partial_depth_ = 0;
};

}  // namespace

std::string escape_html_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each input character is looked at once, so the "&" of an inserted entity is not escaped
    // again; an "&amp;" already in the input does become "&amp;amp;". Bytes of multi-byte UTF-8
    // characters match no case and pass through.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#x27;"; break;
            case '`': out += "&#x60;"; break;
            case '=': out += "&#x3D;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string render_template(std::string_view text, const TemplateValues& values, TemplateEscaping escaping) {
    auto tree = tpl::parse_template(text);
    if (!tree) return std::string(text);
    // Declared after the tree, so the renderer with its pointers into the tree is destroyed first.
    TplRenderer r(values, escaping);
    auto out = r.run(*tree);
    if (!out) return std::string(text);
    return std::move(*out);
}

// Only parses. Failures raised by the walk, such as partials nested too deeply, do not show up
// here.
std::optional<std::string> template_syntax_error(std::string_view text) {
    auto tree = tpl::parse_template(text);
    if (!tree) return tree.error();
    return std::nullopt;
}

}  // namespace qv::email
