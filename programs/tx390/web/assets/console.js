// The Console tab: one line of the text language at a time, as `tx390 cmd` runs it; the up and
// down arrows walk the history.
"use strict";
(() => {
  const t = window.tx390;
  const log = document.getElementById("console-log");
  const input = document.getElementById("console-input");
  const history = [];
  let back = 0;  // how far up the history the input is (0: a new line)

  function add(text, className) {
    const line = document.createElement("div");
    line.className = "line " + className;
    line.textContent = text;
    log.appendChild(line);
    log.scrollTop = log.scrollHeight;
  }

  document.getElementById("console-form").addEventListener("submit", async (event) => {
    event.preventDefault();
    const line = input.value.trim();
    if (!line) return;
    if (history[history.length - 1] !== line) history.push(line);
    back = 0;
    input.value = "";
    add("> " + line, "command");
    try {
      const answer = await t.post("/api/console", { line });
      for (const warning of answer.warnings || []) add(warning, "warning");
      if (answer.report) add(answer.report, answer.failed ? "report error" : "report");
      if (answer.failed) add("failed: " + answer.error, "error");
    } catch (e) {
      add("failed: " + e.message, "error");
    }
  });

  input.addEventListener("keydown", (event) => {
    if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
    event.preventDefault();
    back = event.key === "ArrowUp" ? Math.min(back + 1, history.length) : Math.max(back - 1, 0);
    input.value = back === 0 ? "" : history[history.length - back];
  });
})();
