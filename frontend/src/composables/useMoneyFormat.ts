// Money and quantity display. Amounts are numbers in the company's base
// currency; the one money rule applies everywhere a screen rounds money:
// round to cents with halves away from zero, after dropping the binary
// representation error (1.005 is stored as 1.00499999..., and still rounds to
// 1.01), exactly as the program's own rounding does.

/** The base currency of every amount shown. */
export const BASE_CURRENCY = 'USD'

function halfAwayFromZero(x: number): number {
  return x < 0 ? -Math.round(-x) : Math.round(x)
}

/** `amount` rounded to `decimals` places (0 or more) by the money rule: halves
 * away from zero after dropping the binary representation error; never -0.
 * For currencies with other than two decimals. */
export function roundToDecimals(amount: number, decimals: number): number {
  const f = 10 ** decimals
  const scaled = halfAwayFromZero(amount * f * 1e9) / 1e9
  const r = halfAwayFromZero(scaled) / f
  return r === 0 ? 0 : r
}

/** `amount` rounded to cents, halves away from zero; never -0. */
export function roundCents(amount: number): number {
  return roundToDecimals(amount, 2)
}

/** Two amounts are the same money when they differ by less than half a cent. */
export function moneyEqual(a: number, b: number): boolean {
  return Math.abs(a - b) < 0.005
}

/**
 * The one size limit of an amount, as the program checks it: finite and,
 * rounded to cents, below 10,000,000,000,000.00 in size. Number fields use
 * AMOUNT_MAX as their max.
 */
export const AMOUNT_LIMIT = 10_000_000_000_000
export const AMOUNT_MAX = 9_999_999_999_999.99

export function withinAmountLimit(amount: number): boolean {
  return Number.isFinite(amount) && Math.abs(roundCents(amount)) < AMOUNT_LIMIT
}

/** The amount in whole cents after the money rounding: 0.1 -> 10, 249.99 -> 24999. */
export function toCents(amount: number): number {
  return Math.round(roundCents(amount) * 100)
}

/**
 * The shared money comparison of every screen that checks a balance (journal
 * entries, deposits, splits, reconciliation): each amount is rounded to cents
 * on its own, as the program posts it, and the cent sums are compared exactly.
 * 250.00 against 249.99 differs by one cent; 0.1 + 0.2 against 0.3 does not.
 */
export function centsTotal(amounts: Iterable<number>): number {
  let cents = 0
  for (const a of amounts) cents += toCents(a)
  return cents
}

/** True when the two lists of amounts sum to the same cents. */
export function sameCents(a: Iterable<number>, b: Iterable<number>): boolean {
  return centsTotal(a) === centsTotal(b)
}

/**
 * The amount after the money rounding as plain text with exactly two decimals,
 * no grouping and no currency sign, for texts that put their own "$" or none:
 * 1.005 -> "1.01", 1234.5 -> "1234.50", -2.675 -> "-2.68"; never "-0.00".
 */
export function formatPlainAmount(amount: number): string {
  return roundCents(amount).toFixed(2)
}

/** A number from a number or a numeric text; null for anything else. */
function toNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value)
    return Number.isFinite(n) ? n : null
  }
  return null
}

/** A number from a field or record value: a finite number, or a numeric text;
 * 0 for anything else (blank, NaN, Infinity, null). */
export function fieldNumber(value: unknown): number {
  return toNumber(value) ?? 0
}

/** An amount that may be left unstated: null when blank (or unreadable), else its value rounded to cents. */
export function statedAmount(value: unknown): number | null {
  const n = toNumber(value)
  return n === null ? null : roundCents(n)
}

/** How a currency's amounts are written: the symbol before the amount and
 * the decimal places, as the currencies table holds them. */
export interface CurrencyForm {
  symbol: string
  decimals: number
}

// The currencies the books start with, as the program seeds them (the PDFs
// and e-mails write money with the same table); the company's own table
// replaces these once read (setCurrencyForms).
const BUILTIN_FORMS: Record<string, CurrencyForm> = {
  USD: { symbol: '$', decimals: 2 }, EUR: { symbol: '€', decimals: 2 }, GBP: { symbol: '£', decimals: 2 },
  CAD: { symbol: 'CA$', decimals: 2 }, AUD: { symbol: 'A$', decimals: 2 }, JPY: { symbol: '¥', decimals: 0 },
  CNY: { symbol: '¥', decimals: 2 }, INR: { symbol: '₹', decimals: 2 }, MXN: { symbol: 'MX$', decimals: 2 },
  CHF: { symbol: 'CHF', decimals: 2 }, BRL: { symbol: 'R$', decimals: 2 }, KRW: { symbol: '₩', decimals: 0 },
  SGD: { symbol: 'S$', decimals: 2 },
}
const forms = new Map<string, CurrencyForm>(Object.entries(BUILTIN_FORMS))

/** Takes the symbols and decimals of the company's currencies table (a blank
 * symbol or decimals outside 0..4 keep the form known before). */
export function setCurrencyForms(rows: readonly { code: string; symbol: string; decimal_places?: number | null }[]): void {
  for (const r of rows) {
    const known = forms.get(r.code) ?? { symbol: r.code, decimals: 2 }
    const symbol = r.symbol && r.symbol.trim() !== '' ? r.symbol : known.symbol
    const d = r.decimal_places
    const decimals = typeof d === 'number' && Number.isInteger(d) && d >= 0 && d <= 4 ? d : known.decimals
    forms.set(r.code, { symbol, decimals })
  }
}

/** The form of `code`: from the currencies table when read, else the
 * built-in one; null for a code neither knows. */
export function currencyForm(code: string): CurrencyForm | null {
  return forms.get(code) ?? null
}

const grouped = new Map<number, Intl.NumberFormat>()

/** `amount` in `form`: rounded to its decimals by the money rule, grouped,
 * "-" before the symbol, a space after a symbol ending in a letter:
 * "$1,234.50", "-$5.00", "¥150,000", "CHF 999.50". */
export function formatInForm(amount: number, form: CurrencyForm): string {
  const value = roundToDecimals(amount, form.decimals)
  let f = grouped.get(form.decimals)
  if (!f) {
    f = new Intl.NumberFormat('en-US', { minimumFractionDigits: form.decimals, maximumFractionDigits: form.decimals })
    grouped.set(form.decimals, f)
  }
  const gap = /[A-Za-z]$/.test(form.symbol) ? ' ' : ''
  return (value < 0 ? '-' : '') + form.symbol + gap + f.format(Math.abs(value))
}

const formatters = new Map<string, Intl.NumberFormat | null>()

function currencyFormatter(code: string): Intl.NumberFormat | null {
  if (!formatters.has(code)) {
    let f: Intl.NumberFormat | null = null
    try {
      f = new Intl.NumberFormat('en-US', {
        style: 'currency',
        currency: code,
        minimumFractionDigits: 2,
        maximumFractionDigits: 2,
      })
    } catch {
      f = null
    }
    formatters.set(code, f)
  }
  return formatters.get(code) ?? null
}

// Made at first use, not as the page's script starts: the first Intl object
// a page makes loads the engine's locale data, which the first frame does not need.
let plainTwoDecimals: Intl.NumberFormat | null = null

/**
 * The amount as US-English currency text after the money rounding, in the
 * currency's own form (symbol and decimals of the currencies table, as on
 * paper): $1,234.50, -$1,234.50, ¥150,000, CHF 999.50. A missing amount
 * (null, undefined, empty text) shows as zero; a value that is no number at
 * all shows as "—". A code no table knows is written by Intl with 2 decimals,
 * or, when Intl does not know it either, put directly before the amount
 * ("XYZ1,234.50").
 */
export function formatCurrency(amount: unknown, currency: string = BASE_CURRENCY): string {
  const missing = amount === null || amount === undefined || amount === ''
  const n = missing ? 0 : toNumber(amount)
  if (n === null) return '—'
  const form = currencyForm(currency)
  if (form) return formatInForm(n, form)
  const value = roundCents(n)
  const f = currencyFormatter(currency)
  if (f) return f.format(value)
  plainTwoDecimals ??= new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })
  return (value < 0 ? '-' : '') + currency + plainTwoDecimals.format(Math.abs(value))
}

/**
 * A signed amount, the sign written once: "+$5.00" for money coming in, "-$5.00" for money going out (`direction`
 * -1 turns the amount's own sign), and a plain "$0.00" for what rounds to nothing in the currency. A negative inflow
 * reads "-$5.00", never "+-$5.00". In `currency`'s own form, as formatCurrency writes it.
 */
export function formatSignedCurrency(amount: unknown, currency: string = BASE_CURRENCY, direction: 1 | -1 = 1): string {
  const n = toNumber(amount === null || amount === undefined || amount === '' ? 0 : amount)
  if (n === null) return '—'
  const decimals = currencyForm(currency)?.decimals ?? 2
  const value = roundToDecimals(direction * n, decimals)
  if (value === 0) return formatCurrency(0, currency)
  return (value > 0 ? '+' : '') + formatCurrency(value, currency)
}

/**
 * An amount written short for a chart's labels, in `currency`'s form with the
 * sign written once before the symbol: "$1.3M" from 1,250,000, "$1.5K" from
 * 1,500, "-$2.5K" from -2,500, else whole units grouped ("$999", "-$250",
 * "$0" for what rounds to nothing). `bySize` compares the amount's size with
 * the thresholds; without it the amount itself is compared, so a negative
 * amount is written whole ("-$2,500").
 */
export function formatShortCurrency(amount: unknown, currency: string = BASE_CURRENCY, bySize = true): string {
  const v = toNumber(amount) ?? 0
  const form = currencyForm(currency) ?? { symbol: currency, decimals: 2 }
  const probe = bySize ? Math.abs(v) : v
  const gap = /[A-Za-z]$/.test(form.symbol) ? ' ' : ''
  const scaled = (divisor: number, unit: string) => {
    const text = (Math.abs(v) / divisor).toFixed(1)
    return (v < 0 ? '-' : '') + form.symbol + gap + text + unit
  }
  if (probe >= 1_000_000) return scaled(1_000_000, 'M')
  if (probe >= 1_000) return scaled(1_000, 'K')
  return formatWholeCurrency(v, currency)
}

/** An amount in whole units of `currency`'s form, grouped, rounded by the money rule: "$2,000", "-$250", "$0". */
export function formatWholeCurrency(amount: unknown, currency: string = BASE_CURRENCY): string {
  const form = currencyForm(currency) ?? { symbol: currency, decimals: 2 }
  return formatInForm(toNumber(amount) ?? 0, { symbol: form.symbol, decimals: 0 })
}

/** A record that may be in a currency of its own: an invoice or a bill (or a
 * row of their lists), whose every figure is in its `currency_code`. */
export interface CurrencyOf {
  currency_code?: string | null
}

/** The currency a document's own figures are in: its `currency_code`, or the
 * home currency for a record without one (estimates, orders, credits and
 * receipts are kept in the home currency; so is a row read before it carried
 * a code). */
export function docCurrency(doc: CurrencyOf | null | undefined): string {
  const code = doc?.currency_code
  return typeof code === 'string' && code.trim() !== '' ? code : BASE_CURRENCY
}

/** The money form of one document's own figures: `docMoney(invoice)(n)` is
 * `n` in the invoice's currency ("€1,000.00", "¥150,000"). Totals across
 * documents are home-currency figures and keep plain `formatCurrency`. */
export function docMoney(doc: CurrencyOf | null | undefined): (amount: unknown) => string {
  const code = docCurrency(doc)
  return (amount) => formatCurrency(amount, code)
}

let qtyFormat: Intl.NumberFormat | null = null // made at first use, as plainTwoDecimals

/** A quantity in US-English grouping with at most 4 decimals; "" when missing. */
export function formatQty(value: unknown): string {
  if (value === null || value === undefined || value === '') return ''
  const n = toNumber(value)
  if (n === null) return ''
  qtyFormat ??= new Intl.NumberFormat('en-US', { maximumFractionDigits: 4 })
  const s = qtyFormat.format(n)
  return s === '-0' ? '0' : s
}

export function useMoneyFormat() {
  return {
    formatCurrency, format: formatCurrency, formatSignedCurrency, formatShortCurrency, formatWholeCurrency, formatPlainAmount, formatQty, roundCents, toCents, centsTotal, sameCents, withinAmountLimit,
  }
}
