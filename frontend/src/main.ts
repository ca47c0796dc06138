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

app.use(createPinia())
app.use(makeRouter())
app.mount('#app')
