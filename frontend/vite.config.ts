/// <reference types="vitest/config" />
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

// The build output is embedded into the desktop program and served from its
// own URI scheme, so asset URLs are absolute from the scheme's root ("/assets/...").
export default defineConfig({
  plugins: [vue()],
  base: '/',
  // Every component is written with setup functions: the runtime leaves out
  // its support for options-style components (data, methods, option hooks),
  // which the page would otherwise parse at start and run for each component.
  define: { __VUE_OPTIONS_API__: 'false' },
  build: {
    target: 'es2022',
    assetsDir: 'assets',
    // No source maps: they would only add weight to the embedded table.
    sourcemap: false,
    // The inlined-asset data: URLs would need their own CSP entries; keep
    // every asset a file of its own.
    assetsInlineLimit: 0,
    // A lazily loaded screen's chunk is fetched by its import() alone: the
    // engine did not reuse a module a <link rel="modulepreload"> had fetched,
    // so each chunk (and each chunk it imports) was fetched and read twice.
    // Its stylesheets are still put in the page before the import runs.
    modulePreload: false,
  },
  test: {
    environment: 'node',
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          include: ['tests/**/*.test.ts'],
          exclude: ['tests/mounted*.test.ts'],
          // Each test file still gets modules of its own, in a fresh V8 context
          // of a reused worker instead of a new process: a fifth of the time and CPU.
          pool: 'vmForks',
        },
      },
      {
        extends: true,
        test: {
          name: 'mounted',
          include: ['tests/mounted*.test.ts'],
          // Tests that mount a screen (its onMounted reads run) with a renderer
          // into plain objects read the page's own build of each module, not the
          // build for rendering to a string; in processes of their own, since a
          // reused worker would hand those builds to the next file it runs.
          testTransformMode: { web: ['**/tests/mounted*.test.ts'] },
          pool: 'forks',
        },
      },
    ],
  },
})
