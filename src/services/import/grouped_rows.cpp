/*
 * Turns the text of an order file into documents in two passes, with a vote on decimal marks
 * between them. read_grouped_file first finds the header and sorts the data rows into groups by
 * key. The column mappings are then resolved, and the marks are decided from the rows that were
 * kept, because no number can be read before its column's mark is known. Only then is each group
 * built into a document. A refusal ends the whole read, while trouble inside a group is written
 * into that document's problems and the other groups go on.
 */
#include "services/import/grouped_rows.hpp"

#include <cmath>
#include <utility>
#include <unordered_map>

#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// A line amount at or above this size is no order line but a slip of the
// file; it is reported instead of being summed.
constexpr double kGroupedRowsLargestLine = 1e13;

// The mappings a document reads, resolved against the file's header once.
struct GroupedRowsFields {
    // Header fields and line fields are looked up in separate mappings of the spec, so a name
    // mapped only under line_fields is not found for a header field. This runs once per file; the
    // documents then read their cells through the resolved mappings.
    explicit GroupedRowsFields(const models::GroupedImportSpec& spec, const ColumnIndex& index) {
        const auto header = [&](std::string_view f) { return resolve_field_mapping(spec.header_fields, f, index); };
        const auto line = [&](std::string_view f) { return resolve_field_mapping(spec.line_fields, f, index); };
        document_number = header("document_number");
        document_date = header("document_date");
        due_date = header("due_date");
        expected_date = header("expected_date");
        ship_via = header("ship_via");
        customer_name = header("customer_name");
        vendor_name = header("vendor_name");
        customer_po_number = header("customer_po_number");
        notes = header("notes");
        terms = header("terms");
        party_number = header("party_number");
        payment_terms = header("payment_terms");
        tax_exempt = header("tax_exempt");
        for (std::size_t i = 0; i < kPartyTexts; ++i) party_texts[i] = header(kPartyTextNames[i]);
        description = line("description");
        attributes = line("attributes");
        quantity = line("quantity");
        unit_price = line("unit_price");
        discount_percent = line("discount_percent");
        product_sku = line("product_sku");
        vendor_item_number = line("vendor_item_number");
    }

    static constexpr std::size_t kPartyTexts = 17;
    // The position of a name here is its only link to the member it fills: grouped_rows_party_slot
    // lists the members in the same order. A name added, removed or moved here needs the same
    // change there and in kPartyTexts, or a phone number would land in the email without any
    // error.
    static constexpr std::string_view kPartyTextNames[kPartyTexts] = {
        "tax_rate", "contact_name", "email", "phone", "billing_address_line1", "billing_address_line2",
        "billing_city", "billing_state", "billing_postal_code", "shipping_address_line1", "shipping_address_line2",
        "shipping_city", "shipping_state", "shipping_postal_code", "shipping_company", "shipping_contact",
        "shipping_phone"};

    ResolvedMapping document_number, document_date, due_date, expected_date, ship_via, customer_name, vendor_name,
        customer_po_number, notes, terms, party_number, payment_terms, tax_exempt;
    ResolvedMapping party_texts[kPartyTexts];
    ResolvedMapping description, attributes, quantity, unit_price, discount_percent, product_sku, vendor_item_number;
};

// The decimal mark of each number column of the lines, decided over every
// kept row of the file (util::DecimalMarkVote).
struct GroupedRowsMarks {
    util::DecimalMarkVote quantity, unit_price, discount_percent;

    // Covers the rows of all groups before the first document is built, so a cell in one document
    // can settle how a cell in another is read. Rows dropped for their kind or for an empty key
    // have no say.
    GroupedRowsMarks(const GroupedRowsFields& f, const std::vector<DataRow>& rows) {
        for (const DataRow& row : rows) {
            const auto add = [&](util::DecimalMarkVote& vote, const ResolvedMapping& m) {
                const std::string cell = mapped_field_text(m, row.fields);
                vote.add(cell, read_import_amount(cell), row.line);
            };
            add(quantity, f.quantity);
            add(unit_price, f.unit_price);
            add(discount_percent, f.discount_percent);
        }
    }

    // The file's refusal when a column shows both marks; none otherwise.
    std::optional<std::string> mixed_refusal(const GroupedRowsFields& f) const {
        const std::pair<const util::DecimalMarkVote*, const ResolvedMapping*> columns[] = {
            {&quantity, &f.quantity}, {&unit_price, &f.unit_price}, {&discount_percent, &f.discount_percent}};
        // The first mixed column in the order quantity, unit price, discount is the one reported;
        // a second one shows up only after the first is corrected.
        for (const auto& [vote, mapping] : columns) {
            if (!vote->mixed()) continue;
            std::string name;
            // Each label is quoted and the labels are joined by a plus sign, so a field mapped to
            // Price and Extra is named as "Price" + "Extra".
            for (const std::string& label : mapping->labels) name += (name.empty() ? "\"" : " + \"") + label + "\"";
            const std::string words = vote->mixed_words("the " + name + " column");
            return "In the file, " + words + ". Write every number of the column with the same decimal mark and "
                                             "upload it again.";
        }
        return std::nullopt;
    }
};

std::optional<std::string> grouped_rows_optional(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// Returns a pointer into p, so it is valid only as long as p is. The index must be below
// kPartyTexts; it is not checked here.
std::optional<std::string>* grouped_rows_party_slot(models::PartyDetails& p, std::size_t i) {
    std::optional<std::string>* slots[GroupedRowsFields::kPartyTexts] = {
        &p.tax_rate, &p.contact_name, &p.email, &p.phone, &p.billing_address_line1, &p.billing_address_line2,
        &p.billing_city, &p.billing_state, &p.billing_postal_code, &p.shipping_address_line1,
        &p.shipping_address_line2, &p.shipping_city, &p.shipping_state, &p.shipping_postal_code,
        &p.shipping_company, &p.shipping_contact, &p.shipping_phone};
    return slots[i];
}

bool grouped_rows_blank(std::string_view text) { return util::trim_unicode_space(text).empty(); }

// Keeps the order of first appearance and drops exact repeats, so a document whose date and due
// date hold the same impossible day shows that problem once.
void grouped_rows_add_once(std::vector<std::string>& problems, std::string problem) {
    for (const auto& p : problems)
        if (p == problem) return;
    problems.push_back(std::move(problem));
}

// The date problem of a normalised date that is no real "YYYY-MM-DD" day.
void grouped_rows_check_day(std::vector<std::string>& problems, const std::optional<std::string>& date) {
    // An absent or empty date passes, because a blank document date is already reported as "no
    // date" and the other two dates may be left out.
    if (!date || date->empty() || dates::parse_civil_date(*date)) return;
    grouped_rows_add_once(problems, "the date \"" + *date +
                                        "\" isn't a real day \xE2\x80\x94 write it as month/day/year or YYYY-MM-DD");
}

// The group must hold at least one row, since the header fields come from rows.front(). Header
// cells in later rows of the group are not compared with the first row; what they say is ignored.
// Problems do not stop the build, so the preview can show the document as far as it could be read.
models::GroupedDocument grouped_rows_document(const std::string& group_key, const std::vector<const DataRow*>& rows,
                                              const models::GroupedImportSpec& spec, const GroupedRowsFields& f,
                                              const GroupedRowsMarks& marks) {
    models::GroupedDocument doc;
    doc.group_key = group_key;
    const CsvRow& first = rows.front()->fields;
    doc.first_line = rows.front()->line;
    doc.document_number = mapped_field_text(f.document_number, first);
    doc.document_date = normalize_import_date(mapped_field_text(f.document_date, first));
    // The cell is tested before it is normalised, so a blank one leaves the date unset instead of
    // setting it to an empty text.
    if (auto due = mapped_field_text(f.due_date, first); !due.empty()) doc.due_date = normalize_import_date(due);
    if (auto exp = mapped_field_text(f.expected_date, first); !exp.empty())
        doc.expected_date = normalize_import_date(exp);
    doc.ship_via = grouped_rows_optional(mapped_field_text(f.ship_via, first));
    doc.customer_name = mapped_field_text(f.customer_name, first);
    doc.vendor_name = mapped_field_text(f.vendor_name, first);
    doc.customer_po_number = grouped_rows_optional(mapped_field_text(f.customer_po_number, first));
    doc.notes = grouped_rows_optional(mapped_field_text(f.notes, first));
    doc.terms = grouped_rows_optional(mapped_field_text(f.terms, first));
    doc.party.party_number = grouped_rows_optional(mapped_field_text(f.party_number, first));
    if (auto terms = mapped_field_text(f.payment_terms, first); !terms.empty())
        doc.party.payment_terms = read_payment_terms_days(terms);
    doc.party.tax_exempt = read_tax_exempt_flag(mapped_field_text(f.tax_exempt, first));
    for (std::size_t i = 0; i < GroupedRowsFields::kPartyTexts; ++i)
        *grouped_rows_party_slot(doc.party, i) = grouped_rows_optional(mapped_field_text(f.party_texts[i], first));

    // Line problems are collected apart and appended at the end, because the lines are read before
    // the document's own checks run but must be listed after them.
    std::vector<std::string> line_problems;
    double running = 0;
    for (const DataRow* row : rows) {
        const CsvRow& cells = row->fields;
        models::GroupedLine line;
        line.description = mapped_field_text(f.description, cells);
        bool unreadable = false;
        // An unreadable cell counts as 0 and sets the row's flag, so reading goes on and one row
        // can report its quantity, price and discount together. The flag also keeps the row from
        // being taken for a spacer because of that 0.
        const auto number = [&](const ResolvedMapping& m, const util::DecimalMarkVote& vote, std::string_view label) {
            const std::string cell = mapped_field_text(m, cells);
            const auto value = read_import_number(cell, vote.mark());
            if (value) return *value;
            unreadable = true;
            line_problems.push_back("line " + std::to_string(row->line) + ": the " + std::string(label) + " " +
                                    unreadable_number_words(cell));
            return 0.0;
        };
        line.quantity = number(f.quantity, marks.quantity, "quantity");
        line.unit_price = number(f.unit_price, marks.unit_price, "unit price");
        line.discount_percent = number(f.discount_percent, marks.discount_percent, "discount");
        line.product_sku = grouped_rows_optional(mapped_field_text(f.product_sku, cells));
        line.vendor_item_number = grouped_rows_optional(mapped_field_text(f.vendor_item_number, cells));
        line.attributes = attribute_pairs(f.attributes, cells);
        // Spacer and summary rows drop out; a row with an unreadable number
        // stays, so that its problem is shown.
        if (line.quantity == 0 && line.description.empty() && !unreadable) continue;
        // The discount is a percentage, not a fraction: 3 at 19.99 with a discount of 10 gives 0.9
        // * 59.97 = 53.973, kept as 53.97.
        line.line_total =
            round_cents((1.0 - line.discount_percent / 100.0) * (line.quantity * line.unit_price));
        // The finite test is needed beside the size test, because a NaN compares false with the
        // limit and would slip through. The absolute value applies the limit to negative amounts
        // too.
        if (!std::isfinite(line.line_total) || std::fabs(line.line_total) >= kGroupedRowsLargestLine) {
            line_problems.push_back("line " + std::to_string(row->line) +
                                    ": the amount is too large to be an order line");
            // The line stays in the document with an amount of 0, so the running total stays
            // finite while the problem tells why.
            line.line_total = 0;
        }
        running += line.line_total;
        doc.lines.push_back(std::move(line));
    }
    // The sum is taken over amounts already rounded to cents, so the total agrees with the lines
    // as shown. Rounding once more removes the tiny binary remainder that adding doubles leaves.
    doc.total = round_cents(running);

    auto& problems = doc.problems;
    const bool has_party_number = doc.party.party_number && !grouped_rows_blank(*doc.party.party_number);
    // A purchase order needs a vendor; every other kind needs a customer. A party number that is
    // more than spaces stands in for either name.
    if (spec.kind == models::GroupedDocumentKind::PurchaseOrder) {
        if (grouped_rows_blank(doc.vendor_name) && !has_party_number) problems.push_back("no vendor name");
    } else if (grouped_rows_blank(doc.customer_name) && !has_party_number) {
        problems.push_back("no customer name");
    }
    if (grouped_rows_blank(doc.document_date)) problems.push_back("no date");
    grouped_rows_check_day(problems, doc.document_date);
    grouped_rows_check_day(problems, doc.due_date);
    grouped_rows_check_day(problems, doc.expected_date);
    if (doc.lines.empty()) problems.push_back("no usable line items");
    // One message covers the whole document, however many lines lack a quantity. A negative
    // quantity counts as none, and so does an unreadable one, which was stored as 0 and therefore
    // appears here as well as under its own line problem.
    for (const auto& line : doc.lines) {
        if (line.quantity <= 0) {
            problems.push_back("a line has no quantity");
            break;
        }
    }
    for (auto& p : line_problems) grouped_rows_add_once(problems, std::move(p));
    return doc;
}

std::string grouped_rows_join(const CsvRow& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? ", " : "") + cells[i];
    return out;
}

}  // namespace

GroupedFileRead read_grouped_file(std::string_view text, const models::GroupedImportSpec& spec) {
    GroupedFileRead out;
    TextLines lines = split_text_lines(strip_byte_order_mark(text));
    // The header: the first line naming the grouping column, below any lines
    // of account details; else the first line.
    const std::string group_key = normalize_header_name(spec.group_by);
    // The test builds a column index for each line it is asked about, so the grouping column is
    // matched by the same normalised names as the lookup further down.
    const auto first = take_header_line(
        lines, [&](const CsvRow& cells) { return build_column_index(cells).contains(group_key); });
    if (!first) {
        out.refusal = "The file is empty";
        return out;
    }
    if (lines.line_number() > 1) out.parse.lines_above_header = lines.line_number() - 1;
    const CsvRow header = split_csv_line(*first);
    if (header.empty()) {
        out.refusal = "No columns found in the header row";
        return out;
    }
    const ColumnIndex index = build_column_index(header);
    const auto group_column = index.find(normalize_header_name(spec.group_by));
    // Reached when no line of the file names the grouping column: the header then fell back to the
    // first line, whose cells are listed to help the user choose another column.
    if (group_column == index.end()) {
        out.refusal = "The grouping column \"" + spec.group_by + "\" is not in this file. Columns found: " +
                      grouped_rows_join(header);
        return out;
    }
    std::optional<std::size_t> kind_column;
    std::vector<std::string_view> kind_values;
    // Filtering by kind needs a column name, at least one value and that column in the file. If
    // one of them is absent, kind_column stays empty and rows of every kind are kept.
    if (spec.kind_column && !spec.kind_values.empty()) {
        if (const auto it = index.find(normalize_header_name(*spec.kind_column)); it != index.end()) {
            kind_column = it->second;
            // These are views into the spec's own strings, which outlive this call.
            for (const auto& v : spec.kind_values) kind_values.push_back(util::trim_unicode_space(v));
        }
    }

    // Rows are kept whole; groups hold their rows by position, in order of
    // each key's first row.
    std::vector<DataRow> kept;
    std::vector<std::string> keys;
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<std::string, std::size_t> group_of;
    DataRows rows = read_data_rows(lines, header);
    while (auto row = rows.next()) {
        // Counts each data row before any filter, so total_rows equals the skipped rows, the
        // unkeyed rows and the rows kept in groups added together.
        ++out.parse.total_rows;
        if (kind_column) {
            const std::string_view kind = util::trim_unicode_space(row->fields[*kind_column]);
            bool taken = false;
            // Both sides are trimmed, but the comparison is otherwise exact, including upper and
            // lower case.
            for (auto v : kind_values) taken = taken || kind == v;
            if (!taken) {
                ++out.parse.skipped;
                continue;
            }
        }
        // The key is a view into the row's cell, so it has to be copied into the map and the key
        // list before the row is moved away at the end of the loop.
        const std::string_view key = util::trim_unicode_space(row->fields[group_column->second]);
        if (key.empty()) {
            ++out.parse.unkeyed_rows;
            continue;
        }
        // groups.size() is the place a new group will take, and it is stored only when the key is
        // new. Keys A, B, A give the keys A and B with the row positions {0, 2} and {1}, so a
        // document's rows need not stand together in the file.
        auto [it, opened] = group_of.try_emplace(std::string(key), groups.size());
        if (opened) {
            keys.emplace_back(key);
            groups.emplace_back();
        }
        // The position is taken before the row is appended. Positions stay right while kept grows;
        // pointers would dangle when the vector reallocates.
        groups[it->second].push_back(kept.size());
        kept.push_back(std::move(*row));
    }

    const GroupedRowsFields fields(spec, index);
    const GroupedRowsMarks marks(fields, kept);
    if (auto mixed = marks.mixed_refusal(fields)) {
        // Clears the counts gathered so far, so a refusal never comes with half a result. It must
        // come before the refusal is set, or it would wipe that too.
        out = {};
        out.refusal = std::move(*mixed);
        return out;
    }
    out.parse.documents.reserve(groups.size());
    std::vector<const DataRow*> members;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        members.clear();
        // Pointers are fine from here on, because kept no longer changes.
        for (std::size_t r : groups[g]) members.push_back(&kept[r]);
        out.parse.documents.push_back(grouped_rows_document(keys[g], members, spec, fields, marks));
    }
    return out;
}

}  // namespace qv::imports
