// The page's first frame: work the first screen does not show (the search
// palette's code, the background checks) waits for it, so that frame is not
// held up by fetches, commands and redraws it would not draw.

/** The name of the performance mark made when the first frame is drawn (the start-up benchmark reads it). */
export const FIRST_PAINT_MARK = 'quorvane:first-paint'

/**
 * How long what waits for the first frame waits at most, in ms: a window that
 * is not shown (started minimised, or hidden) draws no frames.
 */
export const FIRST_PAINT_PATIENCE_MS = 2000

export interface FirstPaint {
  /** Runs `task` once the first frame is drawn: at once (in a microtask) when it already is. */
  after(task: () => void): void
  /** Records that the first frame is drawn and runs the tasks waiting for it, in the order they came. */
  painted(): void
  /** Whether the first frame is drawn. */
  readonly done: boolean
}

export function makeFirstPaint(): FirstPaint {
  let done = false
  let waiting: Array<() => void> = []
  const run = (task: () => void) => {
    try {
      task()
    } catch (e) {
      console.error('A task waiting for the first frame failed:', e)
    }
  }
  return {
    after(task) {
      if (done) queueMicrotask(() => run(task))
      else waiting.push(task)
    },
    painted() {
      if (done) return
      done = true
      const tasks = waiting
      waiting = []
      for (const task of tasks) run(task)
    },
    get done() {
      return done
    },
  }
}

/** The page's own first frame. */
export const firstPaint = makeFirstPaint()

/**
 * Calls `painted` once the frame after the next one begins, so the frame with
 * what was just rendered has been drawn; `schedule` is the page's
 * requestAnimationFrame.
 */
export function afterNextFrame(painted: () => void, schedule: (cb: () => void) => unknown = requestAnimationFrame): void {
  schedule(() => schedule(painted))
}
