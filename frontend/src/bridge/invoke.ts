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
  if (!isClientMode() || LOCAL_COMMANDS.has(name)) return shellInvoke<T>(name, args)
  return routeToHost<T>(name, args)
}
