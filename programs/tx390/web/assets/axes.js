// The header (control, STOP), the tabs, and the Axes tab: live readouts, step and held jog,
// moves in units.
"use strict";
(() => {
  const t = window.tx390;
  const $ = (id) => document.getElementById(id);
  const BITS = [["moving", "moving"], ["at_target", "at target"], ["limit_positive", "limit +"],
                ["limit_negative", "limit −"], ["reference", "reference"], ["amplifier", "amplifier"]];
  const ALARMS = new Set(["limit_positive", "limit_negative"]);
  const HOLD_REPEAT_MS = 100;  // the server lets go of a jog not heard for 250 ms
  let axes = [];

  // --- tabs ---
  for (const button of document.querySelectorAll("#tabs button")) {
    button.addEventListener("click", () => {
      for (const b of document.querySelectorAll("#tabs button")) b.classList.toggle("active", b === button);
      for (const s of document.querySelectorAll(".tab"))
        s.classList.toggle("active", s.id === "tab-" + button.dataset.tab);
      document.dispatchEvent(new CustomEvent("tx390-tab", { detail: button.dataset.tab }));
    });
  }

  // --- header ---
  const stop = () => {
    releaseJog();
    t.post("/api/stop").catch((e) => showMove(e.message, true));
  };
  $("stop").addEventListener("click", stop);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape") { event.preventDefault(); stop(); }
  });
  $("take-control").addEventListener("click", () => t.post("/api/control/take").catch(() => {}));
  t.on("link", (up) => {
    $("link-state").textContent = up ? "live" : "no stream";
    $("link-state").className = "badge " + (up ? "on" : "off");
  });

  // --- the axes table ---
  const fmt = (v, digits = 4) => (v === null || v === undefined) ? "–"
      : Number(v).toLocaleString("en-US", { maximumFractionDigits: digits, useGrouping: false });

  function cell(row, className) {
    const td = row.insertCell();
    if (className) td.className = className;
    return td;
  }

  function button(text, className, title) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = text;
    b.className = className;
    if (title) b.title = title;
    return b;
  }

  function number(id, value, step, label) {
    const input = document.createElement("input");
    input.type = "number";
    input.id = id;
    input.value = value;
    input.step = "any";
    input.min = step;
    input.setAttribute("aria-label", label);
    return input;
  }

  function build(hello) {
    axes = hello.axes;
    $("board-info").textContent = "axdrv_" + hello.generation + (hello.simulated ? ", simulated board" : "");
    const body = $("axes").tBodies[0];
    body.textContent = "";
    const select = $("move-axis");
    select.textContent = "";
    for (const axis of axes) {
      const n = axis.number;
      const row = body.insertRow();
      row.id = "axis-" + n;
      cell(row).textContent = axis.name;
      cell(row, "num").id = "pos-" + n;
      cell(row, "num").id = "counts-" + n;
      cell(row, "num").id = "poserr-" + n;
      cell(row, "num").id = "vel-" + n;
      const bits = cell(row, "bits");
      bits.id = "bits-" + n;
      for (const [key, label] of BITS) {
        const span = document.createElement("span");
        span.dataset.bit = key;
        span.textContent = label;
        bits.appendChild(span);
      }
      cell(row).textContent = axis.limits ? fmt(axis.limits.min) + " … " + fmt(axis.limits.max) + " " + axis.unit : "none";
      // Steps in the unit: 1 mm, 1 deg, or 1000 counts.
      const unitStep = axis.unit === "counts" ? 1000 : 1;
      const step = cell(row);
      const size = number("step-size-" + n, unitStep, 0, "step of " + axis.name);
      const minus = button("−", "motion", "step back");
      const plus = button("+", "motion", "step forward");
      minus.id = "step-minus-" + n;
      plus.id = "step-plus-" + n;
      minus.addEventListener("click", () => stepAxis(axis, -1));
      plus.addEventListener("click", () => stepAxis(axis, 1));
      step.append(minus, size, plus, " " + axis.unit);
      const jog = cell(row);
      const speedDefault = axis.max_velocity ? axis.max_velocity / 4 : 20000;
      const speed = number("jog-speed-" + n, speedDefault, 0, "jog speed of " + axis.name);
      const back = button("◀", "hold motion", "hold to jog back");
      const fwd = button("▶", "hold motion", "hold to jog forward");
      back.id = "jog-minus-" + n;
      fwd.id = "jog-plus-" + n;
      holdable(back, axis, -1);
      holdable(fwd, axis, 1);
      jog.append(back, speed, fwd, " " + axis.unit + "/s");
      const option = document.createElement("option");
      option.value = n;
      option.textContent = axis.name;
      select.appendChild(option);
    }
    showUnit();
  }

  function update(state) {
    const mine = state.control === t.client;
    $("control-state").textContent = mine ? "in control" : state.control ? "watching" : "nobody in control";
    $("control-state").className = "badge " + (mine ? "on" : "");
    $("take-control").hidden = mine;
    document.body.classList.toggle("watching", !mine);
    for (const a of state.axes) {
      const n = a.number;
      if (!$("pos-" + n)) continue;
      if (a.error) { $("pos-" + n).textContent = a.error; continue; }
      $("pos-" + n).textContent = fmt(a.position) + " " + a.unit;
      $("counts-" + n).textContent = a.counts;
      $("poserr-" + n).textContent = a.position_error;
      $("vel-" + n).textContent = a.velocity === null ? "–" : fmt(a.velocity, 2) + " " + a.unit + "/s";
      for (const span of $("bits-" + n).children) {
        const set = !!a[span.dataset.bit];
        span.classList.toggle("set", set);
        span.classList.toggle("alarm", set && ALARMS.has(span.dataset.bit));
      }
    }
  }

  // --- moves ---
  function showMove(text, error) {
    $("move-message").textContent = text;
    $("move-message").className = "message" + (error ? " error" : "");
  }

  // Checked here against the soft limits before anything is sent; the server checks again.
  function outsideLimits(axis, target) {
    if (!axis.limits) return "";
    if (target < axis.limits.min) return `target ${fmt(target)} ${axis.unit} is below the soft limit min = ${fmt(axis.limits.min)} ${axis.unit}`;
    if (target > axis.limits.max) return `target ${fmt(target)} ${axis.unit} is above the soft limit max = ${fmt(axis.limits.max)} ${axis.unit}`;
    return "";
  }

  function currentPosition(axis) {
    const text = $("counts-" + axis.number).textContent;
    return Number(text) / axis.counts_per_unit;
  }

  async function move(axis, mode, value) {
    const target = mode === "relative" ? currentPosition(axis) + value : value;
    const refused = outsideLimits(axis, target);
    if (refused) { showMove("not sent: " + axis.name + ": " + refused, true); return; }
    try {
      await t.post("/api/move", { axis: axis.number, mode, value });
      showMove(axis.name + (mode === "relative" ? " by " : " to ") + fmt(value) + " " + axis.unit, false);
    } catch (e) {
      showMove(e.message, true);
    }
  }

  function stepAxis(axis, sign) {
    const size = Number($("step-size-" + axis.number).value);
    if (!(size > 0)) { showMove("the step must be above 0", true); return; }
    move(axis, "relative", sign * size);
  }

  function showUnit() {
    const axis = axes.find((a) => a.number === Number($("move-axis").value));
    $("move-unit").textContent = axis ? axis.unit : "";
  }
  $("move-axis").addEventListener("change", showUnit);
  $("move").addEventListener("submit", (event) => {
    event.preventDefault();
    const axis = axes.find((a) => a.number === Number($("move-axis").value));
    const value = Number($("move-value").value);
    if (!axis || !Number.isFinite(value)) return;
    move(axis, $("move-mode").value, value);
  });

  // --- the held jog: the page repeats its hold; the server stops a jog it stops hearing ---
  let held = null;  // {button, timer}

  function holdable(b, axis, direction) {
    const start = (event) => {
      event.preventDefault();
      if (held) releaseJog();
      const speed = Number($("jog-speed-" + axis.number).value);
      const send = () => t.post("/api/jog/hold", { axis: axis.number, direction, speed })
        .catch((e) => { showMove(e.message, true); releaseJog(); });
      b.classList.add("held");
      if (event.pointerId !== undefined && b.setPointerCapture) b.setPointerCapture(event.pointerId);
      held = { button: b, timer: setInterval(send, HOLD_REPEAT_MS) };
      send();
    };
    b.addEventListener("pointerdown", start);
    for (const end of ["pointerup", "pointercancel", "lostpointercapture"])
      b.addEventListener(end, () => { if (held && held.button === b) releaseJog(); });
  }

  function releaseJog() {
    if (!held) return;
    clearInterval(held.timer);
    held.button.classList.remove("held");
    held = null;
    t.post("/api/jog/release", {}, { keepalive: true }).catch(() => {});
  }
  window.addEventListener("blur", releaseJog);
  t.onHide(releaseJog);

  t.on("hello", build);
  t.on("state", update);
})();
