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

/** The `local_only` refusal of `name`: underscores read as spaces. */
export function localOnlyError(name: string): BridgeError {
  return new BridgeError('local_only', `'${name.replaceAll('_', ' ')}' isn't available while working in a hosted company.`)
}
