import { describe, expect, it } from 'vitest'
import {
  LatestReply, PARTY_CHOICE_PAGE, movedHighlight, noPartyText, partyByIdArgs, partyLabel, partyPlaceholder, partyRows,
  partySearchArgs, partySearchCommand,
} from '../src/components/shared/partyChoice'

describe('party choice', () => {
  it('asks the search command of its kind for a page of what was typed, or for the current party by id', () => {
    expect(partySearchCommand('customer')).toBe('search_customers')
    expect(partySearchCommand('vendor')).toBe('search_vendors')
    expect(partySearchArgs('  Lamp B ')).toEqual({ text: 'Lamp B', limit: PARTY_CHOICE_PAGE })
    expect(partySearchArgs('')).toEqual({ text: '', limit: 20 })
    expect(partyByIdArgs(42)).toEqual({ id: 42 })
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
    expect(noPartyText('customer', ' lam ')).toBe('No active customer name starts with "lam"')
    expect(noPartyText('vendor', '')).toBe('No active vendors')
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
