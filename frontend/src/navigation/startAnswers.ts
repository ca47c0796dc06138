import { shellInvoke } from '../bridge/shell'
import type { AuthStatus } from '../stores/auth'
import type { OwnBooksStatus } from '../components/welcomeSetup'

// The answers the first frame waits for (the lock state, and the company
// settings and the client session's state that say whether the first-run
// set-up is offered), asked for as
// the page's script starts, before the application is built, so that their
// round trip runs while it is built and mounted instead of after.

export interface StartAnswers {
  auth: Promise<AuthStatus>
  /** Refused while the program is locked; the root reads it only for a run that starts open. */
  settings: Promise<{ company_name?: string }>
  /** This machine's client session: the set-up is not offered while the window works in a hosted company. */
  client: Promise<OwnBooksStatus | null>
}

let asked: StartAnswers | null = null

function ask(invoke: typeof shellInvoke): StartAnswers {
  const answers = {
    auth: invoke<AuthStatus>('get_auth_status'),
    settings: invoke<{ company_name?: string }>('get_company_settings'),
    client: invoke<OwnBooksStatus | null>('client_status'),
  }
  // A refusal is read where the answer is used; none goes unhandled meanwhile.
  answers.auth.catch(() => {})
  answers.settings.catch(() => {})
  answers.client.catch(() => {})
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
