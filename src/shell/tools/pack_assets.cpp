// Build-time tool: packs the built front end into the program.
//
//   pack_assets DIST_DIR BLOB_OUT TABLE_CPP_OUT
//
// Every regular file below DIST_DIR is compressed with Brotli (quality 11) and
// appended to BLOB_OUT; TABLE_CPP_OUT gets the generated asset table (see
// shell/asset_table.hpp) and the SHA-256 digests of the script files. An
// output file is only rewritten when its content changes, so an unchanged
// front end rebuilds nothing. Exits non-zero with a message on any failure.
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Packed {
    std::string key;
    std::size_t offset = 0;
    std::size_t compressed_size = 0;
    std::size_t size = 0;
};

bool read_file(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool write_if_changed(const fs::path& p, const std::string& content) {
    std::string old;
    if (read_file(p, old) && old == content) return true;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

std::string brotli(const std::string& data, bool text) {
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
    std::size_t out_size = out.size();
    const bool ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW,
                                          text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, data.size(),
                                          reinterpret_cast<const std::uint8_t*>(data.data()), &out_size,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (!ok) return {};
    out.resize(out_size);
    return out;
}

std::string sha256_base64(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
    unsigned char b64[2 * EVP_MAX_MD_SIZE];
    const int n = EVP_EncodeBlock(b64, digest, static_cast<int>(len));
    return std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n));
}

// A C++ string literal for `s`: printable ASCII kept, everything else escaped.
std::string literal(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

bool is_text(const std::string& key) {
    for (const char* ext : {".html", ".js", ".css", ".svg", ".json", ".txt", ".map"}) {
        if (key.ends_with(ext)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pack_assets DIST_DIR BLOB_OUT TABLE_CPP_OUT\n");
        return 2;
    }
    const fs::path dist = argv[1];
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(dist, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) {
        std::fprintf(stderr, "pack_assets: cannot list %s: %s\n", dist.c_str(), ec.message().c_str());
        return 1;
    }

    std::vector<Packed> packed;
    std::string blob;
    std::vector<std::string> digests;
    for (const fs::path& f : files) {
        Packed p;
        p.key = "/" + fs::relative(f, dist).generic_string();
        packed.push_back(std::move(p));
    }
    std::sort(packed.begin(), packed.end(), [](const Packed& a, const Packed& b) { return a.key < b.key; });
    bool has_index = false;
    for (Packed& p : packed) {
        std::string data;
        if (!read_file(dist / p.key.substr(1), data)) {
            std::fprintf(stderr, "pack_assets: cannot read %s\n", p.key.c_str());
            return 1;
        }
        const std::string compressed = brotli(data, is_text(p.key));
        if (compressed.empty() && !data.empty()) {
            std::fprintf(stderr, "pack_assets: cannot compress %s\n", p.key.c_str());
            return 1;
        }
        p.offset = blob.size();
        p.compressed_size = compressed.size();
        p.size = data.size();
        blob += compressed;
        if (p.key.ends_with(".js")) digests.push_back("'sha256-" + sha256_base64(data) + "'");
        has_index = has_index || p.key == "/index.html";
    }
    if (!has_index) {
        std::fprintf(stderr, "pack_assets: %s has no index.html\n", dist.c_str());
        return 1;
    }
    if (blob.size() > 0xffffffffu) {
        std::fprintf(stderr, "pack_assets: the assets are too large to embed\n");
        return 1;
    }
    // The assembler's .incbin of an empty file is fine, but keep the symbol addressable.
    if (blob.empty()) blob.push_back('\0');

    std::ostringstream cpp;
    cpp << "// Generated by pack_assets from the built front end. Do not edit.\n"
        << "#include \"shell/asset_table.hpp\"\n\n"
        << "extern \"C\" const unsigned char qv_embedded_assets_blob[];\n\n"
        << "namespace qv::shell {\nnamespace {\n\n"
        << "constexpr EmbeddedAsset kAssets[] = {\n";
    for (const Packed& p : packed) {
        cpp << "    {" << literal(p.key) << ", " << p.offset << "u, " << p.compressed_size << "u, " << p.size
            << "u},\n";
    }
    cpp << "};\n\n";
    cpp << "constexpr std::string_view kDigests[] = {\n";
    for (const std::string& d : digests) cpp << "    " << literal(d) << ",\n";
    if (digests.empty()) cpp << "    \"\",\n";
    cpp << "};\n\n}  // namespace\n\n"
        << "std::span<const EmbeddedAsset> embedded_assets() { return kAssets; }\n\n"
        << "std::span<const std::uint8_t> embedded_bytes(const EmbeddedAsset& asset) {\n"
        << "    return {qv_embedded_assets_blob + asset.offset, asset.compressed_size};\n}\n\n"
        << "std::span<const std::string_view> embedded_script_digests() {\n"
        << "    return std::span<const std::string_view>(kDigests).first(" << digests.size() << ");\n}\n\n"
        << "}  // namespace qv::shell\n";

    if (!write_if_changed(argv[2], blob) || !write_if_changed(argv[3], cpp.str())) {
        std::fprintf(stderr, "pack_assets: cannot write the outputs\n");
        return 1;
    }
    return 0;
}
