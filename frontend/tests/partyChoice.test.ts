import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import {
  LatestReply, PARTY_CHOICE_PAGE, movedHighlight, noPartyText, partyByIdArgs, partyLabel, partyOptionLabel,
  partyPlaceholder, partyRows, partySearchArgs, partySearchCommand,
} from '../src/components/shared/partyChoice'

const viewSource = (path: string) => readFileSync(fileURLToPath(new URL(`../src/views/${path}`, import.meta.url)), 'utf8')

describe('party choice', () => {
  it('asks the search command of its kind for a page of what was typed, or for the current party by id', () => {
    expect(partySearchCommand('customer')).toBe('search_customers')
    expect(partySearchCommand('vendor')).toBe('search_vendors')
    expect(partySearchArgs('  Lamp B ')).toEqual({ text: 'Lamp B', limit: PARTY_CHOICE_PAGE })
    expect(partySearchArgs('')).toEqual({ text: '', limit: 20 })
    expect(partyByIdArgs(42)).toEqual({ id: 42 })
  })

  it('asks for the retired customers who owe only where the form says so: the payment form', () => {
    expect(partySearchArgs(' Hale ', true)).toEqual({ text: 'Hale', limit: PARTY_CHOICE_PAGE, owing: true })
    expect(partySearchArgs('Hale', false)).toEqual({ text: 'Hale', limit: PARTY_CHOICE_PAGE })
    const forms: Array<[string, boolean]> = [
      ['receivables/ReceivePaymentView.vue', true], ['invoices/InvoiceFormView.vue', false],
      ['sales/EstimateFormView.vue', false], ['sales/SalesOrderFormView.vue', false],
    ]
    for (const [path, owing] of forms) {
      const choice = viewSource(path).match(/<PartyChoice\b[^>]*>/)?.[0] ?? ''
      expect(choice, path).toContain('kind="customer"')
      expect(/\sowing(\s|=|>)/.test(choice), path).toBe(owing)
    }
  })

  it('marks a retired match as inactive in the list', () => {
    const table: Array<[Parameters<typeof partyOptionLabel>[0], string]> = [
      [{ id: 1, name: 'Hale Owing', is_active: false }, 'Hale Owing (inactive)'],
      [{ id: 2, name: 'Hale Active', is_active: true }, 'Hale Active'],
      [{ id: 3, name: 'Older Reply' }, 'Older Reply'],
      [{ id: 4, name: ' ', is_active: false }, '(no name) (inactive)'],
    ]
    for (const [row, want] of table) expect(partyOptionLabel(row)).toBe(want)
  })

  it('reads only well-formed rows from a reply', () => {
    expect(partyRows([{ id: 1, name: 'Acme' }, { id: '2', name: 'x' }, null, { id: 3 }, { id: 4, name: '' }]))
      .toEqual([{ id: 1, name: 'Acme' }, { id: 4, name: '' }])
    for (const reply of [null, undefined, 'x', { id: 1, name: 'Acme' }]) expect(partyRows(reply)).toEqual([])
  })

  it('shows a party by its name, a nameless one as such, none as blank', () => {
    const table: Array<[Parameters<typeof partyLabel>[0], string]> = [
      [{ id: 1, name: 'Lamp Buyers' }, 'Lamp Buyers'], [{ id: 2, name: '  ' }, '(no name)'], [null, ''], [undefined, ''],
    ]
    for (const [row, want] of table) expect(partyLabel(row)).toBe(want)
  })

  it('moves the highlight within the matches and stops at the ends', () => {
    const table: Array<[number, number, 'ArrowDown' | 'ArrowUp', number]> = [
      [-1, 3, 'ArrowDown', 0], [0, 3, 'ArrowDown', 1], [2, 3, 'ArrowDown', 2], [2, 3, 'ArrowUp', 1], [0, 3, 'ArrowUp', 0],
      [-1, 3, 'ArrowUp', 0], [0, 0, 'ArrowDown', -1], [5, 0, 'ArrowUp', -1],
    ]
    for (const [from, count, key, want] of table) expect(movedHighlight(from, count, key), `${from} ${count} ${key}`).toBe(want)
  })

  it('says what to type and that nothing matched', () => {
    expect(partyPlaceholder('customer')).toBe('Type a customer name')
    expect(partyPlaceholder('vendor')).toBe('Type a vendor name')
    expect(noPartyText('customer', ' lam ')).toBe('No active customer name has a word starting with "lam"')
    expect(noPartyText('vendor', '')).toBe('No active vendors')
    expect(noPartyText('customer', ' ha ', true)).toBe('No active customer, nor retired one who owes, has a name with a word starting with "ha"')
    expect(noPartyText('customer', '', true)).toBe('No active customers, nor retired ones who owe')
    expect(noPartyText('vendor', 'x', true)).toBe('No active vendor name has a word starting with "x"')
  })

  it('shows only the reply of the latest search', () => {
    const order = new LatestReply()
    const first = order.take()
    const second = order.take()
    expect(order.current(first)).toBe(false)
    expect(order.current(second)).toBe(true)
    order.take()
    expect(order.current(second)).toBe(false)
  })
})
