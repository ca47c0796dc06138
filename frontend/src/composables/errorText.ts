// The text a screen shows for a failure: the command bridge rejects with the
// program's message text, which is shown unchanged; an Error thrown on the page
// shows its message without the "Error: " prefix.

/** The text of a rejected command call or a thrown error. */
export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e)
}
