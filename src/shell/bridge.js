// Injected by the window shell into the program's page before any page script
// runs. Defines the one page-level function of the command bridge:
//
//   window.__QUORVANE__.invoke(name, args) -> Promise
//
// `args` (an object of camelCase keys; undefined is sent as {}) travels as JSON
// text. The promise resolves with the command's JSON reply and rejects with the
// command's failure text unchanged (a string).
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.quorvane;
  if (!channel || window.__QUORVANE__) return;
  var post = channel.postMessage.bind(channel);

  function failureText(err) {
    if (typeof err === 'string') return err;
    if (err && typeof err.message === 'string') return err.message;
    return String(err);
  }

  function invoke(name, args) {
    var argsJson;
    try {
      argsJson = JSON.stringify(args === undefined ? {} : args);
    } catch (e) {
      return Promise.reject('Command ' + String(name) + ': arguments cannot be sent as JSON (' + failureText(e) + ')');
    }
    // A function or symbol has no JSON form; the command then gets no arguments.
    if (argsJson === undefined) argsJson = '{}';
    var sent;
    try {
      sent = post({ name: String(name), args: argsJson });
    } catch (e) {
      return Promise.reject(failureText(e));
    }
    return Promise.resolve(sent).then(
      function (reply) {
        return typeof reply === 'string' ? JSON.parse(reply) : reply;
      },
      function (err) {
        return Promise.reject(failureText(err));
      });
  }

  Object.defineProperty(window, '__QUORVANE__', {
    value: Object.freeze({ invoke: invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
