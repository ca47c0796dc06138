// The rules of the recurring-invoice screens: frequency labels, the due test,
// the form's schedule and template, the template's JSON text, the form's
// display totals and the item pick. No page needed.
import type { RecurringInvoice } from '../../stores/recurringInvoice'
import { fieldNumber } from '../../composables/useMoneyFormat'
import { documentTaxableBases, lineNet, lineTax } from '../../composables/lineTaxRate'

const UNITS: Readonly<Record<string, string>> = {
  weekly: 'weeks', biweekly: 'bi-weeks', monthly: 'months', quarterly: 'quarters', yearly: 'years',
}

export const FREQUENCY_OPTIONS: ReadonlyArray<[string, string]> = [
  ['weekly', 'Weekly'], ['biweekly', 'Bi-weekly'], ['monthly', 'Monthly'], ['quarterly', 'Quarterly'], ['yearly', 'Yearly'],
]

/** "Monthly" for an interval of 1; otherwise "Every 3 months" (an unknown frequency keeps its stored text). */
export function frequencyLabel(frequency: string, interval: number): string {
  const f = frequency ?? ''
  if (Number(interval) === 1) return f.charAt(0).toUpperCase() + f.slice(1)
  return `Every ${interval} ${UNITS[f] ?? f}`
}

/** Due when the next run date is on or before `today` (both local calendar dates, "YYYY-MM-DD"). */
export function isDueOn(nextRunDate: string | null | undefined, today: string): boolean {
  return !!nextRunDate && nextRunDate.slice(0, 10) <= today
}

export interface TemplateLine {
  description: string
  quantity: number
  unit_price: number
  service_id?: number
  product_id?: number
}

/** The invoice template; `tax_rate_id` unset (undefined) is left out of the text, null is "No Tax". */
export interface InvoiceTemplate {
  line_items: TemplateLine[]
  notes: string
  terms: string
  footer: string
  discount_percent: number
  tax_rate_id?: number | null
}

/** The schedule part of the form (everything but the template). */
export type Schedule = Omit<RecurringInvoice, 'template_data' | 'customer_name' | 'last_run_date'>

export function newSchedule(today: string): Schedule {
  return {
    customer_id: 0, frequency: 'monthly', interval_count: 1, start_date: today, next_run_date: today, end_date: undefined,
    auto_send: false, is_active: true,
  }
}

export function blankTemplateLine(): TemplateLine {
  return { description: '', quantity: 1, unit_price: 0 }
}

export function newTemplate(): InvoiceTemplate {
  return { line_items: [blankTemplateLine()], notes: '', terms: '', footer: '', discount_percent: 0, tax_rate_id: undefined }
}

/** The schedule members of a stored record, copied for the form. */
export function scheduleOf(r: RecurringInvoice): Schedule {
  return {
    id: r.id, customer_id: r.customer_id, frequency: r.frequency, interval_count: r.interval_count, start_date: r.start_date,
    end_date: r.end_date ?? undefined, next_run_date: r.next_run_date, auto_send: r.auto_send, is_active: r.is_active,
    // The version read, for the save to send back.
    ...(r.row_version !== undefined ? { row_version: r.row_version } : {}),
  }
}

/**
 * The template as JSON text, members in the order line_items, notes, terms,
 * footer, discount_percent, tax_rate_id; members without a value (an unset
 * tax rate, no picked item) are left out, a tax rate of null is written.
 */
export function templateJson(t: InvoiceTemplate): string {
  const lines = t.line_items.map((l) => {
    const line: Record<string, unknown> = { description: l.description, quantity: Number(l.quantity), unit_price: Number(l.unit_price) }
    if (l.service_id !== undefined && l.service_id !== null) line.service_id = l.service_id
    if (l.product_id !== undefined && l.product_id !== null) line.product_id = l.product_id
    return line
  })
  const out: Record<string, unknown> = {
    line_items: lines, notes: t.notes, terms: t.terms, footer: t.footer, discount_percent: Number(t.discount_percent),
  }
  if (t.tax_rate_id !== undefined) out.tax_rate_id = t.tax_rate_id
  return JSON.stringify(out)
}

/** The template held in `text`; null when the text is no JSON object (the form then keeps its defaults). */
export function parseTemplate(text: string | null | undefined): InvoiceTemplate | null {
  let v: unknown
  try {
    v = JSON.parse(text ?? '')
  } catch {
    return null
  }
  if (!v || typeof v !== 'object' || Array.isArray(v)) return null
  const o = v as Record<string, unknown>
  const str = (x: unknown) => (typeof x === 'string' ? x : '')
  const num = (x: unknown, d: number) => (typeof x === 'number' && Number.isFinite(x) ? x : d)
  const lines = Array.isArray(o.line_items) ? o.line_items : []
  const t: InvoiceTemplate = {
    line_items: lines.filter((l) => l && typeof l === 'object').map((l) => {
      const r = l as Record<string, unknown>
      const line: TemplateLine = { description: str(r.description), quantity: num(r.quantity, 1), unit_price: num(r.unit_price, 0) }
      if (typeof r.service_id === 'number') line.service_id = r.service_id
      if (typeof r.product_id === 'number') line.product_id = r.product_id
      return line
    }),
    notes: str(o.notes), terms: str(o.terms), footer: str(o.footer), discount_percent: num(o.discount_percent, 0),
  }
  if (typeof o.tax_rate_id === 'number' || o.tax_rate_id === null) t.tax_rate_id = o.tax_rate_id
  return t
}

export interface FormTotals {
  subtotal: number
  discount: number
  tax: number
  total: number
}

/**
 * Display figures of the invoices the template makes; subtotal and discount not rounded. No rate, no tax. With
 * `taxable`, only the lines it holds true for are taxed, each to cents (`lineTax`) on what it is sold for: its amount
 * to cents less its share of the discount (`documentTaxableBases`), as the invoice maker taxes them.
 */
export function formTotals(lines: TemplateLine[], discountPercent: number, ratePercent: number | null,
  taxable: (line: TemplateLine) => boolean = () => true): FormTotals {
  const amount = (l: TemplateLine) => fieldNumber(l.quantity) * fieldNumber(l.unit_price)
  const subtotal = lines.reduce((s, l) => s + amount(l), 0)
  const discount = (subtotal * fieldNumber(discountPercent)) / 100
  const bases = documentTaxableBases(lines.map((l) => lineNet(fieldNumber(l.quantity), fieldNumber(l.unit_price))),
    fieldNumber(discountPercent))
  const tax = ratePercent === null ? 0
    : lines.reduce((s, l, i) => s + (taxable(l) ? lineTax(bases[i], fieldNumber(ratePercent)) : 0), 0)
  return { subtotal, discount, tax, total: subtotal - discount + tax }
}

/**
 * Whether a template line is taxed when an invoice is made from it, as the invoice maker counts it: a product line
 * when its product is taxable, else a service line when its service is; a line with no item, or an item not among
 * those listed, is taxed.
 */
export function templateLineTaxable(line: TemplateLine, products: PickProduct[], services: PickService[] = []): boolean {
  if (line.product_id !== undefined && line.product_id !== null) {
    return products.find((p) => p.id === line.product_id)?.is_taxable !== false
  }
  if (line.service_id !== undefined && line.service_id !== null) {
    return services.find((s) => s.id === line.service_id)?.is_taxable !== false
  }
  return true
}

export interface PickService { id: number; name: string; default_price: number; is_taxable?: boolean }
export interface PickProduct { id: number; name: string; unit_price: number; is_taxable?: boolean }

/** The select value of a line's picked item: "svc:{id}", "prod:{id}" or "" for none. */
export function pickedValue(line: TemplateLine): string {
  if (line.service_id !== undefined && line.service_id !== null) return `svc:${line.service_id}`
  if (line.product_id !== undefined && line.product_id !== null) return `prod:${line.product_id}`
  return ''
}

/** Fills the line from the picked service or product; "" (or an unknown item) changes nothing. */
export function applyItemPick(line: TemplateLine, value: string, services: PickService[], products: PickProduct[]): void {
  const m = /^(svc|prod):(\d+)$/.exec(value)
  if (!m) return
  const id = Number(m[2])
  if (m[1] === 'svc') {
    const s = services.find((x) => x.id === id)
    if (!s) return
    line.description = s.name
    line.unit_price = s.default_price
    line.service_id = id
    delete line.product_id
  } else {
    const p = products.find((x) => x.id === id)
    if (!p) return
    line.description = p.name
    line.unit_price = p.unit_price
    line.product_id = id
    delete line.service_id
  }
}

export type RecurringSave = { ok: true; record: RecurringInvoice } | { ok: false; message: string }

/** The record a save sends, or the refusal when no line has a description. */
export function recordForSave(schedule: Schedule, template: InvoiceTemplate): RecurringSave {
  if (!(schedule.customer_id > 0)) return { ok: false, message: 'Please choose a customer' }
  if (template.line_items.length === 0 || template.line_items.every((l) => (l.description ?? '').trim() === '')) {
    return { ok: false, message: 'Please add at least one line item' }
  }
  const record: RecurringInvoice = { ...schedule, template_data: templateJson(template) }
  if (!record.end_date) record.end_date = null
  return { ok: true, record }
}
