// Fuzz target of the two header readers of the sealed accountant files: any
// bytes must give a verdict without reading outside the buffer, whatever the
// length field or the manifest says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "models/accountant/accountant_files.hpp"
#include "services/accountant/container_header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv::accountant::ContainerParts parts;
    qv::models::Manifest copy;
    if (qv::accountant::read_copy_header(bytes, copy, parts) != qv::accountant::HeaderVerdict::NotOfKind) {
        const std::size_t total = parts.header.size() + parts.salt.size() + parts.nonce.size() + parts.sealed.size();
        if (total != size) __builtin_trap();
    }
    qv::models::ChangesManifest changes;
    if (qv::accountant::read_changes_header(bytes, changes, parts) != qv::accountant::HeaderVerdict::NotOfKind) {
        if (parts.sealed.size() < 16) __builtin_trap();
    }
    // Either magic, so the fuzzer reaches the manifest readers quickly.
    std::string_view rest = bytes;
    if (!rest.empty() && (rest[0] & 1)) {
        std::string with_magic(qv::accountant::kChangesMagic);
        with_magic.append(rest.substr(1));
        (void)qv::accountant::read_changes_header(with_magic, changes, parts);
    } else {
        std::string with_magic(qv::accountant::kCopyMagic);
        with_magic.append(rest.empty() ? rest : rest.substr(1));
        (void)qv::accountant::read_copy_header(with_magic, copy, parts);
    }
    return 0;
}
