import { describe, expect, it } from 'vitest'
import { nextTick, ref } from 'vue'
import { dueDateAfter, useFollowingDueDate, type DueTerms } from '../src/composables/useDueDate'

describe('the due date of a document date and terms', () => {
  it.each<[string, DueTerms, string | null]>([
    ['2026-12-04', 30, '2027-01-03'],
    ['2026-01-20', 15, '2026-02-04'],
    ['2028-02-15', 14, '2028-02-29'],
    ['2026-03-07', 0, '2026-03-07'],
    ['2026-03-07', 'custom', null],
    ['2026-03-07', null, null],
    ['2026-03-07', -5, null],
    ['2026-03-07', 2.5, null],
    ['', 30, null],
    ['03/07/2026', 30, null],
  ])('%s with %s', (date, terms, want) => {
    expect(dueDateAfter(date, terms)).toBe(want)
  })
})

describe('a due date that follows its document', () => {
  function form(terms: DueTerms = 30, enabled = () => true) {
    const doc = ref({ date: '2026-12-16', due: '2027-01-15' })
    const days = ref<DueTerms>(terms)
    const due = useFollowingDueDate(() => doc.value.date, () => days.value,
      { get: () => doc.value.due, set: (v) => { doc.value.due = v } }, enabled)
    return { doc, days, due }
  }

  it('moves with the document date and with the terms', async () => {
    const { doc, days } = form()
    doc.value.date = '2026-12-04'
    await nextTick()
    expect(doc.value.due).toBe('2027-01-03')
    days.value = 15
    await nextTick()
    expect(doc.value.due).toBe('2026-12-19')
    days.value = 'custom'
    doc.value.date = '2026-12-01'
    await nextTick()
    expect(doc.value.due).toBe('2026-12-19') // left to the user
  })

  it('a due date the user typed stands; the same date typed again does not count', async () => {
    const { doc, days, due } = form()
    due.type('2027-01-15')
    expect(due.typed.value).toBe(false)
    due.type('2027-02-01')
    expect([due.typed.value, doc.value.due]).toEqual([true, '2027-02-01'])
    doc.value.date = '2026-12-04'
    days.value = 60
    await nextTick()
    due.follow()
    expect(doc.value.due).toBe('2027-02-01')
  })

  it('held off while not enabled', async () => {
    let on = false
    const { doc, due } = form(30, () => on)
    doc.value.date = '2026-12-04'
    await nextTick()
    expect(doc.value.due).toBe('2027-01-15')
    on = true
    due.follow()
    expect(doc.value.due).toBe('2027-01-03')
  })
})
