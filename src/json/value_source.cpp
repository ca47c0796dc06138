/*
 * Walks a value tree in memory and hands it to a reader piece by piece. cur_ points at the value
 * to read next, and stack_ holds one frame per open container with the index of its next child.
 * Entering pushes a frame; next_element and next_key move cur_ to a child, or pop the frame once
 * none is left. Callers must know the container's kind before entering it, and the tree must stay
 * unchanged during the walk.
 */
#include "json/record.hpp"
#include "json/sources.hpp"
#include "json/value.hpp"

namespace qv::json {

namespace {

Token token_of(const Value& v) {
    Token t;
    switch (v.kind()) {
        case Value::Kind::Null: t.kind = TokenKind::Null; break;
        case Value::Kind::Boolean:
            t.kind = TokenKind::Boolean;
            t.boolean = *v.bool_if();
            break;
        case Value::Kind::Number:
            if (const auto* u = v.unsigned_if()) {
                t.kind = TokenKind::Unsigned;
                t.u = *u;
            } else if (const auto* i = v.signed_if()) {
                t.kind = TokenKind::Signed;
                t.i = *i;
            } else {
                t.kind = TokenKind::Double;
                t.d = *v.double_if();
            }
            break;
        case Value::Kind::String:
            t.kind = TokenKind::String;
            t.str = *v.string_if();
            break;
        case Value::Kind::Array: t.kind = TokenKind::Array; break;
        case Value::Kind::Object: t.kind = TokenKind::Object; break;
    }
    return t;
}


}  // namespace

bool ValueSource::next(Token& t) {
    // cur_ stays put, so asking again gives the same token and a container can still be entered.
    t = token_of(*cur_);
    return true;
}

bool ValueSource::take_null(bool& was_null) {
    was_null = cur_->is_null();
    return true;
}

bool ValueSource::enter_array() {
    stack_.push_back({cur_, 0});
    return true;
}

bool ValueSource::next_element(bool& more) {
    Frame& f = stack_.back();
    const Array& a = *f.container->array_if();
    if (f.index < a.size()) {
        cur_ = &a[f.index++];
        more = true;
    } else {
        stack_.pop_back();
        more = false;
    }
    return true;
}

bool ValueSource::end_record_array() {
    // Copied because the pop destroys the frame. This call is for a reader that stops before
    // next_element reports the end, which would have popped the frame already: two elements taken
    // of three leave index 2 < 3 and fail.
    const Frame f = stack_.back();
    stack_.pop_back();
    const std::size_t len = f.container->array_if()->size();
    if (f.index < len) return fail("invalid length " + std::to_string(len) + ", expected fewer elements in array");
    return true;
}

bool ValueSource::enter_object() {
    stack_.push_back({cur_, 0});
    return true;
}

bool ValueSource::next_key(bool& more, std::string_view& key) {
    Frame& f = stack_.back();
    const Object& o = *f.container->object_if();
    if (f.index < o.size()) {
        const Member& m = o[f.index++];
        key = m.key;
        cur_ = &m.value;
        more = true;
    } else {
        stack_.pop_back();
        more = false;
    }
    return true;
}

bool ValueSource::read_enum(const EnumDesc& e, std::size_t& index) {
    const Token t = token_of(*cur_);
    if (t.kind == TokenKind::String) {
        const int i = e.find(t.str);
        if (i < 0) return fail(e.unknown_variant(t.str));
        index = static_cast<std::size_t>(i);
        return true;
    }
    // An enum may also come as an object with the name as its one key and null as its value; the
    // name is checked before the null.
    if (t.kind == TokenKind::Object) {
        const Object& o = *cur_->object_if();
        if (o.size() != 1) return invalid_value(t, "map with a single key");
        const int i = e.find(o[0].key);
        if (i < 0) return fail(e.unknown_variant(o[0].key));
        if (!o[0].value.is_null()) return invalid_type(token_of(o[0].value), "unit");
        index = static_cast<std::size_t>(i);
        return true;
    }
    return invalid_type(t, "string or map");
}

bool ValueSource::read_value(Value& out) {
    out = *cur_;
    return true;
}

bool ValueSource::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

}  // namespace qv::json
