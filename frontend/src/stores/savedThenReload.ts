// A change that was stored, followed by a reload that failed. The change must
// never read as failed (the user would enter it a second time): the failure
// of the reload alone is raised as `NotRefreshedAfterSave`, whose message is
// what the screen shows beside its Reload button.
import { errorText } from '../composables/errorText'

/** The screen's words for a stored change whose reload failed. */
export function notRefreshedText(reason: string): string {
  return `Saved. The list couldn't be refreshed: ${reason}`
}

export class NotRefreshedAfterSave extends Error {
  readonly reason: string
  constructor(reason: string) {
    super(notRefreshedText(reason))
    this.name = 'NotRefreshedAfterSave'
    this.reason = reason
  }
}

/**
 * Runs `save`, then `reload`. A failing `save` is passed on as it is; a failing `reload` (a throw, or a text that
 * `reloadError` answers afterwards, for list reads that keep their failure instead of throwing) becomes
 * `NotRefreshedAfterSave`. Answers what `save` answered.
 */
export async function saveThenReload<R>(save: () => Promise<R>, reload: () => Promise<unknown>,
  reloadError: () => string | null = () => null): Promise<R> {
  const answer = await save()
  try {
    await reload()
  } catch (e) {
    throw new NotRefreshedAfterSave(errorText(e))
  }
  const kept = reloadError()
  if (kept) throw new NotRefreshedAfterSave(kept)
  return answer
}

/** The notice's text when `e` is a stored change whose reload failed; null for any other failure. */
export function savedButNotRefreshed(e: unknown): string | null {
  return e instanceof NotRefreshedAfterSave ? e.message : null
}
