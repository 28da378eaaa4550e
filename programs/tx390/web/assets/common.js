// What every part of the page shares: the run's token, this page's client id, authenticated
// POSTs and the one event stream of the page (closed while the page is hidden, so that hidden
// tabs hold none of the browser's six connections, and so that the server sees a hidden page
// let go of what it held).
"use strict";
window.tx390 = (() => {
  const token = new URLSearchParams(location.search).get("t") || "";
  const client = (crypto.randomUUID ? crypto.randomUUID()
                  : Array.from(crypto.getRandomValues(new Uint8Array(16)),
                               (b) => b.toString(16).padStart(2, "0")).join(""));
  const listeners = {};   // event name -> [fn]
  const hideHooks = [];   // run when the page is hidden or left
  let source = null;
  let hello = null;

  function headers() {
    return { "Content-Type": "application/json", "X-TX390-Token": token, "X-TX390-Client": client };
  }

  // POST path with body (an object); resolves to the answer's JSON, rejects with an Error whose
  // message is the server's error text (and .status its HTTP status).
  async function post(path, body = {}, options = {}) {
    const response = await fetch(path, { method: "POST", headers: headers(),
                                          body: JSON.stringify(body), cache: "no-store",
                                          keepalive: !!options.keepalive });
    let answer = {};
    try { answer = await response.json(); } catch (e) { /* no body */ }
    if (!response.ok) {
      const error = new Error(answer.error || response.statusText);
      error.status = response.status;
      throw error;
    }
    return answer;
  }

  function emit(name, data) {
    for (const fn of listeners[name] || []) {
      try { fn(data); } catch (e) { console.error(e); }
    }
  }

  // fn(data) for each event of that name: "hello" (the axes, once a stream opens), "state"
  // (every axis, 50 times a second), "link" (true/false as the stream opens and closes), or a
  // feature's own. A "hello" listener added late gets the last one at once.
  function on(name, fn) {
    (listeners[name] = listeners[name] || []).push(fn);
    if (name === "hello" && hello) fn(hello);
  }

  function open() {
    if (source) return;
    source = new EventSource("events?t=" + encodeURIComponent(token) + "&c=" + client);
    source.onopen = () => emit("link", true);
    source.onerror = () => emit("link", false);
    const known = new Set();
    const listen = (name) => {
      if (known.has(name)) return;
      known.add(name);
      source.addEventListener(name, (event) => {
        const data = JSON.parse(event.data);
        if (name === "hello") hello = data;
        emit(name, data);
      });
    };
    ["hello", "state"].concat(Object.keys(listeners)).forEach(listen);
    open.listen = listen;
  }

  function close() {
    if (!source) return;
    source.close();
    source = null;
    emit("link", false);
  }

  // A hidden or left page lets go: the hooks first (a held jog's release, sent with keepalive
  // so that it outlives the page), then the stream, whose end the server counts as a release.
  function hide() {
    for (const hook of hideHooks) {
      try { hook(); } catch (e) { console.error(e); }
    }
    close();
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") hide(); else open();
  });
  window.addEventListener("pagehide", hide);
  window.addEventListener("pageshow", () => { if (document.visibilityState !== "hidden") open(); });

  const api = {
    token, client, post, close,
    on(name, fn) { on(name, fn); if (source && open.listen) open.listen(name); },
    onHide(fn) { hideHooks.push(fn); },
    hello: () => hello,
    // Whether this page holds motion control, by the last state event.
    inControl: false,
  };
  api.on("state", (state) => { api.inControl = state.control === client; });
  if (document.visibilityState !== "hidden") open();
  return api;
})();
