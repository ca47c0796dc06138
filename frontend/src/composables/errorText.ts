// The text a screen shows for a failure: the command bridge rejects with the
// program's message text, which starts with its kind ("Validation error: ",
// "Not found: " …). Every screen shows a failure through `errorText` (or the
// shared `RefusalMessage` / `FormErrorBanner`, which use it), so the kind is
// dropped here, once, and never per screen. An Error thrown on the page shows
// its message without the "Error: " prefix.

/** The kinds a refusal's text starts with; a screen shows the sentence after them. */
const REFUSAL_KINDS: ReadonlyArray<string> = [
  'Validation error: ', 'Business rule violation: ', 'Not found: ', 'Database error: ', 'IO error: ',
]

/** A message without its leading kind, once ("Validation error: Validation error: x" keeps the second). */
export function withoutKind(text: string): string {
  const kind = REFUSAL_KINDS.find((k) => text.startsWith(k))
  return kind ? text.slice(kind.length) : text
}

/** The text of a rejected command call or a thrown error, as the user reads it. */
export function errorText(e: unknown): string {
  return withoutKind(e instanceof Error ? e.message : String(e))
}

/** A refusal as the user reads it: the message without its kind ("Validation error: " …), once. */
export function refusalText(e: unknown): string {
  return errorText(e)
}
