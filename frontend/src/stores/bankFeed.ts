import { formatPlainAmount, roundCents } from '../composables/useMoneyFormat'
import { toIsoDate } from '../composables/useDates'
import type { SplitLine } from './bankRegister'
import type { RulePass } from './bankStatements'

// The bank feed of one account: its filter, the period buttons, the rule text
// a categorize proposes, the rule-run result line and the checks made before
// a line is posted.

export interface FeedFilterFields {
  status: string
  dateFrom: string
  dateTo: string
  direction: '' | 'negative' | 'positive'
  sort: 'desc' | 'asc'
}

/** The `BankTransactionFilter` the feed sends: unset values left out. */
export function feedFilter(accountId: number, f: FeedFilterFields): Record<string, unknown> {
  const out: Record<string, unknown> = { bank_account_id: accountId, sort_direction: f.sort }
  if (f.status) out.reconciliation_status = f.status
  if (f.dateFrom) out.date_from = f.dateFrom
  if (f.dateTo) out.date_to = f.dateTo
  if (f.direction) out.amount_sign = f.direction
  return out
}

export type Period = 'this-month' | 'last-month' | 'this-quarter' | 'last-quarter' | 'this-year' | 'last-year'

export const PERIODS: ReadonlyArray<[Period, string]> = [
  ['this-month', 'This month'], ['last-month', 'Last month'], ['this-quarter', 'This quarter'],
  ['last-quarter', 'Last quarter'], ['this-year', 'This year'], ['last-year', 'Last year'],
]

/** The first and last calendar day of a period around the "YYYY-MM-DD" day `today`; quarters start in January, April, July and October. */
export function periodRange(period: Period, today: string): { from: string; to: string } {
  const [y, m] = today.split('-').map(Number)
  const span = (year: number, month0: number, months: number) => ({
    from: toIsoDate(new Date(year, month0, 1)), to: toIsoDate(new Date(year, month0 + months, 0)),
  })
  const q0 = Math.floor((m - 1) / 3) * 3
  switch (period) {
    case 'this-month': return span(y, m - 1, 1)
    case 'last-month': return span(y, m - 2, 1)
    case 'this-quarter': return span(y, q0, 3)
    case 'last-quarter': return span(y, q0 - 3, 3)
    case 'this-year': return span(y, 0, 12)
    case 'last-year': return span(y - 1, 0, 12)
  }
}

/** The description without its trailing words that hold a digit, one word always kept: "COFFEE SHOP 0412" -> "COFFEE SHOP". */
export function ruleTextFor(description: string): string {
  const words = (description ?? '').split(/\s+/).filter((w) => w !== '')
  while (words.length > 1 && /\d/.test(words[words.length - 1])) words.pop()
  return words.join(' ')
}

/** The feed's line after a rules run: "Bank rules: 2 categorized, 1 filled in for review." */
export function feedRuleLine(p: RulePass): string {
  const parts: string[] = []
  if (p.categorized) parts.push(`${p.categorized} categorized`)
  if (p.suggested) parts.push(`${p.suggested} filled in for review`)
  if (p.failed?.length) parts.push(`${p.failed.length} couldn't be posted`)
  return parts.length ? `Bank rules: ${parts.join(', ')}.` : 'No unreviewed lines match a bank rule.'
}

/** Why a split cannot be posted for a line of `amount`, or null. */
export function splitRefusal(lines: SplitLine[], amount: number): string | null {
  if (lines.length < 2 || lines.some((l) => !l.account_id)) return 'A split needs at least two lines, each with an account.'
  const sum = roundCents(lines.reduce((s, l) => s + (Number(l.amount) || 0), 0))
  const size = Math.abs(amount)
  if (Math.abs(sum - size) >= 0.005) return `The split lines add up to ${formatPlainAmount(sum)}, not the ${formatPlainAmount(size)} of the line.`
  return null
}

/**
 * What stands between a bank line of `lineAmount` and a match candidate whose
 * entry moves `entryAmount` through the bank (both signed, money in
 * positive): null when they agree to the cent, else the difference in cents
 * as a positive number of dollars. A line is matched only to its own amount.
 */
export function matchDifference(lineAmount: number, entryAmount: number): number | null {
  const cents = Math.round(roundCents(lineAmount) * 100) - Math.round(roundCents(entryAmount) * 100)
  return cents === 0 ? null : Math.abs(cents) / 100
}

/** The colour of a match score: green from 0.8, yellow from 0.5, red below. */
export function matchTone(score: number): 'green' | 'yellow' | 'red' {
  return score >= 0.8 ? 'green' : score >= 0.5 ? 'yellow' : 'red'
}

/** The journal entry form's query for a new entry from a bank line. */
export function journalEntryQuery(
  line: { id: number; transaction_date: string; description: string; amount: number },
  ledgerAccountId: number,
): Record<string, string> {
  return {
    bank_transaction_id: String(line.id), date: line.transaction_date, description: line.description,
    amount: String(Math.abs(line.amount)), account_id: String(ledgerAccountId), is_debit: line.amount >= 0 ? 'true' : 'false',
  }
}

/** "1 transaction matched but not yet confirmed" / "3 transactions …". */
export function matchedNotice(n: number): string {
  return `${n} ${n === 1 ? 'transaction' : 'transactions'} matched but not yet confirmed`
}

export const FEED_STATUS_LABEL: Readonly<Record<string, string>> = {
  unreconciled: 'Unreconciled', matched: 'Matched', reconciled: 'Reconciled', excluded: 'Excluded',
}

/** A party's name as the pickers show it: company, else name, else first and last name. */
export function partyName(p: Record<string, unknown>): string {
  const t = (k: string) => (typeof p[k] === 'string' ? (p[k] as string) : '')
  return t('company_name') || t('name') || [t('first_name'), t('last_name')].filter(Boolean).join(' ') || t('display_name')
}
