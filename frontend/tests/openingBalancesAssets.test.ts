import { describe, expect, it } from 'vitest'
import {
  amountsReadAgain, readFigures,
  defaultStartDate, documentNumber, equityTargets, hasEquityToMove, mergeAmounts, otherAccountChoices,
  otherAccountRows, owedText, proposedStartDate, type OpeningAccountOption,
} from '../src/stores/openingBalances'
import {
  lifeMonths, methodSummary, newAsset, postedMessage, previewSentence, throughText, undoneMessage, yearsText,
} from '../src/stores/fixedAssets'

const acct = (id: number, number: string, over: Partial<OpeningAccountOption> = {}): OpeningAccountOption =>
  ({ id, account_number: number, name: `A${number}`, category: 'asset', system_role: null, is_active: true, ...over })

describe('opening balances page', () => {
  it('proposes December 31 of last year until the books have a start date', () => {
    expect(defaultStartDate('2026-12-15')).toBe('2025-12-31')
    expect(proposedStartDate(null, '2026-03-01')).toBe('2025-12-31')
    expect(proposedStartDate('2026-01-31', '2026-03-01')).toBe('2026-01-31')
  })

  it('fills the amounts from the reply and keeps what was typed for other accounts', () => {
    const merged = mergeAmounts({ 5: 12, 9: 40 }, [{ account_id: 9, account_number: '1300', name: 'P', amount: 35 }])
    expect(merged).toEqual({ 5: 12, 9: 35 })
  })

  it('never offers receivables, payables, undeposited funds, Opening Balance Equity or bank accounts in step 5', () => {
    const accounts = [
      acct(1, '1010'), acct(2, '1100', { system_role: 'accounts_receivable' }),
      acct(3, '2000', { system_role: 'accounts_payable' }), acct(4, '1050', { system_role: 'undeposited_funds' }),
      acct(5, '3900', { system_role: 'opening_balance_equity', category: 'equity' }), acct(6, '1500'),
      acct(7, '1520', { is_active: false }),
    ]
    const banks = [{ id: 1, name: 'Checking', ledger_account_id: 1, is_active: true }]
    expect(otherAccountChoices(accounts, banks).map((a) => a.id)).toEqual([6])
    expect(otherAccountRows([{ account_id: 1, account_number: '1010', name: 'C', amount: 5 },
      { account_id: 6, account_number: '1500', name: 'E', amount: 9 }], banks).map((r) => r.account_id)).toEqual([6])
  })

  it('moves only to other equity accounts, and only more than half a cent', () => {
    const accounts = [acct(5, '3900', { category: 'equity' }), acct(8, '3000', { category: 'equity' }), acct(9, '6000', { category: 'expense' })]
    expect(equityTargets(accounts, 5).map((a) => a.id)).toEqual([8])
    expect([hasEquityToMove(0.004), hasEquityToMove(-0.006), hasEquityToMove(12500)]).toEqual([false, true, true])
  })

  it('shows what is still owed and sends a trimmed number or null', () => {
    expect(owedText({ balance_due: 120.5 })).toBe('$120.50 still owed')
    expect(owedText({ balance_due: 0.004 })).toBe('Paid')
    expect([documentNumber('  '), documentNumber(' 1001 ')]).toEqual([null, '1001'])
  })
})

describe('fixed assets screen', () => {
  it('starts a new asset on 1500/1510/6600, 60 months, straight line, and 0 for a missing account', () => {
    const a = newAsset([{ id: 11, account_number: '1500' }, { id: 66, account_number: '6600' }], '2026-05-02')
    expect([a.asset_account_id, a.accumulated_account_id, a.expense_account_id]).toEqual([11, 0, 66])
    expect([a.useful_life_months, a.method, a.acquired_date, a.in_service_date]).toEqual([60, 'straight_line', '2026-05-02', '2026-05-02'])
  })

  it.each([
    [2.5, 'straight_line', 30, 'Straight line, 2.5 years'],
    [5, 'declining_balance', 60, 'Declining balance, 5 years'],
    [1.04, 'straight_line', 12, 'Straight line, 1 years'],
    [1.0417, 'straight_line', 13, 'Straight line, 1.1 years'],  // 12.5 months: halves upward
    [5, 'none', 0, 'Not depreciated'],
  ] as const)('a life of %s years (%s) is sent as %s months', (years, method, months, summary) => {
    expect(lifeMonths(years, method)).toBe(months)
    expect(methodSummary({ method, useful_life_months: months })).toBe(summary)
  })

  it('writes the texts of the list and its actions', () => {
    expect(yearsText(30)).toBe('2.5')
    expect(previewSentence([
      { period_end: '2026-01-31', amount: 400, accumulated: 400, book_value: 23600, posted: false },
      { period_end: '2030-12-31', amount: 400, accumulated: 24000, book_value: 0, posted: false },
    ])).toBe('$400.00 a month from 2026-01-31, ending 2030-12-31 at $0.00.')
    expect(postedMessage({ entries: [{ period_end: '2026-01-31' }], total: 400 }, '2026-01-31'))
      .toBe('Posted $400.00 of depreciation for 1 month, through 2026-01-31.')
    expect(postedMessage({ entries: [{ period_end: '2026-01-31' }, { period_end: '2026-02-28' }], total: 800 }, '2026-02-28'))
      .toBe('Posted $800.00 of depreciation for 2 months, through 2026-02-28.')
    expect(postedMessage({ entries: [], total: 0 }, '2026-02-28')).toBe('Depreciation is already posted through 2026-02-28.')
    expect(undoneMessage(null)).toBe('No depreciation has been posted.')
    expect(throughText({ status: 'disposed', disposed_date: '2026-03-01', depreciated_through: '2026-02-28' })).toBe('Disposed 2026-03-01')
    expect(throughText({ status: 'active', depreciated_through: null })).toBe('—')
  })
})

describe('opening balances read again after another user\'s change', () => {
  it('keeps an amount typed over the last read, and shows every other figure as now stored', () => {
    const row = (account_id: number, amount: number) => ({ account_id, account_number: String(1000 + account_id), name: `A${account_id}`, amount })
    // [last read: id, amount; shown now (what the fields hold); read again: id, amount; shown after]
    type Figures = Array<[number, number]>
    const cases: Array<[string, Figures, Record<number, number | string | null>, Figures, Record<number, number | string | null>]> = [
      ['untouched field takes the other user\'s figure', [[1, 100]], { 1: 100 }, [[1, 250]], { 1: 250 }],
      ['typed amount kept over the other user\'s figure', [[1, 100]], { 1: 175.5 }, [[1, 250]], { 1: 175.5 }],
      ['typed into an account with no figure yet', [], { 2: 40 }, [[1, 9]], { 1: 9, 2: 40 }],
      ['a field emptied by the person stays empty', [[1, 100]], { 1: '' }, [[1, 300]], { 1: '' }],
      ['an untouched figure removed elsewhere goes', [[1, 100]], { 1: 100 }, [], { 1: null }],
      ['the same amount typed as text is not typed over', [[1, 100]], { 1: '100.00' }, [[1, 120]], { 1: 120 }],
      ['one kept, one renewed, one new', [[1, 10], [2, 20]], { 1: 11, 2: 20 }, [[1, 15], [2, 25], [3, 30]], { 1: 11, 2: 25, 3: 30 }],
    ]
    for (const [name, last, shown, again, after] of cases) {
      const lastRead = readFigures(last.map(([id, a]) => row(id, a)))
      expect(amountsReadAgain(shown, lastRead, again.map(([id, a]) => row(id, a))), name).toEqual(after)
    }
  })
})
