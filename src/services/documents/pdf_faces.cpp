/*
 * Finds, loads and keeps the fonts for PDF text. Two stores feed pdf_face: a fixed set loaded from
 * known paths on first use, and a growing set that pdf_found_face fills through fontconfig when a
 * letter needs another font. One id range covers both: ids below kPdfFixedFaceCount index the
 * fixed set, the rest are places in the found set. Both stores last until the program ends, so a
 * face pointer handed out stays valid. Searching is serialised by a mutex, while reading a found
 * face takes no lock.
 */
#include "services/documents/pdf_faces.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <fontconfig/fontconfig.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace qv::documents {

namespace pdf_faces_detail {

// The first of `candidates` that is a file, else "".
std::string first_font_file(std::initializer_list<const char*> candidates) {
    std::error_code ec;
    for (const char* c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    return {};
}

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";
constexpr const char* kLiberationOld = "/usr/share/fonts/truetype/liberation/";
constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kFreeFont = "/usr/share/fonts/truetype/freefont/";

// Tries the paths for a face in order and returns the first that is a file, or an empty string,
// which load_face turns into null. The bold script faces end with their script's regular Noto
// file, so bold Arabic comes out in regular weight rather than not at all when only that file is
// installed.
std::string file_for(PdfFaceId id) {
    const auto in = [](const char* dir, const char* name) { return std::string(dir) + name; };
    const auto first = [](std::initializer_list<std::string> names) {
        std::error_code ec;
        for (const auto& n : names)
            if (std::filesystem::is_regular_file(n, ec)) return n;
        return std::string();
    };
    switch (id) {
        case PdfFaceId::regular:
            return first({in(kLiberation, "LiberationSans-Regular.ttf"), in(kLiberationOld, "LiberationSans-Regular.ttf")});
        case PdfFaceId::bold:
            return first({in(kLiberation, "LiberationSans-Bold.ttf"), in(kLiberationOld, "LiberationSans-Bold.ttf")});
        case PdfFaceId::fallback:
            return first_font_file({"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                    "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf"});
        case PdfFaceId::arabic:
            return first({in(kNoto, "NotoSansArabic-Regular.ttf"), in(kDejaVu, "DejaVuSans.ttf")});
        case PdfFaceId::arabic_bold:
            return first({in(kNoto, "NotoSansArabic-Bold.ttf"), in(kDejaVu, "DejaVuSans-Bold.ttf"),
                          in(kNoto, "NotoSansArabic-Regular.ttf")});
        case PdfFaceId::hebrew:
            return first({in(kNoto, "NotoSansHebrew-Regular.ttf"), in(kDejaVu, "DejaVuSans.ttf")});
        case PdfFaceId::hebrew_bold:
            return first({in(kNoto, "NotoSansHebrew-Bold.ttf"), in(kDejaVu, "DejaVuSans-Bold.ttf"),
                          in(kNoto, "NotoSansHebrew-Regular.ttf")});
        case PdfFaceId::devanagari:
            return first({in(kNoto, "NotoSansDevanagari-Regular.ttf"), in(kFreeFont, "FreeSans.ttf")});
        case PdfFaceId::devanagari_bold:
            return first({in(kNoto, "NotoSansDevanagari-Bold.ttf"), in(kFreeFont, "FreeSansBold.ttf"),
                          in(kNoto, "NotoSansDevanagari-Regular.ttf")});
    }
    return {};
}

// Font tables are big-endian. The bytes FF 38 make 65336, which the cast to 16 bits turns into
// -200. A missing or short table reads as 0, so callers make no length check.
int read_s16(hb_blob_t* blob, unsigned at) {
    unsigned len = 0;
    const char* d = hb_blob_get_data(blob, &len);
    if (!d || at + 2 > len) return 0;
    return static_cast<std::int16_t>((static_cast<unsigned char>(d[at]) << 8) | static_cast<unsigned char>(d[at + 1]));
}

std::string postscript_name_of(hb_face_t* face) {
    char buf[128];
    unsigned size = sizeof buf;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buf);
    std::string out;
    for (unsigned i = 0; i < size && buf[i]; ++i) {
        const char c = buf[i];
        // Keeps only ASCII letters, digits and hyphens, so no space or PDF delimiter is left in
        // the name.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') out += c;
    }
    return out.empty() ? std::string("Font") : out;
}

// The face in `file` with its metrics; null when the file is not a font
// with glyph outlines and a character map.
std::unique_ptr<PdfFace> load_face(const std::string& file) {
    if (file.empty()) return nullptr;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob) return nullptr;
    hb_face_t* face = hb_face_create(blob, 0);
    // The face holds its own reference to the blob, so this one can go at once.
    // hb_face_reference_table also hands out a reference, which is why each table below is
    // destroyed after use.
    hb_blob_destroy(blob);
    hb_blob_t* glyf = hb_face_reference_table(face, HB_TAG('g', 'l', 'y', 'f'));
    hb_blob_t* cmap = hb_face_reference_table(face, HB_TAG('c', 'm', 'a', 'p'));
    // Asking for a glyf table turns away fonts whose outlines are only in CFF form.
    const bool usable = hb_face_get_glyph_count(face) > 0 && hb_blob_get_length(glyf) > 0 && hb_blob_get_length(cmap) > 0;
    hb_blob_destroy(glyf);
    hb_blob_destroy(cmap);
    if (!usable) {
        hb_face_destroy(face);
        return nullptr;
    }
    // Face and font are frozen before they are shared, since several threads may read them later.
    hb_face_make_immutable(face);
    auto f = std::make_unique<PdfFace>();
    f->file = file;
    f->face = face;
    f->font = hb_font_create(face);
    hb_font_make_immutable(f->font);
    // Must be set before the first thousandths() call below, which divides by it.
    f->units_per_em = hb_face_get_upem(face);
    f->glyph_count = hb_face_get_glyph_count(face);
    f->postscript_name = postscript_name_of(face);
    hb_blob_t* head = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'));
    f->x_min = f->thousandths(read_s16(head, 36));
    f->y_min = f->thousandths(read_s16(head, 38));
    f->x_max = f->thousandths(read_s16(head, 40));
    f->y_max = f->thousandths(read_s16(head, 42));
    hb_blob_destroy(head);
    hb_blob_t* post = hb_face_reference_table(face, HB_TAG('p', 'o', 's', 't'));
    // The angle is 16.16 fixed point: a signed whole part, then an unsigned fraction, hence the
    // cast. -12.5 is stored as -13 and 32768, which gives -13 + 0.5.
    f->italic_angle = static_cast<float>(read_s16(post, 4)) +
                      static_cast<float>(static_cast<std::uint16_t>(read_s16(post, 6))) / 65536.0f;
    hb_blob_destroy(post);
    hb_position_t v = 0;
    // A new hb_font is scaled to the face's units per em, so these values are in font units, as
    // thousandths() expects. An ascender or descender the font lacks keeps the field's default.
    if (hb_ot_metrics_get_position(f->font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &v)) f->ascender = f->thousandths(v);
    if (hb_ot_metrics_get_position(f->font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &v)) f->descender = f->thousandths(v);
    // A missing or non-positive cap height is replaced by the ascender, so this must come after
    // the ascender is read.
    f->cap_height = hb_ot_metrics_get_position(f->font, HB_OT_METRICS_TAG_CAP_HEIGHT, &v) && v > 0
                        ? f->thousandths(v)
                        : f->ascender;
    return f;
}

struct Faces {
    std::array<std::unique_ptr<PdfFace>, kPdfFixedFaceCount> by_id;
};

// Loaded once and kept for the program's life (never destroyed, so a
// document laid out while the program ends still finds its faces).
const Faces& faces() {
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait for the load to finish.
    static const Faces* const all = [] {
        auto* f = new Faces;
        for (std::size_t i = 0; i < kPdfFixedFaceCount; ++i) f->by_id[i] = load_face(file_for(static_cast<PdfFaceId>(i)));
        if (!f->by_id[0] || !f->by_id[1]) {
            for (auto& face : f->by_id) face.reset();  // nothing embedded without the main faces
        }
        return f;
    }();
    return *all;
}


// The faces found among the installed fonts, in the order found; a place,
// once filled, keeps its face for the program's life.
struct FoundFaces {
    std::mutex mutex;
    FcConfig* config = nullptr;  // made at the first search, under the mutex
    bool config_tried = false;
    // Read without the mutex by found_face_at, hence atomic; the other members are used only with
    // the mutex held.
    std::array<std::atomic<const PdfFace*>, kPdfFoundFaceCount> at{};
    std::array<bool, kPdfFoundFaceCount> bold{};
    std::size_t count = 0;
    std::map<std::string, std::size_t> by_file;            // a file loaded: its place
    std::map<std::pair<char32_t, bool>, std::optional<std::size_t>> by_letter;  // answers given
};

FoundFaces& found_faces() {
    static FoundFaces* const all = new FoundFaces;  // never destroyed, like the faces above
    return *all;
}

const PdfFace* found_face_at(std::size_t i) {
    // Acquire pairs with the release store in found_face_of_file: a thread that sees the pointer
    // also sees the finished face behind it. A place out of range or not yet filled gives null.
    return i < kPdfFoundFaceCount ? found_faces().at[i].load(std::memory_order_acquire) : nullptr;
}

// The place of the face of `file`, loaded now when it was not; none when the
// file is no usable font or every place is taken.
std::optional<std::size_t> found_face_of_file(FoundFaces& f, const std::string& file, bool bold) {
    if (const auto it = f.by_file.find(file); it != f.by_file.end()) return it->second;
    if (f.count >= kPdfFoundFaceCount) return std::nullopt;
    auto face = load_face(file);
    if (!face) {
        f.by_file.emplace(file, kPdfFoundFaceCount);  // not usable: not tried again
        return std::nullopt;
    }
    const std::size_t i = f.count++;
    f.bold[i] = bold;
    f.at[i].store(face.release(), std::memory_order_release);
    f.by_file.emplace(file, i);
    return i;
}

// The installed fonts fontconfig sorts best for a sans-serif letter `c` of
// the weight, the first of them that has it and can be embedded.
std::optional<std::size_t> search_installed_fonts(FoundFaces& f, char32_t c, bool bold) {
    if (!f.config_tried) {
        // Set before the attempt, so fontconfig is started once at most; after a failure each
        // later search ends at the test below.
        f.config_tried = true;
        f.config = FcInitLoadConfigAndFonts();
    }
    if (!f.config) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* letters = FcCharSetCreate();
    FcCharSetAddChar(letters, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, letters);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before the sort: they apply the configuration's rules and fill
    // in properties the pattern leaves unset.
    FcConfigSubstitute(f.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps fonts that add no coverage over earlier ones, so they can still be tried. The
    // list is ranked, not filtered: a font in it may lack c, hence the charset test in the loop.
    FcFontSet* sorted = FcFontSort(f.config, pattern, FcFalse, nullptr, &result);
    std::optional<std::size_t> found;
    for (int k = 0; sorted && k < sorted->nfont && !found; ++k) {
        FcPattern* font = sorted->fonts[k];
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c)) continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        // Only a font file's first face is embedded (collections are passed over).
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch && index != 0) continue;
        const auto place = found_face_of_file(f, reinterpret_cast<const char*>(file), bold);
        if (place && found_face_at(*place)->glyph(c) != 0) found = place;
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcCharSetDestroy(letters);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace pdf_faces_detail

// Asks three sources in turn: answers already given, faces already found for the same weight, then
// the installed fonts. Place 2 is returned as id kPdfFixedFaceCount + 2, which pdf_face turns back
// into place 2.
std::optional<PdfFaceId> pdf_found_face(char32_t c, bool bold) {
    using namespace pdf_faces_detail;
    if (!pdf_faces_embedded()) return std::nullopt;
    FoundFaces& f = found_faces();
    // Held through the search and the font loading, so two threads can't fill the same place or
    // load one file twice.
    std::lock_guard lock(f.mutex);
    const auto key = std::pair{c, bold};
    if (const auto it = f.by_letter.find(key); it != f.by_letter.end()) {
        // A remembered miss: a letter that no font could supply is not searched for again while
        // the program runs, even if a font is installed meanwhile.
        if (!it->second) return std::nullopt;
        return static_cast<PdfFaceId>(kPdfFixedFaceCount + *it->second);
    }
    std::optional<std::size_t> place;
    // A face found for an earlier letter of the same weight first: a name's
    // letters stay in one face.
    for (std::size_t i = 0; i < f.count && !place; ++i)
        if (f.bold[i] == bold && found_face_at(i)->glyph(c) != 0) place = i;
    if (!place) place = search_installed_fonts(f, c, bold);
    f.by_letter.emplace(key, place);
    if (!place) return std::nullopt;
    return static_cast<PdfFaceId>(kPdfFixedFaceCount + *place);
}

PdfFace::~PdfFace() {
    hb_font_destroy(font);
    hb_face_destroy(face);
}

std::uint16_t PdfFace::glyph(char32_t c) const {
    hb_codepoint_t g = 0;
    // Glyph 0 is a font's missing-glyph entry, so 0 serves as "not in this font". A glyph number
    // beyond 16 bits counts as missing too, since the return type can't hold it.
    if (!hb_font_get_nominal_glyph(font, c, &g) || g > 0xFFFF) return 0;
    return static_cast<std::uint16_t>(g);
}

int PdfFace::advance_thousandths(std::uint16_t gid) const { return thousandths(hb_font_get_glyph_h_advance(font, gid)); }

// Rounds down for both signs, where plain integer division would cut toward zero. With 2048 units
// per em, 1139 gives 556 (from 556.15) and -434 gives -212 (from -211.9).
int PdfFace::thousandths(int units) const {
    const long long scaled = static_cast<long long>(units) * 1000;
    const long long em = units_per_em;
    return static_cast<int>(scaled >= 0 ? scaled / em : -((-scaled + em - 1) / em));
}

const PdfFace* pdf_face(PdfFaceId id) {
    const auto i = static_cast<std::size_t>(id);
    if (i >= kPdfFixedFaceCount) return pdf_faces_detail::found_face_at(i - kPdfFixedFaceCount);
    return pdf_faces_detail::faces().by_id[i].get();
}

// Testing one face is enough, because faces() clears the whole set unless both main faces loaded.
bool pdf_faces_embedded() { return pdf_face(PdfFaceId::regular) != nullptr; }

}  // namespace qv::documents
