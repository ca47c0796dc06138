import { computed, ref } from 'vue'
import { cachedCompanySettings, forgetCachedCompanySettings } from './companySettings'

// Labels as a non-profit reads them. The words come with the company settings
// (their `nonprofit_wording` member, the program's one table of them); the
// entity type and the words are loaded once per page and shared; concurrent
// first uses share one call.

type Wording = Readonly<Record<string, string>>

const wording = ref<Wording>({})

/** Takes the words of a settings reply (anything but an object of texts gives none). */
export function setNonprofitWording(table: unknown): void {
  const words: Record<string, string> = {}
  if (table && typeof table === 'object' && !Array.isArray(table)) {
    for (const [k, v] of Object.entries(table as Record<string, unknown>)) if (typeof v === 'string') words[k] = v
  }
  wording.value = Object.freeze(words)
}

/** The label as shown: translated for a non-profit when it is in the table (exact match). */
export function wordLabel(label: string, nonprofit: boolean): string {
  return nonprofit ? (wording.value[label] ?? label) : label
}

/**
 * `text` with every label of the table in it (as whole words, case kept, the
 * longest first) put in a non-profit's words: for names made of several
 * ("Customer Credit Lines", "Customer payment INV-1000"). Unchanged for a business.
 */
export function wordsIn(text: string, nonprofit: boolean): string {
  if (!nonprofit || text === '') return text
  // One-word labels are matched in lower case too ("customers" → "donors").
  const table: Record<string, string> = { ...wording.value }
  for (const [k, v] of Object.entries(wording.value)) {
    if (!k.includes(' ') && !(k.toLowerCase() in table)) table[k.toLowerCase()] = v.toLowerCase()
  }
  const keys = Object.keys(table).sort((a, b) => b.length - a.length)
  if (keys.length === 0) return text
  const escaped = keys.map((k) => k.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'))
  const pattern = new RegExp(`(^|[^\\w&])(${escaped.join('|')})(?!\\w)`, 'g')
  return text.replace(pattern, (_m, before: string, label: string) => before + (table[label] ?? label))
}

const DEFAULT_ENTITY = 'sole_proprietorship'
const entityType = ref<string>(DEFAULT_ENTITY)

function load(): Promise<void> {
  return cachedCompanySettings().then(
    (s) => {
      entityType.value = typeof s.entity_type === 'string' && s.entity_type ? s.entity_type : DEFAULT_ENTITY
      setNonprofitWording(s.nonprofit_wording)
    },
    () => {
      entityType.value = DEFAULT_ENTITY
    },
  )
}

const isNonprofit = computed(() => entityType.value === 'nonprofit')

/** `text` in the open company's words (see wordsIn), for helpers that word stored keys for every screen:
 * a non-profit's "Sales receipt" entry reads "Donation" wherever it is named (once the frame has read the
 * company's kind, as its sidebar does at start; before that, as stored). */
export function companyWords(text: string): string {
  return wordsIn(text, isNonprofit.value)
}

export function useNonprofitWording() {
  void load()
  const t = (label: string) => wordLabel(label, isNonprofit.value)
  return {
    t,
    /** The label's word in lower case, for use inside a sentence ("4 donors"). */
    lower: (label: string) => t(label).toLowerCase(),
    /** Every label of the table inside `text` in the company's words (see wordsIn). */
    words: (text: string) => wordsIn(text, isNonprofit.value),
    isNonprofit,
    entityType,
    /** Forgets the loaded value and reads it again (after the settings are saved). */
    refresh: () => {
      forgetCachedCompanySettings()
      return load()
    },
  }
}
