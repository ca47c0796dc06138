// The typed binding layer: registering a command is one line.
//
//   namespace qv::commands {
//   Result<std::vector<Customer>> get_customers(db::Database& db, lib::Arg<"filter", std::optional<CustomerFilter>> filter);
//   Status merge_customers(db::Database& db, lib::Arg<"survivorId", std::int64_t> survivor,
//                          lib::Arg<"mergedId", std::int64_t> merged);
//
//   void register_sales_commands(lib::CommandRegistry& r) {
//       lib::add_command(r, "get_customers", &get_customers);
//       lib::add_command(r, "merge_customers", &merge_customers);
//   }
//   }
//
// PARAMETERS are read in declaration order; the first that cannot be read
// rejects the call and the body does not run.
//   lib::Arg<"camelKey", T>          a JSON argument read by T's JSON reader
//                                    (json/json.hpp); a missing key rejects the call.
//   lib::Arg<"camelKey", std::optional<T>>  absent when the key is missing, its
//                                    value is null, or the arguments are not an object.
//   lib::DateArg<"asOfDate">         a date to read by (as of, from, to): a string
//                                    that must be a real "YYYY-MM-DD" day
//                                    (util/read_date.hpp), else "Validation error:
//                                    As of date must be a valid date in YYYY-MM-DD
//                                    format" (the label spelled from the key).
//   lib::DateArg<"dateTo", std::optional<std::string>>  the same, may be absent.
//                                    A command with both DateArg<"startDate"> and
//                                    DateArg<"endDate"> is a period: an end before
//                                    the start is refused after both are read
//                                    ("Validation error: The report period ends
//                                    before it starts", util/read_date.hpp).
//   Every Arg's days fall under one rule (lib/day_arguments.hpp): a text
//                                    key that names a day ("date", "payDate",
//                                    "periodEnd") and the day members of a
//                                    "filter" record ("date_from", "start_date")
//                                    that are no real day never answer ok: the
//                                    body's own refusal keeps its words, and a
//                                    body that answers ok or "Not found: ..."
//                                    without changing the books (a list, a
//                                    total, a report, a rate) is refused with
//                                    the rule's words instead.
//   A tax year or a state is a plain Arg: the service the body calls checks
//   it (util/field_checks.hpp), so that the LAN host's call of the same
//   service is refused in the same words.
//   a managed state, by type (lib/app_state.hpp): db::Database&,
//   net::SessionKey&, auth::AppSession&, net::HostState&, net::ClientState&,
//   const lib::ActiveCompanyDir&, const lib::DataRoot&, const lib::ResourceDir&. The arguments are not
//   looked at: a JSON key named like the state ("db") is ignored.
//   lib::ArgsText                    the arguments' JSON text as it arrived.
// Keys are lower camel case: a key with an underscore does not compile.
// Argument rejections are the JSON layer's texts (json/command_args.hpp):
//   "invalid args `{key}` for command `{name}`: command {name} missing required key {key}"
//   "invalid args `{key}` for command `{name}`: {reader's message}"
//
// RESULTS: the return type decides the reply.
//   Result<T> / Status      ok: T written by its JSON writer (Status: null);
//                           failure: the service error's display text.
//   std::expected<T, std::string>  failure: the text unchanged (messages a
//                           command composes itself).
//   T                       written by its JSON writer; void answers null.
//
// IDENTITY: each table row must have its own body. A function pointer is
// identified by its address, any other callable by its type (every lambda has
// a type of its own); registering one body under two names is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app_error.hpp"
#include "db/change_mark.hpp"
#include "json/command_args.hpp"
#include "json/json.hpp"
#include "json/raw_json.hpp"
#include "json/sample.hpp"
#include "lib/app_state.hpp"
#include "lib/command_registry.hpp"
#include "lib/day_arguments.hpp"
#include "util/read_date.hpp"

namespace qv::db {
class Database;
}

namespace qv::lib {

// A compile-time argument key (the template argument of Arg).
template <std::size_t N>
struct ArgKey {
    char text[N]{};
    consteval ArgKey(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            if (s[i] == '_') throw "command argument keys are lower camel case (no underscore)";
            text[i] = s[i];
        }
        if (N < 2 || s[0] < 'a' || s[0] > 'z') throw "command argument keys start with a lower-case letter";
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// A JSON argument under key K, read as T (std::optional<T>: may be absent).
template <ArgKey K, class T>
struct Arg {
    static constexpr std::string_view key = K.view();
    T value;

    const T& operator*() const& { return value; }
    T& operator*() & { return value; }
    T&& operator*() && { return std::move(value); }
    const T* operator->() const { return &value; }
    T* operator->() { return &value; }
};

// A date argument under key K that the binding checks before the body runs:
// T is std::string, or std::optional<std::string> (absent or null passes).
template <ArgKey K, class T = std::string>
struct DateArg : Arg<K, T> {};

// The arguments as the JSON text that arrived, for a body that reads them more
// strictly than its typed parameters do (refusing a key given twice, which a
// parsed value cannot show).
struct ArgsText {
    std::string_view text;
};

// The label of a key in messages: "asOfDate" -> "As of date".
inline std::string label_of_key(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
            out += ' ';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

// The text of a call to a command that needs the database before one is open
// (only possible in a test or tool that skipped the setup hook).
inline constexpr std::string_view kDatabaseNotOpen = "The company database is not open.";

namespace binding {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_arg : std::false_type {};
template <ArgKey K, class T>
struct is_arg<Arg<K, T>> : std::true_type {};
template <ArgKey K, class T>
struct is_arg<DateArg<K, T>> : std::true_type {};

template <class T>
struct is_expected : std::false_type {};
template <class T, class E>
struct is_expected<std::expected<T, E>> : std::true_type {};

// How one parameter type is fetched: `Stored` is what is kept until the call,
// `fetch` fills it or gives the rejection text, `pass` hands it to the body.
template <class P>
struct Param;

template <ArgKey K, class T>
struct Param<Arg<K, T>> {
    using Stored = Arg<K, T>;
    static std::optional<std::string> fetch(const CommandCall&, const json::CommandArgs& args,
                                            std::optional<Stored>& out) {
        if constexpr (is_optional<T>::value) {
            auto r = args.optional<typename T::value_type>(K.view());
            if (!r) return r.error().message();
            out.emplace(Stored{std::move(*r)});
        } else {
            auto r = args.required<T>(K.view());
            if (!r) return r.error().message();
            out.emplace(Stored{std::move(*r)});
        }
        return std::nullopt;
    }
    static Stored&& pass(std::optional<Stored>& s) { return std::move(*s); }
};

template <ArgKey K, class T>
struct Param<DateArg<K, T>> {
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>,
                  "a DateArg is a std::string or a std::optional<std::string>");
    using Stored = DateArg<K, T>;
    static std::optional<std::string> fetch(const CommandCall& call, const json::CommandArgs& args,
                                            std::optional<Stored>& out) {
        std::optional<Arg<K, T>> plain;
        if (auto r = Param<Arg<K, T>>::fetch(call, args, plain)) return r;
        Status checked;
        if constexpr (std::is_same_v<T, std::string>) checked = check_read_date(plain->value, label_of_key(K.view()));
        else checked = check_optional_read_date(plain->value, label_of_key(K.view()));
        if (!checked) return format_app_error(checked.error());
        out.emplace(Stored{{std::move(plain->value)}});
        return std::nullopt;
    }
    static Stored&& pass(std::optional<Stored>& s) { return std::move(*s); }
};

// A managed state: the arguments are not looked at.
template <class S, S* (*Get)(AppState&)>
struct StateParam {
    using Stored = S*;
    static std::optional<std::string> fetch(const CommandCall& call, const json::CommandArgs&,
                                            std::optional<Stored>& out) {
        S* s = Get(call.state);
        if (!s) return std::string(kDatabaseNotOpen);
        out.emplace(s);
        return std::nullopt;
    }
    static S& pass(std::optional<Stored>& s) { return **s; }
};

inline db::Database* get_database(AppState& a) { return a.database.get(); }
inline net::SessionKey* get_session_key(AppState& a) { return &a.session_key; }
inline auth::AppSession* get_app_session(AppState& a) { return &a.app_session; }
inline net::HostState* get_host(AppState& a) { return &a.host; }
inline net::ClientState* get_client(AppState& a) { return &a.client; }
inline const ActiveCompanyDir* get_active_dir(AppState& a) { return &a.active_dir; }
inline const DataRoot* get_data_root(AppState& a) { return &a.data_root; }
inline const ResourceDir* get_resource_dir(AppState& a) { return &a.resource_dir; }

template <>
struct Param<db::Database&> : StateParam<db::Database, &get_database> {};
template <>
struct Param<net::SessionKey&> : StateParam<net::SessionKey, &get_session_key> {};
template <>
struct Param<auth::AppSession&> : StateParam<auth::AppSession, &get_app_session> {};
template <>
struct Param<net::HostState&> : StateParam<net::HostState, &get_host> {};
template <>
struct Param<net::ClientState&> : StateParam<net::ClientState, &get_client> {};
template <>
struct Param<const ActiveCompanyDir&> : StateParam<const ActiveCompanyDir, &get_active_dir> {};
template <>
struct Param<const DataRoot&> : StateParam<const DataRoot, &get_data_root> {};
template <>
struct Param<const ResourceDir&> : StateParam<const ResourceDir, &get_resource_dir> {};
// The whole managed state, for the hosting commands that hand the open
// company and the held password to the host's threads.
template <>
struct Param<AppState&> {
    using Stored = AppState*;
    static std::optional<std::string> fetch(const CommandCall& call, const json::CommandArgs&,
                                            std::optional<Stored>& out) {
        out.emplace(&call.state);
        return std::nullopt;
    }
    static AppState& pass(std::optional<Stored>& s) { return **s; }
};

template <>
struct Param<ArgsText> {
    using Stored = ArgsText;
    static std::optional<std::string> fetch(const CommandCall& call, const json::CommandArgs&,
                                            std::optional<Stored>& out) {
        out.emplace(ArgsText{call.args_json});
        return std::nullopt;
    }
    static ArgsText pass(std::optional<Stored>& s) { return *s; }
};

// The parameter list of a callable.
template <class F>
struct signature : signature<decltype(&F::operator())> {};
template <class R, class... P>
struct signature<R (*)(P...)> {
    using result = R;
    using params = std::tuple<P...>;
};
template <class R, class C, class... P>
struct signature<R (C::*)(P...) const> : signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct signature<R (C::*)(P...)> : signature<R (*)(P...)> {};

template <class T>
CommandReply ok_reply(const T& value) {
    return CommandReply{true, json::write(value)};
}
inline CommandReply null_reply() { return CommandReply{true, "null"}; }

// Turns a body's result into the reply.
template <class R>
CommandReply to_reply(R&& r) {
    using V = std::remove_cvref_t<R>;
    if constexpr (is_expected<V>::value) {
        using E = typename V::error_type;
        if (!r) {
            if constexpr (std::is_same_v<E, AppError>) return CommandReply{false, format_app_error(r.error())};
            else return CommandReply{false, std::string(r.error())};
        }
        if constexpr (std::is_void_v<typename V::value_type>) return null_reply();
        // Text written in one pass is the reply as it is, not copied again.
        else if constexpr (std::is_same_v<typename V::value_type, json::RawJson> && !std::is_const_v<std::remove_reference_t<R>>)
            return CommandReply{true, std::move(r->text)};
        else return ok_reply(*r);
    } else {
        return ok_reply(r);
    }
}

// The key of a required date argument; empty for every other parameter.
template <class P>
struct date_key {
    static constexpr std::string_view value{};
};
template <ArgKey K>
struct date_key<DateArg<K, std::string>> {
    static constexpr std::string_view value = K.view();
};

// The order of a command's "startDate" and "endDate" dates, both read; none
// for a command without the pair.
template <class... P, class Slots, std::size_t... I>
std::optional<std::string> period_rejection(Slots& slots, std::index_sequence<I...>) {
    const std::string* start = nullptr;
    const std::string* end = nullptr;
    [[maybe_unused]] auto note = [&]<std::size_t J>() {
        using Q = std::remove_cvref_t<std::tuple_element_t<J, std::tuple<P...>>>;
        if constexpr (date_key<Q>::value == "startDate") start = &std::get<J>(slots)->value;
        else if constexpr (date_key<Q>::value == "endDate") end = &std::get<J>(slots)->value;
    };
    (note.template operator()<I>(), ...);
    if (!start || !end) return std::nullopt;
    if (auto r = check_read_order(*start, *end); !r) return format_app_error(r.error());
    return std::nullopt;
}

// The day rule's refusal of parameter P's argument, or none.
template <class P>
std::optional<std::string> day_refusal_of(const json::CommandArgs& args) {
    // An argument no day rule looks at is not looked up (nor the text parsed for it).
    if constexpr (is_arg<P>::value)
        return day_argument_may_refuse(P::key) ? day_argument_refusal(P::key, args.find(P::key)) : std::nullopt;
    else return std::nullopt;
}

template <class F, class... P, std::size_t... I>
CommandReply run_body(F& f, std::tuple<std::optional<typename Param<P>::Stored>...>& slots,
                      std::index_sequence<I...>) {
    using R = std::invoke_result_t<F&, P...>;
    if constexpr (std::is_void_v<R>) {
        f(Param<P>::pass(std::get<I>(slots))...);
        return null_reply();
    } else {
        return to_reply(f(Param<P>::pass(std::get<I>(slots))...));
    }
}

template <class F, class... P, std::size_t... I>
CommandReply invoke(F& f, const CommandCall& call, std::index_sequence<I...>) {
    constexpr bool any_json = (is_arg<std::remove_cvref_t<P>>::value || ...);
    // Managed-state-only commands accept any arguments; don't parse them.
    const json::CommandArgs args =
        json::CommandArgs::over_text(call.name, any_json ? call.args_json : std::string_view{});
    std::tuple<std::optional<typename Param<P>::Stored>...> slots;
    std::optional<std::string> rejection;
    // Declaration order; stops at the first parameter that cannot be read.
    (void)((rejection = Param<P>::fetch(call, args, std::get<I>(slots)), !rejection) && ...);
    if (rejection) return CommandReply{false, std::move(*rejection)};
    if (auto order = period_rejection<P...>(slots, std::index_sequence<I...>{})) return CommandReply{false, std::move(*order)};
    std::optional<std::string> day_refusal;
    (void)((day_refusal = day_refusal_of<std::remove_cvref_t<P>>(args), !day_refusal) && ...);
    if (!day_refusal) return run_body<F, P...>(f, slots, std::index_sequence<I...>{});
    // What the body writes itself, on this thread: the LAN sessions write on
    // the same connection meanwhile.
    const db::ThreadWriteWatch writes;
    CommandReply reply = run_body<F, P...>(f, slots, std::index_sequence<I...>{});
    // Nothing found for a day that does not exist says nothing true either.
    const bool nothing_found = !reply.ok && reply.body.starts_with("Not found: ");
    if ((reply.ok || nothing_found) && !writes.wrote())
        return CommandReply{false, std::move(*day_refusal)};
    return reply;
}

// A value of T (for std::optional<T>: of T) as JSON text, filled by the sampler.
template <class T>
std::string sample_json(std::uint64_t seed) {
    return json::write(json::sampled<T>(seed));
}

template <class P>
void describe_argument(std::vector<ArgumentInfo>& out) {
    if constexpr (is_arg<P>::value) {
        using T = std::remove_cvref_t<decltype(std::declval<P&>().value)>;
        if constexpr (is_optional<T>::value)
            out.push_back(ArgumentInfo{P::key, true, &sample_json<typename T::value_type>});
        else
            out.push_back(ArgumentInfo{P::key, false, &sample_json<T>});
    }
}

template <class Tuple>
struct argument_list;
template <class... P>
struct argument_list<std::tuple<P...>> {
    static std::vector<ArgumentInfo> make() {
        std::vector<ArgumentInfo> out;
        (describe_argument<std::remove_cvref_t<P>>(out), ...);
        return out;
    }
};

template <class F, class Tuple>
struct binder;
template <class F, class... P>
struct binder<F, std::tuple<P...>> {
    static CommandBody make(F f) {
        return [f = std::move(f)](const CommandCall& call) mutable {
            return invoke<F, P...>(f, call, std::index_sequence_for<P...>{});
        };
    }
};

template <class F>
inline constexpr char type_tag = 0;

template <class F>
const void* identity_of(const F& f) {
    if constexpr (std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>) {
        return reinterpret_cast<const void*>(f);
    } else {
        return &type_tag<F>;
    }
}

}  // namespace binding

// Registers `body` (a function pointer or function object) as the command
// `name`. Parameter and result rules: see the top of this file.
template <class F>
void add_command(CommandRegistry& registry, std::string_view name, F body) {
    using Fn = std::decay_t<F>;
    using Params = typename binding::signature<Fn>::params;
    const void* id = binding::identity_of<Fn>(body);
    registry.add(name, binding::binder<Fn, Params>::make(std::move(body)), id,
                 binding::argument_list<Params>::make());
}

}  // namespace qv::lib
