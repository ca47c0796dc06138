import { describe, expect, it } from 'vitest'
import {
  US_STATES, defaultCompanySettings, einProblem, entityChangeQuestion, lateFeeResultText, nextNumberHint, nonprofitChartLines,
  reminderBullets, reminderResultText, withStartValues,
} from '../src/views/settings/company/settingsRules'

describe('entity type question', () => {
  it.each([
    ['llc', 'nonprofit', 'Your reports will be renamed to non-profit wording'],
    ['nonprofit', 'llc', 'Your reports will go back to ordinary business wording'],
    ['llc', 'partnership', null],
    ['nonprofit', 'nonprofit', null],
  ])('%s → %s', (from, to, opening) => {
    const q = entityChangeQuestion(from, to)
    if (opening === null) {
      expect(q).toBeNull()
      return
    }
    expect(q?.startsWith(`Change the entity type?\n\n${opening}`)).toBe(true)
    expect(q?.split('\n\n')).toHaveLength(3)
    expect(q?.endsWith('Nothing about the figures changes.')).toBe(true)
  })
})

describe('reminder bullets', () => {
  it.each([
    [3, '1, 7,,14', ['3 day(s) before the due date', '1 day(s) after the due date', '7 day(s) after the due date', '14 day(s) after the due date']],
    [0, '1, 7,,14', ['1 day(s) after the due date', '7 day(s) after the due date', '14 day(s) after the due date']],
    [2, ' , ', ['2 day(s) before the due date']],
    [0, '', []],
  ])('%i before, %j after', (before, after, want) => {
    expect(reminderBullets(before, after)).toEqual(want)
  })
})

describe('manual action results', () => {
  it.each([
    [{ applied: 1, total_fees_applied: 3, skipped: [] }, 'Applied late fees to 1 invoice(s). Total fees: $3.00.'],
    [{ applied: 1, total_fees_applied: 2.675, skipped: [] }, 'Applied late fees to 1 invoice(s). Total fees: $2.68.'],
    [{ applied: 0, total_fees_applied: 0, skipped: [] }, 'No invoices required late fees as of 03/15/2026.'],
    [{ applied: 2, total_fees_applied: 27.5, skipped: ['INV-1002: in a closed period', 'INV-1007: disputed'] },
      'Applied late fees to 2 invoice(s). Total fees: $27.50. Not charged: INV-1002: in a closed period; INV-1007: disputed'],
  ])('late fees %j', (result, want) => {
    expect(lateFeeResultText(result, '03/15/2026')).toBe(want)
  })

  it.each([
    [{ sent: 0, failed: 0, results: [] }, 'No invoices required reminders at this time.'],
    [{ sent: 2, failed: 0, results: [] }, 'Emailed 2 reminder(s).'],
    [{ sent: 1, failed: 1, results: [
      { invoice_number: 'INV-1000', success: true, message: 'sent' },
      { invoice_number: 'INV-1001', success: false, message: 'No email address' },
    ] }, 'Emailed 1 reminder(s). Not sent — INV-1001: No email address'],
  ])('reminders %j', (result, want) => {
    expect(reminderResultText(result)).toBe(want)
  })
})

describe('nonprofit chart reply', () => {
  const none = { renamed: [], added: [], hidden: [], classes_added: [], left_alone: [] }

  it('lists each non-empty list with its heading', () => {
    expect(nonprofitChartLines({ ...none, renamed: ["Owner's Equity", 'Sales'], classes_added: ['Fundraising'], left_alone: ['Inventory'] }))
      .toEqual(["Renamed: Owner's Equity, Sales", 'Classes added: Fundraising', 'Left alone because they have been used: Inventory'])
  })

  it('says there is nothing to change when the first four lists are empty, still naming what was left alone', () => {
    expect(nonprofitChartLines(none)).toEqual(['Nothing to change — your chart is already set up this way.'])
    expect(nonprofitChartLines({ ...none, left_alone: ['Sales'] }))
      .toEqual(['Nothing to change — your chart is already set up this way.', 'Left alone because they have been used: Sales'])
  })
})

describe('settings record and lists', () => {
  it('the next-number hint joins prefix and number', () => {
    expect(nextNumberHint('invoice', 'INV-', 1005)).toBe(' Your next invoice will be INV-1005. This counter advances by one each time an invoice is created. ')
  })

  it('starts from the documented values and takes every stored member over them', () => {
    expect(defaultCompanySettings()).toMatchObject({
      id: 1, entity_type: 'sole_proprietorship', invoice_prefix: 'INV-', next_invoice_number: 1000, default_payment_terms: 30,
      reminder_days_after_due: '1,7,14', federal_depositor_status: null, late_fee_type: 'percent',
    })
    const loaded = withStartValues({ company_name: 'Hope Shelter', entity_type: 'nonprofit', state_employer_id: '12-3' })
    expect(loaded).toMatchObject({ company_name: 'Hope Shelter', entity_type: 'nonprofit', state_employer_id: '12-3', country: 'US' })
  })

  it('lists the 50 states and DC by name, DC after Delaware', () => {
    expect(US_STATES).toHaveLength(51)
    const names = US_STATES.map((s) => s.name)
    expect([...names].sort((a, b) => a.localeCompare(b))).toEqual(names)
    expect(names.indexOf('District of Columbia')).toBe(names.indexOf('Delaware') + 1)
    expect(new Set(US_STATES.map((s) => s.code)).size).toBe(51)
  })
})

describe('EIN as typed', () => {
  it.each([
    ['', true], ['  ', true], [null, true], ['12-3456789', true], ['123456789', true], [' 12-3456789 ', true],
    ['12345', false], ['12-34567890', false], ['12-345-6789', false], ['-123456789', false], ['123456789-', false],
    ['12 3456789', false], ['AB-3456789', false],
  ])('%j is %s', (text, fine) => {
    expect(einProblem(text as string | null)).toBe(fine ? '' : 'Enter the EIN as nine digits, such as 12-3456789, or leave it empty')
  })
})
