// The rules of the shared line-items grid (invoices, estimates, sales orders):
// number entry, the line recompute, item picks, the summary, and the picker's
// filters. Every function answers new values and never changes what it was
// given, so the grid can hand its parent a new list after each change.
import { fieldNumber, roundCents } from '../../composables/useMoneyFormat'
import { documentTaxableBases, lineNet, lineTaxCharge, lineTaxRate, type LineTaxRule } from '../../composables/lineTaxRate'

export interface LineAttribute {
  label: string
  value: string
}

/** One line of the grid. Fields the grid does not change (location, sales-order links, …) are kept as they came. */
export interface EditorLine {
  id?: number
  line_order: number
  product_id?: number | null
  service_id?: number | null
  description: string
  quantity: number
  unit_price: number
  discount_percent: number
  tax_rate_id?: number | null
  tax_amount: number
  class_id?: number | null
  line_total: number
  attributes?: LineAttribute[]
  /** Set once the user picked or cleared the line's rate; item picks then keep it. */
  tax_rate_chosen?: boolean
  /** Set while the line's rate is the document's rate chain's, which it follows until the user chooses one. */
  tax_rate_derived?: boolean
  /** Set once an edit priced a stored line (one with an id) again; until then it keeps the tax it was charged. */
  repriced?: boolean
  [other: string]: unknown
}

export interface EditorTaxRate {
  id: number
  name: string
  rate: number // percent: 7.25 = 7.25 %
  is_active?: boolean
  is_default?: boolean
  jurisdiction_id?: number | null
}

export interface EditorService {
  id: number
  name: string
  code?: string | null
  description?: string | null
  default_price?: number | null
  is_taxable?: boolean
  is_active?: boolean
}

export interface EditorProduct {
  id: number
  name: string
  sku?: string | null
  description?: string | null
  unit_price?: number | null
  track_inventory?: boolean
  quantity_on_hand?: number | null
  is_service?: boolean
  is_taxable?: boolean
  is_active?: boolean
}

/** The three typed number fields of a line (its tax is the rule's, not typed). */
export type NumberField = 'quantity' | 'unit_price' | 'discount_percent'

/** The one rule of negative prices, as the save checks it: a line may, the document as a whole may not. */
export const CREDIT_LINE_HELP =
  'To credit an amount back — a discount, or an estimated cost that came in under the quote — enter a negative unit price '
  + 'on its own line (the quantity stays above zero). The document as a whole can\'t come to less than zero: for that, '
  + 'issue a credit memo. A credit line adjusts what is charged; it doesn\'t return goods to stock.'

/** A new line at position `order` (from 1). */
export function newEditorLine(order: number): EditorLine {
  return { line_order: order, description: '', quantity: 1, unit_price: 0, discount_percent: 0, tax_amount: 0, line_total: 0, attributes: [] }
}

const isId = (v: unknown): v is number => typeof v === 'number'

const DECIMAL = /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/

/**
 * One keystroke's reading of a number field: the trimmed text; empty is 0;
 * "-", ".", "-." and any text ending in a point are incomplete (null: change
 * nothing); otherwise a finite decimal number, and anything else is null too.
 */
export function readNumberEntry(text: string): number | null {
  const t = (text ?? '').trim()
  if (t === '') return 0
  if (t === '-' || t === '.' || t === '-.' || t.endsWith('.')) return null
  if (!DECIMAL.test(t)) return null
  const n = Number(t)
  return Number.isFinite(n) ? n : null
}

/** The line's net (quantity × price less its discount) to cents, as the save prices it. */
export function editorLineNet(line: EditorLine): number {
  return lineNet(fieldNumber(line.quantity), fieldNumber(line.unit_price), fieldNumber(line.discount_percent))
}

/**
 * The line priced again by the document's tax rule (`lineTaxCharge`, the rule the save checks every line against):
 * its rate (a retired one gives way to the chain's) and its tax on `base` (what it is sold for: its net less its
 * share of the document's discount, `documentTaxableBases`; its net when not given); the total is net + tax, to
 * cents. For a tax-exempt customer the tax is none and the line keeps the rate it names, which the save does not
 * store. With the rule not known yet (null: the rates are still loading) the line is only marked for pricing
 * (`followTaxRule` prices it).
 */
export function recomputeLine(line: EditorLine, rule: LineTaxRule | null, base?: number): EditorLine {
  if (rule === null) return isId(line.id) ? { ...line, repriced: true } : { ...line }
  const net = editorLineNet(line)
  const charge = lineTaxCharge(rule, line.tax_rate_id, fieldNumber(line.tax_amount), base ?? net)
  const rateId = rule.exempt ? line.tax_rate_id : charge.rateId
  const out: EditorLine = { ...line, tax_rate_id: rateId, tax_amount: charge.tax, line_total: roundCents(net + charge.tax) }
  if (isId(line.id)) out.repriced = true
  return out
}

/** Whether the line is a stored one no edit has priced again: it keeps the rate and tax it was charged. */
export function keepsCharge(line: EditorLine): boolean {
  return isId(line.id) && line.repriced !== true
}

/**
 * The lines after the document's discount was changed: every stored line is priced again (the save prices every line
 * of a document whose discount changed, as each is now sold for another price); `followTaxRule` then prices them.
 */
export function repriceForDiscount(lines: EditorLine[]): EditorLine[] {
  return lines.map((l) => (isId(l.id) && l.repriced !== true ? { ...l, repriced: true } : l))
}

/** What each line is taxed on: its net less its share of the document's `discountPercent` (`documentTaxableBases`). */
export function editorTaxableBases(lines: EditorLine[], discountPercent: number): number[] {
  return documentTaxableBases(lines.map(editorLineNet), fieldNumber(discountPercent))
}

/**
 * The line after typing `text` into `field`; null when the keystroke changes
 * nothing (incomplete text, no number, or a negative quantity).
 */
export function enterNumber(line: EditorLine, field: NumberField, text: string, rule: LineTaxRule | null): EditorLine | null {
  const value = readNumberEntry(text)
  if (value === null) return null
  if (field === 'quantity' && value < 0) return null
  return recomputeLine({ ...line, [field]: value }, rule)
}

/**
 * Choosing a rate sets it and prices the line again; "No tax" (null) takes the tax off. Either way the line
 * remembers that its rate was the user's choice, so a later item pick leaves it alone.
 */
export function chooseTaxRate(line: EditorLine, rateId: number | null, rule: LineTaxRule): EditorLine {
  const next: EditorLine = { ...line, tax_rate_id: rateId, tax_rate_chosen: true, tax_rate_derived: false }
  if (rateId === null) next.tax_amount = 0
  return recomputeLine(next, rule)
}

/** On an item pick the line's rate is its own when the user chose or cleared it, or it came set without the chain. */
function pickKeepsRate(line: EditorLine): boolean {
  return line.tax_rate_chosen === true || (isId(line.tax_rate_id) && line.tax_rate_derived !== true)
}

/** The line with the rate its chain gives; a chain rate taken away takes its tax with it. */
function withChainRate(line: EditorLine, rateId: number | null, rule: LineTaxRule): EditorLine {
  const next: EditorLine = { ...line, tax_rate_id: rateId, tax_rate_derived: rateId !== null }
  if (rateId === null && line.tax_rate_derived === true) next.tax_amount = 0
  return recomputeLine(next, rule)
}

/**
 * The rate an item pick gives the line: its own rate (see above); else `itemRate` (the document's chain, null for
 * none) when the item is taxable, and none when it is not.
 */
export function rateAfterPick(line: EditorLine, taxable: boolean | undefined, itemRate: number | null | undefined): number | null | undefined {
  if (pickKeepsRate(line)) return line.tax_rate_id
  return lineTaxRate({ rateId: line.tax_rate_id, own: false, taxable: taxable !== false }, itemRate ?? null)
}

function picked(line: EditorLine, fields: Partial<EditorLine>, taxable: boolean | undefined, rule: LineTaxRule): EditorLine {
  const next = { ...line, ...fields }
  if (pickKeepsRate(line)) return recomputeLine(next, rule)
  return withChainRate(next, rateAfterPick(line, taxable, rule.chainRate) ?? null, rule)
}

/**
 * A service pick: its description (else name) and default price; a taxable service on a line without a rate of its
 * own takes the rule's chain rate; quantity, discount, class and details stay.
 */
export function pickService(line: EditorLine, service: EditorService, rule: LineTaxRule): EditorLine {
  const description = (service.description ?? '').trim() !== '' ? String(service.description) : service.name
  return picked(line, { service_id: service.id, product_id: null, description, unit_price: fieldNumber(service.default_price) },
    service.is_taxable, rule)
}

/** A product pick: its description (else name) and unit price, and the rate as for a service; the rest stays. */
export function pickProduct(line: EditorLine, product: EditorProduct, rule: LineTaxRule): EditorLine {
  const description = (product.description ?? '').trim() !== '' ? String(product.description) : product.name
  return picked(line, { product_id: product.id, service_id: null, description, unit_price: fieldNumber(product.unit_price) },
    product.is_taxable, rule)
}

/** Whether the line's product or service is taxable; null when the line has no item or its item is not loaded. */
export function lineTaxable(line: EditorLine, services: EditorService[], products: EditorProduct[]): boolean | null {
  if (isId(line.service_id)) {
    const s = services.find((x) => x.id === line.service_id)
    return s ? s.is_taxable !== false : null
  }
  if (isId(line.product_id)) {
    const p = products.find((x) => x.id === line.product_id)
    return p ? p.is_taxable !== false : null
  }
  return null
}

/**
 * The lines after the document's tax rule changed (its customer, its rate, the rates), an item list loaded, or a
 * line or the document's `discountPercent` changed: each new line whose rate is not its own follows the chain (a
 * taxable item takes it, another none), and every line but the stored ones no edit has touched (`keepsCharge`) is
 * priced again by the rule on its taxable base (`editorTaxableBases`). Null when no line changes.
 */
export function followTaxRule(lines: EditorLine[], rule: LineTaxRule, services: EditorService[],
  products: EditorProduct[], discountPercent = 0): EditorLine[] | null {
  let changed = false
  const bases = editorTaxableBases(lines, discountPercent)
  const out = lines.map((l, i) => {
    if (keepsCharge(l)) return l
    let next = l
    const taxable = pickKeepsRate(l) || isId(l.id) ? null : lineTaxable(l, services, products)
    if (taxable !== null) {
      const want = lineTaxRate({ rateId: l.tax_rate_id, own: false, taxable }, rule.chainRate)
      if (want !== (l.tax_rate_id ?? null)) next = withChainRate(l, want, rule)
    }
    next = recomputeLine(next, rule, bases[i])
    if (next.tax_rate_id === l.tax_rate_id && next.tax_amount === l.tax_amount && next.line_total === l.line_total
      && next.tax_rate_derived === l.tax_rate_derived) return l
    changed = true
    return next
  })
  return changed ? out : null
}

/** How many lines with a taxable item carry neither a rate nor a tax amount. */
export function untaxedLineCount(lines: EditorLine[], services: EditorService[], products: EditorProduct[]): number {
  return lines.filter((l) => lineTaxable(l, services, products) === true && !isId(l.tax_rate_id)
    && Math.abs(fieldNumber(l.tax_amount)) < 0.005).length
}

/** The list without line `index`, renumbered 1..n in list order. */
export function removeLine(lines: EditorLine[], index: number): EditorLine[] {
  return lines.filter((_, i) => i !== index).map((l, i) => ({ ...l, line_order: i + 1 }))
}

/** The list with a new line at its end. */
export function addLine(lines: EditorLine[]): EditorLine[] {
  return [...lines, newEditorLine(lines.length + 1)]
}

/** The line with an empty detail appended. */
export function addDetail(line: EditorLine): EditorLine {
  return { ...line, attributes: [...(line.attributes ?? []), { label: '', value: '' }] }
}

/** The line without detail `index`. */
export function removeDetail(line: EditorLine, index: number): EditorLine {
  return { ...line, attributes: (line.attributes ?? []).filter((_, i) => i !== index) }
}

/** The line with detail `index`'s `key` set to `text`. */
export function setDetail(line: EditorLine, index: number, key: 'label' | 'value', text: string): EditorLine {
  return { ...line, attributes: (line.attributes ?? []).map((a, i) => (i === index ? { ...a, [key]: text } : a)) }
}

export interface LineSummary {
  subtotal: number
  totalTax: number
  total: number
}

/** Subtotal (the lines' nets, each to cents as the save prices it), tax and total over the lines, to cents. */
export function summarize(lines: EditorLine[]): LineSummary {
  let nets = 0
  let taxes = 0
  for (const l of lines) {
    nets += editorLineNet(l)
    taxes += fieldNumber(l.tax_amount)
  }
  const subtotal = roundCents(nets)
  const totalTax = roundCents(taxes)
  return { subtotal, totalTax, total: roundCents(subtotal + totalTax) }
}

/** A document's figures as its save stores them: the lines' summary, the discount, freight and its tax. */
export interface DocumentTotals {
  subtotal: number
  discount: number
  freight: number
  tax: number
  total: number
}

/**
 * The document's figures in the services' order: discount = `discountPercent` of the subtotal, to cents; freight to
 * cents; tax = the lines' tax plus `freightTax` (freightTax in composables/lineTaxRate), to cents; total = subtotal -
 * discount + freight + tax, to cents. An invoice's save stores exactly these; a sales order's has no freight tax.
 */
export function documentTotals(lines: LineSummary, discountPercent: number, freight: number, freightTax = 0): DocumentTotals {
  const discount = roundCents((fieldNumber(discountPercent) / 100) * lines.subtotal)
  const charged = roundCents(fieldNumber(freight))
  const tax = roundCents(lines.totalTax + freightTax)
  return { subtotal: lines.subtotal, discount, freight: charged, tax, total: roundCents(lines.subtotal - discount + charged + tax) }
}

/** What the item button shows: null for "Select...", else the tag and the code/SKU (else the name). */
export function itemLabel(line: EditorLine, services: EditorService[], products: EditorProduct[]): { tag: 'S' | 'P'; text: string } | null {
  if (line.service_id !== null && line.service_id !== undefined) {
    const s = services.find((x) => x.id === line.service_id)
    return { tag: 'S', text: s ? ((s.code ?? '').trim() !== '' ? String(s.code) : s.name) : `#${line.service_id}` }
  }
  if (line.product_id !== null && line.product_id !== undefined) {
    const p = products.find((x) => x.id === line.product_id)
    return { tag: 'P', text: p ? ((p.sku ?? '').trim() !== '' ? String(p.sku) : p.name) : `#${line.product_id}` }
  }
  return null
}

const has = (field: string | null | undefined, needle: string) => (field ?? '').toLowerCase().includes(needle)

/** Services whose name or code holds `search`, ignoring case. */
export function filterServices(services: EditorService[], search: string): EditorService[] {
  const q = search.trim().toLowerCase()
  return services.filter((s) => q === '' || has(s.name, q) || has(s.code, q))
}

/** Products (not flagged `is_service`) whose name or SKU holds `search`, ignoring case. */
export function filterProducts(products: EditorProduct[], search: string): EditorProduct[] {
  const q = search.trim().toLowerCase()
  return products.filter((p) => p.is_service !== true && (q === '' || has(p.name, q) || has(p.sku, q)))
}

/** The amber Qty warning of a tracked product line ordered beyond its stock; null when none. */
export function stockWarning(line: EditorLine, products: EditorProduct[]): string | null {
  if (line.product_id === null || line.product_id === undefined) return null
  const p = products.find((x) => x.id === line.product_id)
  if (!p || !p.track_inventory) return null
  const onHand = fieldNumber(p.quantity_on_hand)
  return fieldNumber(line.quantity) > onHand ? `Only ${onHand} in stock — this will oversell` : null
}

/** The Tax select's text of a rate. */
export function rateOptionText(rate: EditorTaxRate): string {
  return `${rate.name} (${rate.rate}%)`
}

/** Where the floating item picker goes: `top` or `bottom` (px from the window's edge), `left` and `width`. */
export interface PickerPlacement {
  top: number | null
  bottom: number | null
  left: number
  width: number
}

/** The picker's tallest size; it scrolls inside beyond that. */
export const PICKER_MAX_HEIGHT = 360

/**
 * The picker's place for an item button at `button` (its window rectangle) in a window of `view`: 4 px below the
 * button, left-aligned with it and at least 320 px wide, kept inside the window (8 px margin); when there is no room
 * below and more above, it opens above the button instead.
 */
export function pickerPlacement(button: { top: number; bottom: number; left: number; width: number },
  view: { width: number; height: number }): PickerPlacement {
  const margin = 8
  const width = Math.min(Math.max(button.width, 320), Math.max(view.width - 2 * margin, 0))
  const left = Math.max(margin, Math.min(button.left, view.width - width - margin))
  const below = view.height - button.bottom - 4 - margin
  const above = button.top - 4 - margin
  if (below < PICKER_MAX_HEIGHT && above > below) return { top: null, bottom: view.height - button.top + 4, left, width }
  return { top: button.bottom + 4, bottom: null, left, width }
}

/**
 * The stored lines whose tax an edit changed: each line with an id whose tax differs by half a cent or more from
 * `storedTax` (the tax each stored line was loaded with, by id), in list order, with its 1-based position.
 */
export function changedStoredTaxes(lines: EditorLine[], storedTax: ReadonlyMap<number, number>):
  { position: number; was: number; now: number }[] {
  const out: { position: number; was: number; now: number }[] = []
  lines.forEach((l, i) => {
    if (!isId(l.id)) return
    const was = storedTax.get(l.id)
    if (was === undefined) return
    const now = fieldNumber(l.tax_amount)
    if (Math.abs(now - was) >= 0.005) out.push({ position: i + 1, was, now })
  })
  return out
}

