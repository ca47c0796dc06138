// The computed columns of the comparative statements: the change and percentage
// against the second column, or a total across the columns. Rounding here goes
// to the nearest cent with halves upward (toward positive infinity).

export type ComparativeReportKind = 'pl' | 'bs'
export type ComparativeMode = 'months' | 'quarters' | 'prior_year' | 'prior_period'

export interface ComparativeLine {
  account_number: string
  account_name: string
  values: number[]
}

export interface ComparativeSection {
  key: string
  title: string
  lines: ComparativeLine[]
  totals: number[]
}

export interface ComparativeReply {
  columns: { label: string }[]
  sections: ComparativeSection[]
  subtotals: Record<string, number[]>
  basis: string
  class_id?: number | null
}

const v = (values: number[], i: number) => (typeof values[i] === 'number' && Number.isFinite(values[i]) ? values[i] : 0)

/** Change and % columns: exactly two columns, on the balance sheet or against an earlier period. */
export function hasChangeColumns(reply: ComparativeReply, report: ComparativeReportKind, mode: ComparativeMode): boolean {
  return reply.columns.length === 2 && (report === 'bs' || mode.startsWith('prior'))
}

/** A Total column: the profit and loss with more than one column and no change columns. */
export function hasTotalColumn(reply: ComparativeReply, report: ComparativeReportKind, mode: ComparativeMode): boolean {
  return report === 'pl' && reply.columns.length > 1 && !hasChangeColumns(reply, report, mode)
}

/** Cents with halves upward, after dropping the binary representation error
 * (1.005 - 0 is 1.00499999... and still rounds to 1.01); never -0. */
function roundHalfUp(x: number): number {
  const r = Math.round(Math.round(x * 100 * 1e9) / 1e9) / 100
  return r === 0 ? 0 : r
}

export function changeOf(values: number[]): number {
  return roundHalfUp(v(values, 0) - v(values, 1))
}

/** The change as a percentage of the earlier value with one decimal and "%"; "" when the earlier value is 0. */
export function percentOf(values: number[]): string {
  const before = v(values, 1)
  if (Math.abs(before) < 0.005) return ''
  return `${(((v(values, 0) - before) / Math.abs(before)) * 100).toFixed(1)}%`
}

export function totalOf(values: number[]): number {
  let sum = 0
  for (let i = 0; i < values.length; i++) sum += v(values, i)
  return roundHalfUp(sum)
}

export type ComparativeRow =
  | { kind: 'heading'; label: string }
  | { kind: 'line'; label: string; accountNumber: string; values: number[] }
  | { kind: 'total'; label: string; values: number[] }

function section(reply: ComparativeReply, key: string) {
  return reply.sections.find((s) => s.key === key)
}

/**
 * The table rows in statement order. The income section always shows; any
 * other section shows only with lines; a subtotal the reply lacks is left out.
 */
export function comparativeRows(reply: ComparativeReply, report: ComparativeReportKind): ComparativeRow[] {
  const rows: ComparativeRow[] = []
  const addSection = (key: string, totalLabel: string, always = false) => {
    const s = section(reply, key)
    if (!s || (!always && s.lines.length === 0)) {
      if (!always) return false
    }
    rows.push({ kind: 'heading', label: s?.title ?? 'Income' })
    for (const l of s?.lines ?? []) {
      rows.push({ kind: 'line', label: `${(l.account_number ?? '').trim()} ${(l.account_name ?? '').trim()}`.trim(), accountNumber: l.account_number, values: l.values })
    }
    rows.push({ kind: 'total', label: totalLabel, values: s?.totals ?? [] })
    return true
  }
  const addSubtotal = (key: string, label: string) => {
    const s = reply.subtotals?.[key]
    if (s) rows.push({ kind: 'total', label, values: s })
  }
  if (report === 'pl') {
    addSection('income', 'Total Income', true)
    if (addSection('cogs', 'Total Cost of Goods Sold')) addSubtotal('gross_profit', 'Gross Profit')
    addSection('expenses', 'Total Expenses')
    addSubtotal('net_operating_income', 'Net Operating Income')
    addSection('other_income', 'Total Other Income')
    addSubtotal('net_income', 'Net Income')
  } else {
    addSection('assets', 'Total Assets')
    addSection('liabilities', 'Total Liabilities')
    addSection('equity', 'Total Equity')
    addSubtotal('liabilities_and_equity', 'Total Liabilities and Equity')
  }
  return rows
}
