import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { todayIso } from '../composables/useDates'
import { formRefusal, inClosedPeriod } from '../composables/closedPeriodWords'

// The one "closed through" state the screens read: the date through which the
// books are closed ("YYYY-MM-DD"), or null when no period is closed. Read once
// when a screen first asks, and again after the close dialog changes it
// (refresh). A failed read leaves the last known date (at first none) and is
// kept in `failure` (null after a read that answered), which the notice shows
// in its place; the next screen that asks reads again. The program's own guard
// still refuses what the closed period forbids.
export const useClosedPeriodStore = defineStore('closedPeriod', () => {
  const closedThrough = ref<string | null>(null)
  const loaded = ref(false)
  const failure = ref<unknown>(null)
  let reading: Promise<void> | null = null

  async function refresh(): Promise<void> {
    reading = (async () => {
      try {
        closedThrough.value = (await invokeCommand<string | null>('get_period_closed_through')) || null
        loaded.value = true
        failure.value = null
      } catch (e) {
        failure.value = e
        reading = null
      }
    })()
    return reading
  }

  /** Reads the date unless it was read already (or is being read). */
  function ensure(): Promise<void> {
    if (loaded.value) return Promise.resolve()
    return reading ?? refresh()
  }

  /** Forgets the date read (other books are now open: a LAN session began or ended); the next screen reads it. */
  function forget(): void {
    closedThrough.value = null
    loaded.value = false
    failure.value = null
    reading = null
  }

  /** True when `date` ("YYYY-MM-DD") lies on or before the closed-through date. */
  function isClosed(date: string | null | undefined): boolean {
    return inClosedPeriod(date, closedThrough.value)
  }

  /**
   * True when a document dated `date` can't be corrected now: it lies in the
   * closed period and so does today (the books closed through a day not yet
   * come), so its void or reversal, which would post today, is refused.
   */
  function correctionRefused(date: string | null | undefined): boolean {
    return isClosed(date) && isClosed(todayIso())
  }

  /** A posting form's own refusal of its save, held back while `date` is closed (the program's names the period first). */
  function ownRefusal(date: string | null | undefined, refusal: string | null): string | null {
    return formRefusal(refusal, date, closedThrough.value)
  }

  return { closedThrough, loaded, failure, refresh, ensure, forget, isClosed, correctionRefused, ownRefusal }
})
