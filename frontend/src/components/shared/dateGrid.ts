import { toIsoDate } from '../../composables/useDates'

// The date field's calendar: always 42 days (six weeks from the Sunday on or
// before the month's first day).

export interface GridDay {
  iso: string
  day: number
  inMonth: boolean
}

export function calendarGrid(year: number, month0: number): GridDay[] {
  const first = new Date(year, month0, 1)
  const start = new Date(year, month0, 1 - first.getDay())
  const days: GridDay[] = []
  for (let i = 0; i < 42; i++) {
    const d = new Date(start.getFullYear(), start.getMonth(), start.getDate() + i)
    days.push({ iso: toIsoDate(d), day: d.getDate(), inMonth: d.getMonth() === month0 })
  }
  return days
}
