// The view's road: readings as a columns file beside the page. Prints medians of the time from
// the page's start to "drawn" and of the time from a mouse event to the next frame after a
// wheel zoom, a pan of the plot and a drag of the navigator window, with the page's readout
// on and off; and, at 1M readings, the literal page against the columns road. Figures only.
// "To next frame" runs from the event to the first animation frame after the chart drew (so it
// includes the wait for the display's next beat); "to drawing done" to the end of the draw;
// "handler's work" from the handler's start to the end of the draw (what the chart costs; the
// rest is the browser's delivery of the event, which aligns input to frames). "Delivery" is
// the event's time stamp to its handler: for the wheel it is about two frames even on an
// empty page with a passive listener (headless Chromium's synthetic wheel), so the wheel's
// extra frame is the harness's, not the chart's; "handler to frame" is what the page adds.
// Usage: node bench/columns-bench.mjs [runs] [size]   (default 3 runs, 10M readings)
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import {
  PageFolder,
  batteryVoltage,
  chartPageHtml,
  columnsBytes,
  columnsFile,
  columnsReference,
  launchBrowser,
  readings,
  seriesText,
} from '../scripts/chart-page.mjs';

const runs = Number(process.argv[2] || 3);
const size = Number(process.argv[3] || 10_000_000);
const T0 = Date.UTC(2020, 1, 21, 14, 5, 30);

// The columns file of n readings a second apart, in the program's form (whole numbers, or
// with `steps` the smaller form in steps), written straight, without an array of pairs.
function bigColumns(n, steps = true) {
  const seconds = new Int32Array(n);
  const hundredths = new Int16Array(n);
  for (let i = 0; i < n; i++) {
    seconds[i] = i;
    hundredths[i] = Math.round(Number(batteryVoltage(i).toFixed(2)) * 100);
  }
  return columnsFile({
    times: seconds,
    timeType: steps ? 'steps' : 'i32',
    base: T0,
    volts: hundredths,
    voltType: steps ? 'steps16' : 'i16',
    decimals: 2,
  });
}

// Runs in the page before its own scripts.
function instrument() {
  const b = (window.__bench = { start: performance.now(), drawn: 0, input: 0, frames: [] });
  new MutationObserver(() => {
    if (!b.drawn && document.documentElement.dataset.chart) b.drawn = performance.now();
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-chart'] });
  for (const type of ['mousemove', 'wheel']) {
    window.addEventListener(
      type,
      (e) => {
        b.input = e.timeStamp;
        b.handled = performance.now();
      },
      true,
    );
  }
  b.watch = () =>
    document.getElementById('container').addEventListener('chartdraw', () => {
      if (!b.input) return;
      const from = b.input;
      b.input = 0;
      const now = performance.now();
      const work = now - b.handled;
      const handled = b.handled;
      requestAnimationFrame(() => {
        const frame = performance.now();
        b.frames.push({ drawn: now - from, work, frame: frame - from, delivery: handled - from, handlerToFrame: frame - handled });
      });
    });
}

const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const ms = (x) => (Number.isFinite(x) ? x.toFixed(1).padStart(7) + ' ms' : '      -   ');

async function load(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 520 } });
  const page = await context.newPage();
  await page.addInitScript(instrument);
  await page.goto(url, { timeout: 180000 });
  await page.waitForFunction(() => window.__bench.drawn, null, { timeout: 180000, polling: 20 });
  const state = await page.evaluate(() => document.documentElement.dataset.chart);
  if (state !== 'drawn') throw new Error(`${url}: ${state}`);
  const time = await page.evaluate(() => window.__bench.drawn - window.__bench.start);
  // When the columns file had arrived, on the same clock.
  const file = await page.evaluate(() => {
    const e = performance.getEntriesByType('resource').find((r) => r.name.endsWith('.columns'));
    return e ? e.responseEnd - window.__bench.start : NaN;
  });
  return { context, page, time, file };
}

const nextFrames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

async function frames(page, act) {
  await page.evaluate(() => (window.__bench.frames = []));
  await act();
  await nextFrames(page);
  return page.evaluate(() => window.__bench.frames);
}

async function drag(page, from, dx, steps) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; i++) {
    await page.mouse.move(from.x + (dx * i) / steps, from.y);
    await nextFrames(page);
  }
  await page.mouse.up();
}

// Mouse event to next frame for each redraw of three gestures, starting from the whole log.
async function interact(page) {
  await page.evaluate(() => window.__bench.watch());
  const rect = await page.evaluate(() => $('#container').highcharts().plotRect());
  const mid = { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  const wheel = await frames(page, async () => {
    await page.mouse.move(mid.x, mid.y);
    for (let i = 0; i < 8; i++) {
      await page.mouse.wheel(0, -120);
      await nextFrames(page);
    }
  });
  const pan = await frames(page, () => drag(page, mid, -rect.width / 3, 10));
  const win = await page.locator('.tw-nav-window').boundingBox();
  const nav = await frames(page, () => drag(page, { x: win.x + win.width / 2, y: win.y + win.height / 2 }, rect.width / 5, 10));
  const of = (xs, key) => median(xs.map((x) => x[key]));
  return {
    wheel: of(wheel, 'frame'),
    pan: of(pan, 'frame'),
    nav: of(nav, 'frame'),
    wheelDrawn: of(wheel, 'drawn'),
    panDrawn: of(pan, 'drawn'),
    navDrawn: of(nav, 'drawn'),
    wheelWork: of(wheel, 'work'),
    panWork: of(pan, 'work'),
    navWork: of(nav, 'work'),
    wheelDelivery: of(wheel, 'delivery'),
    panDelivery: of(pan, 'delivery'),
    navDelivery: of(nav, 'delivery'),
    wheelAfter: of(wheel, 'handlerToFrame'),
    panAfter: of(pan, 'handlerToFrame'),
    navAfter: of(nav, 'handlerToFrame'),
  };
}

const withoutReadout = (html) => html.replace('rangeSelector: {', 'chart: { tarnwickReadout: false },\n        rangeSelector: {');

const browser = await launchBrowser();
const folder = await PageFolder.create();
try {
  const base = await folder.serve();
  console.log(`${runs} runs each; medians; pages and columns over local http`);

  // Over local http the bytes cost next to nothing: what the page pays to decode each form.
  console.log(`\n${size.toLocaleString('en')} readings, each form of the columns file`);
  for (const steps of [false, true]) {
    const file = bigColumns(size, steps);
    const path = await folder.columnsChart(file, steps ? 'big-steps' : 'big-whole');
    const times = [];
    for (let i = 0; i < runs; i++) {
      const l = await load(browser, base + path);
      times.push(l.time);
      await l.context.close();
    }
    const form = steps ? 'in steps     ' : 'whole numbers';
    console.log(`  ${form}  ${(file.length / size).toFixed(2)} bytes a reading, load to drawn ${ms(median(times))}`);
  }

  const bytes = bigColumns(size);
  const on = await folder.columnsChart(bytes, 'big');
  const off = 'big/no-readout.htm';
  await writeFile(join(folder.dir, off), withoutReadout(await chartPageHtml(columnsReference)), 'latin1');
  console.log(`\n${size.toLocaleString('en')} readings through the columns road (${(bytes.length / 1048576).toFixed(0)} MB)`);
  for (const [name, path] of [
    ['readout on ', on],
    ['readout off', off],
  ]) {
    const r = { load: [], file: [] };
    for (let i = 0; i < runs; i++) {
      const l = await load(browser, base + path);
      r.load.push(l.time);
      r.file.push(l.file);
      const x = await interact(l.page);
      for (const key of Object.keys(x)) (r[key] ||= []).push(x[key]);
      await l.context.close();
    }
    console.log(`  ${name}  load to drawn ${ms(median(r.load))}   (columns file in at ${ms(median(r.file))})`);
    console.log(`    to next frame   wheel ${ms(median(r.wheel))}  pan ${ms(median(r.pan))}  navigator ${ms(median(r.nav))}`);
    console.log(
      `    to drawing done wheel ${ms(median(r.wheelDrawn))}  pan ${ms(median(r.panDrawn))}  navigator ${ms(median(r.navDrawn))}`,
    );
    console.log(`    handler's work  wheel ${ms(median(r.wheelWork))}  pan ${ms(median(r.panWork))}  navigator ${ms(median(r.navWork))}`);
    console.log(
      `    delivery        wheel ${ms(median(r.wheelDelivery))}  pan ${ms(median(r.panDelivery))}  navigator ${ms(median(r.navDelivery))}`,
    );
    console.log(
      `    handler to frame wheel ${ms(median(r.wheelAfter))} pan ${ms(median(r.panAfter))}  navigator ${ms(median(r.navAfter))}`,
    );
  }

  const n = 1_000_000;
  const log = readings(n, batteryVoltage);
  const literal = (await folder.write(await chartPageHtml(seriesText(log)), 'literal-1m.htm')).split('/').pop();
  const columns = await folder.columnsChart(columnsBytes(log), 'columns-1m');
  console.log(`\n${n.toLocaleString('en')} readings`);
  for (const [name, path] of [
    ['literal page', literal],
    ['columns road', columns],
  ]) {
    const times = [];
    for (let i = 0; i < runs; i++) {
      const l = await load(browser, base + path);
      times.push(l.time);
      await l.context.close();
    }
    console.log(`  ${name}  drawn ${ms(median(times))}`);
  }
} finally {
  await browser.close();
  await folder.remove();
}
