/// <reference types="vite/client" />

declare module '*.vue' {
  import type { DefineComponent } from 'vue'
  const component: DefineComponent<object, object, unknown>
  export default component
}

// The page-level function that the desktop window shell injects before any
// page script runs. It resolves with the command's JSON reply, or rejects with
// the command's failure text unchanged.
interface QuorvaneShell {
  invoke(name: string, args?: unknown): Promise<unknown>
}

interface Window {
  __QUORVANE__?: QuorvaneShell
}
