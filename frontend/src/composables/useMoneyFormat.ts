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

const plainTwoDecimals = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })

/**
 * The amount as US-English currency text with exactly 2 decimals, after the
 * money rounding: $1,234.50, -$1,234.50. A missing amount (null, undefined,
 * empty text) shows as $0.00; a value that is no number at all shows as "—".
 * When `currency` is not a code Intl knows, the code is put directly before
 * the amount ("XYZ1,234.50").
 */
export function formatCurrency(amount: unknown, currency: string = BASE_CURRENCY): string {
  const missing = amount === null || amount === undefined || amount === ''
  const n = missing ? 0 : toNumber(amount)
  if (n === null) return '—'
  const value = roundCents(n)
  const f = currencyFormatter(currency)
  if (f) return f.format(value)
  return (value < 0 ? '-' : '') + currency + plainTwoDecimals.format(Math.abs(value))
}

const qtyFormat = new Intl.NumberFormat('en-US', { maximumFractionDigits: 4 })

/** A quantity in US-English grouping with at most 4 decimals; "" when missing. */
export function formatQty(value: unknown): string {
  if (value === null || value === undefined || value === '') return ''
  const n = toNumber(value)
  if (n === null) return ''
  const s = qtyFormat.format(n)
  return s === '-0' ? '0' : s
}

export function useMoneyFormat() {
  return {
    formatCurrency, format: formatCurrency, formatPlainAmount, formatQty, roundCents, toCents, centsTotal, sameCents, withinAmountLimit,
  }
}
