import { describe, expect, it, vi } from 'vitest'
import { afterNextFrame, makeFirstPaint } from '../src/navigation/firstPaint'

describe('work that waits for the first frame', () => {
  it('runs once the frame is drawn, in the order it came, and only once', () => {
    const first = makeFirstPaint()
    const ran: string[] = []
    first.after(() => ran.push('palette'))
    first.after(() => ran.push('checks'))
    expect(ran).toEqual([])
    expect(first.done).toBe(false)
    first.painted()
    expect(ran).toEqual(['palette', 'checks'])
    first.painted() // the frame and the patience timer both report it
    expect(ran).toEqual(['palette', 'checks'])
    expect(first.done).toBe(true)
  })

  it('asked for after the frame, runs at once (a microtask later)', async () => {
    const first = makeFirstPaint()
    first.painted()
    const task = vi.fn()
    first.after(task)
    expect(task).not.toHaveBeenCalled()
    await Promise.resolve()
    expect(task).toHaveBeenCalledOnce()
  })

  it('one task that fails does not keep the others from running', () => {
    const first = makeFirstPaint()
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const after = vi.fn()
    first.after(() => {
      throw new Error('palette failed to load')
    })
    first.after(after)
    first.painted()
    expect(after).toHaveBeenCalledOnce()
    expect(error).toHaveBeenCalledOnce()
    error.mockRestore()
  })

  it('counts the frame drawn when the frame after it begins', () => {
    const frames: Array<() => void> = []
    const painted = vi.fn()
    afterNextFrame(painted, (cb) => frames.push(cb))
    expect(frames).toHaveLength(1)
    frames.shift()!() // the frame with the rendered screen begins; it is drawn after this
    expect(painted).not.toHaveBeenCalled()
    frames.shift()!() // the next frame begins: the first one is on the screen
    expect(painted).toHaveBeenCalledOnce()
  })
})
