/*
 * Turns error numbers and connection faults into sentences a person can act on. A socket number
 * goes through link_fault_of to a LinkFault and from there to a fixed clause, while a file number
 * is read together with the step that failed to give a reason and a remedy. Numbers that neither
 * path knows fall back to the system's own message. The longer sentences are joined from fragments
 * that bring their own leading space, so the order of joining and the place of each full stop
 * matter.
 */
#include "net/link_words.hpp"

#include <cerrno>
#include <cstring>

namespace qv::net {

namespace {

// Begins with a space, like the two fragments below, because it is appended straight after a
// finished sentence.
constexpr std::string_view kWhetherSaved =
    " Whether your last change was saved there shows once you are signed in again.";
constexpr std::string_view kReconnect =
    " Check that Quorvane is still running on the host computer and that this computer can reach it, then sign in "
    "to the host again from the company menu.";
constexpr std::string_view kSinceCode = " It may have stopped hosting since the code was shown.";

// The first sentence of a lost host.
std::string_view lost_lead(LinkFault fault) {
    // Only a time-out has its own sentence; the other faults share the one below.
    if (fault == LinkFault::TimedOut) return "The host did not answer in time, so the connection to it was ended.";
    return "The host stopped answering: the connection to it was lost.";
}

// The system's message for `err` with a lower-case first letter, no number.
std::string system_words(int err) {
    // Copied at once, since a later strerror call may overwrite the text it returned.
    std::string s = std::strerror(err);
    // The second letter is tested so that a message opening with an abreviation keeps its
    // capitals: "Invalid argument" becomes "invalid argument", but "RPC struct is bad" stays as it
    // is.
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z' && !(s.size() > 1 && s[1] >= 'A' && s[1] <= 'Z'))
        s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

bool no_leave(int err) { return err == EACCES || err == EPERM; }
// A used-up quota and a file over the size limit are told as a full disk too, so they get the same
// reason and remedy.
bool disk_full(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// Gives a clause without a full stop, because link_file_words puts it between a colon and a full
// stop of its own.
std::string file_reason(int err, FileStep step) {
    if (no_leave(err))
        return step == FileStep::Read ? "this program may not read it" : "this program may not write in that folder";
    if (err == EROFS) return "the disk that holds it can only be read";
    if (disk_full(err)) return "the disk that holds it is full";
    if (err == EISDIR) return "a folder has that name";
    if (err == ENOTDIR) return "part of that path is a file, not a folder";
    // The same number means the file itself when reading, but the folder around it in the other
    // steps.
    if (err == ENOENT) return step == FileStep::Read ? "it is not there" : "its folder is not there";
    if (err == EIO) return "the disk could not read or write it (an input/output error)";
    return system_words(err);
}

// Gives whole sentences, unlike file_reason. Both use no_leave and disk_full, which keeps reason
// and remedy in step; a number added to one of these groups changes both texts.
std::string file_remedy(int err, FileStep step) {
    if (no_leave(err))
        return std::string("Ask whoever looks after this computer for leave to ") +
               (step == FileStep::Read ? "read" : "write") + " there, then try again.";
    if (err == EROFS) return "Make that disk writable, then try again.";
    if (disk_full(err)) return "Free some space on that disk, then try again.";
    if (err == EISDIR) return "Move that folder out of the way, then try again.";
    if (err == EIO) return "Check that the disk is connected and working, then try again.";
    // Also reached by ENOTDIR and ENOENT, whose reason already says what is wrong.
    return "Try again once that is put right.";
}

const char* verb_of(FileStep step) {
    switch (step) {
        case FileStep::Read: return "read";
        case FileStep::Write: return "write";
        case FileStep::Remove: return "remove";
        case FileStep::MakeFolder: return "create";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "use";
}

}  // namespace

std::optional<LinkFault> link_fault_of(int err) {
    switch (err) {
        case ECONNRESET:
        case EPIPE:
        case ECONNABORTED:
        case ENOTCONN:
        case ESHUTDOWN:
        case ENETRESET: return LinkFault::Ended;
        case ETIMEDOUT:
        // On Linux EWOULDBLOCK is the same number, so a case of its own would be a duplicate
        // label.
        case EAGAIN: return LinkFault::TimedOut;  // a socket time-out reports EAGAIN
        case ECONNREFUSED: return LinkFault::Refused;
        case EHOSTUNREACH:
        case ENETUNREACH:
        case ENETDOWN:
        case EHOSTDOWN: return LinkFault::Unreachable;
        default: return std::nullopt;
    }
}

std::string_view link_fault_clause(LinkFault fault) {
    switch (fault) {
        case LinkFault::Ended: return "the other computer ended the connection";
        case LinkFault::TimedOut: return "no answer came in time";
        case LinkFault::Refused: return "nothing accepts connections on that port";
        case LinkFault::Unreachable: return "that computer cannot be reached from this one";
    }
    return "the connection failed";
}

std::string socket_error_words(int err) {
    // ECONNRESET becomes Ended and then "the other computer ended the connection"; EINVAL is no
    // connection fault and gives the system's "invalid argument".
    if (auto fault = link_fault_of(err)) return std::string(link_fault_clause(*fault));
    return system_words(err);
}

std::string lost_host_words(LinkFault fault) {
    return std::string(lost_lead(fault)) + std::string(kWhetherSaved) + std::string(kReconnect);
}

std::string still_lost_words(LinkFault fault) {
    return std::string(lost_lead(fault)) + " This computer is no longer connected to it, so nothing of this request "
           "was sent." + std::string(kReconnect);
}

// The added text opens with "Until then", so `ended` must finish with a full stop and end on what
// the person has to do, as lost_host_words does with signing in again.
std::string cut_off_words(std::string_view ended) {
    return std::string(ended) +
           " Until then this computer's own books stay closed, so that nothing is shown from them or saved into "
           "them in the host's place. To work in this computer's own company instead, choose \u201COpen this "
           "computer's company\u201D on the red banner.";
}

std::string session_ended_words(std::string_view why) {
    return "The connection to the host was ended (" + std::string(why) +
           "), so nothing of this request was sent. Sign in to the host again from the company menu.";
}

// The 10 seconds are fixed text, not a measured value, so they must change together with the
// connect limit.
std::string cannot_reach_words(std::string_view address, std::string_view clause, std::uint16_t port) {
    return "Could not reach a host at " + std::string(address) + " within 10 seconds (" + std::string(clause) +
           "). Check the address is right, that the other machine is still hosting, and that its firewall allows "
           "incoming connections on port " +
           std::to_string(port) + " — that last one is the usual cause.";
}

std::string handshake_failed_words(std::string_view address, std::optional<LinkFault> fault, std::string_view error) {
    // Without a connection fault the address is left out and the TLS library's text is quoted.
    if (!fault) return "TLS handshake failed: " + std::string(error);
    const std::string at = "The computer at " + std::string(address);
    const std::string_view then = " Check that Quorvane is still hosting there, then try again in a moment.";
    if (*fault == LinkFault::TimedOut)
        return at + " accepted the connection but did not answer within 15 seconds." + std::string(then);
    return at + " ended the connection before it could be secured." + std::string(then);
}

std::string greeting_failed_words(std::optional<LinkFault> fault, std::string_view detail) {
    const std::string_view lead = "The host accepted the connection but ";
    // Refused and Unreachable read as an ended connection here, and `detail` is dropped.
    if (fault && *fault != LinkFault::TimedOut)
        return std::string(lead) + "ended it without answering." + std::string(kSinceCode);
    std::string out = std::string(lead) + "did not answer within 15 seconds";
    // `detail` is shown only when there is no fault: "bad length" gives "did not answer within 15
    // seconds (bad length)."
    if (!fault && !detail.empty()) out += " (" + std::string(detail) + ")";
    return out + "." + std::string(kSinceCode);
}

std::string bind_failed_words(std::string_view address, int err) {
    std::string why;
    // Neither a port in use nor a forbidden one is a connection fault, so both are worded here
    // before socket_error_words could answer with the system's message. No text for `why` ends in
    // a full stop, as the return adds it.
    if (err == EADDRINUSE)
        why = "another program, or a host stopped a moment ago, is using that port. Try again in a moment, or close "
              "the program that uses it";
    else if (err == EACCES || err == EPERM)
        why = "this program may not use that port";
    else
        why = socket_error_words(err);
    return "could not bind " + std::string(address) + ": " + why + ".";
}

std::string link_file_words(int err, FileStep step, std::string_view what, const std::filesystem::path& path,
                            std::string_view consequence) {
    // ENOSPC while writing "the key" to /a/k gives "Could not write the key /a/k: the disk that
    // holds it is full." and then "Free some space on that disk, then try again."
    std::string out = std::string("Could not ") + verb_of(step) + " " + std::string(what) + " " + path.string() +
                      ": " + file_reason(err, step) + ".";
    // The space is added only along with a consequence, so an empty one leaves no double space.
    if (!consequence.empty()) out += " " + std::string(consequence);
    return out + " " + file_remedy(err, step);
}

}  // namespace qv::net
