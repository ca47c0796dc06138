import { describe, expect, it } from 'vitest'
import { changedFieldNames, keepRead, rowById, withWhatChanged } from '../src/stores/staleSaveWords'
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
  // Amounts in the record's own currency.
  ['invoice', { ...INVOICE, currency_code: 'EUR' }, { ...INVOICE, currency_code: 'EUR', status: 'paid', amount_paid: 30, balance_due: 0 },
    ['a payment of €30.00 came in', 'Status (now Paid)', 'Balance due (now €0.00)']],
  // A counter the program moves is said only where the form edits it (the Invoicing tab edits the invoice number's).
  ['company_settings', { id: 1, next_invoice_number: 1001, phone: '1' }, { id: 1, next_invoice_number: 1002, phone: '2' },
    ['Next invoice number', 'Phone']],
  ['bank_account', { id: 1, name: 'Chk', current_balance: 10, next_check_number: 101, ledger_account_id: 2 },
    { id: 1, name: 'Checking', current_balance: 99, next_check_number: 102, ledger_account_id: 3 },
    ['Account name', 'Linked ledger account']],
  ['account', { id: 1, account_number: '1000', current_balance: 5, parent_account_id: null, account_type_name: 'Asset' },
    { id: 1, account_number: '1010', current_balance: 9, parent_account_id: 4, account_type_name: 'Bank' },
    ['Account number', 'Parent account']],
  ['budget', { id: 1, name: 'B', total_spent: 0, net_actual: 0, lines: [{ id: 1, budgeted_amount: 5 }] },
    { id: 1, name: 'B2', total_spent: 8, net_actual: -8, lines: [{ id: 1, budgeted_amount: 6 }] }, ['Budget name', 'Lines']],
  ['class', { id: 1, parent_id: null, name: 'Ops' }, { id: 1, parent_id: 3, name: 'Ops' }, ['Parent class']],
  ['customer_contact', { id: 1, is_primary: false, customer_id: 2 }, { id: 1, is_primary: true, customer_id: 2 }, ['Primary contact']],
  ['recurring_invoice', { id: 1, next_run_date: '2026-04-01', last_run_date: null, template_data: '{}' },
    { id: 1, next_run_date: '2026-05-01', last_run_date: '2026-04-01', template_data: '{"a":1}' },
    ['Next invoice date', 'Invoice template']],
  ['recurring_bill', { id: 1, interval_count: 1, due_days: 10, total: 50, lines: [{ unit_price: 50 }] },
    { id: 1, interval_count: 2, due_days: 15, total: 60, lines: [{ unit_price: 60 }] }, ['Every', 'Due after (days)', 'Amount']],
  ['project', { id: 1, name: 'P', total_hours: 1, service_id: null }, { id: 1, name: 'Q', total_hours: 4, service_id: 2 },
    ['Project name', 'Service for billed time']],
  ['time_entry', { id: 1, duration_minutes: 30, billing_rate: 50, project_name: 'P' },
    { id: 1, duration_minutes: 45, billing_rate: 60, project_name: 'Q' }, ['Duration (minutes)']],
  ['tax_jurisdiction', { id: 1, tax_rate: 8, rate_updated_at: 'x' }, { id: 1, tax_rate: 8.25, rate_updated_at: 'y' }, ['Published rate']],
  ['tax_rate', { id: 1, rate: 8, is_default: false }, { id: 1, rate: 9, is_default: true }, ['Rate', 'Default tax rate']],
  ['local_tax_definition', { id: 1, default_rate: 0.01, display_order: 1 }, { id: 1, default_rate: 0.02, display_order: 2 }, ['Tax rate']],
  ['garnishment', { id: 1, amount: 100, max_percent: 25 }, { id: 1, amount: 120, max_percent: 50 },
    ['Amount per period (now $120.00)', 'CCPA max % of disposable']],
  ['direct_deposit_settings', { id: 1, odfi_routing: '1', complete: false, bank_account_id: 1 },
    { id: 1, odfi_routing: '2', complete: true, bank_account_id: 2 }, ['Bank routing number', 'Deposits paid from']],
  ['mileage_entry', { id: 1, distance: 10, total_amount: 7, vehicle_name: 'Van' },
    { id: 1, distance: 12, total_amount: 8.4, vehicle_name: 'Truck' }, ['Distance (miles)', 'Total amount (now $8.40)']],
  ['receipt', { id: 1, vendor_name: 'Mill', mime_type: 'a', receipt_date: '2026-01-01' },
    { id: 1, vendor_name: 'Mill Co', mime_type: 'b', receipt_date: '2026-01-02' }, ['Vendor name', 'Receipt date']],
  ['custom_report', { id: 1, definition: '{}', on_dashboard: false }, { id: 1, definition: '{"x":1}', on_dashboard: true },
    ['Report layout', 'On the dashboard']],
  ['email_template', { id: 1, template_type: 'invoice', body_html: 'a' }, { id: 1, template_type: 'invoice2', body_html: 'b' },
    ['HTML body']],
  ['order', { id: 1, po_number: 'PO-1', notes: '' }, { id: 1, po_number: 'PO-1-VOID', notes: 'x' },
    ['PO number (now PO-1-VOID)', 'Internal notes']],
  ['exchange_rate', { id: 1, rate: 1.1, from_currency_code: 'EUR' }, { id: 1, rate: 1.2, from_currency_code: 'GBP' },
    ['Exchange rate', 'From currency']],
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

  it('keeps the record as the form read it, so what the form typed since does not hide what another saved', async () => {
    // The form reads into the object it edits, and types the very name someone else then saves.
    const form = { id: 7, name: 'Van', notes: '', row_version: 1 }
    const kept = keepRead('vehicle')
    kept.keep(form)
    form.name = 'Truck'
    const again = async () => ({ id: 7, name: 'Truck', notes: '', row_version: 2 })
    expect(errorMessage(await kept.said(new Error(REFUSAL), again))).toBe(`${REFUSAL} Changed since you opened it: Name.`)
    // A new record (nothing kept) gets the refusal as it came.
    kept.keep(null)
    const stale = new Error(REFUSAL)
    expect(await kept.said(stale, again)).toBe(stale)
    // A record read from its list is read again from it, by id; one gone from it: nothing to compare.
    expect(await rowById(Promise.resolve([{ id: 6 }, { id: 7, name: 'Truck' }]), 7)).toEqual({ id: 7, name: 'Truck' })
    expect(await rowById(Promise.resolve([{ id: 6 }]), 7)).toBeNull()
  })
})

function errorMessage(e: unknown): string {
  return e instanceof Error ? e.message : String(e)
}
