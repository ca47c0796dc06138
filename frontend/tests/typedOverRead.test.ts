import { describe, expect, it } from 'vitest'
import { keptOverRead } from '../src/composables/typedOverRead'

// Lines 8 and 9 of Form 941 and their note, as Tax Forms holds them while they are typed.
type Lines = { sickPay: number | string; tipsGtl: number | string; note: string }

describe('fields read again while being typed in', () => {
  it('keep what was typed over the last read and take the new read elsewhere', () => {
    const lines = (sickPay: number | string, tipsGtl: number | string, note: string): Lines => ({ sickPay, tipsGtl, note })
    // [name, last read (null: none), shown, read again, shown after]
    const cases: Array<[string, Lines | null, Lines, Lines, Lines]> = [
      ['nothing typed: all anew', lines(0, 0, ''), lines(0, 0, ''), lines(-12.5, 3, 'from Bob'), lines(-12.5, 3, 'from Bob')],
      ['typed sick pay kept, the rest anew', lines(0, 0, ''), lines('-40.25', 0, ''), lines(-12.5, 3, 'x'), lines('-40.25', 3, 'x')],
      ['typed note kept', lines(1, 2, 'old'), lines(1, 2, 'mine'), lines(5, 6, 'theirs'), lines(5, 6, 'mine')],
      ['a figure cleared by the person stays clear', lines(7, 0, ''), lines('', 0, ''), lines(9, 0, ''), lines('', 0, '')],
      ['the same figure in other words is not typed', lines(7, 0, ''), lines('7.00', 0, ''), lines(9, 0, ''), lines(9, 0, '')],
      ['no last read: the read stands', null, lines('5', '6', 'typed'), lines(1, 2, 'stored'), lines(1, 2, 'stored')],
    ]
    for (const [name, last, shown, read, after] of cases) expect(keptOverRead(shown, last, read), name).toEqual(after)
  })
})
