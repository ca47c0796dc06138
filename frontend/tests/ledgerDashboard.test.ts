import { describe, expect, it } from 'vitest'
import {
  activityAmount, agingParts, barShapes, monthBars, reportCell, runPinned, shortAmount, yearToDateText, ZERO_AGING,
  type DashboardChartData, type ReportResult, type SavedReport,
} from '../src/views/ledger/dashboardRules'

describe('short amounts', () => {
  it.each([
    [1_250_000, '$1.3M'], [1_000_000, '$1.0M'], [1_500, '$1.5K'], [1_000, '$1.0K'], [999, '$999'], [0, '$0'],
    [-2_500, '-$2.5K'], [-1_250_000, '-$1.3M'], [-999, '-$999'], [-0.4, '$0'],
  ])('%d reads %s', (v, text) => {
    expect(shortAmount(v)).toBe(text)
  })
  it('the aging total compares the amount itself, not its size', () => {
    expect(shortAmount(-2_500, false)).toBe('-$2,500')
  })
})

describe('bar chart geometry', () => {
  it('places and scales bars on the base line', () => {
    const bars = barShapes([{ label: '01', value: 100 }, { label: '02', value: -50 }, { label: '03', value: 0 }], 180)
    const width = 60 // min(60, 300 / 3) = 100 -> 60
    expect(bars.map((b) => b.x)).toEqual([50, 50 + width + 10, 50 + 2 * (width + 10)])
    expect(bars.map((b) => b.width)).toEqual([60, 60, 60])
    expect(bars.map((b) => b.height)).toEqual([140, 70, 0])
    expect(bars.map((b) => b.y)).toEqual([20, 90, 160])
    expect(bars.map((b) => b.color)).toEqual(['#16a34a', '#dc2626', '#16a34a'])
  })
  it('narrows bars to 300 / n but never below 20', () => {
    expect(barShapes(Array.from({ length: 6 }, () => ({ label: '', value: 1 })))[0].width).toBe(50)
    expect(barShapes(Array.from({ length: 20 }, () => ({ label: '', value: 1 })))[0].width).toBe(20)
  })
  it('scales against at least 1 so tiny values stay small', () => {
    expect(barShapes([{ label: '', value: 0.5 }], 200)[0].height).toBe(80)
  })
  it('keeps its own colour and writes values short', () => {
    const [b] = barShapes([{ label: '12', value: 1_250_000, color: '#123456' }])
    expect(b.color).toBe('#123456')
    expect(b.valueText).toBe('$1.3M')
  })
  it('takes the last six months of twelve, labelled by month number', () => {
    const chart: DashboardChartData = {
      revenue_expenses: Array.from({ length: 12 }, (_, i) => ({
        month: `2026-${String(i + 1).padStart(2, '0')}`, revenue: i, expenses: 2 * i, net: -i,
      })),
      ar_aging: ZERO_AGING, ap_aging: ZERO_AGING,
    }
    expect(monthBars(chart, 'revenue').map((b) => b.label)).toEqual(['07', '08', '09', '10', '11', '12'])
    expect(monthBars(chart, 'expenses').map((b) => b.value)).toEqual([12, 14, 16, 18, 20, 22])
    expect(monthBars(null, 'revenue')).toEqual([])
  })
})

describe('aging shares', () => {
  it('splits the total of the five buckets by share', () => {
    const { total, parts } = agingParts({ current: 100, days_1_30: 0, days_31_60: 0, days_61_90: 100, over_90: 200, total: 999 })
    expect(total).toBe(400)
    expect(parts.map((p) => [p.label, p.share])).toEqual([['Current', 25], ['1-30', 0], ['31-60', 0], ['61-90', 25], ['90+', 50]])
  })
  it('has no coloured parts and a $0 total without receivables', () => {
    const { total, parts } = agingParts(ZERO_AGING)
    expect(shortAmount(total, false)).toBe('$0')
    expect(parts.every((p) => p.share === 0)).toBe(true)
  })
})

describe('pinned reports', () => {
  const report = (id: number, definition: string, on = true): SavedReport => ({ id, name: `R${id}`, definition, on_dashboard: on })
  it('runs the pinned ones in list order and leaves out the failed runs', async () => {
    const result: ReportResult = { columns: [], rows: [], row_count: 0 }
    const run = async (q: unknown) => {
      if ((q as { data_source: string }).data_source === 'bad') throw 'Unknown column'
      return result
    }
    const kept = await runPinned(
      [report(1, '{"data_source":"a"}'), report(2, '{"data_source":"bad"}'), report(3, 'not json'),
        report(4, '{"data_source":"b"}', false), report(5, '{"data_source":"c"}')],
      run,
    )
    expect(kept.map((k) => k.report.id)).toEqual([1, 5])
  })
  it.each([
    [null, 'text', '—'], ['', 'text', '—'], [1234.5, 'currency', '$1,234.50'], [1234.5678, 'number', '1,234.57'],
    [7, 'integer', '7'], ['Acme', 'text', 'Acme'],
  ])('cell %s of kind %s reads %s', (v, kind, text) => {
    expect(reportCell(v, kind)).toBe(text)
  })
})

describe('recent activity amounts', () => {
  it.each([
    [{ activity_type: 'invoice', amount: 1_250_000, currency_code: 'EUR' }, '+€1,250,000.00'],
    [{ activity_type: 'bill', amount: 412_300, currency_code: 'GBP' }, '-£412,300.00'],
    [{ activity_type: 'bill', amount: 150_000, currency_code: 'JPY' }, '-¥150,000'],
    [{ activity_type: 'invoice', amount: 500, currency_code: 'CHF' }, '+CHF 500.00'],
    [{ activity_type: 'invoice', amount: 99.5 }, '+$99.50'],
    [{ activity_type: 'invoice', amount: -20, currency_code: 'USD' }, '-$20.00'],
    [{ activity_type: 'bill', amount: 0, currency_code: 'USD' }, '$0.00'],
  ])('%o reads %s', (a, text) => {
    expect(activityAmount(a)).toBe(text)
  })
})

describe('the year figures say which dates they cover', () => {
  const day = (iso: string) => iso
  it('names the fiscal year and its days to date', () => {
    expect(yearToDateText({ fiscal_year: 2027, period_start: '2026-07-01', period_end: '2026-12-30' }, day))
      .toBe('FY 2027 to date: 2026-07-01 – 2026-12-30')
    expect(yearToDateText({ fiscal_year: 2028, period_start: '2027-07-01', period_end: '2026-12-30' }, day))
      .toBe('FY 2028: not yet begun')
    expect(yearToDateText({}, day)).toBe('')
  })
})
