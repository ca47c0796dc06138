import { describe, expect, it } from 'vitest'
import { changedFieldNames, withWhatChanged } from '../src/stores/staleSaveWords'
import { BridgeError } from '../src/bridge/bridgeError'

const REFUSAL =
  'This record changed while you were editing — someone else saved it first. Reload to see the latest before saving again.'

// [kind, the record as its form read it, the record as stored now, what the refusal names]
type Case = [string, Record<string, unknown>, Record<string, unknown>, string[]]
const INVOICE = { id: 4, invoice_number: 'INV-1001', status: 'sent', total: 30, amount_paid: 0, balance_due: 30,
  journal_entry_id: 17, row_version: 3, updated_at: '2026-03-03 10:00:00', notes: '' }
const CASES: Case[] = [
  ['invoice', INVOICE, { ...INVOICE, status: 'void', balance_due: 0, journal_entry_id: 18, invoice_number: 'INV-1001-VOID',
    row_version: 4, updated_at: '2026-03-03 10:05:00' }, ['it was voided', 'Number (now INV-1001-VOID)', 'Balance due (now $0.00)']],
  ['invoice', INVOICE, { ...INVOICE, status: 'partial', amount_paid: 12.5, balance_due: 17.5, row_version: 4 },
    ['a payment of $12.50 came in', 'Status (now Partial)', 'Balance due (now $17.50)']],
  ['invoice', INVOICE, { ...INVOICE, invoice_number: 'INV-2001', notes: 'Call first', standing: 'x' },
    ['Number (now INV-2001)', 'Notes']],
  ['bill', { id: 2, bill_number: 'B-1', status: 'unpaid', amount_paid: 0, balance_due: 40, vendor_id: 3 },
    { id: 2, bill_number: 'B-1', status: 'paid', amount_paid: 40, balance_due: 0, vendor_id: 5 },
    ['a payment of $40.00 was made', 'Status (now Paid)', 'Balance due (now $0.00)', 'Vendor']],
  ['estimate', { id: 1, estimate_number: 'E-1', expiry_date: '2026-04-01', converted_to_invoice_id: null, status: 'sent' },
    { id: 1, estimate_number: 'E-1', expiry_date: '2026-05-01', converted_to_invoice_id: 9, status: 'converted' },
    ['Expiry date', 'Status (now Converted)']],
  ['customer', { id: 1, phone: '1', billing_city: 'A', billing_state: 'OR', tax_rate_id: 1, row_version: 1 },
    { id: 1, phone: '2', billing_city: 'B', billing_state: 'WA', tax_rate_id: 2, row_version: 2 },
    ['Phone', 'Billing address', 'Tax rate']],
  ['vendor', { id: 1, is_1099_eligible: false, default_expense_account_id: 4, has_tax_id: false },
    { id: 1, is_1099_eligible: true, default_expense_account_id: 6, has_tax_id: true }, ['1099 vendor', 'Default expense account']],
  ['product', { id: 1, unit_price: 6, income_account_id: 1, sku: 'R' }, { id: 1, unit_price: 8.25, income_account_id: 1, sku: 'R2' },
    ['Price (now $8.25)', 'SKU']],
  ['company_settings', { id: 1, company_name: 'A', tax_id: '1', late_fee_grace_days: 5, updated_at: 'x' },
    { id: 1, company_name: 'B', tax_id: '2', late_fee_grace_days: 7, updated_at: 'y' },
    ['Company name', 'Tax ID (EIN)', 'Late fee grace days']],
  ['entry', { id: 1, description: 'Float', lines: [{ id: 1, debit_amount: 5 }], journal_entry_id: 1 },
    { id: 1, description: 'Float', lines: [{ id: 2, debit_amount: 6 }], journal_entry_id: 1 }, ['Lines']],
  ['register_entry', { id: 9, check_number: '1042', amount: 50, payee: 'Mill', voided: false, category_account_name: 'Rent' },
    { id: 9, check_number: '1043', amount: 0, payee: 'Mill', voided: true, category_account_name: 'Rent (old)' },
    ['it was voided', 'Check number (now 1043)', 'Amount (now $0.00)']],
  ['sales_order', { id: 3, expected_date: '2026-04-01', freight_amount: 0 }, { id: 3, expected_date: '2026-04-09', freight_amount: 12 },
    ['Expected date', 'Freight / delivery (now $12.00)']],
  ['payment_settings', { id: 1, stripe_enabled: false, stripe_payout_account_id: 3 },
    { id: 1, stripe_enabled: true, stripe_payout_account_id: 4 }, ['Stripe enabled']],
]

describe('what a refused save says changed', () => {
  it('names each kind of record\'s changes in its form\'s words, never its internal columns', () => {
    for (const [kind, read, stored, words] of CASES) {
      const said = changedFieldNames(read, stored, kind)
      expect(said, `${kind}: ${JSON.stringify(stored)}`).toEqual(words)
      for (const w of said) expect(w, `${kind} names an internal column`).not.toMatch(/_|\bid\b|[Rr]ow version|[Uu]pdated at|[Ss]tanding|[Jj]ournal entry/)
    }
  })

  it('adds the words to the refusal, from the record read again, keeping the failure\'s kind', async () => {
    const read = { id: 1, company_name: 'A', row_version: 1 }
    const again = async () => ({ id: 1, company_name: 'B', row_version: 2 })
    const said = await withWhatChanged(new BridgeError('stale', REFUSAL), read, again, 'company_settings')
    expect(said).toBeInstanceOf(BridgeError)
    expect((said as BridgeError).message).toBe(`${REFUSAL} Changed since you opened it: Company name.`)
    expect(await withWhatChanged(`Business rule violation: ${REFUSAL}`, read, again, 'company_settings'))
      .toBe(`${REFUSAL} Changed since you opened it: Company name.`)
    // Another failure, a record that can't be read again, or nothing shown changed: as it came.
    const other = new Error('Validation error: Name is required')
    expect(await withWhatChanged(other, read, again, 'company_settings')).toBe(other)
    const stale = new Error(REFUSAL)
    expect(await withWhatChanged(stale, read, async () => { throw new Error('gone') }, 'company_settings')).toBe(stale)
    expect(await withWhatChanged(stale, read, async () => ({ ...read, row_version: 2, updated_at: 'now' }), 'company_settings')).toBe(stale)
    expect(await withWhatChanged(stale, null, again, 'company_settings')).toBe(stale)
  })
})
