import { afterEach, describe, expect, it, vi } from 'vitest'
import { formatCurrency } from '../src/composables/useMoneyFormat'
import {
  amountInWords, appendRegisterPage, blankSplit, countLine, exportFileName, registerPageArgs, registerQuery, registerTotalsArgs, queuedChecksArgs, REGISTER_PAGE, PREPARING_AFTER_MS, showMoreLabel, whenSlow, exportRows, shortcutAccount, splitStatus,
  splitsRecordable, voidTarget, type RegisterRow, type SplitLine,
} from '../src/stores/bankRegister'
import {
  acceptedStatementFile, defaultFeeAccount, depositFigures, depositRecordable, feePayload, ruleInWords, ruleRunLine,
  newRule, type FeeLine, type UndepositedItem,
} from '../src/stores/bankStatements'
import { isBalanced, reopenableId, shownBalance, clearedLabels, tieLine, type Reconciliation } from '../src/stores/bankReconciliation'
import { emptyBankAccount, keptLedgerAccount, openingBalanceFailure, postsOpeningBalance, submitBankAccount } from '../src/stores/bankAccounts'

describe('amount in words', () => {
  it.each([
    [1234.56, 'One Thousand Two Hundred Thirty-Four and 56/100'],
    [0.5, 'Zero and 50/100'],
    [2000000, 'Two Million and 00/100'],
    [19.07, 'Nineteen and 07/100'],
    [1000001.1, 'One Million One and 10/100'],
    [40, 'Forty and 00/100'],
    [3000000999.99, 'Three Billion Nine Hundred Ninety-Nine and 99/100'],
    [1.005, 'One and 01/100'],
    [2.675, 'Two and 68/100'],
  ])('%s reads %s', (amount, words) => {
    expect(amountInWords(amount)).toBe(words)
  })
})

const lines = (...amounts: number[]): SplitLine[] => amounts.map((a, i) => ({ ...blankSplit(a), account_id: 10 + i }))

describe('split lines status', () => {
  it.each([
    [[60, 40], 100, 'Adds up', true],
    [[60, 39.99], 100, '0.01 left to assign', false],
    [[120, 0], 100, '20.00 too much', false],
    [[0.1, 0.2], 0.3, 'Adds up', true],
    [[150, -50], 100, 'Adds up', true],
  ])('%j of %s: %s', (amounts, total, text, ok) => {
    expect(splitStatus(lines(...amounts), total).text).toBe(text)
    expect(splitsRecordable(lines(...amounts), total)).toBe(ok && amounts.every((a) => a !== 0))
  })
  it('needs an account on every line and two lines', () => {
    expect(splitsRecordable([{ ...blankSplit(60), account_id: 1 }, blankSplit(40)], 100)).toBe(false)
    expect(splitsRecordable(lines(100), 100)).toBe(false)
  })
})

function row(p: Partial<RegisterRow>): RegisterRow {
  return {
    journal_entry_id: 1, date: '2026-01-01', description: '', category: '', payment: 0, deposit: 0, cleared: false, balance: 0,
    voided: false, to_print: false, document_kind: 'register', document_id: 0, source_type: 'bank_register', ...p,
  }
}

describe('register search, sort and count line', () => {
  it('asks the program for the filter and the order, and nothing for the plain register', () => {
    const none = { search: '', from: '', to: '', show: 'all' as const }
    expect(registerQuery(none, 'date', 'desc')).toBeNull()
    expect(registerQuery({ ...none, search: '  rent ' }, 'date', 'desc')).toEqual({ search: 'rent', from: '', to: '', show: 'all', sort: 'date', dir: 'desc' })
    expect(registerQuery(none, 'payee', 'asc')).toEqual({ search: '', from: '', to: '', show: 'all', sort: 'payee', dir: 'asc' })
    expect(registerQuery({ ...none, from: '2026-01-01', show: 'uncleared' }, 'date', 'asc')?.show).toBe('uncleared')
    const q = registerQuery(none, 'payment', 'desc')
    expect(registerPageArgs(4, 200, REGISTER_PAGE, q)).toEqual({ bankAccountId: 4, limit: REGISTER_PAGE, offset: 200, query: q })
    expect(queuedChecksArgs(4)).toEqual({ bankAccountId: 4, limit: 0, query: { search: '', from: '', to: '', show: 'to_print', sort: 'date', dir: 'desc' } })
  })
  it('the count line of a filter is the program\'s totals over every match, and none while they are not in', () => {
    const totals = { lines: 3146, payments: 1234.5, deposits: 0, entries: 200000 }
    expect(countLine(3, false, 'payment', formatCurrency)).toBe('3 entries · sorted by payment, so the running balance is hidden')
    expect(countLine(3, false, 'date', formatCurrency)).toBe('3 entries')
    expect(countLine(200, true, 'date', formatCurrency, 200, 'newest', totals))
      .toBe('3146 of 200000 entries · payments $1,234.50 · deposits $0.00 · newest 200 loaded, more as you scroll')
    expect(countLine(1, true, 'date', formatCurrency, false, 'newest', { lines: 1, payments: 0, deposits: 3, entries: 230 }))
      .toBe('1 of 230 entries · payments $0.00 · deposits $3.00')
    expect(countLine(200, true, 'payee', formatCurrency, 200, 'first', null))
      .toBe('Matching entries · sorted by payee, so the running balance is hidden · first 200 loaded, more as you scroll')
    expect(countLine(200, false, 'payee', formatCurrency, 200, 'first'))
      .toBe('200 entries · sorted by payee, so the running balance is hidden · first 200 loaded, more as you scroll')
    // Unfiltered, the register's own line count once the program gives it.
    expect(countLine(200, false, 'date', formatCurrency, 200, 'newest', { lines: 230, payments: 10, deposits: 20, entries: 230 }))
      .toBe('230 entries · newest 200 loaded, more as you scroll')
  })
  it('a filter asks its matches a page at a time and its totals with the same query', () => {
    const q = registerQuery({ search: 'rent', from: '2026-01-01', to: '', show: 'payments' }, 'date', 'desc')!
    expect(registerPageArgs(4, 0, REGISTER_PAGE, q)).toEqual({ bankAccountId: 4, limit: REGISTER_PAGE, offset: 0, query: q })
    expect(registerPageArgs(4, 400, REGISTER_PAGE, q)).toEqual({ bankAccountId: 4, limit: REGISTER_PAGE, offset: 400, query: q })
    expect(registerTotalsArgs(4, q)).toEqual({ bankAccountId: 4, query: q })
  })
  it.each([
    [200, 200, false, { lines: 3146, payments: 0, deposits: 0, entries: 9000 }, 'Show more (2946 more)'],
    [400, 400, false, null, 'Show more'],
    [200, 230, true, null, 'Show more (30 more)'],
    [200, 200, false, { lines: 200, payments: 0, deposits: 0, entries: 9000 }, 'Show more'],
  ] as const)('Show more after %i shown of %i loaded (all in: %s)', (shown, loaded, complete, totals, label) => {
    expect(showMoreLabel(shown, loaded, complete, totals)).toBe(label)
  })
  it('the register loads page after page, newest first, until a short page', () => {
    expect(registerPageArgs(4, 0)).toEqual({ bankAccountId: 4, limit: REGISTER_PAGE, offset: 0 })
    expect(registerPageArgs(4, 400)).toEqual({ bankAccountId: 4, limit: REGISTER_PAGE, offset: 400 })
    const page = (from: number, n: number) => Array.from({ length: n }, (_, i) => row({ journal_entry_id: from - i }))
    const first = appendRegisterPage([], page(1000, REGISTER_PAGE))
    expect(first.complete).toBe(false)
    const second = appendRegisterPage(first.rows, page(800, 30))
    expect(second.complete).toBe(true)
    expect(second.rows.map((r) => r.journal_entry_id).slice(REGISTER_PAGE - 1, REGISTER_PAGE + 1)).toEqual([801, 800])
    expect(second.rows).toHaveLength(REGISTER_PAGE + 30)
    expect(countLine(230, false, 'date', formatCurrency, 2400)).toBe('230 entries · newest 2,400 loaded, more as you scroll')
  })
  it('a voided row offers no void', () => {
    expect(voidTarget(row({ payment: 10 }))).toEqual({ kind: 'register', id: 1 })
    expect(voidTarget(row({ payment: 10, voided: true }))).toBeNull()
    expect(voidTarget(row({ deposit: 10 }))).toBeNull()
    expect(voidTarget(row({ payment: 10, document_kind: 'bill', source_type: 'bill_payment', source_id: 7 }))).toEqual({ kind: 'bill_payment', id: 7 })
  })
  it.each([
    ['Operating', 'csv', 'Operating-register.csv'],
    ['Main St. Checking (old)', 'ods', 'Main-St-Checking-old--register.ods'],
    ['a_b-c  d', 'csv', 'a_b-c-d-register.csv'],
  ] as const)('export file of %s', (name, ext, file) => {
    expect(exportFileName(name, ext)).toBe(file)
  })
  it('export rows drop the balance when not sorted by date', () => {
    const rows = exportRows('Ops', [row({ reference: '1001', payee: 'X', voided: true, payment: 100, balance: -100, cleared: true })], false)
    expect(rows[0]).toEqual({ cells: ['Ops — Register'], bold: true })
    expect(rows[3].cells).toEqual(['2026-01-01', '1001', 'VOID X', '', '', '100.00', '', 'Yes', ''])
  })
  it.each([
    [[3, 5], '5', 5],
    [[3, 5], '9', null],
    [[3], '9', 3],
    [[3], null, 3],
  ])('shortcut of %j remembering %s opens %s', (ids, remembered, want) => {
    expect(shortcutAccount(ids, remembered)).toBe(want)
  })
})

describe('bank rules in words', () => {
  it.each([
    [{ direction: 'out', match_text: 'RENT', amount_max: 50 }, 'Money out whose description contains “RENT”, at most $50.00'],
    [{ direction: 'in', match_type: 'equals', match_text: 'X', amount_min: 10 }, 'Money in whose description is “X”, at least $10.00'],
    [{ direction: 'any', match_type: 'starts_with', match_text: 'SQ', amount_min: 1, amount_max: 2 }, 'Any line whose description starts with “SQ”, $1.00–$2.00'],
  ])('%j', (p, words) => {
    expect(ruleInWords({ ...newRule(), ...p })).toBe(words)
  })
  it.each([
    [{ categorized: 1, suggested: 0, failed: [] }, '1 line categorized.'],
    [{ categorized: 2, suggested: 3, failed: ['closed'] }, "2 lines categorized; 3 filled in for review; 1 couldn't be posted (closed)."],
    [{ categorized: 0, suggested: 0, failed: [] }, 'No unreviewed bank lines match a rule.'],
  ])('run result %j', (p, line) => {
    expect(ruleRunLine(p)).toBe(line)
  })
})

describe('deposits', () => {
  const items: UndepositedItem[] = [
    { source_type: 'payment', source_id: 1, date: '2026-01-01', amount: 200 },
    { source_type: 'receipt', source_id: 2, date: '2026-01-02', amount: 100 },
  ]
  const all = new Set(['payment:1', 'receipt:2'])
  it.each([
    [[{ account_id: 9, amount: 9, memo: '' }], 291, true],
    [[{ account_id: 9, amount: 300, memo: '' }], 0, false],
    [[{ account_id: null, amount: 0, memo: '' }], 300, true],
    [[{ account_id: null, amount: 5, memo: '' }], 295, false],
  ])('fees %j give net %s', (fees: FeeLine[], net, ok) => {
    const f = depositFigures(items, all, fees)
    expect(f.net).toBe(net)
    expect(depositRecordable(3, 2, fees, f.net)).toBe(ok)
  })
  it('sends only the fee lines with an amount and an account', () => {
    expect(feePayload([{ account_id: null, amount: 0, memo: '' }, { account_id: 4, amount: 9, memo: ' card ' }])).toEqual([{ account_id: 4, amount: 9, memo: 'card' }])
  })
  it.each([
    ['7', 7],
    ['99', 8],
    [null, 8],
  ])('remembered fee account %s gives %s', (remembered, want) => {
    const choices = [{ id: 7, name: 'Office' }, { id: 8, name: 'Merchant Fees' }]
    expect(defaultFeeAccount(choices, remembered)).toBe(want)
  })
})

describe('statement import files', () => {
  it.each([['x.txt', false], ['X.OFX', true], ['a.b.qfx', true], ['bank.csv', true], ['csv', false]])('%s', (name, ok) => {
    expect(acceptedStatementFile(name)).toBe(ok)
  })
})

describe('reconciliation', () => {
  it.each([[0.004, true], [-0.004, true], [0.005, false], [0, true]])('difference %s balanced %s', (d, ok) => {
    expect(isBalanced(d)).toBe(ok)
  })
  it('only the latest finalized, by date then id, may be reopened', () => {
    const r = (id: number, statement_date: string, status = 'finalized') =>
      ({ id, statement_date, status, bank_account_id: 1, statement_ending_balance: 0, beginning_balance: 0, owed_orientation: false }) as Reconciliation
    expect(reopenableId([r(1, '2026-01-31'), r(2, '2026-02-28'), r(3, '2026-03-31', 'draft')])).toBe(2)
    expect(reopenableId([r(5, '2026-02-28'), r(4, '2026-02-28')])).toBe(5)
    expect(reopenableId([r(3, '2026-03-31', 'draft')])).toBeNull()
  })
  it('a liability shows its balances flipped and its own labels', () => {
    expect(formatCurrency(shownBalance(-500, true))).toBe('$500.00')
    expect(shownBalance(-500, false)).toBe(-500)
    expect(clearedLabels(true)).toEqual({ deposits: 'Payments made', payments: 'Charges' })
  })
  it('the tie-out line', () => {
    expect(tieLine(1000, 990, formatCurrency)).toEqual({ ok: false, text: 'Off by $10.00 — investigate unrecorded items.' })
    expect(tieLine(1000, 1000.004, formatCurrency).ok).toBe(true)
  })
})

describe('bank account form', () => {
  it.each([[0.004, false], [0.01, true], [-20, true], [0, false]])('opening balance %s posts %s', (amount, posts) => {
    expect(postsOpeningBalance(amount)).toBe(posts)
  })
  it('switching to a card clears an asset ledger account', () => {
    const chart = [{ id: 1, account_number: '1010', name: 'Checking', category: 'asset' }, { id: 2, account_number: '2100', name: 'Card', category: 'Liability' }]
    expect(keptLedgerAccount(chart, 'credit_card', 1)).toBe(0)
    expect(keptLedgerAccount(chart, 'credit_card', 2)).toBe(2)
    expect(openingBalanceFailure('Closed period.')).toContain("wasn't posted: Closed period. Set it under")
  })
})

describe('a new bank account whose opening balance is refused', () => {
  afterEach(() => vi.unstubAllGlobals())
  it('becomes an edit of the created account, and the retry posts only the opening balance', async () => {
    let refuse = true
    const invoke = vi.fn(async (name: string, _args?: unknown) => {
      if (name === 'create_bank_account') return { id: 41 }
      if (name === 'set_opening_balance' && refuse) throw new Error('The books are closed through 2025-12-31.')
      return null
    })
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
    const form = { ...emptyBankAccount(), name: 'Operating', ledger_account_id: 5, current_balance: 1200 }
    const first = await submitBankAccount({ editingId: 0, openingPending: false }, form, '2025-12-31')
    expect(first.state).toEqual({ editingId: 41, openingPending: true })
    expect(first.error).toBe(openingBalanceFailure('The books are closed through 2025-12-31.'))
    refuse = false
    const retry = await submitBankAccount(first.state, form, '2025-12-31')
    expect(retry.error).toBeNull()
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(['create_bank_account', 'set_opening_balance', 'set_opening_balance'])
    expect(invoke.mock.calls[2][1]).toEqual({ accountId: 5, date: '2025-12-31', amount: 1200 })
  })
  it.each([[0.004, ['create_bank_account']], [0.01, ['create_bank_account', 'set_opening_balance']]])('balance %s sends %j', async (balance, calls) => {
    const invoke = vi.fn(async (name: string) => (name === 'create_bank_account' ? { id: 2 } : null))
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
    const out = await submitBankAccount({ editingId: 0, openingPending: false }, { ...emptyBankAccount(), name: 'A', ledger_account_id: 3, current_balance: balance }, '2025-12-31')
    expect(out.error).toBeNull()
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(calls)
  })
  it('without a ledger account sends nothing', async () => {
    const invoke = vi.fn()
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
    const out = await submitBankAccount({ editingId: 0, openingPending: false }, emptyBankAccount(), '2025-12-31')
    expect(out.error).toBe('Please select a ledger account')
    expect(invoke).not.toHaveBeenCalled()
  })
})

describe('the register being prepared', () => {
  afterEach(() => vi.useRealTimers())
  it('is said only of a page that is slow to come, once, and never after the page came', () => {
    vi.useFakeTimers()
    const said: string[] = []
    const slowCancel = whenSlow(() => said.push('slow'))
    const quickCancel = whenSlow(() => said.push('quick'))
    vi.advanceTimersByTime(PREPARING_AFTER_MS - 1)
    quickCancel()
    vi.advanceTimersByTime(10 * PREPARING_AFTER_MS)
    slowCancel()
    expect(said).toEqual(['slow'])
  })
})
