"""End-to-end test of the import screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the four import screens the way a person would, reading every check
back from the page:
- Import Orders & Invoices: a file of blank lines is refused as empty; a CSV dropped on the drop area groups by "Order #",
  previews two documents (3 x 19.99 at 15 % off = $50.97), imports them, then
  previews both as already imported with "Import 0 document(s)" disabled; the
  mapping saved under a name is loaded again after a reload; the same file
  imported as invoices with a default 5.5 % rate on the books stores Shop
  One's invoice (a customer without a rate) taxed $2.80;
- Import Data: with a customer Acme on the books, a customers file of three
  rows is mapped, previewed and imported (2 imported, Acme skipped with its
  row); a file with a nameless row is refused with its line, as nothing
  imported, and the customer list stays as it was;
- Import QuickBooks IIF: an invoice for a new customer and an unbalanced block
  preview as "1 ready · 1 need attention"; not creating customers makes the
  invoice need attention after the debounce; importing brings the invoice in
  with a link, and the file then previews as already here with nothing left
  to import; a file of lone-CR lines (an LF after the last) previews both its
  blocks, without the payments note when it holds no payment; a file with a
  transaction header and no transaction says so rather than "lists only";
- QuickBooks Web Connector: a .qwc for the local SOAP stand-in (started and
  stopped here) connects with its password and syncs a customer and an invoice
  ("Done" twice, linked, "ok", "2 brought in."); the password change dialog
  hides what is typed; Disconnect removes the card.
A screenshot of each view is saved in the given folder.

    python3 import_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (rate_jurisdiction, answer_question, check, drop_file, goto, invoke, js, main, ok, screenshot,  # noqa: E402
                     settle, text_of)

STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "qbwc_stand_in.py")

ORDERS = ("Order #,Customer,Date,Item,Qty,Price,Discount\n"
          "1001,Shop One,12/01/2026,Blue mug,3,19.99,15\n"
          "1002,Shop Two,12/02/2026,Red mug,1,10.00,0\n"
          "1002,Shop Two,12/02/2026,Green mug,2,5.00,0\n")

CUSTOMERS = ("Company Name,Email,Phone\n"
             "Beta LLC,beta@example.test,555-0101\n"
             "Gamma Inc,gamma@example.test,555-0102\n"
             "Acme,acme@example.test,555-0103\n")
NAMELESS = ("Company Name,Email,Phone\n"
            "Delta Co,delta@example.test,555-0104\n"
            ",nobody@example.test,555-0105\n")

IIF = ("!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n"
       "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n"
       "!ENDTRNS\n"
       "TRNS\tINVOICE\t12/1/2026\tAccounts Receivable\tHarbor Goods\t40\t5001\tMugs\n"
       "SPL\tINVOICE\t12/1/2026\tSales Revenue\t\t-40\tMugs\n"
       "ENDTRNS\n"
       "TRNS\tGENERAL JOURNAL\t12/2/2026\tSales Revenue\t\t25\t\tOff\n"
       "SPL\tGENERAL JOURNAL\t12/2/2026\tAccounts Receivable\t\t-20\tOff\n"
       "ENDTRNS\n")

# Lines ending in lone CRs with one LF after the last, as old exporters write them: an estimate and an
# unbalanced journal, no payment.
OLD_IIF = ("!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\r!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\r"
           "!ENDTRNS\rTRNS\tESTIMATE\t12/3/2026\tAccounts Receivable\tHarbor Goods\t15\t7001\tQuote\r"
           "SPL\tESTIMATE\t12/3/2026\tSales Revenue\t\t-15\tQuote\rENDTRNS\r"
           "TRNS\tGENERAL JOURNAL\t12/4/2026\tSales Revenue\t\t25\t\tOff\rSPL\tGENERAL JOURNAL\t12/4/2026\tAccounts Receivable\t\t-20\tOff\r"
           "ENDTRNS\r\n")
# A transaction header and lists, no transaction line.
HEADED_IIF = "!TRNS\tTRNSTYPE\tDATE\tNAME\tAMOUNT\n!CUST\tNAME\nCUST\tHarbor Goods\n"

WEB_ORDERS = ("<?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\">"
              "<CustomerAddRq requestID=\"1\"><CustomerAdd><Name>Web Buyer</Name></CustomerAdd></CustomerAddRq>"
              "<InvoiceAddRq requestID=\"2\"><InvoiceAdd><CustomerRef><FullName>Web Buyer</FullName></CustomerRef>"
              "<RefNumber>WEB-100</RefNumber><TxnDate>2026-12-01</TxnDate><InvoiceLineAdd><Desc>Mug</Desc>"
              "<Quantity>2</Quantity><Rate>7.50</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"
              "</QBXMLMsgsRq></QBXML>")


def soap_result(method, inner):
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" + method +
            "Response xmlns=\"http://developer.intuit.com/\"><" + method + "Result>" + inner + "</" + method +
            "Result></" + method + "Response></soap:Body></soap:Envelope>")


class StandIn:
    """The local SOAP stand-in of a Web Connector program, scripted to hand over WEB_ORDERS once."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qbwc-e2e-")
        os.makedirs(os.path.join(self.dir, "log"))
        script = os.path.join(self.dir, "script.txt")
        answers = [
            ("clientVersion", soap_result("clientVersion", "")),
            ("authenticate", soap_result("authenticate", "<string>T-1</string><string></string>")),
            ("sendRequestXML", soap_result("sendRequestXML", escape(WEB_ORDERS))),
            ("receiveResponseXML", soap_result("receiveResponseXML", "100")),
            ("closeConnection", soap_result("closeConnection", "OK")),
        ]
        with open(script, "w", encoding="utf-8") as f:
            for method, body in answers:
                f.write(f"{method}\t200\t{body}\n")
        self.proc = subprocess.Popen([sys.executable, STAND_IN, script, os.path.join(self.dir, "log")],
                                     stdout=subprocess.PIPE, text=True, start_new_session=True)
        self.port = int(self.proc.stdout.readline().split()[0])

    def methods(self):
        log = os.path.join(self.dir, "log")
        return [open(os.path.join(log, n), encoding="utf-8").read().strip('"').rsplit("/", 1)[-1]
                for n in sorted(os.listdir(log)) if n.endswith(".action")]

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=5)


def cells(wd, selector):
    return js(wd, "return rows(arguments[0]);", selector)


def order_import(wd, shots):
    goto(wd, "/settings/import/orders", "order-import")
    drop_file(wd, "blank.csv", "\n   \r\n\n")
    empty = settle(wd, "const e = $('[data-test=error]'); return e ? e.textContent.trim() : null;", "the empty file's error")
    check(empty == "The file is empty.", f"a file of blank lines is refused ({empty})")
    drop_file(wd, "shop-orders.csv", ORDERS)
    settle(wd, "return !$('[data-test=error]');", "the error to clear")
    group = settle(wd, "const s = $('select[name=group_by]'); return s ? s.value : null;", "the grouping column")
    check(group == "Order #", f"the grouping column defaults to \"Order #\" ({group})")
    settle(wd, "return !$('[data-test=preview]').disabled;", "the preview to be possible")
    js(wd, "$('[data-test=preview]').click();")
    docs = settle(wd, "return $('[data-test=documents]') ? rows('[data-test=documents]') : null;", "the previewed documents")
    check(len(docs) == 2, f"the preview shows two documents ({len(docs)})")
    check(docs[0][0] == "1001" and docs[0][2] == "Dec 1, 2026" and docs[0][3] == "1" and docs[0][4] == "$50.97" and docs[0][5] == "Ready",
          f"the first is one line of 3 x 19.99 at 15 % off, $50.97, ready ({docs[0]})")
    check(docs[1][3] == "2" and docs[1][4] == "$20.00", f"the second has two lines, $20.00 ({docs[1]})")
    screenshot(wd, shots, "order-import-preview", "order-import", scroll_to="[data-test=preview-card]")
    js(wd, "$('[data-test=import]').click();")
    question = answer_question(wd, True)
    check(question == "Import 2 document(s)? This posts them to your books.", f"the import asks first ({question})")
    counts = settle(wd, "const e = $('[data-test=result-counts]'); return e ? e.textContent.trim() : null;", "the result")
    check(counts == "2 imported", f"the result counts two imported ({counts})")
    after = settle(wd, "const r = rows('[data-test=documents]'); return r.every(c => c[5].startsWith('Already')) ? r : null;",
                   "the preview fetched again")
    check(all(r[5] == "Already imported on an earlier run — left alone" for r in after),
          f"both show as already imported ({[r[5] for r in after]})")
    button = js(wd, "const b = $('[data-test=import]'); return [b.textContent.trim(), b.disabled];")
    check(button == ["Import 0 document(s)", True], f"the import button shows 0 documents, disabled ({button})")
    summary = text_of(wd, "[data-test=summary]")
    check("2 of them were already imported on an earlier run" in summary, f"the summary says so ({summary})")
    screenshot(wd, shots, "order-import-again", "order-import", scroll_to="[data-test=preview-card]")

    js(wd, "$('[data-test=save-profile]').click();")
    asked = settle(wd, "const i = $('[data-dialog-input]'); return i ? [$('[data-dialog] .dialog-message').textContent, i.type, i.value] : null;",
                   "the name prompt")
    check(asked == ["Save this mapping as:", "text", "shop-orders"], f"the prompt offers the file's name ({asked})")
    js(wd, "fill($('[data-dialog-input]'), 'Shop export'); byText('[data-dialog] button', 'OK').click();")
    notice = settle(wd, "const n = $('[data-test=notice]'); return n ? n.textContent.trim() : null;", "the saved notice")
    check(notice == "Saved “Shop export”. It will be waiting next time.", f"the mapping is saved ({notice})")

    wd.refresh()
    settle(wd, "return !!$('[data-view=order-import]') && !!$('[data-test=drop-zone]');", "the order screen again")
    drop_file(wd, "next-orders.csv", ORDERS)
    settle(wd, "return $$('select[name=profile] option').length > 1;", "the saved mappings")
    js(wd, "choose($('select[name=profile]'), 'Shop export');")
    loaded = settle(wd, "const n = $('[data-test=notice]'); return n ? n.textContent.trim() : null;", "the loaded notice")
    check(loaded == "Loaded “Shop export”. Every column it expects is in this file.", f"the mapping loads ({loaded})")
    screenshot(wd, shots, "order-import-profile", "order-import")

    # The same file as invoices, with a default rate on the books: Shop One has no rate of its own, so order 1001's
    # line is taxed at the default 5.5 % (2.80 on 50.97).
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "Bakery Sales Tax", "rate": 5.5, "is_default": True, "is_active": True, "jurisdiction_id": rate_jurisdiction(wd)}}),
       "create_tax_rate (default 5.5 %)")
    js(wd, "choose($('select[name=kind]'), 'Invoices');")
    settle(wd, "return !$('[data-test=preview]').disabled;", "the preview to be possible")
    js(wd, "$('[data-test=preview]').click();")
    settle(wd, "const r = $('[data-test=documents]') ? rows('[data-test=documents]') : []; return r.length === 2 && r.every(c => c[5] === 'Ready');",
           "the invoices ready to import")
    js(wd, "$('[data-test=import]').click();")
    answer_question(wd, True)
    counts = settle(wd, "const e = $('[data-test=result-counts]'); return e ? e.textContent.trim() : null;", "the invoice import's result")
    check(counts == "2 imported", f"the file imports as two invoices ({counts})")
    listed = next(i for i in ok(invoke(wd, "get_invoices", {"filter": {"per_page": 50}}), "get_invoices") if i["customer_name"] == "Shop One")
    stored = ok(invoke(wd, "get_invoice", {"id": listed["id"]}), "get_invoice (order 1001)")
    check(abs(stored["tax_amount"] - 2.80) < 0.005 and abs(stored["total"] - 53.77) < 0.005,
          f"the imported invoice is taxed at the default 5.5 % ({stored['tax_amount']}, {stored['total']})")


def data_import(wd, shots):
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Acme", "is_active": True}}), "create_customer")
    goto(wd, "/settings/import", "data-import")
    check(js(wd, "return !!byText('a', 'Order Importer') && !!byText('a', 'IIF Importer');"), "Import Data points to the other two importers")
    settle(wd, "return !!$('[data-entity=customers]');", "the entity types")
    js(wd, "$('[data-entity=customers]').click();")
    drop_file(wd, "customers.csv", CUSTOMERS)
    line = settle(wd, "const e = $('[data-test=file-line]'); return e ? e.textContent.trim() : null;", "the file line")
    check(line == "customers.csv (3 rows)", f"the file is read ({line})")
    screenshot(wd, shots, "data-import-upload", "data-import")
    js(wd, "$('[data-test=to-mapping]').click();")
    mapped = settle(wd, "const s = $('[data-column=\"Company Name\"] select'); return s ? s.value : null;", "the mapping table")
    check(mapped == "company_name", f"Company Name is mapped to its field ({mapped})")
    check(not js(wd, "return $('[data-test=to-preview]').disabled;"), "no required field is left unmapped")
    screenshot(wd, shots, "data-import-mapping", "data-import")
    js(wd, "$('[data-test=to-preview]').click();")
    preview = settle(wd, "return $('[data-test=preview-table]') ? rows('[data-test=preview-table]') : null;", "the preview")
    check(len(preview) == 3 and preview[2][1] == "Acme", f"the preview lists the three rows ({preview})")
    js(wd, "$('[data-test=run-import]').click();")
    figures = settle(wd, "const c = $('[data-test=complete]'); return c ? [$('h2', c).textContent.trim(), $('[data-test=imported]').textContent, $('[data-test=skipped]').textContent, $$('[data-test=row-errors] li').map(l => l.textContent.trim())] : null;",
                     "the import result", timeout=20)
    check(figures[0].endswith("Import Complete") and figures[1:3] == ["2", "1"], f"2 imported, 1 skipped ({figures})")
    check(figures[3] == ["Row 4: Duplicate: customer 'Acme' already exists"], f"the duplicate row is named ({figures[3]})")
    screenshot(wd, shots, "data-import-complete", "data-import")

    before = len(ok(invoke(wd, "get_customers", {"filter": {}}), "get_customers"))
    js(wd, "$('[data-test=import-more]').click();")
    settle(wd, "return !!$('[data-test=drop-zone]');", "the upload step again")
    drop_file(wd, "nameless.csv", NAMELESS)
    settle(wd, "return !!$('[data-test=file-line]');", "the second file")
    js(wd, "$('[data-test=to-mapping]').click();")
    settle(wd, "return !!$('[data-test=to-preview]') && !$('[data-test=to-preview]').disabled;", "the mapping")
    js(wd, "$('[data-test=to-preview]').click();")
    settle(wd, "return !!$('[data-test=run-import]');", "the preview")
    js(wd, "$('[data-test=run-import]').click();")
    refused = settle(wd, "const r = $('[data-test=refused]'); return r ? [$('h2', r).textContent.trim(), $('[data-test=refusal]').textContent.trim()] : null;",
                     "the refusal", timeout=20)
    check(refused[0].endswith("Nothing was imported") and not js(wd, "return !!$('[data-test=complete]');"),
          f"the refused file shows as nothing imported ({refused[0]})")
    check(refused[1].startswith("Line 3: ") and refused[1].endswith("Nothing was imported."), f"with its line ({refused[1]})")
    after = len(ok(invoke(wd, "get_customers", {"filter": {}}), "get_customers"))
    check(after == before, f"the customer list is unchanged ({before} -> {after})")
    screenshot(wd, shots, "data-import-refused", "data-import")


def iif_import(wd, shots):
    goto(wd, "/settings/import/iif", "iif-import")
    drop_file(wd, "shop.iif", IIF)
    status = settle(wd, "const e = $('[data-test=status-line]'); return e ? e.textContent.trim() : null;", "the IIF preview")
    check(status == "1 ready · 1 need attention", f"one ready, one needing attention ({status})")
    screenshot(wd, shots, "iif-preview", "iif-import")
    js(wd, "$('input[name=create_customers]').click();")
    status = settle(wd, "const e = $('[data-test=status-line]'); return e && e.textContent.includes('2 need') ? e.textContent.trim() : null;",
                    "the preview after the debounce")
    first = cells(wd, "[data-test=transactions]")[0]
    check(status == "0 ready · 2 need attention" and first[6].startswith("Needs attention"),
          f"without new customers the invoice needs attention ({status}; {first[6]})")
    js(wd, "$('input[name=create_customers]').click();")
    settle(wd, "const e = $('[data-test=status-line]'); return e && e.textContent.startsWith('1 ready');", "the preview ticked again")
    button = text_of(wd, "[data-test=import]")
    check(button == "Import 1 transaction(s), 1 customer", f"the import button names what it does ({button})")
    js(wd, "$('[data-test=import]').click();")
    answer_question(wd, True)
    line = settle(wd, "const e = $('[data-test=result-line]'); return e ? e.textContent.trim() : null;", "the IIF result")
    check(line.startswith("1 transaction(s) imported"), f"the invoice is imported ({line})")
    link = js(wd, "const a = $('[data-test=created] a'); return a ? [a.textContent.trim(), a.getAttribute('href')] : null;")
    check(link is not None and link[0].startswith("Invoice ") and link[1].startswith("/invoices/"), f"with a link to it ({link})")
    screenshot(wd, shots, "iif-imported", "iif-import")
    # The preview fetched again shows the invoice as already here, so a second
    # import has nothing to do: the button says so and cannot be pressed.
    again = settle(wd, "const e = $('[data-test=status-line]'); return e && e.textContent.includes('already imported') ? [e.textContent.trim(), $('[data-test=import]').textContent.trim(), $('[data-test=import]').disabled] : null;",
                   "the preview after the import")
    check(again == ["0 ready · 1 need attention · 1 already imported", "Nothing to import", True],
          f"importing again would add nothing: the button says so, disabled ({again})")
    badge = cells(wd, "[data-test=transactions]")[0][6]
    check(badge.startswith("Already imported"), f"the invoice shows as already imported ({badge})")
    screenshot(wd, shots, "iif-again", "iif-import", scroll_to="[data-test=transactions-card]")
    drop_file(wd, "old.iif", OLD_IIF)
    status = settle(wd, "const e = $('[data-test=status-line]'); return e && e.textContent.includes('not imported') ? e.textContent.trim() : null;",
                    "the preview of the CR file")
    check(status == "0 ready · 1 need attention · 1 not imported",
          f"a file of CR lines with an LF after the last reads both blocks, and no payment note without payments ({status})")
    drop_file(wd, "headed.iif", HEADED_IIF)
    said = settle(wd, "const e = $('[data-test=no-transactions-read]'); return e ? [e.textContent.trim(), !!$('[data-test=lists-only]')] : null;",
                  "the preview of a transaction header without transactions")
    check(said == ["This file has a transaction header, but no transaction could be read from it. Nothing of its transactions will be imported.", False],
          f"a transaction header without blocks is said, not called lists only ({said})")
    screenshot(wd, shots, "iif-no-transactions-read", "iif-import", scroll_to="[data-test=transactions-card]")


def web_connector(wd, shots):
    server = StandIn()
    try:
        goto(wd, "/settings/quickbooks-connector", "quickbooks-connector")
        settle(wd, "return !!$('[data-test=no-connections]');", "the empty list")
        sentence = text_of(wd, "[data-test=connects-out]")
        check("over https (or plain http to a program on this computer)." in sentence, f"the connection sentence ({sentence})")
        qwc = (f"<?xml version=\"1.0\"?><QBWCXML><AppName>Web Shop</AppName><AppURL>http://127.0.0.1:{server.port}/qbwc</AppURL>"
               "<UserName>books</UserName><OwnerID>{57F3B9B1-86F1-4FCC-B1EE-566DE1813D20}</OwnerID>"
               "<FileID>{90A44FB5-33D9-4815-AC85-BC87A7E7D1EB}</FileID><QBType>QBFS</QBType></QBWCXML>")
        js(wd, """
const dt = new DataTransfer();
dt.items.add(new File([arguments[0]], 'shop.qwc', { type: 'application/xml' }));
const input = $('[data-test=qwc-input]');
input.files = dt.files;
input.dispatchEvent(new Event('change', { bubbles: true }));
""", qwc)
        shown = settle(wd, "return $('[data-test=qwc-reading]') ? [$('[data-test=qwc-name]').textContent.trim(), $('[data-test=qwc-where]').textContent.trim()] : null;", "the .qwc reading")
        check(shown == ["Web Shop", f"http://127.0.0.1:{server.port}/qbwc · user books"], f"the file is read ({shown})")
        check(js(wd, "const i = $('input[name=qwc_password]'); return [i.type, i.autocomplete];") == ["password", "new-password"],
              "the password field hides its input")
        js(wd, "fill($('input[name=qwc_password]'), 'shop-secret');")
        js(wd, "$('[data-test=connect-button]').click();")
        question = answer_question(wd, True)
        check(question == "Web Shop is connected. Sync it now?", f"connecting offers a sync ({question})")
        out = settle(wd, "const t = $('[data-connection=\"Web Shop\"] [data-test=outcomes]'); return t ? rows('[data-connection=\"Web Shop\"] [data-test=outcomes]') : null;",
                     "the sync outcomes", timeout=30)
        check([r[2] for r in out] == ["Done", "Done"], f"two outcomes, both done ({out})")
        links = js(wd, "return $$('[data-connection=\"Web Shop\"] [data-test=outcomes] a').map(a => [a.textContent.trim(), a.getAttribute('href')]);")
        check(len(links) == 2 and links[0][1].startswith("/customers/") and links[1][1].startswith("/invoices/"),
              f"the labels link to the customer and the invoice ({links})")
        badge = settle(wd, "const b = $('[data-connection=\"Web Shop\"] [data-test=last-status]'); return b ? [b.textContent.trim(), $('[data-connection=\"Web Shop\"] [data-test=last-run]').textContent] : null;",
                       "the card's last status")
        check(badge[0] == "Ok" and badge[1].endswith("— 2 brought in."), f"the card shows ok and 2 brought in ({badge})")
        check("sendRequestXML" in server.methods(), f"the stand-in was asked for requests ({server.methods()})")
        screenshot(wd, shots, "web-connector-synced", "quickbooks-connector")

        js(wd, "$('[data-connection=\"Web Shop\"] [data-test=change-password]').click();")
        field = settle(wd, "const i = $('[data-dialog-input]'); return i ? [$('[data-dialog] .dialog-message').textContent, i.type, i.autocomplete] : null;",
                       "the password dialog")
        check(field == ["New password for Web Shop:", "password", "new-password"], f"the password dialog hides its input ({field})")
        js(wd, "fill($('[data-dialog-input]'), 'new-secret');")
        screenshot(wd, shots, "web-connector-password", "quickbooks-connector")
        js(wd, "byText('[data-dialog] button', 'OK').click();")
        settle(wd, "return !$('[data-dialog]');", "the dialog to close")
        check(not js(wd, "return !!$('[data-test=error]');"), "the new password is taken")

        js(wd, "$('[data-connection=\"Web Shop\"] [data-test=disconnect]').click();")
        question = answer_question(wd, True)
        check(question == "Disconnect Web Shop? What it already brought in stays in your books.", f"disconnect asks first ({question})")
        settle(wd, "return !$('[data-connection=\"Web Shop\"]') && !!$('[data-test=no-connections]');", "the card to go")
        check(True, "Disconnect removes the card")
    finally:
        server.close()


def scenario(wd, shots):
    order_import(wd, shots)
    data_import(wd, shots)
    iif_import(wd, shots)
    web_connector(wd, shots)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
