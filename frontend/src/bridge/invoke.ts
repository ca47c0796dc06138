import { shellInvoke } from './shell'
import { isClientMode } from './clientMode'
import { LOCAL_COMMANDS } from './clientTables'
import { routeToHost } from './clientRoute'

// The command bridge: every screen, store and shared component calls the
// program's commands through `invokeCommand` and only through it.
//
// On a machine that works on its own company the call goes straight to the
// window shell's named-command call with the arguments unchanged. In client
// mode (signed in to a company another machine hosts) the commands of this
// machine still run here and the rest are routed to the host (clientRoute.ts).

export type CommandArgs = Record<string, unknown>

/**
 * Calls command `name` with `args` (an object of camelCase keys; none for a
 * command without arguments). Resolves with the command's JSON result;
 * rejects with the command's message text unchanged (local), or with a
 * BridgeError {code, message} (client mode).
 */
export function invokeCommand<T = unknown>(name: string, args?: CommandArgs): Promise<T> {
  const call = !isClientMode() || LOCAL_COMMANDS.has(name) ? shellInvoke<T>(name, args) : routeToHost<T>(name, args)
  if (staleListeners.size === 0) return call
  return call.catch((e: unknown) => {
    if (isStaleRefusal(e)) for (const listener of [...staleListeners]) listener()
    throw e
  })
}

/** How the refusal of a save made over another person's later save begins, on this machine and from a host. */
export const STALE_SAVE_START = 'This record changed while you were editing'

/** Whether a failure is that refusal (its text, with or without its kind in front). */
export function isStaleRefusal(e: unknown): boolean {
  return (e instanceof Error ? e.message : String(e)).includes(STALE_SAVE_START)
}

const staleListeners = new Set<() => void>()

/**
 * Calls `listener` each time a command is refused as a save over a later change, before the caller hears of
 * it (the open form's notice that its record changed gives way to the refusal, which says the same and what
 * changed). Returns the function that stops it.
 */
export function onStaleRefusal(listener: () => void): () => void {
  staleListeners.add(listener)
  return () => staleListeners.delete(listener)
}
