// libFuzzer target for the Web Connector's XML reader and what reads its
// tree first: the .qwc reader, the qbXML version scan and the request-list
// search. For every input:
//  - no crash, hang or out-of-bounds read (sanitizers; inputs up to 1 MB get
//    a second each under CTest);
//  - exactly one of tree and message, and a message in one of the reader's
//    frames;
//  - the version is "13.0", empty, or digits and full stops only;
//  - a .qwc read gives a file with an address and a user name, or a message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/import/qbwc_qwc_reader.hpp"
#include "services/import/qbxml_request_scan.hpp"
#include "services/import/xml_paths.hpp"
#include "services/import/xml_tree.hpp"

namespace {

void xml_fuzz_require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "xml_fuzz: %s\n", what);
        std::abort();
    }
}

bool xml_fuzz_known_frame(const std::string& m) {
    return m.starts_with("The XML could not be read at position ") || m.starts_with("Unreadable text in the XML: ") ||
           m == "The XML ended before all its elements were closed." || m == "The XML is empty.";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace qv::imports;

    XmlParse tree = parse_xml_tree(text);
    xml_fuzz_require(tree.ok() == tree.error.empty(), "tree and message both or neither");
    if (!tree.ok()) {
        xml_fuzz_require(xml_fuzz_known_frame(tree.error), "message outside the reader's frames");
    } else {
        if (const XmlElement* list = find_qbxml_request_list(*tree.root)) {
            (void)qbxml_stops_on_error(*list);
            for (const auto& request : list->children) (void)find_child_ignore_case(request, "Name");
        }
        (void)xml_path_text(*tree.root, {"a", "b"});
    }

    const std::string version = qbxml_request_version(text);
    for (char c : version) xml_fuzz_require((c >= '0' && c <= '9') || c == '.', "version with another character");

    QwcRead qwc = read_qwc_text(text);
    xml_fuzz_require(qwc.file.has_value() == qwc.error.empty(), "qwc file and message both or neither");
    if (qwc.file) xml_fuzz_require(!qwc.file->app_url.empty() && !qwc.file->username.empty(), "qwc without address");
    return 0;
}
