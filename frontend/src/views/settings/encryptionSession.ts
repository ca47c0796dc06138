// Whether the encryption password was given to the program in this run (by
// enabling, changing or unlocking here). The program does not say whether
// it holds the password, so the screen remembers it for the page's session:
// a page reload keeps it, a restart of the program starts without it.
const KEY = 'quorvane.encryption-held'

export function heldThisRun(): boolean {
  try {
    return window.sessionStorage.getItem(KEY) === '1'
  } catch {
    return false
  }
}

export function markHeld(): void {
  try {
    window.sessionStorage.setItem(KEY, '1')
  } catch {
    // Without storage the unlock form is offered again; giving the password twice is harmless.
  }
}
