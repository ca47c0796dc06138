// The text a screen shows for a failure: the command bridge rejects with the
// program's message text, which is shown unchanged; an Error thrown on the page
// shows its message without the "Error: " prefix.

/** The text of a rejected command call or a thrown error. */
export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e)
}

/** The kinds a refusal's text starts with; a screen shows the sentence after them. */
const REFUSAL_KINDS: ReadonlyArray<string> = ['Validation error: ', 'Business rule violation: ', 'Not found: ']

/** A refusal as the user reads it: the message without its kind ("Validation error: " …), once. */
export function refusalText(e: unknown): string {
  const text = errorText(e)
  const kind = REFUSAL_KINDS.find((k) => text.startsWith(k))
  return kind ? text.slice(kind.length) : text
}
