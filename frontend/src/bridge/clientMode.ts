// Whether this machine works in a company hosted by another copy of the
// program. False until a client session signs in; only the client session
// store (stores/remote.ts) changes it. The periodic calls skip their work
// while it is on.
//
// Beside it, the message of the last `device_revoked` refusal from the host,
// and the words of the last `transport` failure (the host stopped answering,
// and how to sign in again), each kept until the session store takes it to
// say why the session ended.

let clientMode = false
let revokedMessage: string | null = null
let lostMessage: string | null = null

export function isClientMode(): boolean {
  return clientMode
}

/** Set by the client session when it signs in, cleared when it ends. */
export function setClientMode(on: boolean): void {
  clientMode = on
}

/** Remembers the host's text of a `device_revoked` refusal. */
export function rememberRevoked(message: string): void {
  revokedMessage = message
}

/** The remembered `device_revoked` text, or null; forgets it, so it is shown once. */
export function takeRevokedMessage(): string | null {
  const m = revokedMessage
  revokedMessage = null
  return m
}

/** Remembers the words of a `transport` failure: the session ended there. */
export function rememberLost(message: string): void {
  if (message) lostMessage = message
}

/** The remembered `transport` words, or null; forgets them, so they are shown once. */
export function takeLostMessage(): string | null {
  const m = lostMessage
  lostMessage = null
  return m
}
