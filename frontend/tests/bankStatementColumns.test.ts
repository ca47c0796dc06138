import { describe, expect, it } from 'vitest'
import { assumedColumnsText, columnQuestionText, nextColumnPicks, type ParsedStatement } from '../src/stores/bankStatements'

// A headerless bank export as the reader gives it: columns taken by their places.
const posb: ParsedStatement = {
  transactions: [],
  columns: ['', '', '', '', '', ''],
  columns_assumed: true,
  column_samples: ['14 Jan 2019', 'UMC-S', '7.80', '', "MCDONALD'S (TAM KIOSK)", 'SI SGP 14JAN'],
  date_column: 0,
  payee_column: 1,
  amount_column: 2,
  withdrawal_column: null,
  deposit_column: null,
}

describe('the columns a statement was read by', () => {
  it('says which column it took for what where the file has no header', () => {
    expect(assumedColumnsText(posb)).toBe(
      'This file has no line of column names, so its columns were taken by their places: the date from Column 1 (“14 Jan 2019”), '
      + 'the payee from Column 2 (“UMC-S”) and the amount from Column 3 (“7.80”). Check them against your bank\'s layout and '
      + 'change any below before importing.')
  })

  it('asks which of two filled columns holds a role', () => {
    const venmo: ParsedStatement = { transactions: [], columns: ['Date', 'Amount (total)', 'Amount (fee)'], column_questions: [] }
    expect(columnQuestionText(venmo, { role: 'amount', columns: [1, 2], chosen: 1 })).toBe(
      'Two columns could be the amount: “Amount (total)” and “Amount (fee)”. The lines below read it from “Amount (total)”; '
      + 'pick the column that holds the amount to import.')
  })

  it.each([
    ['money out clears the amount', [['withdrawal', 2]], { withdrawal: 2, amount: null, deposit: null }],
    ['then money in keeps money out', [['withdrawal', 2], ['deposit', 3]], { withdrawal: 2, amount: null, deposit: 3 }],
    ['an amount clears the pair', [['withdrawal', 2], ['amount', 3]], { withdrawal: null, amount: 3, deposit: null }],
    ['the payee alone leaves the amounts as read', [['payee', 4]], { payee: 4 }],
  ] as const)('%s', (_name, steps, expected) => {
    let picks = {}
    for (const [role, value] of steps) picks = nextColumnPicks(posb, picks, role, value)
    expect(picks).toEqual(expected)
  })
})
