// The Console tab: one line of the text language at a time, as `tx390 cmd` runs it; the up and
// down arrows walk the history.
"use strict";
(() => {
  const t = window.tx390;
  const log = document.getElementById("console-log");
  const input = document.getElementById("console-input");
  const history = [];
  let back = 0;  // how far up the history the input is (0: a new line)

  // One block per command: its line, then its answer when it comes.
  function block(line) {
    const entry = document.createElement("div");
    entry.className = "entry pending";
    add(entry, "> " + line, "command");
    log.appendChild(entry);
    log.scrollTop = log.scrollHeight;
    return entry;
  }

  function add(entry, text, className) {
    const line = document.createElement("div");
    line.className = "line " + className;
    line.textContent = text;
    entry.appendChild(line);
    log.scrollTop = log.scrollHeight;
  }

  async function run(line, entry) {
    try {
      const answer = await t.post("/api/console", { line });
      for (const warning of answer.warnings || []) add(entry, warning, "warning");
      if (answer.failed) add(entry, "failed: " + answer.error, "error");
      else add(entry, answer.report || "done", answer.report ? "report" : "report muted");
    } catch (e) {
      add(entry, "failed: " + e.message, "error");
    }
    entry.classList.remove("pending");
  }

  // The lines run one after another, as in the shell: a line after a wait (1WS) runs once the
  // wait has ended (STOP ends it).
  let queue = Promise.resolve();
  document.getElementById("console-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const line = input.value.trim();
    if (!line) return;
    if (history[history.length - 1] !== line) history.push(line);
    back = 0;
    input.value = "";
    const entry = block(line);
    queue = queue.then(() => run(line, entry));
  });

  input.addEventListener("keydown", (event) => {
    if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
    event.preventDefault();
    back = event.key === "ArrowUp" ? Math.min(back + 1, history.length) : Math.max(back - 1, 0);
    input.value = back === 0 ? "" : history[history.length - back];
  });
})();
