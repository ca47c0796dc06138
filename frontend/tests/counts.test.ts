import { describe, expect, it } from 'vitest'
import { countOf } from '../src/composables/counts'

describe('a count with its noun', () => {
  it.each([
    [1, 'customer', undefined, '1 customer'],
    [0, 'customer', undefined, '0 customers'],
    [2, 'change', undefined, '2 changes'],
    [1, 'entry', 'entries', '1 entry'],
    [12, 'entry', 'entries', '12 entries'],
    [1, 'donor', 'donors', '1 donor'],
  ])('%i %s', (n, one, many, text) => {
    expect(countOf(n, one, many)).toBe(text)
  })
})
