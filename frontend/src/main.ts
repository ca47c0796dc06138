import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import { makeRouter } from './router'

// Entry of the front end: create the application, report errors to the
// developer console only, install the shared store and the router, mount.
const app = createApp(App)

app.config.errorHandler = (err, instance, info) => {
  console.error(err, instance, info)
}

window.addEventListener('unhandledrejection', (event) => {
  console.error('Unhandled Promise Rejection:', event.reason)
  event.preventDefault()
})

const router = makeRouter()
app.use(createPinia())
app.use(router)
app.mount('#app')

// Marks the first frame drawn with the routed screen in place; the start-up
// benchmark reads it (performance.getEntriesByName('quorvane:first-paint')).
void router.isReady().then(() => {
  requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('quorvane:first-paint')))
})
