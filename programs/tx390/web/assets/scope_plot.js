// What the Scope and the Tuner share: uPlot charts sized to their box, y axes wide enough for
// their longest label (an 8-digit count with its sign), and downloads of a text or a chart.
"use strict";
window.tx390plot = (() => {
  const COLORS = ["#2456a6", "#b3261e", "#1f7a3d", "#b35c00", "#6a3d9a", "#008b8b", "#8c564b",
                  "#d62790", "#555555", "#7a8b00", "#1f77b4", "#e377c2"];

  // The width a y axis needs for its tick labels, in CSS px (uPlot's default 50 cuts a sign).
  function axisSize(self, values, axisIdx, cycleNum) {
    const axis = self.axes[axisIdx];
    if (cycleNum > 1) return axis._size;  // keep it stable while uPlot converges
    let longest = 0;
    for (const v of values || []) longest = Math.max(longest, String(v).length);
    return Math.max(40, Math.ceil(longest * 7.5) + 18);
  }

  // A chart in root: series and axes as uPlot takes them, data aligned to x.
  function chart(root, { series, axes, scales, height = 320, data }) {
    const width = () => Math.max(320, root.clientWidth || 900);
    const opts = {
      width: width(), height,
      series: [{ label: "t (ms)" }].concat(series),
      scales: Object.assign({ x: { time: false } }, scales || {}),
      axes: [{ label: "ms" }].concat(axes.map((a) => Object.assign({ size: axisSize }, a))),
      cursor: { drag: { x: true, y: false } },
      legend: { live: true },
    };
    const u = new uPlot(opts, data || [[]].concat(series.map(() => [])), root);
    const resize = () => u.setSize({ width: width(), height });
    window.addEventListener("resize", resize);
    document.addEventListener("tx390-tab", () => requestAnimationFrame(resize));
    return u;
  }

  function download(name, href) {
    const a = document.createElement("a");
    a.href = href;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  function downloadText(name, text, type = "text/csv") {
    const url = URL.createObjectURL(new Blob([text], { type }));
    download(name, url);
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // The chart's canvas on white (the canvas itself is transparent), as a PNG.
  function downloadPng(name, u) {
    const source = u.ctx.canvas;
    const canvas = document.createElement("canvas");
    canvas.width = source.width;
    canvas.height = source.height;
    const ctx = canvas.getContext("2d");
    ctx.fillStyle = "#fff";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.drawImage(source, 0, 0);
    download(name, canvas.toDataURL("image/png"));
  }

  function el(tag, props = {}, children = []) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(props)) {
      if (k === "class") e.className = v;
      else if (k === "text") e.textContent = v;
      else if (k in e) e[k] = v;
      else e.setAttribute(k, v);
    }
    for (const c of children) e.append(c);
    return e;
  }

  function fmt(v, digits = 3) {
    if (v === null || v === undefined || Number.isNaN(v)) return "–";
    return Number(v).toLocaleString("en-US", { maximumFractionDigits: digits, useGrouping: false });
  }

  return { COLORS, axisSize, chart, downloadText, downloadPng, el, fmt };
})();
