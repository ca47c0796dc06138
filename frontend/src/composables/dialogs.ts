import { reactive } from 'vue'

// The in-app message, confirmation and prompt dialogs that replace the web
// view's own alert, confirm and prompt. Entries queue up; only the head is
// shown, and each is settled (and removed) before the next one appears.

export type DialogKind = 'notify' | 'ask' | 'prompt'

/** What a prompt asks for: plain text, or a secret typed into a hidden field (never autocompleted). */
export type PromptInputKind = 'text' | 'password'

export interface DialogEntry {
  id: number
  kind: DialogKind
  message: string
  /** A prompt's field: its kind and the text typed so far (starts as the given default). */
  input?: { kind: PromptInputKind; value: string }
  settle: (answer: boolean) => void
}

export const dialogQueue = reactive<DialogEntry[]>([])
let nextId = 1

function messageText(message: unknown): string {
  return message === undefined || message === null ? '' : String(message)
}

function enqueue(kind: DialogKind, message: unknown): Promise<boolean> {
  return new Promise<boolean>((resolve) => {
    const id = nextId++
    dialogQueue.push({
      id,
      kind,
      message: messageText(message),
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

export interface PromptOptions {
  message: string
  /** 'password' hides what is typed; the default is 'text'. */
  kind?: PromptInputKind
  /** The text the field starts with (text prompts only; a password field starts empty). */
  value?: string
}

/**
 * Asks for one line of text: resolves with the text as typed (not trimmed) for
 * OK, or null for Cancel or Escape.
 */
export function prompt(options: PromptOptions): Promise<string | null> {
  return new Promise<string | null>((resolve) => {
    const id = nextId++
    const kind = options.kind ?? 'text'
    dialogQueue.push({
      id,
      kind: 'prompt',
      message: messageText(options.message),
      input: { kind, value: kind === 'password' ? '' : (options.value ?? '') },
      settle: (answer) => {
        const i = dialogQueue.findIndex((e) => e.id === id)
        const entry = i >= 0 ? dialogQueue[i] : null
        if (i >= 0) dialogQueue.splice(i, 1)
        resolve(answer && entry?.input ? entry.input.value : null)
      },
    })
  })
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
