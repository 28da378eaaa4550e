// The Scope tab: channels of the chosen axes sampled on the server (up to 1 kHz), a trigger
// (now, the next move, a channel crossing a level) with a pre-trigger, captures drawn as their
// batches arrive, a frozen reference to compare with, CSV (tx390 record's format, written by the
// server) and PNG export. The page checks that the samples' numbers run on without a gap.
"use strict";
(() => {
  const t = window.tx390, P = window.tx390plot, el = P.el;
  const root = document.getElementById("scope-root");
  const CHANNELS = [["position", "position"], ["position_error", "position error"],
                    ["velocity", "velocity"], ["status", "status bits"]];
  // The status bits the scope draws, by bit number (those the Axes tab shows).
  const BITS = [[10, "moving"], [0, "at target"], [5, "limit +"], [6, "limit −"],
                [3, "reference"], [8, "amplifier"]];
  let axes = [];          // from hello
  let view = null;        // the capture drawn: see newCapture()
  let pending = null;     // a newer capture, armed, not drawn yet
  let reference = null;   // a frozen copy of what was drawn: { x, columns: {key: values} }
  let chart = null, chartKeys = "";
  let lost = 0, late = 0, received = 0, drawQueued = false;

  // ---- the controls ----
  const ui = {};
  function labelled(text, input) { return el("label", {}, [text + " ", input]); }
  function select(id, options) {
    return el("select", { id }, options.map(([v, text]) => el("option", { value: v, text })));
  }
  function numberInput(id, value, step = "any") {
    return el("input", { id, type: "number", value, step });
  }

  function build() {
    root.className = "scope";
    root.textContent = "";
    ui.axes = el("span", { id: "scope-axes" });
    ui.channels = el("span", { id: "scope-channels" }, CHANNELS.map(([key, text]) =>
      el("label", {}, [el("input", { type: "checkbox", value: key, checked: key === "position",
                                     id: "scope-ch-" + key }), " " + text])));
    ui.window = numberInput("scope-window", 1000, 1);
    ui.interval = numberInput("scope-interval", 1, 1);
    ui.pre = numberInput("scope-pre", 100, 1);
    ui.kind = select("scope-trigger", [["move", "on the next move"], ["rising", "rising through"],
                                        ["falling", "falling through"], ["now", "now (free run)"]]);
    ui.taxis = el("select", { id: "scope-trigger-axis" });
    ui.tchannel = select("scope-trigger-channel", CHANNELS);
    ui.tbit = select("scope-trigger-bit", BITS.map(([b, n]) => [b, n]));
    ui.level = numberInput("scope-level", 0);
    ui.levelUnit = el("span", { id: "scope-level-unit", class: "muted" });
    ui.continuous = el("input", { id: "scope-continuous", type: "checkbox" });
    ui.start = el("button", { id: "scope-start", type: "button", text: "Arm" });
    ui.stop = el("button", { id: "scope-stop", type: "button", text: "Stop" });
    ui.freeze = el("button", { id: "scope-freeze", type: "button", text: "Freeze as reference" });
    ui.unfreeze = el("button", { id: "scope-unfreeze", type: "button", text: "Clear reference" });
    ui.csv = el("button", { id: "scope-csv", type: "button", text: "CSV" });
    ui.png = el("button", { id: "scope-png", type: "button", text: "PNG" });
    ui.state = el("span", { id: "scope-state", class: "badge", text: "stopped" });
    ui.count = el("span", { id: "scope-count", text: "0" });
    ui.lost = el("span", { id: "scope-lost", text: "0" });
    ui.late = el("span", { id: "scope-late", text: "0" });
    ui.message = el("span", { id: "scope-message", class: "message" });
    ui.chart = el("div", { id: "scope-chart" });
    ui.steady = el("div", { id: "scope-steady", class: "muted" });
    root.append(
      el("div", { class: "row" }, ["Axes ", ui.axes, el("span", { class: "gap" }), "Channels ", ui.channels]),
      el("div", { class: "row" }, [labelled("window", ui.window), "ms ", labelled("every", ui.interval),
        "ms ", labelled("pre-trigger", ui.pre), "ms"]),
      el("div", { class: "row" }, ["Trigger ", ui.kind, " ", ui.taxis, " ", ui.tchannel, " ", ui.tbit,
        " ", labelled("level", ui.level), ui.levelUnit, " ", labelled("again after each", ui.continuous)]),
      el("div", { class: "row" }, [ui.start, ui.stop, ui.freeze, ui.unfreeze, ui.csv, ui.png, " ", ui.state,
        el("span", { class: "muted" }, [" samples ", ui.count, ", lost ", ui.lost, ", late ", ui.late]),
        ui.message]),
      ui.chart, ui.steady);
    for (const e of [ui.kind, ui.tchannel, ui.taxis]) e.addEventListener("change", triggerFields);
    for (const e of ui.channels.querySelectorAll("input")) e.addEventListener("change", queueDraw);
    ui.start.addEventListener("click", start);
    ui.stop.addEventListener("click", () => t.post("/api/scope/stop").then((answer) => {
      setState("stopped");
      if (answer.failure) fail(new Error("the recording ended: " + answer.failure));
    }, fail));
    ui.freeze.addEventListener("click", freeze);
    ui.unfreeze.addEventListener("click", () => { reference = null; queueDraw(); });
    ui.csv.addEventListener("click", exportCsv);
    ui.png.addEventListener("click", () => chart && P.downloadPng(`scope-${view ? view.capture : 0}.png`, chart));
    triggerFields();
  }

  function showAxes(hello) {
    axes = hello.axes;
    ui.axes.textContent = "";
    ui.taxis.textContent = "";
    for (const a of axes) {
      ui.axes.append(el("label", {}, [el("input", { type: "checkbox", value: a.number, checked: a === axes[0],
                                                    id: "scope-axis-" + a.number }), ` ${a.name} `]));
      ui.taxis.append(el("option", { value: a.number, text: a.name }));
    }
    triggerFields();
  }

  const axisOf = (number) => axes.find((a) => a.number === Number(number));
  const unitOf = (a, channel) => channel === "position" ? a.unit : channel === "velocity" ? a.unit + "/s"
                                 : channel === "position_error" ? "counts" : "";

  function triggerFields() {
    const kind = ui.kind.value, channel = ui.tchannel.value;
    const onLevel = kind === "rising" || kind === "falling";
    for (const e of [ui.taxis, ui.tchannel, ui.level]) e.hidden = !onLevel;
    ui.tbit.hidden = !onLevel || channel !== "status";
    ui.level.hidden = !onLevel || channel === "status";
    const a = axisOf(ui.taxis.value);
    ui.levelUnit.textContent = onLevel && a && channel !== "status" ? unitOf(a, channel) : "";
  }

  function fail(error) {
    ui.message.textContent = error.message;
    ui.message.className = "message error";
  }
  function setState(state) {
    ui.state.textContent = state;
    ui.state.className = "badge " + (state === "complete" ? "on" : state === "stopped" ? "" : "armed");
  }

  // ---- start: the settings as the server takes them, levels in counts ----
  function start() {
    const chosen = [...ui.axes.querySelectorAll("input:checked")].map((i) => Number(i.value));
    const trigger = { kind: ui.kind.value };
    if (trigger.kind === "rising" || trigger.kind === "falling") {
      const a = axisOf(ui.taxis.value);
      trigger.axis = a.number;
      trigger.channel = ui.tchannel.value;
      if (trigger.channel === "status") {
        trigger.bit = Number(ui.tbit.value);
        trigger.level = 0.5;
      } else {
        const perUnit = trigger.channel === "position_error" ? 1 : a.counts_per_unit;
        trigger.level = Number(ui.level.value) * perUnit;
      }
    }
    ui.message.textContent = "";
    lost = late = received = 0;
    updateCounts();
    t.post("/api/scope/start", {
      axes: chosen, interval_ms: Number(ui.interval.value), window_ms: Number(ui.window.value),
      pre_ms: Number(ui.pre.value), trigger, continuous: ui.continuous.checked,
    }).then((answer) => setState(answer.state), fail);
  }

  // ---- the capture's samples, batch by batch ----
  function newCapture(event) {
    return { run: event.run, capture: event.capture, axes: event.axes, interval: event.interval_ms,
             triggerIndex: null, triggerTime: 0, state: event.state, seq: [], time: [],
             columns: event.axes.map(() => ({ position: [], position_error: [], velocity: [], status: [] })) };
  }

  function append(capture, event) {
    const s = event.samples, n = s.seq.length;
    const skip = capture.seq.length - event.first;  // already had (after a resync)
    for (let i = Math.max(0, skip); i < n; i++) {
      const last = capture.seq.length - 1;
      if (last >= 0) {
        if (s.seq[i] !== capture.seq[last] + 1) lost += s.seq[i] - capture.seq[last] - 1;
        if (s.time_ms[i] - capture.time[last] > capture.interval) late += 1;
      }
      capture.seq.push(s.seq[i]);
      capture.time.push(s.time_ms[i]);
      s.axes.forEach((column, a) => {
        for (const key of Object.keys(capture.columns[a])) capture.columns[a][key].push(column[key][i]);
      });
      received += 1;
    }
    capture.state = event.state;
    if (event.trigger_index !== undefined) {
      capture.triggerIndex = event.trigger_index;
      capture.triggerTime = event.trigger_time_ms;
    }
  }

  function resync() {
    t.post("/api/scope/capture").then((whole) => {
      const capture = newCapture(whole);
      append(capture, whole);
      take(capture);
    }, () => {});
  }

  // A capture becomes the one drawn once it has samples (an armed one waits in pending).
  function take(capture) {
    if (capture.seq.length > 0) { view = capture; pending = null; } else pending = capture;
    setState(capture.state);
    queueDraw();
  }

  function onScope(event) {
    let capture = [view, pending].find((c) => c && c.run === event.run && c.capture === event.capture);
    if (!capture) {
      if (event.first !== 0) { resync(); return; }
      capture = newCapture(event);
    }
    if (event.first > capture.seq.length) { resync(); return; }
    append(capture, event);
    take(capture);
    updateCounts();
  }

  function updateCounts() {
    ui.count.textContent = received;
    ui.lost.textContent = lost;
    ui.late.textContent = late;
    ui.lost.className = lost ? "error" : "";
  }

  // ---- drawing ----
  function chosenChannels() {
    return [...ui.channels.querySelectorAll("input:checked")].map((i) => i.value);
  }

  // The series of a capture: [{key, label, scale, values}], in units for the page.
  function seriesOf(capture, steady = []) {
    const out = [], channels = chosenChannels();
    let lane = 0;
    capture.axes.forEach((number, a) => {
      const axis = axisOf(number) || { name: "axis " + number, unit: "counts", counts_per_unit: 1 };
      const c = capture.columns[a];
      for (const channel of channels) {
        if (channel === "status") {
          // A lane for each bit that changes in the capture; the steady ones are listed.
          for (const [bit, name] of BITS) {
            const first = c.status.length ? (c.status[0] >> bit) & 1 : 0;
            if (c.status.every((w) => ((w >> bit) & 1) === first)) {
              steady.push(`${axis.name} ${name} ${first ? "on" : "off"}`);
              continue;
            }
            const base = lane++;
            out.push({ key: `${number}:bit${bit}`, label: `${axis.name} ${name}`, scale: "bits",
                       values: c.status.map((w) => base + ((w >> bit) & 1) * 0.8) });
          }
          continue;
        }
        const perUnit = channel === "position_error" ? 1 : axis.counts_per_unit;
        out.push({ key: `${number}:${channel}`, label: `${axis.name} ${CHANNELS.find((x) => x[0] === channel)[1]} (${unitOf(axis, channel)})`,
                   scale: channel === "position" ? "pos" : channel === "position_error" ? "err" : channel === "velocity" ? "vel" : "bits",
                   values: c[channel].map((v) => v / perUnit) });
      }
    });
    return out;
  }

  const SCALE_AXES = { pos: { side: 3 }, err: { side: 1, grid: { show: false } },
                       vel: { side: 1, grid: { show: false } }, bits: { side: 1, show: false } };

  function draw() {
    drawQueued = false;
    if (!view || !axes.length) return;
    const x = view.time.map((ms) => ms - view.triggerTime);
    const steady = [];
    const series = seriesOf(view, steady);
    ui.steady.textContent = steady.length ? "steady: " + steady.join(", ") : "";
    let data = [x].concat(series.map((s) => s.values));
    let all = series.map((s) => ({ label: s.label, scale: s.scale }));
    if (reference) {
      const refSeries = Object.keys(reference.columns).filter((k) => series.some((s) => s.key === k));
      data = uPlot.join([data, [reference.x].concat(refSeries.map((k) => reference.columns[k]))]);
      all = all.concat(refSeries.map((k) => ({ label: "ref " + series.find((s) => s.key === k).label,
                                                scale: series.find((s) => s.key === k).scale, ref: true })));
    }
    const keys = all.map((s) => s.label + "|" + s.scale).join(",");
    if (!chart || keys !== chartKeys) {
      if (chart) chart.destroy();
      ui.chart.textContent = "";
      const scales = [...new Set(all.map((s) => s.scale))];
      chart = P.chart(ui.chart, {
        series: all.map((s, i) => ({ label: s.label, scale: s.scale, spanGaps: true,
          stroke: s.ref ? "#9aa2ab" : P.COLORS[i % P.COLORS.length], dash: s.ref ? [6, 4] : undefined,
          width: 1.5, points: { show: false } })),
        // The bits' lanes in the lowest third of the chart, under the other channels.
        scales: Object.fromEntries(scales.map((s) => [s, s === "bits"
          ? { range: () => [-0.3, 3 * Math.max(1, series.filter((x) => x.scale === "bits").length)] }
          : { auto: true }])),
        axes: scales.map((s) => Object.assign({ scale: s, label: s === "pos" ? "position" : s === "err" ? "error (counts)" : s === "vel" ? "velocity" : "" }, SCALE_AXES[s])),
        data,
      });
      chartKeys = keys;
    } else {
      chart.setData(data);
    }
    root.dataset.points = String(x.length);
    root.dataset.capture = String(view.capture);
  }

  function queueDraw() {
    if (drawQueued) return;
    drawQueued = true;
    requestAnimationFrame(draw);
  }

  function freeze() {
    if (!view) return;
    const columns = {};
    for (const s of seriesOf(view)) columns[s.key] = s.values.slice();
    reference = { x: view.time.map((ms) => ms - view.triggerTime), columns };
    queueDraw();
  }

  function exportCsv() {
    t.post("/api/scope/csv").then((answer) => {
      P.downloadText(`scope-${view ? view.capture : 0}.csv`, answer.csv);
      ui.message.textContent = "CSV written";
      ui.message.className = "message";
    }, fail);
  }

  build();
  t.on("hello", showAxes);
  t.on("scope", onScope);
})();
