// The words of the LAN link's failures, made here once: a connection that
// ended, timed out, was refused or could not be routed, and a file of the
// link (the host's certificate and key, this machine's host profile) that
// could not be read, written or removed. A reply never carries the system's
// error numbers ("Connection reset by peer (os error 104)") or the stream's
// bare terms ("the connection closed"); a log line may keep the number.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::net {

// Why a connection stopped, as far as the person at this end is concerned.
enum class LinkFault : std::uint8_t {
    Ended,        // the other end closed or reset it, or a write found it gone: ECONNRESET, EPIPE,
                  // ECONNABORTED, ENOTCONN, ESHUTDOWN, end of stream, a TLS end without close notice
    TimedOut,     // nothing came for longer than allowed: ETIMEDOUT, this program's own time-outs
    Refused,      // nothing accepts connections at that address and port: ECONNREFUSED
    Unreachable,  // no route to that computer or its network: EHOSTUNREACH, ENETUNREACH, ENETDOWN, EHOSTDOWN
};

// The fault behind a system error number; none when it is no connection fault.
std::optional<LinkFault> link_fault_of(int err);

// A clause that stands inside a sentence, lower case, no full stop:
// "the other computer ended the connection", "no answer came in time", ...
std::string_view link_fault_clause(LinkFault fault);

// The clause for any error number of a socket: the fault's clause, else the
// system's own message (lower-cased first letter) without its number.
std::string socket_error_words(int err);

// --- the client's sentences -------------------------------------------------

// A relayed command whose connection failed: the host stopped answering (or
// did not answer in time); whether the command was done there is not known;
// how to reach the host again. `Refused` and `Unreachable` read as `Ended`.
std::string lost_host_words(LinkFault fault);

// Every relayed command after that one, until a sign-in or a disconnect:
// the same first sentence, that nothing of this request was sent, and how to
// reach the host again.
std::string still_lost_words(LinkFault fault);

// What every command that reads or writes company data answers while this
// computer is cut off from its host (a session ended by itself, no sign-in or
// disconnect since): `ended`, the words the session ended with, then that this
// computer's own books are not opened in the host's place and how to open them
// on purpose instead.
std::string cut_off_words(std::string_view ended);

// Every relayed command after a session that ended for another reason (a
// reply for another request, an unreadable reply, a request too large to
// send): `why` is that reply's text, quoted as the cause.
std::string session_ended_words(std::string_view why);

// Connecting to `address` failed before any TLS byte ({port}: the resolved
// port): "Could not reach a host at {address} within 10 seconds ({clause}).
// Check the address is right, ..." The number is the connect limit.
std::string cannot_reach_words(std::string_view address, std::string_view clause, std::uint16_t port);

// The TLS handshake with `address` failed: a connection fault in words that
// say the host ended the connection or did not answer within 15 seconds
// (the handshake's per-call limit), else "TLS handshake failed: {error}".
std::string handshake_failed_words(std::string_view address, std::optional<LinkFault> fault, std::string_view error);

// The host's greeting (or the hello before it) did not arrive: ended, or no
// answer within 15 seconds; `detail` (an absurd frame length, an unreadable
// body) goes in parentheses after "did not answer within 15 seconds".
std::string greeting_failed_words(std::optional<LinkFault> fault, std::string_view detail = {});

// --- the host's sentences --------------------------------------------------

// The listener could not be bound to `address` (host:port): "could not bind
// {address}: {why}", a port in use or not allowed said in words.
std::string bind_failed_words(std::string_view address, int err);

// --- files of the link ------------------------------------------------------

enum class FileStep : std::uint8_t { Read, Write, Remove, MakeFolder };

// "Could not {read|write|remove|create} {what} {path}: {reason}. {consequence}
// {remedy}" with the reason and the remedy in plain words for the error
// number (no leave, a full or read-only disk, a folder in the file's place, a
// failing disk, a missing file); `consequence` says what did not happen
// (a full sentence, may be empty).
std::string link_file_words(int err, FileStep step, std::string_view what, const std::filesystem::path& path,
                            std::string_view consequence);

}  // namespace qv::net
