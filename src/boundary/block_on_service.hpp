// Outside-service work of a remote handler (the card-payment service, the
// bank-feed bridge): run on the session thread with one deadline taken when
// the call starts, 50 seconds, never reset by progress. Every HTTPS request
// the work sends meanwhile has its time-outs cut to the time left (connect
// included) and none is sent once it has passed, so a service that accepts
// and never answers costs the client at most the limit; it stays below the
// 60 s a LAN client waits on each read, so the client hears the time-out.
//
// Outcomes: the deadline ran out first -> `timeout` "{label} didn't answer in
// time. Try again, or from the host machine."; the work failed with a text ->
// `validation` with that text unchanged (no prefix added); else its value.
// Takes no lock: the services hold the company connection's lock only around
// their database steps, never while they wait on the network, so other
// sessions and the host's window go on meanwhile. Handlers call it after
// their own argument and secret checks, and announce changes only after it
// succeeded.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "boundary/errors.hpp"

namespace qv::boundary {

inline constexpr std::chrono::milliseconds kServiceWaitLimit{50'000};

// Tests only: lowers (or restores, with kServiceWaitLimit) the limit of every
// later call, process-wide.
void set_service_wait_limit_for_tests(std::chrono::milliseconds limit);
std::chrono::milliseconds service_wait_limit();

// Runs `work` under the deadline; true when one of its requests ran out of
// time because of the deadline.
bool run_under_service_deadline(const std::function<void()>& work);

// `work` answers std::expected<T, std::string> (T may be void).
template <class F>
auto block_on_service(std::string_view label, F&& work)
    -> std::expected<typename std::invoke_result_t<F&>::value_type, BoundaryError> {
    using Outcome = std::invoke_result_t<F&>;
    using T = typename Outcome::value_type;
    std::optional<Outcome> out;
    const bool late = run_under_service_deadline([&] { out.emplace(work()); });
    if (!out->has_value()) {
        if (late) return std::unexpected(timeout_error(label));
        return std::unexpected(boundary_error(std::string(codes::kValidation), std::move(out->error())));
    }
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(**out);
}

}  // namespace qv::boundary
