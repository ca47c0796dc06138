import { reactive } from 'vue'

// The in-app message and confirmation dialogs that replace the web view's own
// alert and confirm. Entries queue up; only the head is shown, and each is
// settled (and removed) before the next one appears.

export type DialogKind = 'notify' | 'ask'

export interface DialogEntry {
  id: number
  kind: DialogKind
  message: string
  settle: (answer: boolean) => void
}

export const dialogQueue = reactive<DialogEntry[]>([])
let nextId = 1

function enqueue(kind: DialogKind, message: unknown): Promise<boolean> {
  return new Promise<boolean>((resolve) => {
    const id = nextId++
    dialogQueue.push({
      id,
      kind,
      message: message === undefined || message === null ? '' : String(message),
      settle: (answer) => {
        const i = dialogQueue.findIndex((e) => e.id === id)
        if (i >= 0) dialogQueue.splice(i, 1)
        resolve(kind === 'notify' ? true : answer)
      },
    })
  })
}

/** Shows a message; returns at once (the promise settles with true when it is closed). */
export function notify(message?: unknown): Promise<boolean> {
  return enqueue('notify', message)
}

/** Asks for a confirmation: true for OK, false for Cancel or Escape. */
export function ask(message?: unknown): Promise<boolean> {
  return enqueue('ask', message)
}

/** Settles the head entry. */
export function settleHead(answer: boolean): void {
  dialogQueue[0]?.settle(answer)
}

/**
 * Replaces `target.alert` (queues a message and returns at once) and
 * `target.confirm` (queues a question and returns a promise of true or
 * false: every caller awaits it before acting).
 */
export function installDialogs(target: Window): void {
  target.alert = (message?: unknown) => {
    void notify(message)
  }
  ;(target as unknown as { confirm: (m?: unknown) => Promise<boolean> }).confirm = (message?: unknown) => ask(message)
}

/** `window.confirm` as replaced above, typed as it behaves. */
export function confirmAsync(message: string): Promise<boolean> {
  return (window.confirm as unknown as (m: string) => Promise<boolean>)(message)
}
