import { shellInvoke } from './shell'

// The command bridge: every screen, store and shared component calls the
// program's commands through `invokeCommand` and only through it.
//
// On a machine that works on its own company the call goes straight to the
// window shell's named-command call with the arguments unchanged.

export type CommandArgs = Record<string, unknown>

/**
 * Calls command `name` with `args` (an object of camelCase keys; none for a
 * command without arguments). Resolves with the command's JSON result;
 * rejects with the command's message text unchanged.
 */
export function invokeCommand<T = unknown>(name: string, args?: CommandArgs): Promise<T> {
  return shellInvoke<T>(name, args)
}
