// Names of many alphabets through the PDF writers: the text of every page
// holds each name as it was written, letter for letter (the fonts are
// embedded, with a fallback for the letters Liberation Sans lacks).
#include <gtest/gtest.h>

#include <hb.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "models/banking/bank_register.hpp"
#include "models/banking/deposit.hpp"
#include "models/purchases/purchase_args.hpp"
#include "models/company_files/maintenance_records.hpp"
#include "models/sales/giving.hpp"
#include "models/payroll/w2_report.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_statement.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/deposit_slip_pdf.hpp"
#include "services/documents/document_builders.hpp"
#include "services/documents/form_1099nec_pdf.hpp"
#include "services/documents/pay_stub_pdf.hpp"
#include "services/documents/paycheck_pages.hpp"
#include "services/documents/pdf_faces.hpp"
#include "services/documents/missing_letters.hpp"
#include "services/documents/pdf_fonts.hpp"
#include "services/documents/report_pdf.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/documents/tax_form_pdfs.hpp"
#include "services/documents/w2_pdf.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "services/purchases/vendor_payments.hpp"
#include "services/sales/customers.hpp"
#include "support/document_company.hpp"
#include "support/pdf_pages.hpp"
#include "support/pdf_streams.hpp"
#include "support/pdf_tool_checks.hpp"
#include "support/payables_company.hpp"
#include "support/purchases_company.hpp"

namespace qv::documents {
namespace {

const std::vector<std::string> kNames = {
    "Łukasz Wiśniewski", "Weiß & Söhne GmbH", "Ørsted A/S",     "Nguyễn Thị Thu Hằng",
    "Đorđević",          "Ærø Þórsdóttir",    "O'Brien-Müller", "王芳",
};

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The books one writer's cases print from, made afresh for each writer.
struct PaperBooks {
    test::DocumentCompany documents;
    test::PurchasesCompany purchases;
    test::PayablesCompany payables;
};

using Writer = std::function<Result<std::vector<std::uint8_t>>(PaperBooks&, const std::string&)>;

struct NamedWriter {
    const char* writer;
    Writer write;
};

// How many glyphs the content streams draw as glyph 0 (a face's missing-
// letter box): every hex string of four-digit glyphs in the streams.
int missing_letters_drawn(const std::string& ops) {
    int missing = 0;
    for (std::size_t at = ops.find('<'); at != std::string::npos; at = ops.find('<', at + 1)) {
        if (at + 1 < ops.size() && ops[at + 1] == '<') {  // a dictionary, not a string
            ++at;
            continue;
        }
        const std::size_t end = ops.find('>', at);
        if (end == std::string::npos) break;
        const std::string hex = ops.substr(at + 1, end - at - 1);
        // A ToUnicode map's code space (<0000> <FFFF>) is no glyph drawn.
        const bool code_space = ops.compare(end + 1, 7, " <FFFF>") == 0;
        if (hex.size() % 4 == 0 && !code_space)
            for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
                if (hex.compare(i, 4, "0000") == 0) ++missing;
        at = end;
    }
    return missing;
}

// The payroll writers print from a processed run of Ann Lee and Bob Stone
// (paid on 2026-03-06), Ann's paycheck numbered 1001.
class NamesOnPaper : public test::PaycheckCompanyTest {
protected:
    void SetUp() override {
        PaycheckCompanyTest::SetUp();
        run = run_on("2026-03-06");
        company.exec("UPDATE payroll_items SET check_number = '1001' WHERE pay_run_id = " + std::to_string(run) +
                     " AND employee_id = " + std::to_string(ann));
    }
    void name_ann(const std::string& name) {
        company.exec("UPDATE employees SET first_name = " + quoted(name) + ", last_name = '' WHERE id = " +
                     std::to_string(ann));
    }
    std::vector<NamedWriter> party_writers();
    std::int64_t run = 0;
};

// Every writer that prints a party's name, each giving the name to its party
// (a customer, vendor, payee, employee, donor or the company) and making its
// document: the same table for every test of names on paper.
std::vector<NamedWriter> NamesOnPaper::party_writers() {
    return {
        {"invoice",
         [](PaperBooks& books, const std::string& name) {
             auto& co = books.documents;
             co.exec("UPDATE customers SET company_name = " + quoted(name) + " WHERE id = 1");
             return build_invoice_pdf(co.db(), co.invoice("INV-" + std::to_string(co.last_id("invoices") + 1), 1));
         }},
        {"statement",
         [](PaperBooks& books, const std::string& name) {
             auto& co = books.documents;
             models::CustomerStatement s;
             s.customer_id = 1;
             s.customer_name = name;
             s.start_date = "2026-01-01";
             s.end_date = "2026-03-31";
             s.closing_balance = 25;
             return build_statement_pdf(co.db(), s);
         }},
        {"deposit slip",
         [](PaperBooks& books, const std::string& name) {
             auto& co = books.documents;
             models::Deposit d;
             d.deposit_number = "DEP-1";
             d.deposit_date = "2026-04-02";
             d.bank_account_name = "Operating";
             d.total = 10;
             d.item_count = 1;
             models::DepositItem item;
             item.source_type = "payment";
             item.amount = 10;
             item.payer = name;
             d.items = {item};
             return compose_deposit_slip_pdf(co.db(), d);
         }},
        {"check",
         [](PaperBooks& books, const std::string& name) {
             return build_check_pdf(books.documents.db(), name, std::nullopt, 1234.56, "2026-03-05", "Rent", "1042");
         }},
        {"W-2",
         [](PaperBooks&, const std::string& name) {
             models::W2Report r;
             r.tax_year = 2026;
             r.employer_name = name;
             models::W2Employee e;
             e.tax_year = 2026;
             e.employee_first_name = name;
             e.employee_last_name = "";
             e.box1_wages = 1000;
             r.employees = {e};
             return compose_w2_pdf(r);
         }},
        {"941",
         [](PaperBooks& books, const std::string& name) {
             auto& co = books.documents;
             co.exec("UPDATE company_settings SET company_name = " + quoted(name) +
                     ", federal_depositor_status = 'monthly' WHERE id = 1");
             return build_form_941_pdf(co.db(), 2026, 1);
         }},
        {"estimate",
         [](PaperBooks& books, const std::string& name) -> Result<std::vector<std::uint8_t>> {
             auto& co = books.documents;
             co.exec("UPDATE customers SET company_name = " + quoted(name) + " WHERE id = 1");
             EstimateDocument est;
             est.estimate_number = "EST-1001";
             est.estimate_date = "2026-02-01";
             est.customer_id = 1;
             est.subtotal = est.total = 100;
             models::EstimateLineItem line;
             line.description = "Survey";
             line.quantity = 1;
             line.unit_price = 100;
             line.line_total = 100;
             est.line_items = {line};
             auto customer = sales::load_customer(co.db(), 1);
             if (!customer) return fail(customer.error());
             auto company = settings::load_company_settings(co.db());
             if (!company) return fail(company.error());
             return compose_estimate_pdf(co.db(), est, *customer, *company);
         }},
        {"sales order",
         [](PaperBooks& books, const std::string& name) {
             auto& co = books.documents;
             co.exec("UPDATE customers SET company_name = " + quoted(name) + " WHERE id = 1");
             co.exec("INSERT INTO sales_orders (order_number, customer_id, order_date, status, subtotal, tax_amount, "
                     "total) VALUES ('SO-' || (SELECT COUNT(*) FROM sales_orders), 1, '2026-05-01', 'open', 20, 0, "
                     "20)");
             const auto order = co.last_id("sales_orders");
             co.exec("INSERT INTO sales_order_line_items (sales_order_id, line_order, description, quantity, "
                     "unit_price, line_total) VALUES (" + std::to_string(order) + ", 0, 'Crate', 1, 20, 20)");
             return build_sales_order_pdf(co.db(), order);
         }},
        {"credit memo",
         [](PaperBooks& books, const std::string& name) {
             auto& co = books.documents;
             co.exec("UPDATE customers SET company_name = " + quoted(name) + " WHERE id = 1");
             co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('CM-' || "
                     "(SELECT COUNT(*) FROM customer_credits), 1, '2026-04-02', 20)");
             return layout_credit_memo_pdf(co.db(), co.last_id("customer_credits"));
         }},
        {"purchase order",
         [](PaperBooks& books, const std::string& name) {
             auto& co = books.documents;
             co.exec("UPDATE vendors SET company_name = " + quoted(name) + " WHERE id = 1");
             co.exec("INSERT INTO purchase_orders (po_number, vendor_id, order_date, status, subtotal, tax_amount, "
                     "total) VALUES ('PO-' || (SELECT COUNT(*) FROM purchase_orders), 1, '2026-06-01', 'sent', 30, 0, "
                     "30)");
             const auto order = co.last_id("purchase_orders");
             co.exec("INSERT INTO purchase_order_line_items (purchase_order_id, line_order, description, quantity, "
                     "unit_price, line_total) VALUES (" + std::to_string(order) + ", 0, 'Bolts', 3, 10, 30)");
             return build_purchase_order_pdf(co.db(), order);
         }},
        {"1099-NEC",
         [](PaperBooks& books, const std::string& name) {
             auto& co = books.purchases;
             co.exec("UPDATE company_settings SET company_name = 'Payer Co' WHERE id = 1");
             const auto bank = co.bank_account("Operating", "checking", co.account("1010"));
             const auto v = co.vendor(name, true);
             const auto b = co.bill(co.bill_record(v, "N-" + std::to_string(v), 2500,
                                                   {test::PurchasesCompany::bill_line(co.account("6400"), 2500)},
                                                   "2026-02-01"));
             co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, bank_account_id) "
                     "VALUES (" + std::to_string(b) + ", '2026-02-01', 2500, 'check', " + std::to_string(bank) + ")");
             // Only this name is a recipient: the earlier ones are paid in another year.
             co.exec("UPDATE bill_payments SET payment_date = '2025-02-01' WHERE bill_id <> " + std::to_string(b));
             return build_1099nec_copy_b_pdf(co.db(), 2026);
         }},
        {"paycheck",
         [this](PaperBooks&, const std::string& name) {
             name_ann(name);
             return build_paycheck_pages(db(), run, {ann});
         }},
        {"pay stub",
         [this](PaperBooks&, const std::string& name) {
             name_ann(name);
             return build_pay_stub_pdf(db(), run, ann);
         }},
        {"940",
         [this](PaperBooks&, const std::string& name) {
             company.exec("UPDATE company_settings SET company_name = " + quoted(name) + " WHERE id = 1");
             return build_form_940_pdf(db(), 2026);
         }},
        {"944",
         [this](PaperBooks&, const std::string& name) {
             company.exec("UPDATE company_settings SET company_name = " + quoted(name) + " WHERE id = 1");
             return build_form_94x_pdf(db(), 2026, "944");
         }},
        {"check alignment test page",
         [](PaperBooks& books, const std::string& name) {
             auto& co = books.documents;
             co.exec("UPDATE company_settings SET company_name = " + quoted(name) + " WHERE id = 1");
             return build_check_alignment_test_pdf(co.db());
         }},
        {"register checks",
         [](PaperBooks& books, const std::string& name) {
             models::RegisterEntryDetail d;
             d.journal_entry_id = 1;
             d.entry.entry_type = "check";
             d.entry.date = "2026-03-05";
             d.entry.amount = 42.5;
             d.entry.payee = name;
             d.entry.reference = "1042";
             d.category_account_name = "Rent";
             return build_register_checks_pdf(books.documents.db(), {d});
         }},
        {"giving statement",
         [](PaperBooks& books, const std::string& name) {
             models::GivingStatement g;
             g.customer_id = 1;
             g.customer_name = name;
             g.start_date = "2026-01-01";
             g.end_date = "2026-12-31";
             g.total = 0;
             return build_giving_pdf(books.documents.db(), g, false);
         }},
        {"gift receipt",
         [](PaperBooks& books, const std::string& name) {
             models::GivingStatement g;
             g.customer_id = 1;
             g.customer_name = name;
             g.start_date = g.end_date = "2026-05-01";
             return build_giving_pdf(books.documents.db(), g, true);
         }},
        {"vendor checks",
         [](PaperBooks& books, const std::string& name) -> Result<std::vector<std::uint8_t>> {
             auto& co = books.payables;
             co.exec("UPDATE vendors SET company_name = " + quoted(name) + " WHERE id = " + std::to_string(co.acme));
             const auto n = co.scalar_int("SELECT COUNT(*) FROM bills") + 1;
             models::PayBills pay;
             pay.payment_date = "2026-03-05";
             pay.bank_account_id = co.bank;
             pay.payment_method = "check";
             pay.first_check_number = std::to_string(700 + n);
             pay.bills = {{co.open_bill(co.acme, "VB-" + std::to_string(n), 60.0), 60.0, 0}};
             auto paid = purchases::run_pay_bills(co.db(), pay);
             if (!paid) return fail(paid.error());
             return build_vendor_checks_pdf(co.db(), {paid->at(0).id});
         }},
        {"report",
         [](PaperBooks&, const std::string& name) {
             return build_report_pdf("Sales by Customer", "2026", std::nullopt,
                                     {models::OdsRow{{"Customer", "Total"}, true}, models::OdsRow{{name, "$25.00"}, false}});
         }},
    };
}

TEST_F(NamesOnPaper, EveryWriterPrintsEachNameAsWritten) {
    const auto writers = party_writers();
    for (const auto& w : writers) {
        PaperBooks books;
        for (const auto& name : kNames) {
            auto bytes = w.write(books, name);
            ASSERT_TRUE(bytes) << w.writer << ": " << bytes.error().message();
            const auto read = test::read_pdf(*bytes);
            ASSERT_TRUE(read.ok) << w.writer;
            EXPECT_TRUE(read.has(name)) << w.writer << " lost " << name << " in\n" << read.all_text();
            EXPECT_FALSE(read.has("?")) << w.writer << " " << name;
            // Outside readers take the file without a warning (the names
            // with a fallback face and with letters of two accents).
            if (name == "王芳" || name.starts_with("Nguyễn")) {
                EXPECT_EQ(test::pdf_tool_complaints(*bytes), "") << w.writer << " " << name;
            }
        }
        // Scripts no bundled face has: drawn in the installed font found for
        // them, never as the missing-letter glyph (id 0) under a hidden text
        // layer that still says the name.
        // ...and so the document says nothing is missing.
        for (const std::string name : {"บริษัท สยามพาณิชย์ จำกัด", "ក្រុមហ៊ុន សុខា", "ნინო ბერიძე", "አበበ ከበደ"}) {
            const MissingLetters missing;
            auto bytes = w.write(books, name);
            ASSERT_TRUE(bytes) << w.writer << ": " << bytes.error().message();
            const auto read = test::read_pdf(*bytes);
            EXPECT_TRUE(read.has(name)) << w.writer << " lost " << name << " in\n" << read.all_text();
            EXPECT_EQ(missing_letters_drawn(test::pdf_content_streams(*bytes)), 0) << w.writer << " " << name;
            EXPECT_EQ(missing.text(), "") << w.writer << " " << name;
        }
        // A letter no installed font has (private use U+E000, unassigned
        // U+0378) is named by the document as it is made.
        for (const auto& [name, letters] : std::vector<std::pair<std::string, std::string>>{
                 {"Acme \xEE\x80\x80 Ltd", "\xEE\x80\x80"}, {"Zeta \xCD\xB8 Co", "\xCD\xB8"}}) {
            const MissingLetters missing;
            auto bytes = w.write(books, name);
            ASSERT_TRUE(bytes) << w.writer << ": " << bytes.error().message();
            EXPECT_EQ(missing.text(), letters) << w.writer << " " << name;
        }
    }
}

// HarfBuzz's own shaping of `text` in the font file at `file`, its script and
// direction guessed from the text: the glyph ids left to right, each glyph's
// x (the pen plus its offset) and y offset, in thousandths of an em.
struct ReferenceShape {
    std::vector<unsigned> gids;
    std::vector<double> x, y;
    std::vector<int> widths;  // the font's advance width of each glyph, rounded down
};
ReferenceShape harfbuzz_shape(const std::string& file, const std::string& text) {
    ReferenceShape out;
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const double em = hb_face_get_upem(face);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, -1);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, nullptr, 0);
    unsigned n = 0;
    const auto* info = hb_buffer_get_glyph_infos(buf, &n);
    const auto* pos = hb_buffer_get_glyph_positions(buf, &n);
    double pen = 0;
    for (unsigned i = 0; i < n; ++i) {
        out.gids.push_back(info[i].codepoint);
        out.x.push_back(pen + pos[i].x_offset * 1000 / em);
        out.y.push_back(pos[i].y_offset * 1000 / em);
        out.widths.push_back(static_cast<int>(hb_font_get_glyph_h_advance(font, info[i].codepoint) * 1000 / em));
        pen += pos[i].x_advance * 1000 / em;
    }
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

// The glyphs a content stream shows in one font (by its resource name),
// each text object's glyphs in drawing order with their x and y in
// thousandths of an em from the object's start: read from the "Tf", "TJ",
// "Tj" and "Ts" operators, each glyph moving the pen by `width` of its id
// less the adjustments written after it.
struct DrawnText {
    std::vector<unsigned> gids;
    std::vector<double> x, y;
};
std::vector<DrawnText> drawn_in_font(const std::string& ops, const std::string& font,
                                     const std::function<int(unsigned)>& width) {
    std::vector<DrawnText> out;
    std::istringstream in(ops);
    std::string tok;
    std::vector<std::string> operands;
    bool in_font = false, in_text = false;
    double pen = 0, rise = 0, size = 1;
    DrawnText current;
    const auto show = [&](const std::string& hex) {
        for (std::size_t i = 1; i + 4 <= hex.size() - 1; i += 4) {
            const unsigned gid = static_cast<unsigned>(std::stoul(hex.substr(i, 4), nullptr, 16));
            current.gids.push_back(gid);
            current.x.push_back(pen);
            current.y.push_back(rise);
            pen += width(gid);
        }
    };
    while (in >> tok) {
        if (tok == "BT") {
            in_text = true;
            pen = 0;
            current = {};
        } else if (tok == "ET") {
            if (!current.gids.empty()) out.push_back(current);
            in_text = false;
        } else if (tok == "Tf" && operands.size() >= 2) {
            in_font = operands[operands.size() - 2] == font;
            size = std::stod(operands.back());
        } else if (tok == "Ts" && !operands.empty()) {
            rise = std::stod(operands.back()) * 1000 / size;
        } else if ((tok == "TJ" || tok == "Tj") && in_text) {
            if (in_font) {
                for (const auto& o : operands) {
                    if (o.starts_with("<")) show(o);
                    else if (o != "[" && o != "]") pen -= std::stod(o);
                }
            }
        } else {
            // Operands; a TJ array's brackets and hex strings stand apart.
            std::string t = tok;
            while (!t.empty() && t.front() == '[') t.erase(0, 1);
            while (!t.empty() && t.back() == ']') t.pop_back();
            if (!t.empty()) operands.push_back(t);
            continue;
        }
        operands.clear();
    }
    return out;
}

struct ShapedName {
    const char* what;
    std::string name;
    PdfFaceId face, bold_face;
    char32_t found_by = 0;  // a letter of a script set in a face found among the installed fonts
};

// A name in Arabic, Hebrew, Devanagari, Thai, Khmer, Georgian or Ethiopic on
// every document that prints a party's name is drawn with the glyphs HarfBuzz gives for it
// in its script's face (bundled, or found among the installed fonts), glyph by
// glyph at HarfBuzz's positions, the right-to-left names in visual order
// (left to right on the page), and reads back as the name written.
TEST_F(NamesOnPaper, ScriptNamesAreDrawnAsHarfBuzzShapesThem) {
    const ShapedName names[] = {
        {"Arabic", "شركة النور", PdfFaceId::arabic, PdfFaceId::arabic_bold},
        {"Hebrew", "חברת אור", PdfFaceId::hebrew, PdfFaceId::hebrew_bold},
        {"Devanagari", "राजेश कुमार", PdfFaceId::devanagari, PdfFaceId::devanagari_bold},
        // A vowel sign drawn before its consonant and a repha drawn after the
        // letter it sits on still read back in their written order.
        {"Devanagari reordered", "विनीत शर्मा", PdfFaceId::devanagari, PdfFaceId::devanagari_bold},
        // Scripts no bundled face has, in the face the installed fonts give them.
        {"Thai", "บริษัท สยามพาณิชย์ จำกัด", {}, {}, U'\u0E1A'},
        {"Khmer", "ក្រុមហ៊ុន សុខា", {}, {}, U'\u1780'},
        {"Georgian", "ნინო ბერიძე", {}, {}, U'\u10DC'},
        {"Ethiopic", "አበበ ከበደ", {}, {}, U'\u12A0'},
    };
    // Every writer of a party's name; a writer draws the name alone or, where
    // an empty part follows it (the employee's last name), with a space.
    const auto writers = party_writers();
    for (const auto& w : writers) {
        PaperBooks books;
        for (const auto& n : names) {
            auto bytes = w.write(books, n.name);
            ASSERT_TRUE(bytes) << w.writer << ": " << bytes.error().message();
            EXPECT_EQ(test::pdf_tool_complaints(*bytes), "") << w.writer << " " << n.what;
            const auto read = test::read_pdf(*bytes);
            EXPECT_TRUE(read.has(n.name)) << w.writer << " lost " << n.what << " in\n" << read.all_text();
            const std::string ops = test::pdf_content_streams(*bytes);
            int found = 0;
            std::vector<PdfFaceId> faces = {n.face, n.bold_face};
            if (n.found_by) {
                const auto regular = pdf_found_face(n.found_by, false), bold = pdf_found_face(n.found_by, true);
                ASSERT_TRUE(regular && bold) << n.what << ": scripts/install-deps.sh installs a font that has it";
                faces = {*regular, *bold};
            }
            for (const auto id : faces) {
              const PdfFace* face = pdf_face(id);
              ASSERT_NE(face, nullptr) << n.what << ": scripts/install-deps.sh installs its font";
              for (const char* after : {"", " "}) {
                const auto want = harfbuzz_shape(face->file, n.name + after);
                ASSERT_FALSE(want.gids.empty());
                const auto width = [&](unsigned gid) {
                    for (std::size_t i = 0; i < want.gids.size(); ++i)
                        if (want.gids[i] == gid) return want.widths[i];
                    return 0;
                };
                const std::string resource = "/F" + std::to_string(PdfFontSet::resource_number(id));
                for (const auto& drawn : drawn_in_font(ops, resource, width)) {
                    if (drawn.gids != want.gids) continue;
                    ++found;
                    for (std::size_t i = 0; i < want.gids.size(); ++i) {
                        // Each advance is rounded down to a thousandth of an em.
                        EXPECT_NEAR(drawn.x[i], want.x[i], 1.0 + i) << w.writer << " " << n.what << " glyph " << i;
                        EXPECT_NEAR(drawn.y[i], want.y[i], 1.0) << w.writer << " " << n.what << " glyph " << i;
                        if (i > 0 && want.x[i] > want.x[i - 1] + 1) {
                            EXPECT_GT(drawn.x[i], drawn.x[i - 1]) << w.writer << " " << n.what << " glyph " << i;
                        }
                    }
                }
              }
            }
            EXPECT_GE(found, 1) << w.writer << ": " << n.what << " is not drawn as HarfBuzz shapes it\n" << ops;
        }
    }
}

}  // namespace
}  // namespace qv::documents
