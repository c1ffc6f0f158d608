// Loads chart pages of 10k, 100k and 1M readings (one second apart) in headless Chromium and
// prints medians: time from the page's start to "drawn", the same for a page that only holds
// the data line (the floor), redraw latencies after zooming, panning the plot and dragging the
// navigator window, and the JS heap. Figures only; nothing here passes or fails.
// Usage: node bench/page-bench.mjs [runs] [sizes...]   (TARNWICK_WEB_DIST picks the built scripts)
import { stat } from 'node:fs/promises';
import { join } from 'node:path';
import { PageFolder, batteryVoltage, chartPageHtml, distDir, launchBrowser, readings, seriesText } from '../scripts/chart-page.mjs';

const runs = Number(process.argv[2] || 5);
const sizes = process.argv.length > 3 ? process.argv.slice(3).map(Number) : [10_000, 100_000, 1_000_000];

// The data line in a function run when the document is ready, as the template has it. With
// jQuery it is the template less the chart: what the page costs before our script draws.
function floorHtml(series, withJquery = false) {
  return [
    '<html>',
    `<head><meta charset="utf-8"><title>floor</title>${withJquery ? '<script src="jquery.min.js"></script>' : ''}</head>`,
    '<body>',
    '<div id="container" style="width: 100%; max-width: 1000px; height:420px; margin: auto;"></div>',
    '<script type="text/javascript">',
    withJquery ? '$(function() {' : "document.addEventListener('DOMContentLoaded', function() {",
    '    var series = {',
    `        data: ${series}`,
    '        lineWidth: 1',
    '    };',
    "    document.documentElement.dataset.chart = series.data.length ? 'drawn' : 'empty';",
    '});',
    '</script>',
    '</body>',
    '</html>',
  ].join('\r\n');
}

// Runs in the page before its own scripts.
function instrument() {
  const b = (window.__bench = { start: performance.now(), drawn: 0, input: 0, draws: [] });
  new MutationObserver(() => {
    if (!b.drawn && document.documentElement.dataset.chart) b.drawn = performance.now();
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-chart'] });
  for (const type of ['mousemove', 'wheel']) {
    window.addEventListener(type, (e) => (b.input = e.timeStamp), true);
  }
  b.watch = () => {
    document.getElementById('container').addEventListener('chartdraw', () => {
      if (!b.input) return;
      const from = b.input;
      b.input = 0;
      const drawn = performance.now();
      requestAnimationFrame(() => b.draws.push({ draw: drawn - from, frame: performance.now() - from }));
    });
  };
}

const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

async function load(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 520 } });
  const page = await context.newPage();
  await page.addInitScript(instrument);
  const cdp = await context.newCDPSession(page);
  await page.goto(url, { timeout: 120000 });
  await page.waitForFunction(() => window.__bench.drawn, null, { timeout: 120000, polling: 20 });
  const time = await page.evaluate(() => window.__bench.drawn - window.__bench.start);
  const heap = (await cdp.send('Runtime.getHeapUsage')).usedSize;
  await cdp.send('HeapProfiler.collectGarbage');
  const heapAfterGc = (await cdp.send('Runtime.getHeapUsage')).usedSize;
  return { context, page, time, heap, heapAfterGc };
}

// Latency of each redraw caused by real mouse input, from the event to the drawing and the next frame.
async function gesture(page, from, to, steps) {
  await page.evaluate(() => (window.__bench.draws = []));
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; i++) {
    await page.mouse.move(from.x + ((to.x - from.x) * i) / steps, from.y);
  }
  await page.mouse.up();
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return page.evaluate(() => window.__bench.draws);
}

async function interact(page) {
  await page.evaluate(() => window.__bench.watch());
  // Zoom to a tenth of the span, timed around the call and to the next frame.
  const zoom = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const axis = $('#container').highcharts().xAxis[0];
        const e = axis.getExtremes();
        const span = e.dataMax - e.dataMin;
        const t0 = performance.now();
        axis.setExtremes(e.dataMin + span * 0.45, e.dataMin + span * 0.55);
        const draw = performance.now() - t0;
        requestAnimationFrame(() => resolve({ draw, frame: performance.now() - t0 }));
      }),
  );
  const rect = await page.evaluate(() => $('#container').highcharts().plotRect());
  const mid = { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  const pan = await gesture(page, mid, { x: mid.x - rect.width / 3, y: mid.y }, 12);
  const win = await page.locator('.tw-nav-window').boundingBox();
  const at = { x: win.x + win.width / 2, y: win.y + win.height / 2 };
  const nav = await gesture(page, at, { x: at.x + rect.width / 4, y: at.y }, 12);
  return { zoom, pan, nav };
}

const ms = (x) => (Number.isFinite(x) ? x.toFixed(1).padStart(7) + ' ms' : '      -   ');
const mb = (x) => (x / 1048576).toFixed(1).padStart(6) + ' MB';

const dist = await distDir();
const bundle = (await stat(join(dist, 'highstock.js'))).size;
console.log(`highstock.js ${(bundle / 1024).toFixed(1)} KiB from ${dist}; ${runs} runs each; medians`);
const browser = await launchBrowser();
const folder = await PageFolder.create();
try {
  for (const n of sizes) {
    const series = seriesText(readings(n, batteryVoltage));
    const chartUrl = await folder.write(await chartPageHtml(series), `chart-${n}.htm`);
    const floorUrl = await folder.write(floorHtml(series), `floor-${n}.htm`);
    const jqueryUrl = await folder.write(floorHtml(series, true), `floor-jquery-${n}.htm`);
    const r = {
      chart: [],
      floor: [],
      jquery: [],
      heap: [],
      heapGc: [],
      floorHeap: [],
      zoom: [],
      zoomFrame: [],
      pan: [],
      panFrame: [],
      nav: [],
      navFrame: [],
    };
    for (let i = 0; i < runs; i++) {
      // Alternate the order so neither page profits from a warmer cache.
      const order = i % 2 ? ['floor', 'jquery', 'chart'] : ['chart', 'jquery', 'floor'];
      for (const kind of order) {
        const l = await load(browser, { chart: chartUrl, floor: floorUrl, jquery: jqueryUrl }[kind]);
        if (kind === 'jquery') {
          r.jquery.push(l.time);
        } else if (kind === 'floor') {
          r.floor.push(l.time);
          r.floorHeap.push(l.heap);
        } else {
          r.chart.push(l.time);
          r.heap.push(l.heap);
          r.heapGc.push(l.heapAfterGc);
          const x = await interact(l.page);
          r.zoom.push(x.zoom.draw);
          r.zoomFrame.push(x.zoom.frame);
          r.pan.push(median(x.pan.map((d) => d.draw)));
          r.panFrame.push(median(x.pan.map((d) => d.frame)));
          r.nav.push(median(x.nav.map((d) => d.draw)));
          r.navFrame.push(median(x.nav.map((d) => d.frame)));
        }
        await l.context.close();
      }
    }
    const chart = median(r.chart);
    const floor = median(r.floor);
    console.log(`\n${n.toLocaleString('en')} readings (page ${(series.length / 1048576).toFixed(1)} MB of data)`);
    const jquery = median(r.jquery);
    console.log(`  drawn          ${ms(chart)}   floor ${ms(floor)}   ratio ${(chart / floor).toFixed(3)}`);
    console.log(`  floor+jQuery   ${ms(jquery)}   ratio of drawn to it ${(chart / jquery).toFixed(3)}`);
    console.log(`  zoom to 1/10   ${ms(median(r.zoom))} redraw   ${ms(median(r.zoomFrame))} to next frame`);
    console.log(`  pan the plot   ${ms(median(r.pan))} redraw   ${ms(median(r.panFrame))} to next frame (from the mouse event)`);
    console.log(`  drag navigator ${ms(median(r.nav))} redraw   ${ms(median(r.navFrame))} to next frame (from the mouse event)`);
    console.log(`  JS heap        ${mb(median(r.heap))} at drawn   ${mb(median(r.heapGc))} after GC   floor ${mb(median(r.floorHeap))}`);
  }
} finally {
  await browser.close();
  await folder.remove();
}
