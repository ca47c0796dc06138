// The failure of a call in client mode: the host's error code and message, or
// one of the bridge's own codes (`local_only`, `too_large`, `bad_answer`).
// Its text form is "Error: " followed by the message.

export class BridgeError extends Error {
  readonly code: string

  constructor(code: string, message: string) {
    super(message)
    this.name = 'Error'
    this.code = code
  }
}

export const TOO_LARGE_TEXT =
  'That file is too big to send to the host (5 MB or more). Add it at the host machine, or use a smaller copy.'
export const BAD_ANSWER_TEXT = "The host didn't send the document back."

/** Where this machine's own words for what only the host does are kept: one line per kind of work. */
const HOST_ONLY_WORDS: ReadonlyArray<readonly [RegExp, string]> = [
  [/backup|restore/, 'Backups of the hosted books are made and restored on the host machine, where the company file is kept. Make or restore one there.'],
  [/accountant/, "The accountant's copy of the hosted books is made and brought back on the host machine, where the company file is kept."],
  [/export|exportable/, 'Exports of the hosted books are made on the host machine, where the company file is kept. Export them there.'],
  [/encrypt|decrypt/, "The hosted books' encryption is set on the host machine, where the company file is kept."],
  [/database_integrity|prune_audit_log/, 'The hosted company file is checked and tidied on the host machine, where it is kept.'],
  [/qbwc/, 'The Web Connector runs on the host machine, where the company file is kept.'],
]
export const HOST_ONLY_TEXT =
  "That is done on the host machine, where the company's books are kept; this window works in them from afar and can't do it."

/** What a client window can't do here, and why, for the command `name`; never the command's own name. */
export function hostOnlyWords(name: string): string {
  for (const [pattern, words] of HOST_ONLY_WORDS) if (pattern.test(name)) return words
  return HOST_ONLY_TEXT
}

/** The `local_only` refusal of `name`, in the words of `hostOnlyWords`. */
export function localOnlyError(name: string): BridgeError {
  return new BridgeError('local_only', hostOnlyWords(name))
}

/** Whether `e` is the refusal of something only the host does. */
export function isLocalOnly(e: unknown): boolean {
  return e instanceof BridgeError && e.code === 'local_only'
}
