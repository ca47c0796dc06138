// The LAN link's failures in words: no error numbers, no bare stream terms,
// no system texts of connection faults, and the way back to the host.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "net/link_words.hpp"

namespace qv::net {
namespace {

// Texts a person must never read in a reply about the link.
void expect_plain(const std::string& words, const std::string& label) {
    for (const char* raw : {"os error", "(os", "connection closed", "Connection reset", "Connection refused",
                            "Broken pipe", "No route to host", "Network is unreachable", "Connection timed out",
                            "Resource temporarily unavailable", "Is a directory", "Permission denied",
                            "No space left", "Read-only file system", "Input/output error"}) {
        EXPECT_EQ(words.find(raw), std::string::npos) << label << ": " << words;
    }
}

TEST(LinkWords, EveryConnectionFaultIsToldInWordsWithTheWayBack) {
    struct Case {
        int err;
        LinkFault fault;
        const char* clause;
    };
    const std::vector<Case> cases = {
        {ECONNRESET, LinkFault::Ended, "the other computer ended the connection"},
        {EPIPE, LinkFault::Ended, "the other computer ended the connection"},
        {ECONNABORTED, LinkFault::Ended, "the other computer ended the connection"},
        {ENOTCONN, LinkFault::Ended, "the other computer ended the connection"},
        {ETIMEDOUT, LinkFault::TimedOut, "no answer came in time"},
        {EAGAIN, LinkFault::TimedOut, "no answer came in time"},
        {ECONNREFUSED, LinkFault::Refused, "nothing accepts connections on that port"},
        {EHOSTUNREACH, LinkFault::Unreachable, "that computer cannot be reached from this one"},
        {ENETUNREACH, LinkFault::Unreachable, "that computer cannot be reached from this one"},
    };
    const std::string reconnect = "then sign in to the host again from the company menu.";
    for (const auto& c : cases) {
        const std::string label = std::strerror(c.err);
        ASSERT_EQ(link_fault_of(c.err), c.fault) << label;
        EXPECT_EQ(socket_error_words(c.err), c.clause) << label;

        const std::string reach = cannot_reach_words("10.0.0.9:46600", socket_error_words(c.err), 46600);
        EXPECT_EQ(reach, "Could not reach a host at 10.0.0.9:46600 within 10 seconds (" + std::string(c.clause) +
                             "). Check the address is right, that the other machine is still hosting, and that its "
                             "firewall allows incoming connections on port 46600 — that last one is the usual cause.");

        // A relayed command, then every one after it until a sign-in: the same first sentence.
        const std::string first = lost_host_words(c.fault);
        const std::string later = still_lost_words(c.fault);
        const std::string lead = c.fault == LinkFault::TimedOut
                                     ? "The host did not answer in time, so the connection to it was ended."
                                     : "The host stopped answering: the connection to it was lost.";
        EXPECT_TRUE(first.starts_with(lead + " Whether your last change was saved there shows once you are signed "
                                             "in again."))
            << label << ": " << first;
        EXPECT_TRUE(later.starts_with(lead + " This computer is no longer connected to it, so nothing of this "
                                             "request was sent."))
            << label << ": " << later;
        EXPECT_TRUE(first.ends_with(reconnect) && later.ends_with(reconnect)) << label;

        const std::string handshake = handshake_failed_words("10.0.0.9:46600", c.fault, socket_error_words(c.err));
        EXPECT_TRUE(handshake.starts_with("The computer at 10.0.0.9:46600 ")) << label << ": " << handshake;
        EXPECT_EQ(handshake.find("TLS handshake failed"), std::string::npos) << label;
        const std::string greeting = greeting_failed_words(c.fault);
        EXPECT_TRUE(greeting.starts_with("The host accepted the connection but ")) << label;
        for (const std::string* w : {&reach, &first, &later, &handshake, &greeting}) expect_plain(*w, label);
    }
    // Errors that are no connection fault keep the system's words, without the number.
    EXPECT_EQ(link_fault_of(ENOMEM), std::nullopt);
    EXPECT_EQ(socket_error_words(EMFILE), "too many open files");
    EXPECT_EQ(handshake_failed_words("h:1", std::nullopt, "error:0A00010B:SSL routines::wrong version number"),
              "TLS handshake failed: error:0A00010B:SSL routines::wrong version number");
    // A greeting frame too large keeps its own text; an end or a time-out says what happened.
    EXPECT_EQ(greeting_failed_words(std::nullopt, "the peer announced an absurd 8388609-byte frame"),
              "The host accepted the connection but did not answer within 15 seconds (the peer announced an absurd "
              "8388609-byte frame). It may have stopped hosting since the code was shown.");
    EXPECT_EQ(greeting_failed_words(LinkFault::Ended),
              "The host accepted the connection but ended it without answering. It may have stopped hosting since "
              "the code was shown.");
    EXPECT_EQ(greeting_failed_words(LinkFault::TimedOut),
              "The host accepted the connection but did not answer within 15 seconds. It may have stopped hosting "
              "since the code was shown.");
    EXPECT_EQ(session_ended_words("the host answered a different request"),
              "The connection to the host was ended (the host answered a different request), so nothing of this "
              "request was sent. Sign in to the host again from the company menu.");
}

TEST(LinkWords, FileFaultsNameTheFileSayWhyAndWhatToDo) {
    struct Case {
        int err;
        FileStep step;
        const char* reason;
        const char* remedy;
    };
    const std::vector<Case> cases = {
        {EACCES, FileStep::Read, "this program may not read it",
         "Ask whoever looks after this computer for leave to read there, then try again."},
        {EPERM, FileStep::Write, "this program may not write in that folder",
         "Ask whoever looks after this computer for leave to write there, then try again."},
        {EACCES, FileStep::Remove, "this program may not write in that folder",
         "Ask whoever looks after this computer for leave to write there, then try again."},
        {EROFS, FileStep::Write, "the disk that holds it can only be read", "Make that disk writable, then try again."},
        {ENOSPC, FileStep::Write, "the disk that holds it is full", "Free some space on that disk, then try again."},
        {EDQUOT, FileStep::MakeFolder, "the disk that holds it is full",
         "Free some space on that disk, then try again."},
        {EISDIR, FileStep::Read, "a folder has that name", "Move that folder out of the way, then try again."},
        {EIO, FileStep::Read, "the disk could not read or write it (an input/output error)",
         "Check that the disk is connected and working, then try again."},
        {ENOENT, FileStep::Read, "it is not there", "Try again once that is put right."},
        {ENOENT, FileStep::Write, "its folder is not there", "Try again once that is put right."},
    };
    const std::filesystem::path path = "/srv/books/Big Firm Holdings International LLC/remote-host.json";
    for (const auto& c : cases) {
        const std::string label = std::string(std::strerror(c.err)) + " step " + std::to_string(int(c.step));
        const std::string words =
            link_file_words(c.err, c.step, "this machine's host connection file", path, "Nothing was changed.");
        const char* verb = c.step == FileStep::Read     ? "read"
                           : c.step == FileStep::Write  ? "write"
                           : c.step == FileStep::Remove ? "remove"
                                                        : "create";
        EXPECT_EQ(words, std::string("Could not ") + verb + " this machine's host connection file " + path.string() +
                             ": " + c.reason + ". Nothing was changed. " + c.remedy)
            << label;
        expect_plain(words, label);
    }
    // No consequence: the remedy follows the reason directly.
    EXPECT_EQ(link_file_words(ENOSPC, FileStep::Write, "the host's key file", "/c/host-key.der", ""),
              "Could not write the host's key file /c/host-key.der: the disk that holds it is full. Free some space "
              "on that disk, then try again.");
}

TEST(LinkWords, ABindThatFailsSaysWhyWithoutTheNumber) {
    EXPECT_EQ(bind_failed_words("0.0.0.0:46600", EADDRINUSE),
              "could not bind 0.0.0.0:46600: another program, or a host stopped a moment ago, is using that port. "
              "Try again in a moment, or close the program that uses it.");
    EXPECT_EQ(bind_failed_words("0.0.0.0:80", EACCES), "could not bind 0.0.0.0:80: this program may not use that port.");
    const std::string other = bind_failed_words("0.0.0.0:46600", EADDRNOTAVAIL);
    EXPECT_EQ(other, "could not bind 0.0.0.0:46600: cannot assign requested address.");
    expect_plain(other, "EADDRNOTAVAIL");
}

}  // namespace
}  // namespace qv::net
