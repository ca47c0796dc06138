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
    // The shell answers through the reply's message text: "\u0001" and the
    // result's JSON text, or "\u0002" and the failure text. Any other text is
    // a failure the web view itself reported.
    return Promise.resolve(sent).then(
      function (reply) {
        return typeof reply === 'string' ? JSON.parse(reply) : reply;
      },
      function (err) {
        var text = failureText(err);
        if (text.charAt(0) === '\u0001') return JSON.parse(text.slice(1));
        if (text.charAt(0) === '\u0002') return Promise.reject(text.slice(1));
        return Promise.reject(text);
      });
  }

  Object.defineProperty(window, '__QUORVANE__', {
    value: Object.freeze({ invoke: invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
