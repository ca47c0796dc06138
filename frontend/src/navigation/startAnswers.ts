import { shellInvoke } from '../bridge/shell'
import type { AuthStatus } from '../stores/auth'

// The two answers the first frame waits for (the lock state, and the company
// settings that say whether the first-run set-up is offered), asked for as
// the page's script starts, before the application is built, so that their
// round trip runs while it is built and mounted instead of after.

export interface StartAnswers {
  auth: Promise<AuthStatus>
  /** Refused while the program is locked; the root reads it only for a run that starts open. */
  settings: Promise<{ company_name?: string }>
}

let asked: StartAnswers | null = null

function ask(invoke: typeof shellInvoke): StartAnswers {
  const answers = {
    auth: invoke<AuthStatus>('get_auth_status'),
    settings: invoke<{ company_name?: string }>('get_company_settings'),
  }
  // A refusal is read where the answer is used; none goes unhandled meanwhile.
  answers.auth.catch(() => {})
  answers.settings.catch(() => {})
  return answers
}

/** Asks for the start answers (once; a second call keeps the first questions). */
export function askStartAnswers(invoke: typeof shellInvoke = shellInvoke): void {
  asked ??= ask(invoke)
}

/** The start answers asked for ahead, once; asked for now when they were not (or were taken already). */
export function takeStartAnswers(invoke: typeof shellInvoke = shellInvoke): StartAnswers {
  const answers = asked ?? ask(invoke)
  asked = null
  return answers
}
