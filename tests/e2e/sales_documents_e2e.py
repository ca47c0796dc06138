"""End-to-end test of the estimate and sales-order screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the estimate and sales-order screens the way a person would, reading
every check back from the page. The customer and the service the documents
need are made through the command bridge.
- an estimate of 2 x 50.00 made in the form is listed as EST-1000 for
  $100.00; "Mark Sent" shows Sent, "Mark Accepted" shows Accepted and leaves
  no Mark buttons;
- a sales order of 10 x 5.00 made in the form shows SO-1001 with Remaining 10
  and Invoice Now 10; invoicing 4 shows Invoiced 4, Remaining 6, "Partly
  Invoiced" and Left to Invoice $30.00 in the list; "Cancel Remainder"
  renames it SO-1001-CANCELLED with the Cancelled badge;
- the edit forms open by deep link with the stored estimate and order; a
  never-invoiced order is deleted from its page after the question;
- converting the accepted estimate opens the invoice list, which holds the new
  draft invoice (read through the command while the invoice list screen is
  not in the build);
- a later word of a name finds it: "Wiśniewski" typed in the invoice's and the
  estimate's customer choice finds "Łukasz Wiśniewski", in the bill's vendor
  choice "Papiernia Wiśniewski";
- a draft invoice made at Net 30 on 12/30/2026 and moved to 12/01/2026 on its
  edit form is due 12/31/2026;
- an estimate of 80 h of taxed labor at 90.00 (7,200.00 and 315.00 of tax) with
  a class and a location on its line keeps both when opened again; accepted,
  "Convert to Sales Order" opens the order form with its class, location and
  estimate, whose "Order total (after tax)" of $7,515.00 is the one its page
  shows; the estimate then says "Converted to sales order ..." and offers no
  conversion, a second one is refused by the program, and the invoice of the
  order keeps the line's item, class and location, and its 7,200.00 is the
  revenue of Remodeling on the comparative P&L screen with that class chosen.
A screenshot of each view is saved in the given folder.

    python3 sales_documents_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (check, goto, invoke, js, main, ok, pick_party, rate_jurisdiction, screenshot, set_date, settle,  # noqa: E402
                     take_message, text_of)


def buttons(wd):
    return js(wd, "return $$('.page-head button, .page-head a.btn').map(b => b.textContent.trim());")


def fill_one_line(wd, service, quantity):
    """Adds one line to the open form's line editor from `service` in its picker, then sets the quantity."""
    settle(wd, "return !!$('[data-test=line-items-editor]') && !!$('input[name=customer_id]');",
           "the form's customer choice and line editor")
    pick_party(wd, "customer_id", "Harbor Bakery")
    js(wd, "$('[data-test=add-item]').click();")
    settle(wd, "return !!$('[data-test=item-button-0]');", "the new line")
    js(wd, "$('[data-test=item-button-0]').click();")
    settle(wd, "return !!byText('[data-test=item-picker] .picker-row', arguments[0]) || $$('[data-test=item-picker] .picker-row').length > 0;",
           "the item picker's services")
    js(wd, "const r = $$('[data-test=item-picker] .picker-row').find(b => b.textContent.includes(arguments[0])); r.click();", service)
    js(wd, "fill($('[data-line=\"0\"] input[name=line_quantity]'), arguments[0]);", str(quantity))


def estimate_row(wd, number):
    return js(wd, "const r = $(`[data-estimate=\"${arguments[0]}\"]`); return r ? [...r.cells].map(c => c.textContent.trim()) : null;", number)


def order_row(wd, number):
    return js(wd, "const r = $(`[data-order=\"${arguments[0]}\"]`); return r ? [...r.cells].map(c => c.textContent.trim()) : null;", number)


def line_figures(wd):
    return js(wd, """
const r = $('[data-test=order-lines] tbody tr');
const input = $('input[name=invoice_now]', r);
return [r.querySelector('[data-test=ordered]').textContent.trim(), r.querySelector('[data-test=invoiced]').textContent.trim(),
        r.querySelector('[data-test=remaining]').textContent.trim(), input ? input.value : null];
""")


def scenario(wd, shots):

    # --- set-up through the commands: a customer and a service ---------
    goto(wd, "/estimates", "estimates")
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Harbor Bakery", "email": "orders@harbor.example"}}),
       "create_customer")
    ok(invoke(wd, "create_service", {"service": {"name": "Cake Design", "code": "CAKE", "default_price": 50}}),
       "create_service")
    check(js(wd, "return document.title;") == "Estimates - Quorvane", "the estimate list has its page title")
    empty = settle(wd, "const e = $('[data-view=estimates] .empty'); return e ? e.textContent.trim() : null;", "the empty list")
    check(empty == "No estimates yet. Create your first estimate to get started.", f"an empty company lists no estimates ({empty})")

    # --- an estimate of 2 x 50.00 from the form ------------------------
    js(wd, "$('[data-test=new-estimate]').click();")
    settle(wd, "return !!$('[data-view=estimate-form]');", "the estimate form")
    check(js(wd, "return document.title;") == "New Estimate - Quorvane", "the estimate form has its page title")
    js(wd, "$('[data-test=save-estimate]').click();")
    refusal = settle(wd, "const e = $('[data-view=estimate-form] .form-errors li'); return e ? e.textContent.trim() : null;",
                     "the missing-customer refusal")
    check(refusal == "Please select a customer", f"a form without a customer is refused ({refusal})")
    fill_one_line(wd, "Cake Design", 2)
    check(js(wd, "return !$('[data-view=estimate-form] .form-errors');") is True, "choosing a customer clears the refusal")
    total = settle(wd, "const t = $('[data-test=editor-total]').textContent.trim(); return t === '$100.00' ? t : null;",
                   "the form's total of $100.00")
    check(total == "$100.00", "2 x 50.00 totals $100.00 on the form")
    screenshot(wd, shots, "estimate-form", "estimate-form")
    js(wd, "$('[data-test=save-estimate]').click();")
    settle(wd, "return !!$('[data-view=estimates]') && !!$('[data-estimate=\"EST-1000\"]');", "EST-1000 in the list")
    row = estimate_row(wd, "EST-1000")
    check(row[1] == "Harbor Bakery" and row[4] == "Draft" and row[5] == "$100.00",
          f"the estimate is listed as EST-1000, Draft, for $100.00 ({row})")
    screenshot(wd, shots, "estimate-list", "estimates")

    # --- its detail: Mark Sent, then Mark Accepted -------------------------
    js(wd, "byText('[data-estimate=\"EST-1000\"] a', 'EST-1000').click();")
    settle(wd, "return !!$('[data-view=estimate-detail]') && !!$('[data-test=estimate-status]');", "the estimate page")
    check(text_of(wd, "[data-test=estimate-total]") == "$100.00", "the estimate page shows the total $100.00")
    shown = buttons(wd)
    check("Void" not in shown and "Mark Sent" in shown and "Convert to Invoice" in shown,
          f"a draft offers Mark Sent and Convert, and no Void ({shown})")
    js(wd, "$('[data-test=mark-sent]').click();")
    status = settle(wd, "const s = $('[data-test=estimate-status]').textContent.trim(); return s === 'Sent' ? s : null;", "the Sent badge")
    check(status == "Sent" and "Mark Accepted" in buttons(wd) and "Mark Rejected" in buttons(wd),
          f"Mark Sent shows Sent and offers Mark Accepted and Mark Rejected ({buttons(wd)})")
    js(wd, "$('[data-test=mark-accepted]').click();")
    status = settle(wd, "const s = $('[data-test=estimate-status]').textContent.trim(); return s === 'Accepted' ? s : null;", "the Accepted badge")
    shown = buttons(wd)
    check(status == "Accepted" and not [b for b in shown if b.startswith("Mark")] and "Convert to Invoice" in shown,
          f"Mark Accepted shows Accepted, no Mark buttons, and still Convert to Invoice ({shown})")
    printed = js(wd, "const p = $('[data-test=estimate-print]'); return p ? p.textContent.replace(/\\s+/g, '') : '';")
    check(all(t.replace(" ", "") in printed for t in ["ESTIMATE", "Estimate # EST-1000", "Status ACCEPTED", "PREPARED FOR Harbor Bakery",
                                                      "Cake Design 2 $50.00 $100.00", "Total $100.00"]),
          f"the printed estimate holds its title, status row, customer, line and total ({printed})")
    screenshot(wd, shots, "estimate-detail", "estimate-detail")
    # The print-only page, brought on screen for its picture and put back.
    js(wd, "$('[data-view=estimate-detail] .print-only').style.cssText = 'position: fixed; left: 0; top: 0; z-index: 1000; background: #fff; height: 100vh; overflow: auto;';")
    screenshot(wd, shots, "estimate-printed", "estimate-detail")
    js(wd, "$('[data-view=estimate-detail] .print-only').style.cssText = '';")
    estimate_path = js(wd, "return location.pathname;")

    # --- the edit form by deep link holds the stored estimate ---------------
    goto(wd, estimate_path + "/edit", "estimate-form")
    settle(wd, "return $$('[data-line]').length === 1 && $('input[name=customer_id]').value !== '';", "the stored estimate in the form")
    form = js(wd, """return [document.title, $('[data-view=estimate-form] h1').textContent.trim(), $('input[name=customer_id]').value,
        $('[data-line="0"] input[name=line_quantity]').value, $('[data-test=editor-total]').textContent.trim(),
        $('[data-test=save-estimate]').textContent.trim()];""")
    check(form == ["Edit Estimate - Quorvane", "Edit Estimate", "Harbor Bakery", "2", "$100.00", "Update Estimate"],
          f"the edit form opens by deep link with the estimate's customer, line and total ({form})")

    # --- a sales order of 10 x 5.00 from the form -----------------------
    goto(wd, "/sales-orders", "sales-orders")
    check(js(wd, "return document.title;") == "Sales Orders - Quorvane", "the sales-order list has its page title")
    js(wd, "$('[data-test=new-sales-order]').click();")
    settle(wd, "return !!$('[data-view=sales-order-form]');", "the sales-order form")
    js(wd, "$('[data-test=save-sales-order]').click();")
    refusal = settle(wd, "const e = $('[data-test=form-error]'); return e ? e.textContent.trim() : null;", "the missing-customer refusal")
    check(refusal == "Choose a customer.", f"an order without a customer is refused ({refusal})")
    fill_one_line(wd, "Cake Design", 10)
    check(js(wd, "return !$('[data-test=form-error]');") is True, "choosing a customer clears the order form's refusal")
    js(wd, "fill($('[data-line=\"0\"] input[name=line_price]'), '5');")
    value = settle(wd, "const v = $('[data-test=order-value]').textContent.trim(); return v === 'Order total (after tax): $50.00' ? v : null;",
                   "the order total of $50.00")
    check(value == "Order total (after tax): $50.00", "10 x 5.00 shows an order total of $50.00")
    screenshot(wd, shots, "sales-order-form", "sales-order-form")
    js(wd, "$('[data-test=save-sales-order]').click();")
    settle(wd, "return !!$('[data-view=sales-order-detail]') && !!$('[data-test=order-number]');", "the new order's page")
    check(text_of(wd, "[data-test=order-number]") == "SO-1001" and text_of(wd, "[data-test=order-status]") == "Open",
          f"the order is SO-1001, Open ({text_of(wd, '[data-test=order-number]')})")
    figures = line_figures(wd)
    check(figures == ["10", "0", "10", "10"], f"the line shows Ordered 10, Remaining 10 and Invoice Now 10 ({figures})")
    order_path = js(wd, "return location.pathname;")

    # --- invoice 4 of the 10 -------------------------------------------------
    js(wd, "fill($('input[name=invoice_now]'), '4');")
    js(wd, "$('[data-test=create-invoice]').click();")
    settle(wd, "return location.pathname.startsWith('/invoices/');", "the new invoice's page")
    goto(wd, order_path, "sales-order-detail")
    settle(wd, "return $('[data-test=order-status]') && $('[data-test=order-status]').textContent.trim() === 'Partly Invoiced';",
           "the Partly Invoiced badge")
    figures = line_figures(wd)
    check(figures == ["10", "4", "6", "6"], f"after invoicing 4: Invoiced 4, Remaining 6, Invoice Now 6 ({figures})")
    check(js(wd, "return !!byText('[data-test=order-invoices] a', 'View Invoice ');") is True,
          "the order lists the invoice made from it")
    check("Delete Order" not in buttons(wd), "an order with an invoice offers no Delete Order")
    screenshot(wd, shots, "sales-order-detail", "sales-order-detail")
    goto(wd, "/sales-orders", "sales-orders")
    settle(wd, "return !!$('[data-order=\"SO-1001\"]');", "SO-1001 in the list")
    row = order_row(wd, "SO-1001")
    check(row[1] == "Harbor Bakery" and row[3] == "Partly Invoiced" and row[4] == "$50.00" and row[5] == "$30.00",
          f"the list shows Partly Invoiced with $30.00 left to invoice ({row})")
    screenshot(wd, shots, "sales-order-list", "sales-orders")

    # --- cancel the remainder ------------------------------------------------
    goto(wd, order_path, "sales-order-detail")
    settle(wd, "return !!$('[data-test=cancel-remainder]');", "Cancel Remainder")
    js(wd, "$('[data-test=cancel-remainder]').click();")
    question = take_message(wd)
    check(question.startswith("Cancel whatever is still outstanding on this order?")
          and "renamed SO-1001-CANCELLED" in question, f"Cancel Remainder asks first ({question!r})")
    settle(wd, "return $('[data-test=order-number]').textContent.trim() === 'SO-1001-CANCELLED';", "the renamed order")
    check(text_of(wd, "[data-test=order-status]") == "Cancelled", "the cancelled order shows the Cancelled badge")
    check(js(wd, "return [!!$('[data-test=invoice-card]'), !!$('input[name=invoice_now]'), !!$('[data-test=close-short]')];")
          == [False, False, False], "a cancelled order offers no invoicing and no Close Short")
    screenshot(wd, shots, "sales-order-cancelled", "sales-order-detail")

    # --- a second order: edited by deep link, then deleted ------------------
    customer_id = ok(invoke(wd, "get_customers", {"filter": {"is_active": True}}), "get_customers")[0]["id"]
    second = ok(invoke(wd, "create_sales_order", {"order": {
        "order_number": "", "customer_id": customer_id, "order_date": "2026-03-02",
        "line_items": [{"line_order": 1, "description": "Cupcakes", "quantity": 24, "unit_price": 2.5}]}}), "create_sales_order")
    check(second["order_number"] == "SO-1002", f"the next blank number is SO-1002 ({second['order_number']})")
    goto(wd, f"/sales-orders/{second['id']}/edit", "sales-order-form")
    settle(wd, "return $$('[data-line]').length === 1 && $('[data-view=sales-order-form] h1').textContent.trim() !== 'Edit ';", "the stored order in the form")
    form = js(wd, "return [document.title, $('[data-view=sales-order-form] h1').textContent.trim(), $('[data-test=order-value]').textContent.trim(), $('[data-test=save-sales-order]').textContent.trim()];")
    check(form == ["Edit Sales Order - Quorvane", "Edit SO-1002", "Order total (after tax): $60.00", "Save Changes"],
          f"the order's edit form opens by deep link ({form})")
    goto(wd, f"/sales-orders/{second['id']}", "sales-order-detail")
    settle(wd, "return !!$('[data-test=delete-order]');", "Delete Order on a never-invoiced order")
    js(wd, "$('[data-test=delete-order]').click();")
    question = take_message(wd)
    check(question.startswith("Delete order SO-1002?\n\nNothing has been invoiced from it"), f"Delete Order asks first ({question!r})")
    settle(wd, "return !!$('[data-view=sales-orders]') && !!$('[data-order=\"SO-1001-CANCELLED\"]');", "the list after deleting")
    check(js(wd, "return !$('[data-order=\"SO-1002\"]');") is True, "the deleted order is gone from the list")

    # --- convert the accepted estimate ---------------------------------------
    goto(wd, estimate_path, "estimate-detail")
    settle(wd, "return !!$('[data-test=convert]');", "Convert to Invoice")
    js(wd, "$('[data-test=convert]').click();")
    question = take_message(wd)
    check(question.startswith("Convert this estimate to an invoice?\n\nThe new invoice is created as a draft"),
          f"converting from the page explains the draft ({question!r})")
    settle(wd, "return location.pathname === '/invoices';", "the invoice list after converting")
    drafts = [i for i in ok(invoke(wd, "get_invoices", {"filter": {"per_page": 100}}), "get_invoices") if i["status"] == "draft"]
    check(len(drafts) == 1 and abs(drafts[0]["total"] - 100) < 0.005, f"the conversion made one draft invoice of $100.00 ({drafts})")
    if js(wd, "return !!$('[data-view=invoices]');"):
        number = drafts[0]["invoice_number"]
        shown = settle(wd, "return $$('[data-view=invoices] tbody tr').some(r => r.textContent.includes("
                       + json.dumps(number) + "));", "the draft invoice in the invoice list", 10) if number else False
        check(shown, f"the invoice list shows the new draft invoice {number}")
    else:
        print("     the invoice list screen is not in this build; the draft was read through the command")
    goto(wd, "/estimates", "estimates")
    settle(wd, "return !!$('[data-estimate=\"EST-1000\"]');", "EST-1000 in the list")
    row = estimate_row(wd, "EST-1000")
    check(row[4] == "Converted" and "Convert" not in row[6], f"the converted estimate offers no Convert ({row})")

    later_words(wd, shots)
    moved_draft_date(wd, shots)
    estimate_into_order(wd, shots)


def choose(wd, selector, text):
    """Picks the option of the select at `selector` whose text starts with `text`, as a person choosing it."""
    picked = js(wd, """const s = $(arguments[0]); const o = [...s.options].find(o => o.textContent.trim().startsWith(arguments[1]));
if (!o) return null; s.value = o.value; s.dispatchEvent(new Event('change', {bubbles: true})); return o.value;""", selector, text)
    check(picked is not None, f"{selector} offers {text}")
    return picked


def selected_text(wd, selector):
    return js(wd, "const s = $(arguments[0]); return s && s.selectedIndex >= 0 ? s.options[s.selectedIndex].textContent.trim() : null;",
              selector)


def estimate_into_order(wd, shots):
    """A taxed estimate with a class and a location on its line, accepted, made into a sales order from its page:
    the order's form shows the estimate's class, location and total; its page the same total under the same name;
    the estimate then says what it became and offers no second conversion; the invoice of the order is classified."""
    buyer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Birch Lane Remodel"}}), "create_customer")
    ok(invoke(wd, "create_class", {"class": {"name": "Remodeling", "is_active": True}}), "create_class")
    ok(invoke(wd, "create_location", {"location": {"name": "Downtown", "is_active": True}}), "create_location")
    labor = ok(invoke(wd, "create_service", {"service": {"name": "Remodel Labor", "code": "RLAB", "default_price": 90,
                                                         "is_taxable": True}}), "create_service")
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "County Tax", "rate": 4.375, "is_default": True, "is_active": True,
                                                "jurisdiction_id": rate_jurisdiction(wd)}}), "create_tax_rate (default 4.375 %)")
    goto(wd, "/estimates/new", "estimate-form")
    settle(wd, "return !!$('input[name=customer_id]') && !!$('.location-select select');", "the estimate form with its location")
    pick_party(wd, "customer_id", "Birch Lane Remodel")
    js(wd, "$('[data-test=add-item]').click();")
    settle(wd, "return !!$('[data-test=item-button-0]');", "the new line")
    js(wd, "$('[data-test=item-button-0]').click();")
    settle(wd, "return $$('[data-test=item-picker] .picker-row').some(b => b.textContent.includes('Remodel Labor'));", "the picker's service")
    js(wd, "$$('[data-test=item-picker] .picker-row').find(b => b.textContent.includes('Remodel Labor')).click();")
    js(wd, "fill($('[data-line=\"0\"] input[name=line_quantity]'), '80');")
    settle(wd, "return [...$('[data-line=\"0\"] select[name=line_class]').options].some(o => o.textContent.includes('Remodeling'));",
           "the line's class choice")
    choose(wd, "[data-line=\"0\"] select[name=line_class]", "Remodeling")
    choose(wd, ".location-select select", "Downtown")
    screenshot(wd, shots, "estimate-form-class-location", "estimate-form")
    js(wd, "$('[data-test=save-estimate]').click();")
    settle(wd, "return !!$('[data-view=estimates]');", "the estimate list after saving")
    made = [e for e in ok(invoke(wd, "get_estimates", {"filter": {}}), "get_estimates") if e["customer_id"] == buyer["id"]]
    check(len(made) == 1, f"the estimate was saved ({made})")
    est = made[0]

    # Opened again, the line still has its class and the estimate its location.
    goto(wd, f"/estimates/{est['id']}/edit", "estimate-form")
    settle(wd, "return $$('[data-line]').length === 1 && $('input[name=customer_id]').value !== '';", "the stored estimate")
    check(selected_text(wd, "[data-line=\"0\"] select[name=line_class]") == "Remodeling", "the estimate's line kept its class")
    check(selected_text(wd, ".location-select select") == "Downtown", "the estimate kept its location")
    stored = ok(invoke(wd, "get_estimate", {"id": est["id"]}), "get_estimate")
    check(stored["line_items"][0]["service_id"] == labor["id"], "the estimate's line kept its item")

    # Accepted, then made into a sales order from its page.
    goto(wd, f"/estimates/{est['id']}", "estimate-detail")
    settle(wd, "return !!$('[data-test=mark-sent]');", "Mark Sent")
    js(wd, "$('[data-test=mark-sent]').click();")
    settle(wd, "return !!$('[data-test=mark-accepted]');", "Mark Accepted")
    js(wd, "$('[data-test=mark-accepted]').click();")
    settle(wd, "return $('[data-test=estimate-status]').textContent.trim() === 'Accepted' && !!$('[data-test=convert-to-order]');",
           "Convert to Sales Order on the accepted estimate")
    js(wd, "$('[data-test=convert-to-order]').click();")
    settle(wd, "return !!$('[data-view=sales-order-form]') && $$('[data-line]').length === 1 && $('select[name=estimate_id]').value !== '';",
           "the order form filled from the estimate")
    check(selected_text(wd, "[data-line=\"0\"] select[name=line_class]") == "Remodeling", "the order's line has the estimate's class")
    check(selected_text(wd, ".location-select select") == "Downtown", "the order has the estimate's location")
    check(selected_text(wd, "select[name=estimate_id]").startswith(est["estimate_number"]), "the order names its estimate")
    form_total = text_of(wd, "[data-test=order-value]")
    editor_total = text_of(wd, "[data-test=editor-total]")
    check(form_total == f"Order total (after tax): {editor_total}" and editor_total == "$7,515.00",
          f"the form's order total is the editor's total, 7,200.00 and its 315.00 of tax ({form_total}, {editor_total})")
    screenshot(wd, shots, "sales-order-from-estimate", "sales-order-form")
    js(wd, "$('[data-test=save-sales-order]').click();")
    settle(wd, "return !!$('[data-view=sales-order-detail]') && !!$('[data-test=order-number]');", "the new order's page")
    check(text_of(wd, "[data-test=order-value]") == form_total, f"the page shows the form's order total under its name ({text_of(wd, '[data-test=order-value]')})")
    order_number = text_of(wd, "[data-test=order-number]")
    order_id = int(js(wd, "return location.pathname.split('/').pop();"))
    screenshot(wd, shots, "sales-order-from-estimate-page", "sales-order-detail")

    # The estimate says what it became and offers no second conversion, here or in the program.
    goto(wd, f"/estimates/{est['id']}", "estimate-detail")
    said = settle(wd, "const c = $('[data-test=converted-to]'); return c ? c.textContent.trim() : null;", "what the estimate became")
    check(said == f"Converted to sales order {order_number}", f"the estimate says it became {order_number} ({said})")
    shown = buttons(wd)
    check("Convert to Invoice" not in shown and "Convert to Sales Order" not in shown, f"a converted estimate offers no conversion ({shown})")
    screenshot(wd, shots, "estimate-converted-to-order", "estimate-detail")
    again = invoke(wd, "convert_to_invoice", {"estimateId": est["id"]})
    check("err" in again and f"already converted to sales order {order_number}" in again["err"], f"a second conversion is refused ({again})")
    twice = invoke(wd, "create_sales_order", {"order": {**ok(invoke(wd, "get_sales_order", {"id": order_id}), "get_sales_order"),
                                                          "id": None, "order_number": ""}})
    check("err" in twice and "already converted" in twice["err"], f"a second order of the estimate is refused ({twice})")

    # Invoiced from the order, the invoice line keeps the item, class and location.
    goto(wd, f"/sales-orders/{order_id}", "sales-order-detail")
    settle(wd, "return !!$('[data-test=create-invoice]');", "Create Invoice")
    js(wd, "$('[data-test=create-invoice]').click();")
    settle(wd, "return location.pathname.startsWith('/invoices/');", "the invoice made from the order")
    inv = ok(invoke(wd, "get_invoice", {"id": int(js(wd, "return location.pathname.split('/').pop();"))}), "get_invoice")
    line = inv["line_items"][0]
    classes = ok(invoke(wd, "get_classes", {"filter": {}}), "get_classes")
    remodeling = [c["id"] for c in classes if c["name"] == "Remodeling"][0]
    check(line["class_id"] == remodeling and line["location_id"] is not None and line["service_id"] == labor["id"],
          f"the order's invoice line keeps the class, location and item ({line})")

    # Posted, its 7,200.00 of revenue is Remodeling's in the P&L of the class chosen on the comparative report's screen.
    invoice = ok(invoke(wd, "get_invoice", {"id": inv["id"]}), "get_invoice")
    if invoice["status"] == "draft":
        ok(invoke(wd, "update_invoice", {"invoice": {**invoice, "status": "sent"}}), "update_invoice (sent)")
    goto(wd, "/reports/comparison", "comparative-reports")
    settle(wd, "const s = $('[data-test=class]'); return !!s && [...s.options].some(o => o.textContent === 'Remodeling');",
           "the report's class choice")
    choose(wd, "[data-test=class]", "Remodeling")
    js(wd, "$('[data-test=run]').click();")
    income = settle(wd, "const r = $('[data-test=comparative-table] tr[data-row=\"Total Income\"]');"
                        " return r && $('[data-test=basis-line]').textContent.includes('Remodeling') ? r.textContent : null;",
                    "the Remodeling P&L", 15)
    check("7,200.00" in income, f"the P&L of the class Remodeling counts the order's invoice ({income.strip()})")


def later_words(wd, shots):
    """A name is found by a later word of it in each form's choice, letters with marks as typed."""
    ok(invoke(wd, "create_customer", {"customer": {"first_name": "Łukasz", "last_name": "Wiśniewski"}}), "create_customer")
    ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Papiernia Wiśniewski", "is_active": True}}), "create_vendor")
    for route, view, field, name in [("/invoices/new", "invoice-form", "customer_id", "Łukasz Wiśniewski"),
                                     ("/estimates/new", "estimate-form", "customer_id", "Łukasz Wiśniewski"),
                                     ("/bills/new", "bill-form", "vendor_id", "Papiernia Wiśniewski")]:
        goto(wd, route, view)
        settle(wd, f"return !!$('input[name={field}]');", f"the {view}'s choice")
        pick_party(wd, field, "Wiśniewski", shown=name)
        picked = settle(wd, f"const i = $('input[name={field}]'); return i.value === {json.dumps(name)} ? i.value : null;",
                        f"{name} picked on the {view}")
        check(picked == name, f"\"Wiśniewski\" finds {name} on the {view} ({picked})")
    screenshot(wd, shots, "later-word-choice", "bill-form")


def moved_draft_date(wd, shots):
    """A draft's due date follows its moved date by the terms its dates show."""
    buyer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Dock Street Cafe"}}), "create_customer")
    made = ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": buyer["id"], "invoice_date": "2026-12-30", "due_date": "2027-01-29",
        "status": "draft", "line_items": [{"description": "Rye loaves", "quantity": 2, "unit_price": 4.25}]}}),
        "create_invoice (draft, Net 30)")
    goto(wd, f"/invoices/{made['id']}/edit", "invoice-form")
    # The stored draft read (a new form's default due date is the same day, so its line tells the record is in).
    settle(wd, "const d = $('[data-line=\"0\"] input[name=line_description]'); return d && d.value === 'Rye loaves' "
               "&& $('[data-test=due-date] input').value === '01/29/2027';", "the draft's stored line and due date")
    shown_terms = js(wd, "const s = $('select[name=payment_terms]'); return s.options[s.selectedIndex].textContent.trim();")
    check(shown_terms == "Net 30", f"the draft opens at the Net 30 its dates show ({shown_terms})")
    set_date(wd, "[data-test=invoice-date] input", "12/01/2026")
    due = settle(wd, "const v = $('[data-test=due-date] input').value; return v === '12/31/2026' ? v : null;",
                 "the due date after the date moved", timeout=5)
    check(due == "12/31/2026", f"the draft moved to 12/01/2026 is due 12/31/2026 ({due})")
    screenshot(wd, shots, "moved-draft-date", "invoice-form")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
