// A due date that follows its document: the document date plus the terms in
// days, worked out again whenever either changes, until the user types a due
// date of their own on the form; from then on the typed date stands.
import { ref, watch, type Ref } from 'vue'
import { addDays } from './useDates'

/** Terms as a form holds them: a number of days, or none known / left to the user ("custom", null). */
export type DueTerms = number | 'custom' | null | undefined

/** The document date plus `terms` days; null when the terms are no whole number of days or the date is no day. */
export function dueDateAfter(documentDate: string | null | undefined, terms: DueTerms): string | null {
  if (typeof terms !== 'number' || !Number.isInteger(terms) || terms < 0) return null
  if (!/^\d{4}-\d{2}-\d{2}$/.test(documentDate ?? '')) return null
  return addDays(documentDate as string, terms)
}

export interface FollowingDueDate {
  /** Set once the user typed a due date different from the one shown. */
  typed: Ref<boolean>
  /** The due date field's own input: the typed date stands from now on. */
  type: (value: string) => void
  /** Work the due date out again now (unless typed), e.g. after the form loaded a record. */
  follow: () => void
}

/**
 * Keeps `due` at `documentDate` + `terms` days. `enabled` (default always) holds the rule off, e.g. while an
 * existing document is opened for editing.
 */
export function useFollowingDueDate(documentDate: () => string | null | undefined, terms: () => DueTerms,
  due: { get: () => string; set: (value: string) => void }, enabled: () => boolean = () => true): FollowingDueDate {
  const typed = ref(false)
  function follow() {
    if (typed.value || !enabled()) return
    const next = dueDateAfter(documentDate(), terms())
    if (next !== null && next !== due.get()) due.set(next)
  }
  function type(value: string) {
    if (value === due.get()) return
    typed.value = true
    due.set(value)
  }
  watch([documentDate, terms], follow)
  return { typed, type, follow }
}
