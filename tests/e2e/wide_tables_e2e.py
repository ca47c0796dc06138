"""End-to-end test of every screen at a 1280-pixel window.

Starts `quorvane --automation` under a private Xvfb with a fresh company,
stores records with long names and seven-figure amounts through the commands
(with long e-mail addresses, phones, and 55 time entries on a long-named project,
and a Polish client and supplier whose names and memos are of long words in
every area: register lines, a bill, a credit, time entries, a trip, a budget),
sizes the window to 1280 × 800 and opens every built route of the route table
in turn (a route with an id opens the seeded record). On each one:
- the page itself (the document and the main area) never scrolls sideways,
  and a box that scrolls sideways does so for a table, never for a form;
- nothing a card holds runs past its edge, nor is cut there;
- every table either fits inside its card or scrolls inside a box of its own
  that stays inside the window, and a table with a totals row is never cut
  by its box (its scrollbar does not lie across the totals);
- a row's links and buttons lie inside its box, and a record's name keeps
  room for about 30 characters a line;
- a grid wider than its box keeps the row's actions and its last figure
  column (a total, a balance, a net pay) in view with the box at rest;
- a form's field stays inside its box (a budget line's, a card's), and a
  button beside a field ("+ New vendor") is the thing a click on it reaches;
- the page title, a cell holding a date ("Mar 3, 2026") or an amount
  ("$1,234,567.89"), and any date in running text stay on one line;
- a name (a customer's, a vendor's, an employee's, a project's) takes at most
  two lines as seen;
- in a table's body a one-word text (a code, a document number) and a badge
  stay on one line, any other text (a payee, a memo, a description) takes at
  most two lines as seen, and no word is broken inside it where it would fit
  its column whole;
- no visible text outside input fields shows a refusal's kind ("Validation
  error:", "Not found:", "Database error:"), an ISO date or a snake_case key.
After the tour the invoice form's line grid, with a long service picked and
a second line, is held to its card: each line's total and remove button in view;
on the screens of row actions beside long names (Bills, Vendors, Customer Credits, Statements and the
rest) each row's actions are one line in a table that fits its card;
and on every form with a line grid, a class and a tax rate of a big firm's
longest names are shown whole in the line's list boxes, the grid inside its card.
Before the tour the check is shown to catch a planted raw key. Screenshots of
the screens named in SHOTS (and of any screen that fails) go to the folder.

    python3 wide_tables_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import HarnessError, check, goto, invoke, js, main, ok, rate_jurisdiction, screenshot, wait_until  # noqa: E402

LONG_CUSTOMER = "Northwestern Regional Community Development Association of the Greater Valley"
LONG_VENDOR = "Consolidated Office Furniture and Commercial Interiors Supply Company"
BIG = 1234567.89
FEED_LINE = "ACH DEBIT YEAR-END ACCRUAL FOR THE RENOVATION PROJECT CONSOLIDATED OFFICE FURNITURE REF 000987654321"

ROUTE_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "frontend", "src", "router",
                           "routeTable.ts")

# Screens saved as pictures on every run: the ones whose layout was mended.
SHOTS = {
    "/payroll/pay-runs/:id", "/payroll/pay-runs/:id/edit", "/reports/payroll-summary", "/payroll/tax-liability",
    "/sales/statements", "/reports/audit-trail", "/vendors", "/purchase-orders/:id", "/bills/:id(\\d+)",
    "/invoices/:id", "/settings", "/ledger/journal-entries", "/ledger/accounts", "/reports/general-ledger",
    "/reports/custom-transactions", "/inventory/:id", "/services/:id", "/settings/companies", "/sales/receive-payment",
    "/banking/rules", "/banking/accounts/:id/transactions", "/no/such/page", "/bills", "/purchase-orders",
    "/sales/receipts", "/budgets", "/payroll/pay-runs", "/mileage/:id/edit", "/banking/accounts/:id/register",
    "/time-tracking/entries", "/expenses/vendor-credits", "/banking/deposits", "/inventory", "/mileage",
}


def built_routes():
    """The paths of the route table's rows that have a screen (a `view`)."""
    with open(ROUTE_TABLE, encoding="utf-8") as f:
        text = f.read()
    return [m.group(1).replace("\\\\", "\\") for m in re.finditer(r"\{ path: '([^']+)'[^\n]*\bview: \(\) =>", text)]


# Run in the page: what on this screen breaks the 1280-pixel layout or its words.
MEASURE = r"""
const ROW_RULES = arguments[0];
const NAMES = new Set(arguments[1] || []);
const main = document.querySelector('main.main');
const mr = main.getBoundingClientRect();
const faults = [];
if (document.documentElement.scrollWidth > window.innerWidth + 1)
  faults.push(`the page scrolls sideways (${document.documentElement.scrollWidth} > ${window.innerWidth})`);
const scrolling = document.scrollingElement;
if (scrolling && scrolling.scrollWidth > scrolling.clientWidth + 1)
  faults.push(`the document scrolls sideways (${scrolling.scrollWidth} > ${scrolling.clientWidth})`);
if (main.scrollWidth > main.clientWidth + 1) faults.push(`the main area scrolls sideways (${main.scrollWidth} > ${main.clientWidth})`);
const name = (t) => t.dataset.test || t.className || 'table';
const lines = (node, start, end) => {
  const range = document.createRange();
  if (start === undefined) range.selectNodeContents(node); else { range.setStart(node, start); range.setEnd(node, end); }
  // Boxes on one line overlap vertically (a badge beside a title is smaller but on its line).
  const rects = [...range.getClientRects()].filter(r => r.width > 0 && r.height > 0).sort((a, b) => a.top - b.top);
  let count = 0, bottom = -Infinity;
  for (const r of rects) {
    if ((r.top + r.bottom) / 2 > bottom) { count++; bottom = r.bottom; } else bottom = Math.max(bottom, r.bottom);
  }
  return count;
};
// The lines of a text node a person sees: those whose middle lies inside every
// box above it that hides what overflows it.
const seenLines = (node) => {
  const range = document.createRange(); range.selectNodeContents(node);
  let rects = [...range.getClientRects()].filter(r => r.width > 0 && r.height > 0);
  for (let el = node.parentElement; el && el !== main; el = el.parentElement) {
    const cs = getComputedStyle(el);
    if (cs.overflowY === 'visible' && cs.overflowX === 'visible') continue;
    const er = el.getBoundingClientRect();
    rects = rects.filter(r => (r.top + r.bottom) / 2 >= er.top && (r.top + r.bottom) / 2 <= er.bottom);
  }
  let count = 0, bottom = -Infinity;
  for (const r of rects.sort((a, b) => a.top - b.top)) {
    if ((r.top + r.bottom) / 2 > bottom) { count++; bottom = r.bottom; } else bottom = Math.max(bottom, r.bottom);
  }
  return count;
};
// The text of a body cell that a pinned (sticky) cell of its row lies over, or null (the first 25 rows).
const coveredText = (t) => {
  for (const tr of [...t.querySelectorAll('tbody tr')].slice(0, 25)) {
    const cells = [...tr.cells];
    const pinned = cells.filter(c => getComputedStyle(c).position === 'sticky' && c.offsetParent !== null);
    for (const p of pinned) {
      const pr = p.getBoundingClientRect();
      for (const c of cells) {
        if (pinned.includes(c) || !c.textContent.trim()) continue;
        const range = document.createRange(); range.selectNodeContents(c);
        const r = range.getBoundingClientRect();
        if (r.width > 0 && r.left < pr.right - 1 && pr.left < r.right - 1) return c.textContent.trim().slice(0, 40);
      }
    }
  }
  return null;
};
// How far right the boxes inside `el` reach: a table, a scroll box or a box that
// clips counts as its own box (their insides are held to the table rules).
const reach = (el) => {
  let right = -Infinity;
  for (const c of el.children) {
    if (c.getClientRects().length === 0) continue;
    const cr = c.getBoundingClientRect();
    right = Math.max(right, cr.right);
    if (c.tagName === 'TABLE' || getComputedStyle(c).overflowX !== 'visible') continue;
    right = Math.max(right, reach(c));
  }
  return right;
};
// A card (or a summary card) never runs past the window's main area, and what it
// holds (a form's line rows, a figure, a row's buttons) never runs past the card:
// a card that clips is held to this too (what it cuts is lost). A card that
// scrolls sideways does so only for a table (held to the rules below).
for (const c of main.querySelectorAll('.card')) {
  if (c.offsetParent === null) continue;
  const r = c.getBoundingClientRect();
  const label = (c.dataset.test || c.className).slice(0, 40);
  if (r.right > mr.right + 1) { faults.push(`a card (${label}) is wider than the window (${Math.round(r.right)} > ${Math.round(mr.right)})`); break; }
  const o = getComputedStyle(c).overflowX;
  if (o === 'auto' || o === 'scroll') continue;
  const right = reach(c);
  if (right > r.right + 1) { faults.push(`a card (${label}) ${o === 'visible' ? 'holds what is wider than it' : 'cuts what it holds at its edge'} (${Math.round(right)} > ${Math.round(r.right)})`); break; }
}
// A box that scrolls sideways (a card, a table's frame) does so for a table only:
// the fields of a form wrap onto more rows instead.
for (const el of main.querySelectorAll('div, form, section, fieldset, article')) {
  if (el.scrollWidth <= el.clientWidth + 1 || el.getClientRects().length === 0) continue;
  const o = getComputedStyle(el).overflowX;
  if (o !== 'auto' && o !== 'scroll') continue;
  // How far right what is not a table reaches (a table and its frame scroll).
  const besides = (box) => {
    let right = -Infinity;
    for (const c of box.children) {
      if (c.tagName === 'TABLE' || c.getClientRects().length === 0) continue;
      if (getComputedStyle(c).overflowX !== 'visible') { right = Math.max(right, c.getBoundingClientRect().right); continue; }
      right = Math.max(right, c.children.length ? besides(c) : c.getBoundingClientRect().right);
    }
    return right;
  };
  const start = el.scrollLeft;
  el.scrollLeft = 0;
  const right = besides(el), er = el.getBoundingClientRect();
  el.scrollLeft = start;
  if (right > er.left + el.clientWidth + 1) { faults.push(`a box (${(el.dataset.test || el.className || el.tagName).slice(0, 40)}) scrolls sideways for what is not a table (${Math.round(right)} > ${Math.round(er.left + el.clientWidth)})`); break; }
}
// A field (a list of accounts, a vendor picker) stays inside the box it is laid out in:
// a budget line's box, a form's card; and a button beside a field lies beside it, not over another.
for (const f of main.querySelectorAll('select, input:not([type=checkbox]):not([type=radio]), textarea')) {
  if (f.offsetParent === null) continue;
  const box = f.parentElement.closest('.line, .card, fieldset, form');
  if (!box || getComputedStyle(box).overflowX !== 'visible') continue;
  if (f.closest('table') && f.closest('table').parentElement !== box && getComputedStyle(f.closest('table').parentElement).overflowX !== 'visible') continue;
  const r = f.getBoundingClientRect(), br = box.getBoundingClientRect();
  if (r.width > 0 && r.right > br.right + 1) { faults.push(`the field "${f.name || f.dataset.test || f.tagName}" runs past its box (${Math.round(r.right)} > ${Math.round(br.right)})`); break; }
}
for (const b of main.querySelectorAll('label button, .field-with-action > .btn')) {
  if (b.offsetParent === null) continue;
  const r = b.getBoundingClientRect();
  const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  if (hit && hit !== b && !b.contains(hit) && r.top >= 0 && r.bottom <= window.innerHeight) { faults.push(`a click on "${b.textContent.trim()}" lands on another field`); break; }
}
for (const t of main.querySelectorAll('table')) {
  if (t.offsetParent === null) continue;
  let el = t.parentElement, scroller = null;
  while (el && el !== main) {
    const o = getComputedStyle(el).overflowX;
    if (o === 'auto' || o === 'scroll') { scroller = el; break; }
    el = el.parentElement;
  }
  const tr = t.getBoundingClientRect();
  if (scroller) {
    const sr = scroller.getBoundingClientRect();
    if (sr.right > mr.right + 1) faults.push(`${name(t)}: its scroll box ends past the window (${Math.round(sr.right)} > ${Math.round(mr.right)})`);
    const foot = t.querySelector('tfoot tr:last-child');
    if (foot && scroller.scrollHeight > scroller.clientHeight + 1 && getComputedStyle(scroller).overflowY !== 'visible')
      faults.push(`${name(t)}: its totals row is cut by its scroll box`);
    // The totals are the main figures: none of them may need a sideways scroll to be seen.
    const totals = foot ? [...foot.querySelectorAll('td.num')].filter(c => c.textContent.trim()) : [];
    const hidden = totals.find(c => c.getBoundingClientRect().right > sr.right + 1);
    if (hidden) faults.push(`${name(t)}: the total "${hidden.textContent.trim()}" needs a sideways scroll`);
    // A row's own links and buttons (Print, Email, Edit) are reached without a sideways scroll.
    const cut = !ROW_RULES ? null : [...t.querySelectorAll('tbody a, tbody button')].find(b => b.offsetParent !== null && b.getBoundingClientRect().right > sr.right + 1);
    if (cut) faults.push(`${name(t)}: "${cut.textContent.trim()}" lies past the edge of its box`);
    // Row actions pinned to the box's right edge never lie over the figure beside them.
    // A wide grid keeps what a person acts on or checks in view with its box at rest:
    // the row's actions and its last figure column (a total, a balance, a net pay)
    // lie inside the box without a sideways scroll (pinned, or the grid fits).
    if (ROW_RULES && scroller.scrollWidth > scroller.clientWidth + 1) {
      const start = scroller.scrollLeft;
      scroller.scrollLeft = 0;
      const row = [...t.querySelectorAll('tbody tr')].find(r => r.offsetParent !== null && r.cells.length > 2);
      const heads = [...t.querySelectorAll('thead tr:last-child th')];
      const lastFigure = heads.map((h, i) => [h, i]).filter(([h]) => h.classList.contains('num') && h.textContent.trim()).pop();
      const checked = [];
      if (row && lastFigure && row.cells[lastFigure[1]]) checked.push([row.cells[lastFigure[1]], lastFigure[0].textContent.trim()]);
      for (const a of row ? row.querySelectorAll('td.actions, td:last-child') : []) if (a.querySelector('a, button')) checked.push([a, 'the actions']);
      const left = sr.left + 1, right = sr.right - 1;
      for (const [cell, what] of checked) {
        const r = cell.getBoundingClientRect();
        if (r.width > 0 && (r.right > right + 1 || r.left < left - 1)) { faults.push(`${name(t)}: the column "${what}" needs a sideways scroll to be seen`); break; }
      }
      scroller.scrollLeft = start;
    }
    const over = !ROW_RULES ? null : [...t.querySelectorAll('tbody td.actions')].find(a => a.offsetParent !== null && a.previousElementSibling && a.previousElementSibling.getBoundingClientRect().right > a.getBoundingClientRect().left + 1);
    if (over) faults.push(`${name(t)}: the row's actions lie over "${over.previousElementSibling.textContent.trim()}" (${Math.round(over.previousElementSibling.getBoundingClientRect().right)} > ${Math.round(over.getBoundingClientRect().left)})`);
    // Nor over any other cell's text, at either end of the box's scroll.
    if (ROW_RULES && !over) {
      const start = scroller.scrollLeft;
      for (const pos of [0, scroller.scrollWidth - scroller.clientWidth]) {
        scroller.scrollLeft = pos;
        const hit = coveredText(t);
        if (hit) { faults.push(`${name(t)}: a pinned cell lies over "${hit}" with the box scrolled to ${pos}`); break; }
      }
      scroller.scrollLeft = start;
    }
  } else {
    const card = t.closest('.card') || main;
    const cr = card.getBoundingClientRect();
    if (tr.right > cr.right + 1) faults.push(`${name(t)}: wider than its card (${Math.round(tr.right)} > ${Math.round(cr.right)})`);
  }
  const oneLine = /^(-?\$-?[\d,]+\.\d\d|\(\$[\d,]+\.\d\d\)|[A-Z][a-z]{2} \d{1,2}, \d{4})$/;
  const phone = /^\(?\d{3}\)?[ .-]?\d{3}-\d{4}( ext\. \d+)?$/;
  for (const td of t.querySelectorAll('td')) {
    const text = td.textContent.trim();
    if (!oneLine.test(text) && !phone.test(text)) continue;
    if (lines(td) > 1) { faults.push(`${name(t)}: "${text}" wraps`); break; }
  }
  // Every text of a body cell: a code of one word (a document number, a SKU, a
  // status word) on one line; a name, a memo or a description on at most two
  // lines as seen (clamped, its whole text in its title); and no word broken
  // inside it where it would fit on a line of its own (an e-mail address or a
  // path, one long word, may break where it must).
  // The first rows and the last ones (a long list's last names sort after "Z").
  const rows = [...t.querySelectorAll('tbody tr')];
  const bodyCells = (rows.length > 40 ? rows.slice(0, 30).concat(rows.slice(-10)) : rows).flatMap(tr => [...tr.cells]);
  for (const td of bodyCells) {
    if (td.getClientRects().length === 0) continue;
    const walk = document.createTreeWalker(td, NodeFilter.SHOW_TEXT);
    let told = false;
    for (let n = walk.nextNode(); n && !told; n = walk.nextNode()) {
      const text = n.nodeValue.trim();
      const parent = n.parentElement;
      if (!text || !parent || parent.closest('input, textarea, select, option, ul, ol, pre, [data-raw-ok]')) continue;
      if (parent.getClientRects().length === 0 || lines(n) < 2) continue;
      const seen = seenLines(n);
      if (/^\S{1,24}$/.test(text) && seen > 1) { faults.push(`${name(t)}: "${text}" wraps`); told = true; break; }
      if (seen > 2) { faults.push(`${name(t)}: "${text.slice(0, 40)}" takes ${seen} lines`); told = true; break; }
      const block = parent.closest('td, th, div, p, span[class], a');
      const cs = getComputedStyle(block);
      const room = block.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
      // A word ends at a space or a hyphen ("Abernathy-" / "Kowalczyk" is a fair break).
      for (const m of n.nodeValue.matchAll(/[^\s-]+/g)) {
        if (/[@\/]/.test(m[0]) || m[0].length < 2) continue;
        const range = document.createRange(); range.setStart(n, m.index); range.setEnd(n, m.index + m[0].length);
        const parts = [...range.getClientRects()].filter(r => r.width > 0);
        if (parts.length < 2 || lines(n, m.index, m.index + m[0].length) < 2) continue;
        const width = parts.reduce((w, r) => w + r.width, 0);
        if (width <= room + 1) { faults.push(`${name(t)}: the word "${m[0]}" is broken inside it (${Math.round(width)} px in a ${Math.round(room)} px column)`); told = true; break; }
      }
    }
    if (told) break;
  }
  // A record's name (the link a row opens it by) keeps room for about 30
  // characters a line: a 69-character name on three lines, never squeezed
  // into a narrow column of four or more.
  for (const a of ROW_RULES ? t.querySelectorAll('tbody td > a:first-child, tbody td > button.link:first-child') : []) {
    const allowed = Math.max(2, Math.ceil(a.textContent.trim().length / 30));
    if (a.offsetParent !== null && lines(a) > allowed) { faults.push(`${name(t)}: the name "${a.textContent.trim().slice(0, 40)}" wraps to ${lines(a)} lines`); break; }
  }
}
// A row of tabs is whole: none hidden behind a scroll, none on a second line.
for (const bar of main.querySelectorAll('[role=tablist]')) {
  if (bar.offsetParent === null) continue;
  if (bar.scrollWidth > bar.clientWidth + 1) faults.push('a tab row needs a sideways scroll');
  const tops = new Set([...bar.children].filter(c => c.offsetParent !== null).map(c => Math.round(c.getBoundingClientRect().top)));
  if (tops.size > 1 || [...bar.children].some(c => c.offsetParent !== null && lines(c) > 1)) faults.push('a tab row wraps');
}
// A title may wrap only when it is longer than the whole width: never because buttons beside it squeeze it.
for (const h of main.querySelectorAll('h1')) {
  if (h.offsetParent === null || lines(h) < 2) continue;
  const row = h.closest('.page-head') || h.parentElement;
  if (h.getBoundingClientRect().width < row.getBoundingClientRect().width * 0.8)
    faults.push(`the title "${h.textContent.trim()}" wraps beside its buttons`);
}
// Visible text outside fields and code: kinds, ISO dates, snake_case keys, and dates split over two lines.
const SKIP = 'input, textarea, select, option, code, pre, kbd, script, style, [data-raw-ok]';
const walker = document.createTreeWalker(main, NodeFilter.SHOW_TEXT);
const DAY = /[A-Z][a-z]{2,8} \d{1,2}, \d{4}/g;
const DOC = /\b[A-Z]{1,5}-\d[\dA-Z]*(?:-[\dA-Z]+)*\b/g;
const MONEY = /\(?-?\$-?\d{1,3}(?:,\d{3})*\.\d\d\)?/g;
const CAPS = /^(DRAFT|FILED|PAID|OPEN|VOID|SENT|UNPAID|OVERDUE|PENDING|APPROVED|PROCESSED|ACTIVE|INACTIVE|FINALIZED)$/;
const said = new Set();
for (let n = walker.nextNode(); n; n = walker.nextNode()) {
  const text = n.nodeValue;
  if (!text.trim() || !n.parentElement || n.parentElement.closest(SKIP)) continue;
  if (n.parentElement.getClientRects().length === 0) continue;
  const say = (what) => { if (!said.has(what)) { said.add(what); faults.push(what); } };
  const kind = /(Validation error|Not found|Database error|Business rule violation):/.exec(text);
  if (kind) say(`shows the kind "${kind[0]}"`);
  const iso = /(^|[^\w\/-])(\d{4}-\d{2}-\d{2})(?![\w-])/.exec(text);
  if (iso) say(`shows the ISO date ${iso[2]} in "${text.trim().slice(0, 60)}"`);
  const key = /(^|[^\w.\/@-])([a-z]+(?:_[a-z]+)+)(?![\w.\/@-])/.exec(text);
  if (key) say(`shows the key "${key[2]}" in "${text.trim().slice(0, 60)}"`);
  for (const m of text.matchAll(DAY)) {
    if (lines(n, m.index, m.index + m[0].length) > 1) say(`the date "${m[0]}" wraps`);
  }
  // A document number ("SO-1008", "V-70351-A") is one unit.
  for (const m of text.matchAll(DOC)) {
    if (lines(n, m.index, m.index + m[0].length) > 1) say(`the number "${m[0]}" is broken across lines`);
  }
  // A figure is read whole: on one line, not cut by a box that hides what overflows it,
  // not running past its card or the window.
  for (const m of text.matchAll(MONEY)) {
    if (lines(n, m.index, m.index + m[0].length) > 1) { say(`the figure "${m[0]}" wraps`); continue; }
    const range = document.createRange(); range.setStart(n, m.index); range.setEnd(n, m.index + m[0].length);
    const r = range.getBoundingClientRect();
    if (r.width === 0) continue;
    if (r.right > window.innerWidth + 1) { say(`the figure "${m[0]}" runs off the window`); continue; }
    let scrolled = false;
    for (let el = n.parentElement; el && el !== main; el = el.parentElement) {
      const cs = getComputedStyle(el);
      if (cs.overflowX === 'auto' || cs.overflowX === 'scroll') { scrolled = true; break; }
      if (cs.overflowX === 'hidden' || cs.overflowX === 'clip' || cs.textOverflow === 'ellipsis') {
        const er = el.getBoundingClientRect();
        if (r.right > er.right + 1 || el.scrollWidth > el.clientWidth + 1) { say(`the figure "${m[0]}" is cut`); break; }
      }
    }
    const card = !scrolled && n.parentElement.closest('.card, .stat, .tile, [class*="card"]');
    if (card && card !== main && r.right > card.getBoundingClientRect().right + 1) say(`the figure "${m[0]}" runs past its card`);
  }
  // A name (a customer's, a vendor's, a contact's, an employee's, a project's)
  // takes at most two lines as seen: lines a box clips away (a name clamped
  // to two lines, its whole text in its title) are not seen.
  const whole = text.trim();
  if (NAMES.has(whole)) {
    const count = seenLines(n);
    if (count > 2) say(`the name "${whole.slice(0, 40)}" takes ${count} lines`);
  }
  // Stored keys and short forms are said in words, on one line.
  const badge = n.parentElement.closest('.badge, .pill');
  if (badge && lines(n) > 1) say(`the badge "${whole}" wraps`);
  if (badge && (/^[a-z]/.test(whole) || CAPS.test(whole))) say(`the badge shows the code "${whole}"`);
  const idOnly = /(^|[^\w])([A-Z][a-z]+(?: [a-z]+)*): #\d+\b/.exec(text) || /^([a-z]+(?: [a-z]+)+) #\d+$/.exec(whole);
  if (idOnly) say(`shows a record by its id in "${whole.slice(0, 60)}"`);
  const shortYear = /\b(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{1,2}, \d{2}(?![\d,])/.exec(text);
  if (shortYear) say(`shows a year in two digits in "${whole.slice(0, 60)}"`);
}
return faults;
"""

# Run in the page with the bank feed's match dialog open: its line and each
# candidate's description read across the dialog, not down a narrow column.
MATCH_MEASURE = r"""
const d = document.querySelector('[data-test=match-dialog]');
if (!d) return ['the match dialog did not open'];
// The lines of a part as seen: a part clamped to two lines hides the rest.
const lines = (node) => {
  const range = document.createRange(); range.selectNodeContents(node);
  const box = node.getBoundingClientRect();
  const tops = new Set([...range.getClientRects()].filter(r => r.width > 0 && (r.top + r.bottom) / 2 <= box.bottom).map(r => Math.round(r.top)));
  return tops.size;
};
const faults = [];
const dr = d.getBoundingClientRect();
if (dr.right > window.innerWidth || dr.left < 0) faults.push('the dialog runs past the window');
for (const c of d.querySelectorAll('[data-test=candidate]')) {
  for (const part of c.children) {
    const n = lines(part);
    if (n > 3) faults.push(`"${part.textContent.trim().slice(0, 40)}" takes ${n} lines in a candidate`);
  }
}
if (!d.querySelector('[data-test=candidate]')) faults.push('no candidate was offered');
return faults;
"""


def record_id(answer):
    return answer.get("id", answer) if isinstance(answer, dict) else answer


def attempt(wd, name, args):
    """A seed that only some routes need: its id, or None (said) when the command refuses."""
    answer = invoke(wd, name, args)
    if "err" in answer or answer.get("ok") is None:
        print(f"     no record from {name}: {answer.get('err')}")
        return None
    return record_id(answer["ok"])


def seed(wd):
    """Records with long names and seven-figure amounts; the ids the routes with an id open."""
    today = datetime.date.today().isoformat()
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    by_number = {a["account_number"]: a for a in accounts}
    income = next(a for a in accounts if a["account_number"].startswith("4"))
    expense = by_number["6400"]
    ids = {}
    # An account of a long name: every list of accounts (a budget line's, a bill line's) holds it.
    types = ok(invoke(wd, "get_account_types", {}), "get_account_types")
    attempt(wd, "create_account", {"account": {
        "account_number": "6995", "name": "Professional Development, Continuing Education and Certification Fees for Staff",
        "account_type_id": next(t["id"] for t in types if t["category"] == "expense"), "is_active": True}})
    ids["customers"] = customer_id = record_id(ok(invoke(wd, "create_customer", {"customer": {
        "company_name": LONG_CUSTOMER, "is_active": True, "phone": "(555) 010-4477 ext. 12345"}}), "create_customer"))
    ids["vendors"] = vendor_id = record_id(ok(invoke(wd, "create_vendor", {"vendor": {
        "company_name": LONG_VENDOR, "is_active": True, "phone": "(555) 020-8899 ext. 67890"}}), "create_vendor"))
    ids["inventory"] = record_id(ok(invoke(wd, "create_product", {"product": {
        "name": "Ergonomic Height-Adjustable Standing Desk with Memory Presets", "sku": "DESK-STANDING-0001",
        "unit_price": BIG, "track_inventory": False, "is_active": True}}), "create_product"))
    ids["services"] = record_id(ok(invoke(wd, "create_service", {"service": {
        "name": "Quarterly Financial Statement Review and Consultation", "code": "REVIEW-QUARTERLY",
        "description": "Review of the quarter's statements with the owners", "default_price": BIG,
        "is_active": True}}), "create_service"))
    line = {"description": "Conference room renovation, phase one of three", "quantity": 1, "unit_price": BIG}
    ids["invoices"] = record_id(ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": today, "due_date": "2099-12-31",
        "status": "sent", "line_items": [line]}}), "create_invoice"))
    last_month = (datetime.date.today().replace(day=1) - datetime.timedelta(days=15)).isoformat()
    ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": last_month, "due_date": last_month,
        "status": "sent", "line_items": [line]}}), "create_invoice (last month)")
    ids["estimates"] = record_id(ok(invoke(wd, "create_estimate", {"estimate": {
        "estimate_number": "", "customer_id": customer_id, "estimate_date": today, "subtotal": BIG, "total": BIG,
        "line_items": [dict(line, line_total=BIG)]}}), "create_estimate"))
    ids["sales-orders"] = record_id(ok(invoke(wd, "create_sales_order", {"order": {
        "order_number": "", "customer_id": customer_id, "order_date": today,
        "line_items": [dict(line, line_order=1)]}}), "create_sales_order"))
    ok(invoke(wd, "create_sales_receipt", {"receipt": {
        "customer_id": customer_id, "receipt_date": today, "amount": BIG, "income_account_id": income["id"],
        "payment_method": "check", "reference_number": "CHK-000123456",
        "lines": [{"description": line["description"], "quantity": 1, "unit_price": BIG, "amount": BIG}]}}),
        "create_sales_receipt")
    bill_line = {"line_order": 1, "description": "Furniture for the second floor", "quantity": 1, "unit_price": BIG,
                 "line_total": BIG, "account_id": expense["id"]}
    ids["bills"] = record_id(ok(invoke(wd, "create_bill", {"bill": {
        "bill_number": "INV-2026-000987654", "vendor_id": vendor_id, "bill_date": today, "due_date": today,
        "status": "unpaid", "subtotal": BIG, "tax_amount": 0, "total": BIG, "amount_paid": 0, "balance_due": BIG,
        "currency_code": "USD", "exchange_rate": 1, "line_items": [bill_line]}}), "create_bill"))
    ids["purchase-orders"] = attempt(wd, "create_purchase_order", {"order": {
        "po_number": "PO-2026-000123456", "vendor_id": vendor_id, "order_date": today, "status": "sent", "subtotal": BIG, "tax_amount": 0,
        "total": BIG, "line_items": [{"description": "Standing desks for the second floor", "quantity": 1,
                                      "unit_price": BIG, "line_total": BIG, "received_quantity": 0,
                                      "line_order": 1}]}})
    ids["projects"] = attempt(wd, "create_project", {"project": {
        "customer_id": customer_id, "name": "Headquarters Renovation and Expansion, Phase One", "status": "active",
        "budget_amount": BIG}})
    ids["banking/accounts"] = attempt(wd, "create_bank_account", {"account": {
        "name": "Business Checking at First Regional Community Bank", "account_type": "checking",
        "ledger_account_id": by_number["1000"]["id"], "current_balance": BIG}})
    ids["ledger/journal-entries"] = attempt(wd, "create_journal_entry", {"entry": {
        "entry_number": "WIDE-1", "entry_date": today, "description": "Year-end accrual for the renovation project",
        "is_posted": True, "lines": [
            {"account_id": expense["id"], "debit_amount": BIG, "credit_amount": 0, "line_order": 0},
            {"account_id": by_number["1000"]["id"], "debit_amount": 0, "credit_amount": BIG, "line_order": 1}]}})
    ids["payroll/employees"] = attempt(wd, "create_employee", {"employee": {
        "first_name": "Maximiliana", "last_name": "Fitzgerald-Montgomery", "state": "TX", "hire_date": "2026-01-05",
        "employment_type": "full_time", "pay_type": "salary", "pay_rate": 31000000, "pay_frequency": "biweekly",
        "filing_status": "single", "is_active": True, "bank_account_type": "checking", "country": "USA",
        "work_country": "US"}})
    ids["mileage"] = attempt(wd, "create_mileage_entry", {"entry": {
        "entry_date": today, "starting_location": "Headquarters, 1200 Commerce Parkway, Springfield",
        "ending_location": "Regional Distribution Center, 98765 Industrial Boulevard, Shelbyville",
        "distance": 1234.5, "rate_per_mile": 0.7, "total_amount": 864.15,
        "purpose": "Quarterly inventory count at the regional distribution center"}})
    ids["budgets"] = attempt(wd, "create_budget", {"budget": {
        "name": "Operating Budget for the Headquarters Renovation and Expansion Program", "fiscal_year": 2026,
        "start_date": "2026-01-01", "end_date": "2026-12-31", "budget_type": "annual", "status": "active",
        "total_budgeted": 0, "total_spent": 0}})
    if ids["budgets"] is not None:
        attempt(wd, "create_budget_item", {"item": {
            "budget_id": ids["budgets"], "account_id": expense["id"], "period_start": "2026-01-01",
            "period_end": "2026-12-31", "budgeted_amount": BIG, "actual_amount": 0, "variance": 0,
            "notes": "Furniture, fixtures and equipment for the second and third floors"}})
    template = {"line_items": [{"description": line["description"], "quantity": 1, "unit_price": BIG}],
                "discount_percent": 0}
    ids["recurring-invoices"] = attempt(wd, "create_recurring_invoice", {"recurring": {
        "customer_id": customer_id, "frequency": "monthly", "interval_count": 1, "start_date": today,
        "next_run_date": "2099-01-01", "template_data": json.dumps(template), "auto_send": False,
        "is_active": True}})
    if ids["banking/accounts"] is not None:
        # A bank line of the seven-figure journal entry above, for the bank feed's match dialog.
        day = datetime.date.today().strftime("%m/%d/%Y")
        parsed = ok(invoke(wd, "parse_bank_file", {"content": f"Date,Description,Amount\n{day},{FEED_LINE},-{BIG}\n",
                                                   "filename": "statement.csv"}), "parse_bank_file")
        attempt(wd, "import_bank_transactions", {"bankAccountId": ids["banking/accounts"],
                                                 "transactions": parsed["transactions"]})
        ids["banking/reconciliations"] = attempt(wd, "start_bank_reconciliation", {
            "bankAccountId": ids["banking/accounts"], "statementDate": today, "statementEndingBalance": BIG})
    names, ids[" busy customer"] = seed_big_firm(wd, ids)
    names += seed_polish_firm(wd, ids, by_number)
    ids[" names"] = names + [LONG_CUSTOMER, LONG_VENDOR, "Headquarters Renovation and Expansion, Phase One", "Maximiliana Fitzgerald-Montgomery", "Bartholomew Okonkwo-Vandermeer"]
    # A paid run for the Payroll Summary, and a draft for the pay-run pages (every employee on both).
    paid = invoke(wd, "create_pay_run", {"payPeriodStart": "2026-11-16", "payPeriodEnd": "2026-11-30",
                                         "payDate": "2026-12-04", "employeeIds": None, "offCycle": False})
    if isinstance(paid.get("ok"), dict):
        for step in ("approve_pay_run", "process_pay_run"):
            attempt(wd, step, {"id": paid["ok"]["id"]})
        ids[" paid run"] = paid["ok"]["id"]
    run = invoke(wd, "create_pay_run", {"payPeriodStart": "2026-12-01", "payPeriodEnd": "2026-12-15",
                                        "payDate": "2026-12-18", "employeeIds": None, "offCycle": False})
    ids["payroll/pay-runs"] = run["ok"]["id"] if isinstance(run.get("ok"), dict) else None
    return ids


# A big firm's books: names of 40 to 60 characters (apostrophes, accents), amounts of seven
# and eight figures, more than 50 rows in each main list.
FIRST = ["Northwestern", "Östergård & O'Sullivan", "Consolidated", "St. Michael's", "Żółkiewski-Ramírez",
         "Appalachian Highlands", "D'Angelo Brothers", "Mid-Continental", "Pacific Rim", "Great Lakes"]
MIDDLE = ["Regional", "Family", "Industrial", "Commercial", "Community", "Veterinary"]
LAST = ["Dental Practice and Orthodontic Associates", "Heating, Ventilation and Air Conditioning",
        "Landscape Architecture & Garden Design Studio", "Freight Forwarding and Customs Brokerage",
        "Engineering & Surveying Consultants, LLC", "Hospital Foundation and Auxiliary Guild"]


def firm_names(count, suffix):
    """`count` distinct names of 40 to 60 characters, each ending in its number and `suffix`."""
    out = []
    for i in range(count):
        name = f"{FIRST[i % len(FIRST)]} {MIDDLE[(i // len(FIRST)) % len(MIDDLE)]} {LAST[i % len(LAST)]}"
        tail = f" {suffix}{i + 1}"  # a number of the name's own, never a document number
        target, kept = 60 if i % 4 == 0 else 40 + (i * 7) % 21, []
        for w in name.split(" "):
            if len(" ".join(kept + [w]) + tail) > target and len(" ".join(kept) + tail) >= 40:
                break
            kept.append(w)
        while kept[-1] in ("and", "&"):
            kept.pop()
        out.append((" ".join(kept).rstrip(",") + tail)[-60:])
    return out


# Page-side: runs the given [command, arguments] pairs one after another; each answer is {ok} or {err}.
BATCH = r"""
const [calls, done] = arguments;
(async () => {
  const out = [];
  for (const [name, args] of calls) {
    try { out.push({ok: await window.__QUORVANE__.invoke(name, args)}); } catch (e) { out.push({err: String(e)}); }
  }
  done(out);
})();
"""


def run_batch(wd, calls, what):
    """The answers of `calls`, run in the page 25 at a time; a refusal fails the script with `what`."""
    answers = []
    for start in range(0, len(calls), 25):
        part = wd.execute_async(BATCH, [calls[start:start + 25]], timeout=60)
        for call, answer in zip(calls[start:start + 25], part):
            if "err" in answer:
                raise HarnessError(f"{what}: {call[0]}: {answer['err']}")
        answers += [record_id(a["ok"]) for a in part]
    return answers


def seed_big_firm(wd, ids):
    """56 customers and 55 vendors with long names, 64 invoices and 62 bills of seven and eight
    figures (the agings' totals near $90,000,000), 50 bank register lines, 12 employees on a pay run.
    Returns the names (for the two-line rule) and the customer with the most open invoices."""
    today = datetime.date.today()
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    by_number = {a["account_number"]: a for a in accounts}
    customers = firm_names(56, "No. ")
    vendors = firm_names(55, "Branch ")
    mail = lambda i, kind: f"accounts.{kind}.{i + 1}@northwestern-regional-holdings.example.com"
    customer_ids = run_batch(wd, [["create_customer", {"customer": {
        "company_name": n, "contact_name": "Maximiliana Fitzgerald-Montgomery", "is_active": True,
        "phone": "(555) 010-4477", "email": mail(i, "receivable")}}] for i, n in enumerate(customers)],
        "the big firm's customers")
    vendor_ids = run_batch(wd, [["create_vendor", {"vendor": {
        "company_name": n, "contact_name": "Bartholomew Okonkwo-Vandermeer", "is_active": True,
        "phone": "(555) 020-8899 ext. 67890", "email": mail(i, "payable")}}] for i, n in enumerate(vendors)],
        "the big firm's vendors")
    amount = lambda i: 12_345_678.9 if i == 0 else 10_500_000.0 if i == 1 else round(1_875_400 - i * 23_456.78, 2)
    calls = []
    for i in range(64):
        day = (today - datetime.timedelta(days=(i * 7) % 150)).isoformat()
        due = (today - datetime.timedelta(days=(i * 7) % 150 - 30)).isoformat()
        calls.append(["create_invoice", {"invoice": {
            "invoice_number": "", "customer_id": customer_ids[0 if i < 8 else i % len(customer_ids)],
            "invoice_date": day, "due_date": due, "status": "sent", "line_items": [
                {"description": "Design, construction management and commissioning", "quantity": 1,
                 "unit_price": amount(i)}]}}])
    run_batch(wd, calls, "the big firm's invoices")
    expense = by_number["6400"]
    calls = []
    for i in range(62):
        day = (today - datetime.timedelta(days=(i * 5) % 140)).isoformat()
        total = amount(i) * 0.85 if i > 1 else amount(i) / 10
        total = round(total, 2)
        calls.append(["create_bill", {"bill": {
            "bill_number": f"V-{70351 + i}-A", "vendor_id": vendor_ids[i % len(vendor_ids)], "bill_date": day,
            "due_date": day, "status": "unpaid", "subtotal": total, "tax_amount": 0, "total": total,
            "amount_paid": 0, "balance_due": total, "currency_code": "USD", "exchange_rate": 1,
            "line_items": [{"line_order": 1, "description": "Structural steel and erection", "quantity": 1,
                            "unit_price": total, "line_total": total, "account_id": expense["id"]}]}}])
    run_batch(wd, calls, "the big firm's bills")
    cash = by_number["1000"]["id"]
    income = next(a for a in accounts if a["account_number"].startswith("4"))["id"]
    calls = []
    for i in range(50):
        amt = round(1_234_567.89 + i * 17_001.01, 2)
        into = i % 3 != 0
        calls.append(["create_journal_entry", {"entry": {
            "entry_number": f"BIG-{i + 1}", "entry_date": (today - datetime.timedelta(days=i)).isoformat(),
            "description": f"{vendors[i % len(vendors)]} settlement", "is_posted": True, "lines": [
                {"account_id": cash if into else expense["id"], "debit_amount": amt, "credit_amount": 0, "line_order": 0},
                {"account_id": income if into else cash, "debit_amount": 0, "credit_amount": amt, "line_order": 1}]}}])
    run_batch(wd, calls, "the big firm's bank lines")
    people = [("Maximiliana", "Fitzgerald-Montgomery"), ("Bartholomew", "Okonkwo-Vandermeer"), ("Anneliese", "Żółkiewska-Ramírez"),
              ("Christopher", "O'Shaughnessy-Whitfield"), ("Guadalupe", "Villaseñor-Castellanos"), ("Thaddeus", "Abernathy-Kowalczyk")]
    employees = []
    for i in range(12):
        first, last = people[i % len(people)]
        hourly = i % 2 == 1
        employees.append(["create_employee", {"employee": {
            "first_name": first, "last_name": f"{last}{'' if i < 6 else ' II'}", "state": "TX", "hire_date": "2026-01-05",
            "employment_type": "full_time", "pay_type": "hourly" if hourly else "salary",
            "pay_rate": 87.5 if hourly else 1_250_000 + i * 10_000, "pay_frequency": "biweekly", "filing_status": "single",
            "is_active": True, "bank_account_type": "checking", "country": "USA", "work_country": "US"}}])
    employee_ids = run_batch(wd, employees, "the big firm's employees")
    # Time entries: 55 on the long-named project, with long descriptions, by the employees.
    if ids.get("projects") is not None:
        run_batch(wd, [["create_time_entry", {"entry": {
            "project_id": ids["projects"], "customer_id": ids["customers"], "employee_id": employee_ids[i % len(employee_ids)],
            "entry_date": (today - datetime.timedelta(days=i)).isoformat(), "duration_minutes": 95 + i * 7,
            "description": "Site supervision, coordination with the structural engineer and the fire marshal's inspection",
            "is_billable": True, "is_billed": False, "hourly_rate": 187.5}}] for i in range(55)], "the big firm's time entries")
    # Credits of seven figures, and sales tax filings in each status with seven-figure adjustments.
    for i in range(3):
        attempt(wd, "issue_customer_credit", {"credit": {
            "credit_number": f"CC-{700100 + i}", "customer_id": customer_ids[i], "credit_date": today.isoformat(),
            "amount": 1_234_567.89 + i, "income_account_id": income, "location_id": None,
            "notes": "Allowance for the delayed commissioning of the third floor", "lines": []}})
    juris = attempt(wd, "create_tax_jurisdiction", {"jurisdiction": {
        "name": "Commonwealth of Massachusetts Department of Revenue", "jurisdiction_type": "state", "state_code": "MA",
        "tax_rate": 6.25, "is_active": True, "filing_frequency": "quarterly", "freight_taxable": False}})
    if juris is not None:
        for n, status in enumerate(("draft", "filed", "paid")):
            start = datetime.date(today.year - 1, 1 + 3 * n, 1)
            end = datetime.date(today.year - 1, 3 + 3 * n, 28)
            preview = invoke(wd, "generate_sales_tax_filing_report", {
                "jurisdictionId": juris, "periodStart": start.isoformat(), "periodEnd": end.isoformat()})
            if not isinstance(preview.get("ok"), dict):
                print(f"     no sales tax filing preview: {preview.get('err')}")
                break
            filing = dict(preview["ok"], jurisdiction_id=juris, adjustments=1_875_400.25,
                          tax_due=round(preview["ok"].get("tax_collected", 0) + 1_875_400.25, 2))
            fid = attempt(wd, "create_sales_tax_filing", {"filing": filing})
            if fid is not None and status != "draft":
                attempt(wd, "mark_sales_tax_filing_filed", {"id": fid, "confirmationNumber": f"MA-{today.year}-00{n}"})
            if fid is not None and status == "paid":
                attempt(wd, "mark_sales_tax_filing_paid", {"id": fid, "amount": filing["tax_due"],
                                                           "paymentDate": today.isoformat()})
    people_names = [f"{e[1]['employee']['first_name']} {e[1]['employee']['last_name']}" for e in employees]
    people_names += [f"{e[1]['employee']['last_name']}, {e[1]['employee']['first_name']}" for e in employees]
    return customers + vendors + people_names, customer_ids[0]


# A client whose names are long words: a column too narrow for "Brzęczyszczykiewicz"
# breaks it inside the word, and a long payee or memo runs down a narrow column.
POLISH_CUSTOMER = "Łukasz Brzęczyszczykiewicz Konsulting Sp. z o.o."
POLISH_VENDOR = "Przedsiębiorstwo Handlowo-Usługowe Kowalczyk i Wspólnicy Sp. j."
POLISH_PERSON = ("Łukasz", "Brzęczyszczykiewicz-Kowalczyk")
LONG_MEMO = ("Zaliczka na poczet wynagrodzenia za doradztwo podatkowe i księgowe w czwartym kwartale, "
             "faktura pro forma Brzęczyszczykiewicz nr 2026/12/000417, płatna przelewem do końca stycznia")


def seed_polish_firm(wd, ids, by_number):
    """A Polish client and supplier with names of long words: a customer, a vendor with a bill and a
    credit, an employee with time entries, register lines (a check and a deposit of seven figures
    with a long payee and memo), a vehicle and trip, a budget and an invoice due Jan 31 of next
    year, and an edit of the customer for the audit trail. Returns the names for the two-line rule."""
    today = datetime.date.today()
    expense = by_number["6400"]["id"]
    cogs = next((a for a in by_number.values() if a["name"] == "Cost of Goods Sold"), None)
    mail = "lukasz.brzeczyszczykiewicz.ksiegowosc@brzeczyszczykiewicz-konsulting.example.pl"
    customer = attempt(wd, "create_customer", {"customer": {
        "company_name": POLISH_CUSTOMER, "contact_name": " ".join(POLISH_PERSON), "is_active": True,
        "phone": "(555) 030-1234", "email": mail}})
    vendor = attempt(wd, "create_vendor", {"vendor": {
        "company_name": POLISH_VENDOR, "contact_name": " ".join(POLISH_PERSON), "is_active": True,
        "phone": "(555) 040-5678", "email": mail}})
    if customer is not None:
        attempt(wd, "create_invoice", {"invoice": {
            "invoice_number": "", "customer_id": customer, "invoice_date": today.isoformat(),
            "due_date": f"{today.year + 1}-01-31", "status": "sent", "line_items": [
                {"description": LONG_MEMO, "quantity": 1, "unit_price": 4_567_890.12}]}})
        got = invoke(wd, "get_customer", {"id": customer})
        if isinstance(got.get("ok"), dict):
            attempt(wd, "update_customer", {"customer": dict(got["ok"], notes=LONG_MEMO, email=mail.replace("ksiegowosc", "faktury"))})
    if vendor is not None:
        attempt(wd, "create_bill", {"bill": {
            "bill_number": "FV-2026-12-000417", "vendor_id": vendor, "bill_date": today.isoformat(),
            "due_date": f"{today.year + 1}-01-31", "status": "unpaid", "subtotal": 7_654_321.09, "tax_amount": 0,
            "total": 7_654_321.09, "amount_paid": 0, "balance_due": 7_654_321.09, "currency_code": "USD",
            "exchange_rate": 1, "line_items": [{"line_order": 1, "description": LONG_MEMO, "quantity": 1,
                                                "unit_price": 7_654_321.09, "line_total": 7_654_321.09,
                                                "account_id": (cogs or by_number["6400"])["id"]}]}})
        attempt(wd, "issue_vendor_credit", {"credit": {
            "credit_number": "", "vendor_id": vendor, "credit_date": today.isoformat(), "amount": 1_234_567.89,
            "expense_account_id": expense, "notes": LONG_MEMO, "lines": []}})
    bank = ids.get("banking/accounts")
    if bank is not None:
        for kind, payee, party, category, ref in (
                ("check", POLISH_CUSTOMER, {"vendor_id": vendor}, expense, "1000234"),
                ("deposit", "Thaddeus Abernathy-Kowalczyk", {"customer_id": customer},
                 next(a for a in by_number.values() if a["account_number"].startswith("4"))["id"], "DEP-1000"),
                ("check", POLISH_VENDOR, {"vendor_id": vendor}, (cogs or by_number["6400"])["id"], "1000235")):
            attempt(wd, "create_bank_register_entry", {"entry": dict({
                "bank_account_id": bank, "entry_type": kind, "date": today.isoformat(), "amount": 2_345_678.9,
                "category_account_id": category, "splits": [], "transfer_to_bank_account_id": None, "payee": payee,
                "vendor_id": None, "customer_id": None, "memo": LONG_MEMO, "reference": ref, "class_id": None,
                "location_id": None, "payee_address": None, "to_print": False}, **party)})
    person = attempt(wd, "create_employee", {"employee": {
        "first_name": POLISH_PERSON[0], "last_name": POLISH_PERSON[1], "state": "TX", "hire_date": "2026-01-05",
        "employment_type": "full_time", "pay_type": "hourly", "pay_rate": 95, "pay_frequency": "biweekly",
        "filing_status": "single", "is_active": True, "bank_account_type": "checking", "country": "USA",
        "work_country": "US"}})
    if person is not None and ids.get("projects") is not None:
        for i in range(3):
            attempt(wd, "create_time_entry", {"entry": {
                "project_id": ids["projects"], "customer_id": customer or ids["customers"], "employee_id": person,
                "entry_date": (today - datetime.timedelta(days=i)).isoformat(), "duration_minutes": 480,
                "description": LONG_MEMO, "is_billable": True, "is_billed": False, "hourly_rate": 187.5}})
    vehicle = attempt(wd, "create_vehicle", {"vehicle": {
        "name": "Volkswagen Transporter Kombi Brzęczyszczykiewicz", "description": LONG_MEMO, "make": "Volkswagen",
        "model": "Transporter", "license_plate": "WPR-12345", "year": 2024, "odometer_start": 123456, "is_active": True}})
    if vehicle is not None:
        ids["mileage"] = attempt(wd, "create_mileage_entry", {"entry": {
            "entry_date": today.isoformat(), "vehicle_id": vehicle, "customer_id": customer,
            "starting_location": "Przedsiębiorstwo Brzęczyszczykiewicz, ul. Konstantynopolitańczykowianeczka 123",
            "ending_location": "Regional Distribution Center, 98765 Industrial Boulevard, Shelbyville",
            "distance": 1234.5, "rate_per_mile": 0.7, "total_amount": 864.15, "purpose": LONG_MEMO,
            "notes": LONG_MEMO}}) or ids.get("mileage")
    budget = attempt(wd, "create_budget", {"budget": {
        "name": f"Budżet operacyjny {POLISH_CUSTOMER}", "fiscal_year": today.year, "start_date": f"{today.year}-01-01",
        "end_date": f"{today.year}-12-31", "budget_type": "annual", "status": "active", "total_budgeted": 0,
        "total_spent": 0}})
    if budget is not None:
        for account in (by_number["6400"], cogs or by_number["6400"]):
            attempt(wd, "create_budget_item", {"item": {
                "budget_id": budget, "account_id": account["id"], "period_start": f"{today.year}-01-01",
                "period_end": f"{today.year}-12-31", "budgeted_amount": 98_765_432.1, "actual_amount": 0,
                "variance": 0, "notes": LONG_MEMO}})
    return [POLISH_CUSTOMER, POLISH_VENDOR, " ".join(POLISH_PERSON), f"{POLISH_PERSON[1]}, {POLISH_PERSON[0]}",
            "Thaddeus Abernathy-Kowalczyk", f"Budżet operacyjny {POLISH_CUSTOMER}"]


def route_path(route, ids):
    """The route with the seeded record's id in it; None when no record of its kind was made."""
    if ":" not in route:
        return route
    area = next((a for a in sorted(ids, key=len, reverse=True) if route.startswith("/" + a + "/")), None)
    if area is None or ids.get(area) is None:
        return None
    path = re.sub(r":(id|reconciliationId)(\(\\d\+\))?", str(ids[area]), route)
    return path.replace("/:entryId?", "")


def planted_key_is_caught(wd):
    """The check itself: a raw key, a figure of two-digit year, a row wider than its card, a name
    broken inside a word that fits its column, a memo on four lines and a form's field that makes
    its box scroll sideways, planted on a screen, are each reported."""
    js(wd, "const s = document.createElement('span'); s.id = 'planted'; s.textContent = 'Source: bank_transaction, Dec 1, 26';"
           "document.querySelector('main.main [data-view]').appendChild(s);"
           "const w = document.createElement('div'); w.id = 'planted-wide'; w.style.cssText = 'flex: none; width: 3000px; min-width: 3000px; height: 1px';"
           "[...document.querySelectorAll('main.main .card')].find(c => getComputedStyle(c).overflowX === 'visible').appendChild(w);"
           "const t = document.createElement('div'); t.id = 'planted-cells';"
           "t.innerHTML = `<table data-test='planted-table'><tbody>"
           "<tr><td style='width: 9rem; max-width: 9rem; word-break: break-all'>Thaddeus Abernathy Kowalczyk</td></tr>"
           "</tbody></table><table data-test='planted-memo'><tbody>"
           "<tr><td style='width: 9rem; max-width: 9rem'>Zaliczka na poczet wynagrodzenia za doradztwo podatkowe i ksiegowe</td></tr>"
           "</tbody></table><div style='overflow-x: auto; width: 20rem'><input style='width: 40rem'></div>`;"
           "document.querySelector('main.main [data-view]').appendChild(t);")
    faults = js(wd, MEASURE, True)
    js(wd, "for (const id of ['planted', 'planted-wide', 'planted-cells']) document.getElementById(id).remove();")
    caught = [any("bank_transaction" in f for f in faults), any("two digits" in f for f in faults),
              any("holds what is wider than it" in f for f in faults),
              any("is broken inside it" in f for f in faults), any("Zaliczka" in f and "lines" in f for f in faults),
              any("scrolls sideways for what is not a table" in f for f in faults)]
    if not all(caught):
        print(f"     the planted faults were reported as {faults}")
    return all(caught)


def open_route(wd, path):
    """Moves to `path` as a link does and waits for its screen to finish loading
    (a shortcut path such as /banking/register moves on to a path of its own)."""
    before = js(wd, "return document.querySelector('main.main').dataset.route;")
    js(wd, "document.getElementById('app').__vue_app__.config.globalProperties.$router.push(arguments[0]);", path)
    wait_until(f"the screen of {path}", lambda: js(
        wd, "const m = document.querySelector('main.main');"
            "return m && (m.dataset.route === arguments[0] || m.dataset.route !== arguments[1])"
            " && !!m.querySelector('[data-view]') && !/Loading/.test(m.textContent);", path, before), 15)
    # Let the last reply's rows lay out before measuring. A frame the page
    # leaves while the script waits (WebKit answers it with "unload") is
    # waited for once more, on the screen it then shows.
    settle_frames = "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));"
    try:
        wd.execute_async(settle_frames)
    except HarnessError as e:
        if "unload" not in str(e):
            raise
        print(f"     {path}: the page left its frame while it was laid out; waiting for it again")
        wait_until(f"the screen of {path} again", lambda: js(
            wd, "const m = document.querySelector('main.main');"
                "return m && location.pathname + location.search === arguments[0]"
                " && !!m.querySelector('[data-view]') && !/Loading/.test(m.textContent);", path), 15)
        wd.execute_async(settle_frames)


def match_dialog_fits(wd, ids, shots):
    """The bank feed's Find Match dialog with a long line and a seven-figure candidate."""
    bank = ids.get("banking/accounts")
    if bank is None:
        check(False, "a bank account to open the bank feed's match dialog on")
        return
    open_route(wd, f"/banking/accounts/{bank}/reconcile")
    wait_until("the imported line's Match", lambda: js(wd, "return !!document.querySelector('[data-test=find-match]');"), 10)
    js(wd, "document.querySelector('[data-test=find-match]').click();")
    wait_until("the match candidates", lambda: js(
        wd, "return !!document.querySelector('[data-test=candidate]') || /No matching/.test("
            "(document.querySelector('[data-test=match-dialog]') || {}).textContent || '');"), 15)
    faults = js(wd, MATCH_MEASURE)
    screenshot(wd, shots, "wide-bank-feed-match-dialog")
    check(faults == [], f"the match dialog reads across at 1280 pixels ({faults})")
    js(wd, "const b = [...document.querySelectorAll('[data-test=match-dialog] button')].find(x => x.textContent.trim() === 'Close'); b && b.click();")


# Run in the page on a document form: its line grid reads whole inside its card,
# each line's total and remove button without a sideways scroll.
LINE_GRID_MEASURE = r"""
const grid = document.querySelector('[data-test=line-items-editor] table');
if (!grid) return ['no line grid'];
const box = grid.parentElement, br = box.getBoundingClientRect(), faults = [];
if (box.scrollWidth > box.clientWidth + 1) faults.push(`the grid scrolls sideways (${box.scrollWidth} > ${box.clientWidth})`);
for (const row of grid.querySelectorAll('tr[data-line]')) {
  for (const part of [row.querySelector('[data-test=line-total]'), row.querySelector('button[title="Remove item"]')]) {
    if (!part || part.getBoundingClientRect().right > br.right + 1) faults.push(`line ${row.dataset.line}: "${part ? part.textContent.trim() : '?'}" lies past the grid's box`);
  }
}
return faults;
"""


def line_grid_fits(wd, ids, shots):
    """The invoice form's line grid with a long service picked on its seven-figure line and a second line."""
    if ids.get("invoices") is None:
        check(False, "an invoice to open the line grid on")
        return
    open_route(wd, f"/invoices/{ids['invoices']}/edit")
    wait_until("the invoice's line", lambda: js(wd, "return !!document.querySelector('[data-test=item-button-0]');"), 10)
    js(wd, "document.querySelector('[data-test=item-button-0]').click();")
    wait_until("the item picker's services", lambda: js(wd, "return document.querySelectorAll('.picker-row').length > 0;"), 10)
    js(wd, "[...document.querySelectorAll('.picker-row')].find(r => /Quarterly Financial/.test(r.textContent)).click();"
           "document.querySelector('[data-test=add-item]').click();")
    wait_until("the second line", lambda: js(wd, "return document.querySelectorAll('tr[data-line]').length === 2;"), 10)
    faults = js(wd, LINE_GRID_MEASURE)
    js(wd, "document.querySelector('[data-test=line-items-editor]').scrollIntoView({block: 'start'});")
    screenshot(wd, shots, "wide-invoice-line-grid")
    check(faults == [], f"the invoice's line grid fits its card at 1280 pixels with a long item picked ({faults})")


# Run in the page with a dialog open: it lies inside the window, never scrolls
# sideways, and each of its fields and buttons lies inside it.
DIALOG_MEASURE = r"""
const d = [...document.querySelectorAll('.dialog, [role=dialog]')].find(x => x.getClientRects().length > 0);
if (!d) return ['no dialog opened'];
const faults = [], dr = d.getBoundingClientRect();
if (dr.left < 0 || dr.right > window.innerWidth + 1) faults.push(`the dialog runs past the window (${Math.round(dr.right)} > ${window.innerWidth})`);
if (d.scrollWidth > d.clientWidth + 1) faults.push(`the dialog scrolls sideways (${d.scrollWidth} > ${d.clientWidth})`);
for (const f of d.querySelectorAll('input, select, textarea, button')) {
  const r = f.getBoundingClientRect();
  if (r.width > 0 && r.right > dr.right + 1) { faults.push(`"${f.name || f.textContent.trim() || f.tagName}" lies past the dialog's edge`); break; }
}
return faults;
"""


# Run in the page: each element matching one of the selectors given (an e-mail address, a document code,
# a date, a file name) lies on one line, and each row's actions cell holds its links on one line
# (none on two, the links no higher than a line) in a table that fits its card without a sideways scroll.
# Answers [faults, how many elements were measured].
ONE_LINE_MEASURE = r"""
const faults = []; let measured = 0;
for (const sel of arguments[0]) {
  for (const e of document.querySelectorAll('main.main ' + sel)) {
    if (e.getClientRects().length === 0) continue;
    measured++;
    if (e.matches('td.actions')) {
      const shown = [...e.children].filter(c => c.getClientRects().length > 0);
      const tops = new Set(shown.map(c => Math.round(c.getBoundingClientRect().top)));
      if (tops.size > 1) { faults.push(`${sel}: its links on ${tops.size} lines`); break; }
      // Nor is any one link on two lines ("New / Bill"), nor the cell taller than a line of them.
      const cs = getComputedStyle(e), line = parseFloat(cs.lineHeight) || parseFloat(cs.fontSize) * 1.3;
      const high = shown.find(c => c.getClientRects().length > 1 || c.getBoundingClientRect().height > line * 1.6);
      if (high) { faults.push(`${sel}: "${high.textContent.trim()}" on more than one line`); break; }
      const rects = shown.flatMap(c => [...c.getClientRects()]);
      const span = rects.length ? Math.max(...rects.map(r => r.bottom)) - Math.min(...rects.map(r => r.top)) : 0;
      if (span > line * 1.6) { faults.push(`${sel}: its links ${Math.round(span)} px high for ${Math.round(line)} px lines`); break; }
      // The table the row is in fits its card: no sideways scroll to reach its actions.
      const t = e.closest('table'), card = t.closest('.card') || document.querySelector('main.main');
      const box = t.parentElement;
      if (t.getBoundingClientRect().right > card.getBoundingClientRect().right + 1 || box.scrollWidth > box.clientWidth + 1) {
        faults.push(`${sel}: its table is wider than its card (${Math.round(t.getBoundingClientRect().right)} > ${Math.round(card.getBoundingClientRect().right)})`); break;
      }
      continue;
    }
    const cs = getComputedStyle(e), line = parseFloat(cs.lineHeight) || parseFloat(cs.fontSize) * 1.3;
    if (e.getClientRects().length > 1 || e.getBoundingClientRect().height > line * 1.6) {
      faults.push(`${sel}: "${e.textContent.trim().slice(0, 40)}" on more than one line`); break;
    }
  }
}
return [faults, measured];
"""

# Screens whose codes, dates, e-mail addresses and row actions broke over lines at 1280 pixels.
ONE_LINE_SCREENS = [
    ("/customers", ["td.email-cell > .email"], True),
    ("/vendors", ["td.email-cell > .email"], False),
    ("/sales/statements", ["td.email-cell > .email"], False),
    ("/payroll/pay-runs", ["td.actions"], False),
    # Row actions beside a long name (the vendor, the customer, a trip's places): one line, the name cut instead.
    ("/bills", ["td.actions"], True),
    ("/vendors", ["td.actions"], True),
    ("/purchase-orders", ["td.actions"], True),
    ("/sales/customer-credits", ["td.actions"], True),
    ("/sales/statements", ["td.actions"], True),
    ("/sales/receipts", ["td.actions"], True),
    ("/budgets", ["td.actions"], True),
    ("/mileage", ["td.actions"], True),
    ("/time-tracking", ["td.actions"], True),
    ("/time-tracking/entries", ["td.actions"], True),
    ("/reports/sales-tax-filings", ["td.actions"], True),
    ("/payroll/pay-runs/:id", ["td.actions"], True),
    ("/ledger/recurring-entries", ["td .nowrap"], False),
    ("/vendors/:id", [".credits-card td.code", ".credits-card td.nowrap"], False),
    ("/invoices/:id", [".file-name"], False),
]


def one_line_texts(wd, ids):
    """On each screen of ONE_LINE_SCREENS, every e-mail address, code, date, file name and row of actions
    lies on one line (an e-mail address too long for its column is cut, its whole text its hint).
    The check is first shown to catch a bill's Edit and Pay planted one under the other."""
    open_route(wd, "/bills")
    js(wd, "const s = document.createElement('style'); s.id = 'planted'; s.textContent = 'td.actions > * { display: block; }';"
           "document.head.appendChild(s);")
    planted, _ = js(wd, ONE_LINE_MEASURE, ["td.actions"])
    js(wd, "document.getElementById('planted').remove();")
    check(any("lines" in f for f in planted), f"the check reports a row's actions planted on two lines ({planted})")
    for route, selectors, required in ONE_LINE_SCREENS:
        path = route_path(route, ids)
        if path is None:
            continue
        open_route(wd, path)
        faults, measured = js(wd, ONE_LINE_MEASURE, selectors)
        check(faults == [] and (measured > 0 or not required),
              f"{path}: codes, dates, e-mails and row actions on one line ({faults}; {measured} measured)")
        if route == "/customers":
            titled = js(wd, "return [...document.querySelectorAll('main.main td.email-cell > .email')]"
                            ".every(e => e.textContent.trim() === '-' || e.title === e.textContent.trim());")
            check(titled, "an e-mail address cut short carries its whole text as its hint")


# Run in the page on a document form with its line grid showing a line: each class and tax list box
# shows its longest choice whole (the choice's text, in the box's font, within the box less its padding and
# arrow), the box lies inside its cell, and the grid ends inside its card with nothing scrolling sideways.
# The longest choice is shown without a change, so the form stays as it was. Answers [faults, measured].
LINE_SELECTS_MEASURE = r"""
const faults = []; let measured = 0;
const grid = [...document.querySelectorAll('main.main table.line-grid')].find(t => t.getClientRects().length > 0);
if (!grid) return [['no line grid'], 0];
const ctx = document.createElement('canvas').getContext('2d');
for (const s of grid.querySelectorAll('select[name=line_class], select[name^=line_tax]')) {
  if (s.getClientRects().length === 0) continue;
  measured++;
  const longest = [...s.options].sort((a, b) => b.text.length - a.text.length)[0];
  if (longest) s.value = longest.value;
  const cs = getComputedStyle(s);
  ctx.font = `${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
  const text = ctx.measureText(longest ? longest.text : '').width;
  const room = s.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
  if (text > room + 0.5) faults.push(`${s.name}: "${longest.text}" is cut (${Math.round(text)} px of text in ${Math.round(room)})`);
  const r = s.getBoundingClientRect(), cell = s.closest('td').getBoundingClientRect();
  if (r.left < cell.left - 1 || r.right > cell.right + 1) faults.push(`${s.name}: it runs past its cell (${Math.round(r.right)} > ${Math.round(cell.right)})`);
}
// An item list box shows the short item chosen ("RYE-1 - Rye loaf") whole, and its hint names that item first.
let items = 0;
for (const s of grid.querySelectorAll('select[name=line_product], select[name=line_item]')) {
  if (s.getClientRects().length === 0) continue;
  items++;
  const chosen = s.options[s.selectedIndex], shown = chosen ? chosen.text.trim() : '';
  if (!shown.includes('Rye loaf')) { faults.push(`${s.name}: the item is not chosen ("${shown}")`); continue; }
  const cs = getComputedStyle(s);
  ctx.font = `${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
  const text = ctx.measureText(shown).width;
  const room = s.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
  if (text > room + 0.5) faults.push(`${s.name}: "${shown}" is cut (${Math.round(text)} px of text in ${Math.round(room)})`);
  if (!(s.title || '').startsWith(shown)) faults.push(`${s.name}: its hint "${s.title}" does not name "${shown}"`);
  const r = s.getBoundingClientRect(), cell = s.closest('td').getBoundingClientRect();
  if (r.left < cell.left - 1 || r.right > cell.right + 1) faults.push(`${s.name}: it runs past its cell (${Math.round(r.right)} > ${Math.round(cell.right)})`);
}
const card = grid.closest('.card'), ccs = getComputedStyle(card), cr = card.getBoundingClientRect();
const inner = cr.right - parseFloat(ccs.borderRightWidth) - parseFloat(ccs.paddingRight);
const gr = grid.getBoundingClientRect();
if (gr.right > inner + 1) faults.push(`the grid ends past its card (${Math.round(gr.right)} > ${Math.round(inner)})`);
for (let el = grid.parentElement; el && el !== card; el = el.parentElement) {
  if (el.scrollWidth > el.clientWidth + 1) faults.push(`the grid scrolls sideways in its box (${el.scrollWidth} > ${el.clientWidth})`);
}
if (document.documentElement.scrollWidth > window.innerWidth + 1) faults.push('the page scrolls sideways');
return [faults, measured, items];
"""

# Every form with a line grid, the button that shows its first line (none: the form opens with one), how
# many class and tax list boxes its line shows at least, and how many item list boxes (the invoice's kind
# picks its item with a button of its own).
LINE_GRID_FORMS = [
    ("/invoices/new", "add-item", 2, 0), ("/estimates/new", "add-item", 2, 0), ("/sales-orders/new", "add-item", 2, 0),
    ("/bills/new", None, 1, 1), ("/purchase-orders/new", None, 1, 1), ("/sales/receipts", "itemize", 1, 1),
    ("/sales/customer-credits", "itemize", 1, 1), ("/ledger/journal-entries/new", None, 1, 0),
    ("/recurring-invoices/new", None, 0, 1),
]

# Chooses the short item in every item list box of the grid, as a person does (its change).
CHOOSE_RYE = r"""
for (const s of document.querySelectorAll('main.main table.line-grid select[name=line_product], main.main table.line-grid select[name=line_item]')) {
  const o = [...s.options].find(x => x.text.includes('Rye loaf'));
  if (o) { s.value = o.value; s.dispatchEvent(new Event('change', {bubbles: true})); }
}
"""


def line_selects_whole(wd, shots):
    """On every line-grid form, a line with a seven-figure price, the class and tax list boxes show a big
    firm's longest class and rate whole at 1280 pixels, an item list box shows a short item ("RYE-1 - Rye
    loaf") whole with its name as the hint, and the grid fits its card without scrolling sideways."""
    ok(invoke(wd, "create_class", {"class": {"name": "Management & General", "is_active": True}}), "create_class")
    ok(invoke(wd, "create_product", {"product": {"name": "Rye loaf", "sku": "RYE-1", "unit_price": 6, "is_active": True}}),
       "create_product")
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "County Sales Tax", "rate": 8.25, "is_active": True,
                                               "jurisdiction_id": rate_jurisdiction(wd)}}), "create_tax_rate")
    for path, opener, boxes, item_boxes in LINE_GRID_FORMS:
        open_route(wd, path)
        if opener:
            js(wd, "const b = document.querySelector(`main.main [data-test=${arguments[0]}]`); b && b.click();", opener)
        wait_until(f"{path}: a line of its grid", lambda: js(
            wd, "return !!document.querySelector('main.main table.line-grid tr[data-line]');"), 10)
        if item_boxes:
            wait_until(f"{path}: the item among its line's choices", lambda: js(
                wd, "return [...document.querySelectorAll('main.main table.line-grid select[name=line_product] option,"
                    " main.main table.line-grid select[name=line_item] option')]"
                    ".some(o => o.text.includes('Rye loaf'));"), 10)
        js(wd, CHOOSE_RYE)
        time.sleep(0.3)
        js(wd, "for (const i of document.querySelectorAll('main.main table.line-grid input[name=line_price],"
               " main.main table.line-grid input[name=line_debit]')) {"
               " i.value = '1234567.89'; i.dispatchEvent(new Event('input', {bubbles: true})); }")
        faults, measured, items = js(wd, LINE_SELECTS_MEASURE)
        js(wd, "document.querySelector('main.main table.line-grid').scrollIntoView({block: 'center'});")
        screenshot(wd, shots, "wide-line-selects-" + path.strip("/").replace("/", "-"))
        check(faults == [] and measured >= boxes and items >= item_boxes,
              f"{path}: the line grid's class, tax and item list boxes show their choice whole and the grid fits its card"
              f" ({faults}; {measured} class and tax, {items} item boxes measured)")


def audit_trail_within_window(wd, shots):
    """The Audit Trail's table ends inside the 1280-pixel window and the page does not scroll sideways."""
    open_route(wd, "/reports/audit-trail")
    wait_until("the audit trail's rows", lambda: js(wd, "return !!document.querySelector('main.main table tbody tr');"), 15)
    right, page, width = js(wd, "const t = document.querySelector('main.main table');"
                                "return [t.getBoundingClientRect().right, document.documentElement.scrollWidth, window.innerWidth];")
    screenshot(wd, shots, "wide-audit-trail-edge")
    check(right <= width + 1 and page <= width + 1,
          f"the Audit Trail's table stays inside the window (it ends at {right:.0f}, the page {page} wide, the window {width})")


def dialog_fits(wd, path, opener, what, shots):
    """Opens `path`, clicks the first button reading `opener` (the row of a long-named
    record) and holds the dialog it opens to DIALOG_MEASURE; closes it with Escape."""
    open_route(wd, path)
    clicked = js(wd, "const b = [...document.querySelectorAll('main.main button')].find(x => x.textContent.trim() === arguments[0]);"
                     "if (b) b.click(); return !!b;", opener)
    if not clicked:
        check(False, f"{path}: a \"{opener}\" button opens {what}")
        return
    wait_until(what, lambda: js(wd, "return [...document.querySelectorAll('.dialog, [role=dialog]')].some(x => x.getClientRects().length > 0);"), 10)
    faults = js(wd, DIALOG_MEASURE)
    screenshot(wd, shots, "wide-dialog-" + re.sub(r"[/?=]", "-", path.strip("/")))
    check(faults == [], f"{what} fits a 1280-pixel window with long names in its fields ({faults})")
    js(wd, "document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));")


def scenario(wd, shots):
    goto(wd, "/customers", "customers")
    wd.request("POST", wd.s("/window/rect"), {"width": 1280, "height": 800})
    width = wait_until("the window at 1280 pixels", lambda: js(wd, "return window.innerWidth <= 1280 ? window.innerWidth : 0;"), 10)
    check(1200 <= width <= 1280, f"the page is about 1280 pixels wide ({width})")
    seeded = time.monotonic()
    ids = seed(wd)
    names, busy_customer, paid_run = ids.pop(" names"), ids.pop(" busy customer"), ids.pop(" paid run", None)
    print(f"     the books seeded in {time.monotonic() - seeded:.0f} s")
    goto(wd, "/customers", "customers")
    check(planted_key_is_caught(wd), "the check reports a raw key, a two-digit year, a card's too wide row, a word broken"
                                     " where it fits, a memo on four lines and a form scrolling sideways planted on a screen")
    started = time.monotonic()
    # Receive Payment with a customer of eight open invoices (its rows and their Remove).
    # and the processed pay run (its paychecks and their links).
    routes = built_routes() + [f"/sales/receive-payment?customer={busy_customer}"]
    routes += [f"/payroll/pay-runs/{paid_run}"] if paid_run else []
    routes += ["/no/such/page"]
    not_opened = []
    for route in routes:
        path = route_path(route, ids)
        if path is None:
            not_opened.append(route)
            continue
        open_route(wd, path)
        faults = js(wd, MEASURE, True, names)
        check(faults == [], f"{path} fits a 1280-pixel window and shows words, not keys ({faults})")
        if route in SHOTS or faults:
            screenshot(wd, shots, "wide-" + (re.sub(r"[/?=]", "-", path.strip("/")) or "dashboard"))
    print(f"     {len(routes) - len(not_opened)} screens in {time.monotonic() - started:.0f} s;"
          f" without a record to open: {not_opened}")
    # The last path leads to no screen: its page says so and offers the way home.
    check(js(wd, "const v = document.querySelector('[data-view=not-found]');"
                 "return !!v && /This page doesn't exist/.test(v.textContent) && !!v.querySelector('[data-test=go-home]');"),
          "an unknown path shows \"This page doesn't exist\" with a way home")
    match_dialog_fits(wd, ids, shots)
    line_grid_fits(wd, ids, shots)
    one_line_texts(wd, ids)
    dialog_fits(wd, "/time-tracking/entries", "Edit", "the time entry's edit dialog", shots)
    dialog_fits(wd, "/mileage/vehicles", "Edit", "the vehicle's edit dialog", shots)
    audit_trail_within_window(wd, shots)
    line_selects_whole(wd, shots)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
