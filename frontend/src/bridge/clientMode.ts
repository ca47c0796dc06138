// Whether this machine works in a company hosted by another copy of the
// program. False until a client session signs in; only the client session
// store (stores/remote.ts) changes it. The periodic calls skip their work
// while it is on.
//
// Beside it, the message of the last `device_revoked` refusal from the host,
// kept until the session store takes it to say why the session ended.

let clientMode = false
let revokedMessage: string | null = null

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
