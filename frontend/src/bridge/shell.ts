// The window shell's named-command call. Callers that must always run on this
// machine (start-up checks, the client session's own calls) use it directly;
// every screen goes through `invokeCommand` instead.

/** The text a call rejects with when the page runs outside the desktop program. */
export const NO_SHELL_TEXT = 'The Quorvane window shell is not available.'

/**
 * Calls command `name` in the program with `args` as the argument object
 * (top-level keys in camelCase, passed unchanged). A missing argument object
 * is sent as `{}`. Resolves with the command's JSON reply; rejects with the
 * command's failure text, unchanged.
 */
export function shellInvoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  const shell = typeof window === 'undefined' ? undefined : window.__QUORVANE__
  if (!shell || typeof shell.invoke !== 'function') {
    return Promise.reject(NO_SHELL_TEXT)
  }
  return shell.invoke(name, args ?? {}) as Promise<T>
}

export interface AppInfo {
  name: string
  version: string
  identifier: string
}

/** The program's name, version and identifier, answered by the window shell. */
export function appInfo(): Promise<AppInfo> {
  return shellInvoke<AppInfo>('shell:app_info')
}

/** Opens an http, https, mailto or tel address with the desktop's default program. */
export function openUrl(url: string): Promise<void> {
  return shellInvoke<void>('shell:open_url', { url })
}
