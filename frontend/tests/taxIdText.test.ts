import { describe, expect, it } from 'vitest'
import { einText } from '../src/composables/taxIdText'

describe('einText', () => {
  it.each([
    ['371234567', '37-1234567'],
    ['37-1234567', '37-1234567'],
    ['37 123 4567', '37-1234567'],
    ['12345678', '12345678'],
    ['XX-XXX6789', 'XX-XXX6789'],
    ['', ''],
  ])('%s is written %s', (raw, shown) => {
    expect(einText(raw)).toBe(shown)
  })
})
