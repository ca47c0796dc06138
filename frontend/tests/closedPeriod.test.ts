import { describe, expect, it } from 'vitest'
import { closedPeriodNotice, formRefusal, inClosedPeriod } from '../src/composables/closedPeriodWords'
import { headerButtons } from '../src/views/invoices/invoiceDetail'

describe('the closed period where a document opens', () => {
  it('holds a day on or before the closed-through date, and nothing when no period is closed', () => {
    expect([inClosedPeriod('2026-12-31', '2026-12-31'), inClosedPeriod('2027-01-01', '2026-12-31'),
      inClosedPeriod('2026-12-10T00:00:00', '2026-12-31'), inClosedPeriod('2026-12-10', null), inClosedPeriod(null, '2026-12-31')])
      .toEqual([true, false, true, false, false])
  })

  it('says nothing of an open date', () => {
    expect(closedPeriodNotice('posted', 'invoice', '2027-01-05', '2026-12-31', '2027-01-10')).toBe('')
  })

  it('names the document, its own date, what stays editable and the correction to make', () => {
    const posted = closedPeriodNotice('posted', 'invoice', '2026-12-10', '2026-12-31', '2027-01-10')
    expect(posted).toContain('This invoice is dated Dec 10, 2026, inside the closed period (the books are closed through Dec 31, 2026).')
    expect(posted).toContain("Its amounts, accounts and date can't be changed; its memo and notes can.")
    expect(posted).toContain('void it (its reversal posts today, in the open period) or post a correcting entry dated after Dec 31, 2026')
    // Closed through a day not yet come: no correction posts now.
    expect(closedPeriodNotice('posted', 'bill', '2026-12-10', '2026-12-31', '2026-12-28')).toContain('closed past today')
    expect(closedPeriodNotice('draft', 'invoice', '2026-12-10', '2026-12-31', '2027-01-10'))
      .toContain("so it can't be sent or posted on that date. Change its date to a day after Dec 31, 2026.")
    expect(closedPeriodNotice('new', 'invoice', '2026-12-10', '2026-12-31', '2027-01-10'))
      .toBe('Dec 10, 2026 is inside the closed period (the books are closed through Dec 31, 2026): nothing new can be dated there, a draft included. Date the invoice after Dec 31, 2026.')
  })

  it('holds a form\'s own refusal back while its date is closed, so the closed period is named first', () => {
    const cases: [string | null, string | null, string | null, string | null][] = [
      // [the form's refusal, its date, closed through, what the form says itself]
      ['Please add at least one line item', '2025-06-15', '2025-06-30', null],
      ['Please add at least one line item', '2025-06-30', '2025-06-30', null],
      ['Choose a vendor', '2025-07-01', '2025-06-30', 'Choose a vendor'],
      ['Please add at least one line item', '2025-06-15', null, 'Please add at least one line item'],
      ['Please select a customer', '', '2025-06-30', 'Please select a customer'],
      [null, '2025-07-01', '2025-06-30', null],
    ]
    for (const [refusal, date, through, said] of cases)
      expect(formRefusal(refusal, date, through), `${refusal} dated ${date}, closed through ${through}`).toBe(said)
  })

  it('offers no invoice action the closed period would refuse', () => {
    const draft = { status: 'draft', balance_due: 90 }
    const sent = { status: 'sent', balance_due: 90 }
    expect(headerButtons(draft, { dateClosed: true, todayClosed: false }).markSent).toBe(false)
    expect(headerButtons(draft).markSent).toBe(true)
    expect(headerButtons(sent, { dateClosed: true, todayClosed: false })).toEqual({ markSent: false, recordPayment: true, writeOff: true, void: true })
    expect(headerButtons(sent, { dateClosed: true, todayClosed: true })).toEqual({ markSent: false, recordPayment: false, writeOff: false, void: false })
  })
})

import { storedWord } from '../src/composables/storedWords'
import { payRunName } from '../src/stores/payRuns'

describe('stored words and codes as the screens say them', () => {
  it('reads a key by what it is the key of, one table for all screens', () => {
    expect([storedWord('bank_transfer', 'paymentMethod'), storedWord('check', 'paymentMethod'), storedWord('state', 'taxType'),
      storedWord('manual', 'rateSource'), storedWord('inverse:manual', 'rateSource'), storedWord('manual')])
      .toEqual(['Bank transfer', 'Check', 'State', 'Entered by hand', 'Entered by hand, inverted', 'Manual Adjustment'])
    // A key no table knows still reads as words.
    expect(storedWord('money_order', 'paymentMethod')).toBe('Money order')
  })

  it('names a pay run by the day it pays, not by its stored number', () => {
    expect(payRunName({ pay_date: '2026-12-31', run_type: 'regular' })).toBe('Pay run of Dec 31, 2026')
    expect(payRunName({ pay_date: '2026-12-31', run_type: 'off_cycle' }, true)).toBe('off-cycle pay run of Dec 31, 2026')
  })
})

import { entryName } from '../src/stores/ledgerJournal'

describe('an entry as the screens name it', () => {
  it('is its own number when a person gave one, else what it posts and its day', () => {
    const cases: Array<[Parameters<typeof entryName>[0], string]> = [
      [{ entry_number: '1043', source_type: null, entry_date: '2026-12-10' }, '1043'],
      [{ entry_number: 'ADJ-12', source_type: null, entry_date: '2026-12-10' }, 'ADJ-12'],
      [{ entry_number: 'DEP-1000', source_type: 'deposit', entry_date: '2026-12-10' }, 'DEP-1000'],
      [{ entry_number: 'JE-1A2B3C4D', source_type: 'bill_payment', entry_date: '2026-12-10' }, 'Bill payment of Dec\u00a010,\u00a02026'],
      [{ entry_number: 'BC-0F9E8D7C', source_type: 'bank_transaction', entry_date: '2026-12-28' }, 'Bank transaction of Dec\u00a028,\u00a02026'],
      [{ entry_number: 'JE-MJ4K2L1Q', source_type: null, entry_date: '2026-01-05' }, 'Journal entry of Jan\u00a05,\u00a02026'],
      [{ entry_number: 'REV-00112233' }, 'Journal entry'],
    ]
    for (const [entry, name] of cases) expect(entryName(entry)).toBe(name)
  })
})

import { createPinia, setActivePinia } from 'pinia'
import { useClosedPeriodStore } from '../src/stores/closedPeriod'
import { todayIso } from '../src/composables/useDates'

describe('a correction the closed period would refuse', () => {
  it('is refused only for a closed date while today is closed too', () => {
    setActivePinia(createPinia())
    const store = useClosedPeriodStore()
    expect(store.correctionRefused('2026-12-10')).toBe(false)
    store.closedThrough = '2000-12-31'
    expect([store.correctionRefused('2000-12-10'), store.correctionRefused('2001-01-02')]).toEqual([false, false])
    store.closedThrough = '9999-12-31'
    expect([store.correctionRefused(todayIso()), store.correctionRefused(null)]).toEqual([true, false])
  })
})

import { voidDateChoices } from '../src/composables/closedPeriodWords'
import { voidRefusal } from '../src/stores/bankRegister'

describe('a check\'s void in the closed period', () => {
  it('offers only void dates the closed period lets stand, never one before the check', () => {
    const cases: Array<[string, string | null, string, string[]]> = [
      // Closed through Dec 31 and today Dec 30: both the check's day and today are closed, so the first open day.
      ['2026-12-23', '2026-12-31', '2026-12-30', ['The first open day (Jan 1, 2027)=2027-01-01']],
      // January, books closed through December: today, not the closed check date.
      ['2026-12-23', '2026-12-31', '2027-01-05', ['Today=2027-01-05']],
      // Nothing closed: today first, then the check's own day.
      ['2026-12-23', null, '2027-01-05', ['Today=2027-01-05', "The check's date (Dec 23, 2026)=2026-12-23"]],
      // A check written today offers the one day once.
      ['2027-01-05', '2026-12-31', '2027-01-05', ['Today=2027-01-05']],
      // A check dated after today: a void can't come before it.
      ['2027-01-09', '2026-12-31', '2027-01-05', ["The check's date (Jan 9, 2027)=2027-01-09"]],
    ]
    for (const [check, through, today, want] of cases)
      expect(voidDateChoices(check, through, today).map((c) => `${c.label}=${c.date}`), `${check} ${through} ${today}`).toEqual(want)
  })

  it('says why a register check offers no void: reconciled, or closed past today', () => {
    const cases: Array<[{ date: string; reconciled: boolean }, string | null, string, string]> = [
      [{ date: '2026-12-23', reconciled: true }, null, '2027-01-05', 'cleared the bank in a finalized reconciliation'],
      [{ date: '2026-12-23', reconciled: false }, '2026-12-31', '2026-12-30', 'closed past today (through Dec 31, 2026)'],
      [{ date: '2026-12-23', reconciled: false }, '2026-12-31', '2027-01-05', ''],
      [{ date: '2027-01-02', reconciled: false }, '2026-12-31', '2026-12-30', ''],
    ]
    for (const [check, through, today, words] of cases) {
      const said = voidRefusal(check, through, today)
      if (words === '') expect(said, JSON.stringify(check)).toBe('')
      else expect(said, JSON.stringify(check)).toContain(words)
    }
  })
})
