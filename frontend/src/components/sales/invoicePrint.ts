// What the printed sales documents show: the company header lines, the
// customer's name and billing lines, the bill-to and ship-to blocks, the
// discount column, the line amounts and unit prices, the totals rows and the
// status. Used by the printed invoice and the printed estimate; the totals
// rows are the PDF document's rows, so the two add up the same way.
import type { InvoiceLabels } from '../../composables/useInvoiceLabels'
import { BASE_CURRENCY, currencyForm, roundCents, roundToDecimals, toCents } from '../../composables/useMoneyFormat'

export interface PrintCompany {
  company_name?: string | null
  address_line1?: string | null
  address_line2?: string | null
  city?: string | null
  state?: string | null
  postal_code?: string | null
  country?: string | null
  phone?: string | null
  email?: string | null
  website?: string | null
  [key: string]: unknown
}

export interface PrintCustomer {
  company_name?: string | null
  first_name?: string | null
  last_name?: string | null
  display_name?: string | null
  email?: string | null
  phone?: string | null
  billing_address_line1?: string | null
  billing_address_line2?: string | null
  billing_city?: string | null
  billing_state?: string | null
  billing_postal_code?: string | null
  billing_country?: string | null
  shipping_same_as_billing?: boolean | null
  shipping_contact_name?: string | null
  shipping_address_line1?: string | null
  shipping_address_line2?: string | null
  shipping_city?: string | null
  shipping_state?: string | null
  shipping_postal_code?: string | null
  tax_exempt?: boolean | null
  [key: string]: unknown
}

export interface PrintInvoice {
  invoice_number: string
  customer_name?: string | null
  status: string
  subtotal: number
  discount_amount: number
  freight_amount: number
  tax_amount: number
  total: number
  amount_paid: number
  balance_due: number
  late_fee_amount?: number | null
  bill_to?: string | null
  ship_to?: string | null
  line_items: Array<{ discount_percent?: number | null }>
  [key: string]: unknown
}

const text = (s: string | null | undefined) => (s ?? '').trim()
const set = (s: string | null | undefined) => text(s) !== ''

/** "{city}, {state}, {postal_code}" of the parts that are set; "" when none is. */
export function placeLine(city?: string | null, state?: string | null, postal?: string | null): string {
  return [city, state, postal].filter(set).map((s) => text(s)).join(', ')
}

/** A country line: null when empty or "US"/"USA" (any case). */
export function shownCountry(country: string | null | undefined): string | null {
  const c = text(country)
  return c === '' || /^(us|usa)$/i.test(c) ? null : c
}

/** The company's header lines under its name: address, place, country, phone, e-mail, website (each when set); none without a company. */
export function companyLines(c: PrintCompany | null | undefined): string[] {
  if (!c) return []
  return [c.address_line1, c.address_line2, placeLine(c.city, c.state, c.postal_code), shownCountry(c.country), c.phone, c.email, c.website]
    .filter(set).map((s) => text(s))
}

const personName = (c: PrintCustomer | null | undefined) => [c?.first_name, c?.last_name].filter(set).map((s) => text(s)).join(' ')

/** The customer's printed name: the company name, else first and last name, else `fallback`. */
export function customerPrintName(c: PrintCustomer | null | undefined, fallback = ''): string {
  if (set(c?.company_name)) return text(c?.company_name)
  const person = personName(c)
  return person !== '' ? person : fallback
}

/** The customer's billing address lines (each when set), the country left out when it is the US. */
export function billingLines(c: PrintCustomer | null | undefined): string[] {
  if (!c) return []
  return [c.billing_address_line1, c.billing_address_line2, placeLine(c.billing_city, c.billing_state, c.billing_postal_code),
    shownCountry(c.billing_country)].filter(set).map((s) => text(s))
}

/** A text block's lines: trimmed, empty ones left out. */
export function blockLines(block: string | null | undefined): string[] {
  return (block ?? '').split(/\r?\n/).map((l) => l.trim()).filter((l) => l !== '')
}

export interface BillToBlock {
  name: string
  attention: string | null
  lines: string[]
}

/**
 * The bill-to block. The invoice's own `bill_to` lines replace everything
 * (the first styled as the name, no "Attn:" line); else the customer's name,
 * the attention name, the billing address, phone and e-mail.
 */
export function billToBlock(invoice: PrintInvoice, customer: PrintCustomer | null, attentionName: string | null): BillToBlock {
  const own = blockLines(invoice.bill_to)
  if (own.length > 0) return { name: own[0], attention: null, lines: own.slice(1) }
  const name = customerPrintName(customer, text(invoice.customer_name))
  const person = personName(customer)
  let attention = text(attentionName)
  if (attention === '' && set(customer?.company_name) && person !== '') attention = person
  const lines = billingLines(customer)
  if (customer) {
    if (set(customer.phone)) lines.push(`Phone: ${text(customer.phone)}`)
    if (set(customer.email)) lines.push(text(customer.email))
  }
  return { name, attention: attention === '' ? null : attention, lines }
}

/** The ship-to block's lines; empty when the block is not printed. */
export function shipToLines(invoice: PrintInvoice, customer: PrintCustomer | null): string[] {
  const own = blockLines(invoice.ship_to)
  if (own.length > 0) return own
  if (!customer || customer.shipping_same_as_billing || !set(customer.shipping_address_line1)) return []
  return [customer.shipping_contact_name, customer.shipping_address_line1, customer.shipping_address_line2,
    placeLine(customer.shipping_city, customer.shipping_state, customer.shipping_postal_code)].filter(set).map((s) => text(s))
}

/** Whether the items table has the Disc column: some line has a discount. */
export function hasDiscountColumn(doc: { line_items: Array<{ discount_percent?: number | null }> }): boolean {
  return doc.line_items.some((l) => Number(l.discount_percent) > 0)
}

export interface TotalsRow {
  label: string
  amount: number
  minus?: boolean
  /** What settled the total (a payment, credits applied, a write-off): a screen shows it as the positive amount it was. */
  settles?: boolean
  strong?: boolean
}

/** A credit applied to the invoice, as `get_invoice_credits` lists it. */
export interface PrintCredit {
  amount: number
  is_write_off?: boolean | null
}

/** The label of the tax row: "Tax (exempt)" for an exempt customer with no tax, else "Tax". */
export function taxLabel(taxAmount: unknown, customer: PrintCustomer | null): string {
  return Number(taxAmount) <= 0.005 && customer?.tax_exempt === true ? 'Tax (exempt)' : 'Tax'
}

/**
 * The totals rows in print order, adding up on the page: the charges down to
 * the total (subtotal, discount, freight, tax, late fees), then what settled
 * it (the payments, the credits and the write-offs applied, each when there is
 * one), then the balance due, always (0.00 when paid).
 */
export function totalsRows(invoice: PrintInvoice, customer: PrintCustomer | null, labels: InvoiceLabels,
  credits: PrintCredit[] = []): TotalsRow[] {
  const rows: TotalsRow[] = [{ label: labels.subtotal, amount: invoice.subtotal }]
  if (Number(invoice.discount_amount) > 0) rows.push({ label: 'Discount', amount: invoice.discount_amount, minus: true })
  if (Math.abs(Number(invoice.freight_amount)) > 0.005) rows.push({ label: 'Freight', amount: invoice.freight_amount })
  rows.push({ label: taxLabel(invoice.tax_amount, customer), amount: invoice.tax_amount })
  if (Number(invoice.late_fee_amount) > 0.005) rows.push({ label: 'Late Fees', amount: Number(invoice.late_fee_amount) })
  rows.push({ label: labels.total, amount: invoice.total, strong: true })
  if (Number(invoice.amount_paid) > 0.005) rows.push({ label: labels.amount_paid, amount: invoice.amount_paid, minus: true, settles: true })
  let credited = 0
  let writtenOff = 0
  for (const c of credits) {
    if (c.is_write_off) writtenOff += toCents(Number(c.amount))
    else credited += toCents(Number(c.amount))
  }
  if (credited > 0) rows.push({ label: 'Credits Applied', amount: credited / 100, minus: true, settles: true })
  if (writtenOff > 0) rows.push({ label: 'Written Off', amount: writtenOff / 100, minus: true, settles: true })
  rows.push({ label: labels.balance_due, amount: invoice.balance_due, strong: true })
  return rows
}

/**
 * A totals row's figure as the screen and paper show it: a reduction of the
 * charges (the discount) with its minus, what settled the total as the
 * positive amount it was, beside its label ("Amount Paid $41,250.00"), as
 * the PDF does.
 */
export function screenTotalsFigure(row: TotalsRow, format: (amount: number) => string): string {
  return (row.minus && !row.settles ? '-' : '') + format(row.amount)
}

/** A line's printed amount: the line before its tax (`line_total` less `tax_amount`), so the lines add up to the subtotal. */
export function lineAmount(line: { line_total: unknown; tax_amount?: unknown }): number {
  return roundCents(Number(line.line_total) - (Number(line.tax_amount) || 0))
}

const unitPriceFormats = new Map<string, Intl.NumberFormat>()

/**
 * A unit price as currency text with the decimals it needs, the currency's
 * own up to four (rounded to four), so quantity × price reads as the amount:
 * 0.125 -> "$0.125", 10 -> "$10.00", 1500000 won -> "₩1,500,000"; "—" for no
 * number.
 */
export function printedUnitPrice(price: unknown, currency: string = BASE_CURRENCY): string {
  const n = Number(price)
  if (price === null || price === undefined || price === '' || !Number.isFinite(n)) return '—'
  let f = unitPriceFormats.get(currency)
  if (!f) {
    const make = (code: string) => {
      const own = currencyForm(code)?.decimals
        ?? new Intl.NumberFormat('en-US', { style: 'currency', currency: code }).resolvedOptions().minimumFractionDigits ?? 2
      return new Intl.NumberFormat('en-US', { style: 'currency', currency: code, minimumFractionDigits: own, maximumFractionDigits: Math.max(own, 4) })
    }
    try {
      f = make(currency)
    } catch {
      f = make(BASE_CURRENCY)
    }
    unitPriceFormats.set(currency, f)
  }
  return f.format(roundToDecimals(n, 4))
}

/** The status row of the header: "PAID", "VOID", or none. */
export function printedStatus(status: string): 'PAID' | 'VOID' | null {
  return status === 'paid' ? 'PAID' : status === 'void' ? 'VOID' : null
}

/** The quantity as printed: up to four decimals, US English. */
export function printedQty(q: unknown): string {
  const n = Number(q)
  return Number.isFinite(n) ? n.toLocaleString('en-US', { maximumFractionDigits: 4 }) : ''
}
