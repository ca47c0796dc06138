/*
 * Builds, searches and edits JSON values, resting on one rule: an object's members stand in
 * ascending key order, each key once. The constructor taking an object sets up that order, and
 * find, operator[] and erase need it for their binary search. Code that changes keys through
 * object_if() must keep it too, or lookups miss members that are present.
 */
#include "json/value.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "util/money.hpp"

namespace qv::json {

namespace {

// Byte order of keys: std::string_view compares as unsigned bytes.
bool key_less(const Member& m, std::string_view k) { return std::string_view(m.key) < k; }

}  // namespace

// NaN and infinities fail the comparison and come back unchanged; money_value then makes them
// null.
double money_figure(double amount) { return std::fabs(amount) < 1e13 ? round_cents(amount) : amount; }

Value money_value(double amount) { return Value(money_figure(amount)); }

Value::Value(double d) noexcept {
    if (std::isfinite(d)) v_ = d;
}

Value::Value(json::Object o) {
    const auto less = [](const Member& a, const Member& b) { return a.key < b.key; };
    // Members already in byte order with each key once (a record built from
    // its field table, text this layer wrote) are kept as they are.
    if (std::adjacent_find(o.begin(), o.end(), [&](const Member& a, const Member& b) { return !less(a, b); }) ==
        o.end()) {
        v_ = std::move(o);
        return;
    }
    // Otherwise sort positions, not members, so that each member moves once.
    std::vector<std::size_t> order(o.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stability makes the last given of equal keys the last of its run: for b=1, a=2, b=3 the
    // order is 1, 0, 2, position 0 is skipped and a=2, b=3 remain.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(o[a], o[b]); });
    // Keep the last of each run of equal keys.
    json::Object unique;
    unique.reserve(o.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && o[order[i + 1]].key == o[order[i]].key) continue;
        unique.push_back(std::move(o[order[i]]));
    }
    v_ = std::move(unique);
}

Value::Kind Value::kind() const noexcept {
    // These numbers are positions in the variant's type list, so reordering that list means
    // changing them and the is_ tests in the header.
    switch (v_.index()) {
        case 0: return Kind::Null;
        case 1: return Kind::Boolean;
        case 2:
        case 3:
        case 4: return Kind::Number;
        case 5: return Kind::String;
        case 6: return Kind::Array;
        default: return Kind::Object;
    }
}

const Value* Value::find(std::string_view key) const noexcept {
    const json::Object* o = object_if();
    if (!o) return nullptr;
    auto it = std::lower_bound(o->begin(), o->end(), key, key_less);
    if (it == o->end() || it->key != key) return nullptr;
    return &it->value;
}

Value* Value::find(std::string_view key) noexcept {
    return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

Value& Value::set(std::string_view key, Value v) {
    Value& slot = (*this)[key];
    slot = std::move(v);
    return slot;
}

Value& Value::operator[](std::string_view key) {
    if (!is_object()) v_ = json::Object{};
    json::Object& o = std::get<json::Object>(v_);
    auto it = std::lower_bound(o.begin(), o.end(), key, key_less);
    // Inserting at the lower bound keeps the order, but it shifts or reallocates members, so
    // pointers and references got earlier from find or operator[] may no longer hold.
    if (it == o.end() || it->key != key) it = o.insert(it, Member{std::string(key), Value()});
    return it->value;
}

bool Value::erase(std::string_view key) {
    json::Object* o = object_if();
    if (!o) return false;
    auto it = std::lower_bound(o->begin(), o->end(), key, key_less);
    if (it == o->end() || it->key != key) return false;
    o->erase(it);
    return true;
}

void Value::push_back(Value v) {
    if (!is_array()) v_ = json::Array{};
    std::get<json::Array>(v_).push_back(std::move(v));
}

std::size_t Value::size() const noexcept {
    if (const json::Array* a = array_if()) return a->size();
    if (const json::Object* o = object_if()) return o->size();
    return 0;
}

// The variant compares the stored type first, so unsigned 1 and double 1.0 differ.
bool Value::operator==(const Value& other) const { return v_ == other.v_; }

}  // namespace qv::json
