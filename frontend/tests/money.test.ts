import { describe, expect, it } from 'vitest'
import {
  fieldNumber, formatCurrency, formatPlainAmount, formatShortCurrency, formatSignedCurrency, formatQty, formatWholeCurrency, moneyEqual, roundCents, roundToDecimals, sameCents, setCurrencyForms, toCents,
  withinAmountLimit,
} from '../src/composables/useMoneyFormat'

describe('roundCents (halves away from zero, as the program rounds)', () => {
  it.each([
    [1.005, 1.01],
    [2.675, 2.68],
    [-1.005, -1.01],
    [-2.675, -2.68],
    [0.125, 0.13],
    [-0.125, -0.13],
    [1.0049, 1.0],
    [1234.565, 1234.57],
    [0.1 + 0.2, 0.3],
    [-0.004, 0],
    [19.999, 20],
  ])('%s -> %s', (x, want) => {
    expect(roundCents(x)).toBe(want)
  })

  it('never answers -0', () => {
    expect(Object.is(roundCents(-0.001), 0)).toBe(true)
    expect(Object.is(roundCents(-0), 0)).toBe(true)
  })

  it('compares money within half a cent', () => {
    expect(moneyEqual(10, 10.004)).toBe(true)
    expect(moneyEqual(10, 10.006)).toBe(false)
  })
})

describe('roundToDecimals (the money rule at other decimal places)', () => {
  it.each([
    [1.2345, 3, 1.235],
    [-1.2345, 3, -1.235],
    [1234.5, 0, 1235],
    [-0.5, 0, -1],
    [-0.4, 0, 0],
    [2.675, 2, 2.68],
    [0.0004, 3, 0],
  ])('%s at %d decimals -> %s', (x, d, want) => {
    expect(Object.is(roundToDecimals(x, d), want)).toBe(true)
  })
})

describe('formatCurrency', () => {
  it.each([
    [1234.5, '$1,234.50'],
    [-1234.5, '-$1,234.50'],
    [0, '$0.00'],
    [1.005, '$1.01'],
    [-1.005, '-$1.01'],
    [2.675, '$2.68'],
    [-0.004, '$0.00'],
    [1234567.891, '$1,234,567.89'],
    ['12.5', '$12.50'],
    [null, '$0.00'],
    [undefined, '$0.00'],
    ['', '$0.00'],
    ['abc', '—'],
    [Number.NaN, '—'],
    [Number.POSITIVE_INFINITY, '—'],
  ])('%s -> %s', (amount, want) => {
    expect(formatCurrency(amount)).toBe(want)
  })

  it('puts an unusable currency code before the amount', () => {
    expect(formatCurrency(1234.5, 'not-a-code')).toBe('not-a-code1,234.50')
    expect(formatCurrency(-2.675, 'not-a-code')).toBe('-not-a-code2.68')
  })
})

describe('formatPlainAmount (two decimals after the money rounding)', () => {
  it.each([
    [1.005, '1.01'],
    [2.675, '2.68'],
    [-2.675, '-2.68'],
    [1234.5, '1234.50'],
    [10 - 8.955, '1.05'],
    [0.1 + 0.2, '0.30'],
    [-0.004, '0.00'],
    [-1e-13, '0.00'],
  ])('%s -> %s', (amount, want) => {
    expect(formatPlainAmount(amount)).toBe(want)
  })
})

describe('fieldNumber (a field or record value as a number)', () => {
  it.each([
    [5, 5],
    [-2.5, -2.5],
    ['12.5', 12.5],
    [' 7 ', 7],
    ['', 0],
    ['  ', 0],
    ['abc', 0],
    [null, 0],
    [undefined, 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    ['1e400', 0],
  ])('%j -> %s', (value, want) => {
    expect(fieldNumber(value)).toBe(want)
  })
})

describe('formatQty', () => {
  it.each([
    [0, '0'],
    [1234.5, '1,234.5'],
    [1.23456, '1.2346'],
    [2, '2'],
    [-0.00001, '0'],
    [null, ''],
    [undefined, ''],
    ['3.5', '3.5'],
  ])('%s -> %j', (n, want) => {
    expect(formatQty(n)).toBe(want)
  })
})

describe('the shared cents comparison', () => {
  it.each([
    [[250], [249.99], false],
    [[0.1, 0.2], [0.3], true],
    [[100], [99.996], true],
    [[100], [99.994], false],
    [[0.004], [], true],
    [[0.005], [], false],
    [[33.33, 33.33, 33.34], [100], true],
    [[9999999999999.99], [9999999999999.98, 0.01], true],
  ])('%j against %j: same cents %s', (a, b, same) => {
    expect(sameCents(a, b)).toBe(same)
  })

  it('finds every one-cent difference from 0.02 to 1000.00', () => {
    let missed = 0
    for (let c = 2; c <= 100000; c++) {
      const x = c / 100
      const y = (c - 1) / 100
      if (sameCents([x], [y])) missed++
      if (!sameCents([x], [x])) missed++
    }
    expect(missed).toBe(0)
  })

  it('keeps amounts within the limit of the program', () => {
    expect(withinAmountLimit(9999999999999.99)).toBe(true)
    expect(withinAmountLimit(1e13)).toBe(false)
    expect(withinAmountLimit(-1e300)).toBe(false)
    expect(withinAmountLimit(Number.NaN)).toBe(false)
    expect(toCents(249.99)).toBe(24999)
  })
})

describe('formatCurrency in the currency\'s own form', () => {
  it('takes the symbol and decimals of the currencies table', () => {
    expect(formatCurrency(150000, 'JPY')).toBe('¥150,000')
    expect(formatCurrency(999.5, 'CHF')).toBe('CHF 999.50')
    expect(formatCurrency(-1234.5, 'EUR')).toBe('-€1,234.50')
    expect(formatCurrency(2, 'CAD')).toBe('CA$2.00')
    setCurrencyForms([{ code: 'XTS', symbol: 'T$', decimal_places: 3 }, { code: 'GBP', symbol: '', decimal_places: 9 }])
    expect(formatCurrency(1.2345, 'XTS')).toBe('T$1.235')
    expect(formatCurrency(2, 'GBP')).toBe('£2.00')
  })
})

describe('formatSignedCurrency (the sign written once)', () => {
  it.each([
    [5, 'USD', 1, '+$5.00'],
    [-101250, 'USD', 1, '-$101,250.00'],
    [450, 'USD', -1, '-$450.00'],
    [-20, 'USD', -1, '+$20.00'],
    [0.004, 'USD', 1, '$0.00'],
    [-0.004, 'USD', -1, '$0.00'],
    [1250000, 'EUR', 1, '+€1,250,000.00'],
    [0.4, 'JPY', 1, '¥0'],
    [150000.5, 'JPY', -1, '-¥150,001'],
  ] as const)('%s %s %s -> %s', (amount, code, direction, text) => {
    expect(formatSignedCurrency(amount, code, direction)).toBe(text)
    expect(text.includes('+-') || text.includes('-+')).toBe(false)
  })
})

describe('formatShortCurrency (a chart label, the sign once before the symbol)', () => {
  it.each([
    [-2_500, 'USD', true, '-$2.5K'],
    [2_500, 'USD', true, '$2.5K'],
    [-1_250_000, 'USD', true, '-$1.3M'],
    [999, 'USD', true, '$999'],
    [-999.6, 'USD', true, '-$1,000'],
    [-0.4, 'USD', true, '$0'],
    [-2_500, 'USD', false, '-$2,500'],
    [1_500, 'EUR', true, '€1.5K'],
    [-1_500, 'CHF', true, '-CHF 1.5K'],
  ] as const)('%s %s by size %s -> %s', (amount, code, bySize, text) => {
    expect(formatShortCurrency(amount, code, bySize)).toBe(text)
    expect(/\$-|\+-/.test(text)).toBe(false)
  })
  it('writes whole units grouped by the same form', () => {
    expect(formatWholeCurrency(2000)).toBe('$2,000')
    expect(formatWholeCurrency(-250.5)).toBe('-$251')
  })
})
