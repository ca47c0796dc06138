import { describe, expect, it } from 'vitest'
import {
  accountFromForm, balanceTone, balancesByAccount, categorySummaries, displayBalance, parentOptions, retireQuestion, toggledAccount,
  visibleAccounts, type Account,
} from '../src/stores/ledgerAccounts'
import { formatMoney, roundCents } from '../src/stores/ledgerFormat'

function acct(over: Partial<Account>): Account {
  return { id: 1, account_number: '1000', name: 'Cash', account_type_id: 1, category: 'asset', normal_balance: 'debit', is_active: true, current_balance: 0, ...over }
}

const cash = acct({ id: 1, current_balance: 500 })
const oldBank = acct({ id: 2, account_number: '1010', name: 'Old Bank', is_active: false, current_balance: 40 })
const payable = acct({ id: 3, account_number: '2000', name: 'Payable', category: 'liability', normal_balance: 'credit', current_balance: -300 })
const sales = acct({ id: 4, account_number: '4000', name: 'Sales', category: 'revenue', normal_balance: 'credit', current_balance: -9000 })
const rent = acct({ id: 5, account_number: '6000', name: 'Rent', category: 'expense', normal_balance: 'debit', current_balance: 1200 })
const all = [cash, oldBank, payable, sales, rent]

describe('chart of accounts balances', () => {
  it('every account shows the day\'s trial-balance figure while it is known', () => {
    const fiscal = new Map([[4, -2500], [1, 450]])
    expect(displayBalance(sales, fiscal)).toBe(-2500)
    expect(displayBalance(rent, fiscal)).toBe(0) // no entry this year
    expect(displayBalance(cash, fiscal)).toBe(450) // a later-dated line is not in today's balance
    expect(displayBalance(payable, fiscal)).toBe(0)
    expect(displayBalance(sales, null)).toBe(-9000)
    expect(displayBalance(rent, null)).toBe(1200)
  })

  it('the trial balance\'s rows become balances by account, adding up as the trial balance does', () => {
    const earnings = acct({ id: 6, account_number: '3200', name: 'Retained Earnings', category: 'equity', normal_balance: 'credit', current_balance: 0 })
    const chart = [...all, earnings]
    const rows = [
      { account_number: '1000', debit_balance: 5366.5, credit_balance: 0 },
      { account_number: '2000', debit_balance: 0, credit_balance: 750 },
      { account_number: '3200', debit_balance: 6366.5, credit_balance: 0 }, // last fiscal year's loss
      { account_number: '4000', debit_balance: 0, credit_balance: 10983 },
      { account_number: '9999', debit_balance: 1, credit_balance: 0 }, // not in the chart
    ]
    const byId = balancesByAccount(chart, rows)
    expect([...byId.entries()]).toEqual([[1, 5366.5], [3, -750], [6, 6366.5], [4, -10983]])
    expect(displayBalance(earnings, byId)).toBe(6366.5)
    const shown = chart.reduce((s, a) => s + displayBalance(a, byId), 0)
    expect(Math.round(shown * 100)).toBe(0)
  })

  it.each([
    ['liability with a credit balance', payable, -300, 'normal'],
    ['asset with a credit balance', cash, -20, 'against'],
    ['asset with a debit balance', cash, 20, 'normal'],
    ['liability with a debit balance', payable, 5, 'against'],
    ['zero balance', cash, 0, 'zero'],
    ['less than half a cent', payable, -0.004, 'zero'],
  ])('%s is drawn %s', (_label, a, balance, tone) => {
    expect(balanceTone(a, balance)).toBe(tone)
  })

  it('summary cards total every account of a category while "shown" counts the listed rows', () => {
    const visible = visibleAccounts(all, 'asset', false)
    expect(visible.map((a) => a.id)).toEqual([1])
    const cards = categorySummaries(all, visible, null)
    expect(cards.map((c) => c.category)).toEqual(['asset', 'liability', 'equity', 'revenue', 'expense'])
    expect(cards[0]).toEqual({ category: 'asset', total: 540, shown: 1 })
    expect(cards[1]).toEqual({ category: 'liability', total: 300, shown: 0 })
    expect(cards[3].total).toBe(9000)
  })

  it('lists inactive accounts only on request, in the command order', () => {
    expect(visibleAccounts(all, null, false).map((a) => a.id)).toEqual([1, 3, 4, 5])
    expect(visibleAccounts(all, null, true).map((a) => a.id)).toEqual([1, 2, 3, 4, 5])
  })
})

describe('account form', () => {
  it('offers neither the account itself nor inactive accounts as parent', () => {
    expect(parentOptions(all, 1).map((a) => a.id)).toEqual([3, 4, 5])
    expect(parentOptions(all, null).map((a) => a.id)).toEqual([1, 3, 4, 5])
  })

  it('saves the type as a number and keeps a built-in account built-in', () => {
    const form = { id: 9, account_number: '1200', name: 'AR', account_type_id: '3' as unknown as number, parent_account_id: null, description: '', is_active: true }
    expect(accountFromForm(form, acct({ is_system_account: true }))).toMatchObject({ account_type_id: 3, is_system_account: true })
    expect(accountFromForm({ ...form, id: null }, null).is_system_account).toBe(false)
  })

  it('a save of a stored account carries the version of the fields its form read; a new one none', () => {
    const form = { id: 9, account_number: '1200', name: 'AR', account_type_id: 3, parent_account_id: null, description: '', is_active: true }
    expect(accountFromForm(form, acct({ row_version: 4_503_599_627_370_495 })).row_version).toBe(4_503_599_627_370_495)
    expect(toggledAccount(acct({ row_version: 17 })).row_version).toBe(17)
    expect(accountFromForm({ ...form, id: null }, null)).not.toHaveProperty('row_version')
  })

  it('retiring flips the flag and fills missing parent and description', () => {
    const t = toggledAccount(acct({ parent_account_id: undefined, description: undefined }))
    expect(t).toMatchObject({ is_active: false, parent_account_id: null, description: '', is_system_account: false })
    expect(toggledAccount(oldBank).is_active).toBe(true)
    expect(retireQuestion(acct({ is_system_account: true }))).toMatch(/^Hide 1000 - Cash\?\n\nIt will stop appearing.*reappear on its own rather than fail\.$/)
    expect(retireQuestion(cash)).toMatch(/^Deactivate 1000 - Cash\?\n\n.*turn it back on any time\.$/)
  })
})

describe('money display', () => {
  it.each([
    [1.005, 1.01],
    [-1.005, -1.01],
    [2.675, 2.68],
    [0.125, 0.13],
    [-0.001, 0],
  ])('%d rounds to %d, halves away from zero', (x, r) => {
    expect(roundCents(x)).toBe(r)
  })
  it('formats US currency', () => {
    expect(formatMoney(1234.5)).toBe('$1,234.50')
    expect(formatMoney(-0.004)).toBe('$0.00')
    expect(formatMoney(undefined)).toBe('$0.00')
  })
})
