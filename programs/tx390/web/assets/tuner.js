// The Tuner tab: a step of N units on one axis, recorded on the server at 1 kHz, with its rise
// time, overshoot, settling time and final error; the servo filter's gains read, changed and
// written into the profile; the runs drawn on one chart to compare them.
"use strict";
(() => {
  const t = window.tx390, P = window.tx390plot, el = P.el;
  const root = document.getElementById("tuner-root");
  const MAX_RUNS = 6;
  let axes = [], table = [], runs = [], chart = null, chartKeys = "", profileFile = false;
  const ui = {};

  function build() {
    root.className = "tuner";
    root.textContent = "";
    ui.axis = el("select", { id: "tuner-axis" });
    ui.distance = el("input", { id: "tuner-distance", type: "number", value: 1, step: "any" });
    ui.unit = el("span", { id: "tuner-unit", class: "muted" });
    ui.maxMs = el("input", { id: "tuner-max", type: "number", value: 3000, step: 1 });
    ui.gains = el("span", { id: "tuner-gains" });
    ui.read = el("button", { id: "tuner-read", type: "button", text: "Read" });
    ui.set = el("button", { id: "tuner-set", type: "button", text: "Set gains", class: "motion" });
    ui.run = el("button", { id: "tuner-run", type: "button", text: "Run step", class: "motion" });
    ui.save = el("button", { id: "tuner-save", type: "button", text: "Write gains into the profile", class: "motion" });
    ui.clear = el("button", { id: "tuner-clear", type: "button", text: "Clear runs" });
    ui.png = el("button", { id: "tuner-png", type: "button", text: "PNG" });
    ui.message = el("span", { id: "tuner-message", class: "message" });
    ui.runs = el("table", { id: "tuner-runs" }, [el("thead", {}, [el("tr", {}, [
      "run", "axis", "step", "gains", "rise 10–90 %", "overshoot", "settling", "final error"].map(
        (h) => el("th", { text: h })))]), el("tbody")]);
    ui.chart = el("div", { id: "tuner-chart" });
    root.append(
      el("div", { class: "row" }, ["Axis ", ui.axis, " step ", ui.distance, ui.unit, " record at most ",
        ui.maxMs, " ms ", ui.run]),
      el("div", { class: "row" }, ["Gains ", ui.gains, ui.read, ui.set, ui.save]),
      el("div", { class: "row" }, [ui.clear, ui.png, ui.message]),
      ui.chart, ui.runs,
      el("p", { class: "muted", text: "Settled: within 2 % of the step (at least 2 counts) from then " +
        "on. Times from the step's command; the recording ends 100 ms after the response has come " +
        "to rest inside that band." }));
    ui.axis.addEventListener("change", () => { showUnit(); readGains(); });
    ui.read.addEventListener("click", readGains);
    ui.set.addEventListener("click", setGains);
    ui.run.addEventListener("click", runStep);
    ui.save.addEventListener("click", saveGains);
    ui.clear.addEventListener("click", () => { runs = []; showRuns(); draw(); });
    ui.png.addEventListener("click", () => chart && P.downloadPng("tuner.png", chart));
  }

  const axisOf = (number) => axes.find((a) => a.number === Number(number));
  const current = () => axisOf(ui.axis.value);

  function say(text, error = false) {
    ui.message.textContent = text;
    ui.message.className = "message" + (error ? " error" : "");
  }
  const fail = (e) => say(e.message, true);

  function showAxes(hello) {
    axes = hello.axes;
    ui.axis.textContent = "";
    for (const a of axes) ui.axis.append(el("option", { value: a.number, text: a.name }));
    showUnit();
    readGains();
  }
  function showUnit() { const a = current(); ui.unit.textContent = a ? " " + a.unit : ""; }

  function showGains(answer) {
    if (answer.table) table = answer.table;
    if (answer.profile_file !== undefined) {
      profileFile = answer.profile_file;
      ui.save.disabled = !profileFile;
      ui.save.title = profileFile ? "" : "tx390 web was started without --profile";
    }
    ui.gains.textContent = "";
    for (const g of table)
      ui.gains.append(el("label", { title: g.label }, [g.name + " ",
        el("input", { id: "tuner-gain-" + g.name, type: "number", min: 0, max: 65535, step: 1,
                      value: answer.gains[g.name] })]));
  }

  function readGains() {
    const a = current();
    if (a) t.post("/api/tuner/gains", { axis: a.number }).then(showGains, fail);
  }

  function enteredGains() {
    const gains = {};
    for (const g of table) gains[g.name] = Number(document.getElementById("tuner-gain-" + g.name).value);
    return gains;
  }

  function setGains() {
    t.post("/api/tuner/set", { axis: current().number, gains: enteredGains() })
      .then((answer) => { showGains(answer); say("gains set"); }, fail);
  }

  function runStep() {
    const a = current();
    say("step running…");
    ui.run.disabled = true;
    t.post("/api/tuner/step", { axis: a.number, distance: Number(ui.distance.value), max_ms: Number(ui.maxMs.value) })
      .then((answer) => {
        answer.run = (runs.length ? runs[runs.length - 1].run : 0) + 1;
        answer.unit = a.unit;
        answer.perUnit = a.counts_per_unit;
        runs.push(answer);
        if (runs.length > MAX_RUNS) runs.shift();
        showRuns();
        draw();
        say(answer.stopped ? "step stopped" : `step ${answer.run} recorded`);
      }, fail)
      .finally(() => { ui.run.disabled = false; });
  }

  function saveGains() {
    t.post("/api/tuner/save", { axis: current().number }).then((answer) => {
      say(`gains written into ${answer.file}` + (answer.comments_kept ? "" :
          " (its layout could not be kept: the whole profile was written anew, without its comments)"));
    }, fail);
  }

  // In the table's order (DP, DI, DD, ...), not the answer's.
  const gainsText = (gains) => table.filter((g) => g.name in gains).map((g) => `${g.name} ${gains[g.name]}`).join(", ");

  function showRuns() {
    const body = ui.runs.tBodies[0];
    body.textContent = "";
    for (const r of runs) {
      const f = r.figures, axis = axisOf(r.axis);
      const row = el("tr", { "data-run": r.run }, [
        el("td", { text: String(r.run) }), el("td", { text: axis ? axis.name : String(r.axis) }),
        el("td", { text: `${P.fmt((r.target - r.start) / r.perUnit)} ${r.unit}` }),
        el("td", { text: gainsText(r.gains) }),
        el("td", { class: "num rise", text: f.rise_time_ms === null ? "–" : P.fmt(f.rise_time_ms, 1) + " ms" }),
        el("td", { class: "num overshoot", text: P.fmt(f.overshoot_percent, 2) + " %" }),
        el("td", { class: "num settling", text: f.settling_time_ms === null ? "not settled" : P.fmt(f.settling_time_ms, 1) + " ms" }),
        el("td", { class: "num final", text: `${f.final_error} counts` }),
      ]);
      body.append(row);
    }
  }

  // Each run's travel from its start, in its unit, on one chart (times since the command).
  function draw() {
    root.dataset.runs = String(runs.length);
    if (!runs.length) { if (chart) { chart.destroy(); chart = null; chartKeys = ""; } return; }
    const tables = runs.map((r) => [r.response.time_ms,
                                    r.response.position.map((p) => (p - r.start) / r.perUnit)]);
    const data = tables.length === 1 ? tables[0] : uPlot.join(tables);
    const keys = runs.map((r) => r.run).join(",");
    if (chart && keys === chartKeys) { chart.setData(data); return; }
    if (chart) chart.destroy();
    ui.chart.textContent = "";
    chart = P.chart(ui.chart, {
      series: runs.map((r, i) => ({ label: `run ${r.run} (${gainsText(r.gains)})`, scale: "y",
                                    stroke: P.COLORS[i % P.COLORS.length], width: 1.5, spanGaps: true,
                                    points: { show: false } })),
      scales: { y: { auto: true } },
      axes: [{ scale: "y", label: `travel (${runs[runs.length - 1].unit})` }],
      data,
    });
    chartKeys = keys;
    root.dataset.series = String(chart.series.length - 1);
  }

  build();
  t.on("hello", showAxes);
})();
