// Whether this machine works in a company hosted by another copy of the
// program. False until a client session signs in; only the client session
// code changes it. The periodic calls skip their work while it is on.

let clientMode = false

export function isClientMode(): boolean {
  return clientMode
}

/** Set by the client session when it signs in, cleared when it ends. */
export function setClientMode(on: boolean): void {
  clientMode = on
}
