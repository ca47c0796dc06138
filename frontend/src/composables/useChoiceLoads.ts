import { computed, ref } from 'vue'
import { failureText, grantRefusal } from './errorText'
import { WHO_GRANTS_TEXT } from '../stores/grants'

// The lists a form offers to choose from (its accounts, classes, projects …).
// One whose read fails leaves its picker empty, and the form says so above its
// fields: which choices are missing and why, so an empty picker is never taken
// for "there are none".

export interface ChoiceFailure {
  /** The choices as a sentence names them: "the classes". */
  what: string
  failure: unknown
}

/** "a", "a and b", "a, b and c". */
export function joinedNames(names: ReadonlyArray<string>): string {
  return names.length <= 1 ? (names[0] ?? '') : `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`
}

/**
 * What the form says of the choices it could not read, or '' when none failed: a refusal of the user's
 * grant as "… are not shown: you don't have access to banking." with who can grant it; any other failure
 * as "… could not be loaded." with the first failure's reason ("try again" only when waiting may cure it).
 */
export function choicesFailureText(failed: ReadonlyArray<ChoiceFailure>): string {
  if (failed.length === 0) return ''
  const names = joinedNames(failed.map((f) => f.what))
  const lead = `${names.charAt(0).toUpperCase()}${names.slice(1)} to choose from`
  const first = failed[0]!.failure
  const refused = grantRefusal(first)
  if (refused) return `${lead} are not shown: ${refused.charAt(0).toLowerCase()}${refused.slice(1)} ${WHO_GRANTS_TEXT}`
  return failureText(`${lead} could not be loaded.`, first)
}

/** A form's reads of its choices: `choices` answers `fallback` when a read fails and keeps the failure. */
export function useChoiceLoads() {
  const failed = ref<ChoiceFailure[]>([])
  async function choices<T>(what: string, work: () => Promise<T>, fallback: T): Promise<T> {
    try {
      const answer = await work()
      failed.value = failed.value.filter((f) => f.what !== what)
      return answer
    } catch (e) {
      failed.value = [...failed.value.filter((f) => f.what !== what), { what, failure: e }]
      return fallback
    }
  }
  const text = computed(() => choicesFailureText(failed.value))
  return { failed, choices, text }
}
