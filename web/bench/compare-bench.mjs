// Two series of the window benchmark's size on one chart in headless Chromium: prints medians
// of the redraw after a wheel notch, a pan of the plot and a drag of the navigator's window,
// from the input event to the frame after, for the first series alone and for both. A wheel
// notch sent through playwright waits on headless input's own delivery (some 20 ms): compare
// the two lines with each other, and the window's figures with window_compare's.
// Figures only; nothing here passes or fails.
// Usage: node bench/compare-bench.mjs [runs] [readings] [--profile FILE]   (a CPU profile of
// the redraws of both, for DevTools)
import { copyFile, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { PageFolder, chartPageHtml, columnsFile, columnsName, launchBrowser } from '../scripts/chart-page.mjs';

const args = process.argv.slice(2);
const profileAt = args.indexOf('--profile');
const profileFile = profileAt >= 0 ? args.splice(profileAt, 2)[1] : undefined;
const runs = Number(args[0] || 3);
const n = Number(args[1] || 10_000_000);
const T0 = Date.UTC(2020, 1, 21);

// A day's swing of charge and discharge with a dip every two hours, as bench/BenchLog.cpp
// writes it, the second logger's a day later; readings one second apart.
function series(firstDay) {
  const times = new Int32Array(n);
  const volts = new Int16Array(n);
  let noise = 12345;
  for (let i = 0; i < n; i++) {
    const second = i % 86400;
    noise = (Math.imul(noise, 1103515245) + 12345) >>> 0;
    const swing = second < 43200 ? second : 86400 - second;
    times[i] = i;
    volts[i] = 1220 + Math.trunc((swing * 120) / 43200) - (i % 7200 < 90 ? 35 : 0) + ((noise >>> 16) % 3);
  }
  return columnsFile({ times, timeType: 'i32', base: T0 + firstDay * 86_400_000, volts, voltType: 'i16', decimals: 2 });
}

async function chartFolder(folder, name, compared) {
  const dir = join(folder.dir, name);
  await mkdir(dir, { recursive: true });
  await writeFile(join(dir, columnsName), first);
  const list = compared ? [{ name: 'LOG0002.CSV', columns: 'Battery-Volts.1.columns' }] : [];
  if (compared) await writeFile(join(dir, list[0].columns), compared);
  const reference = list.length
    ? `{ "tarnwickColumns": "${columnsName}", "tarnwickName": "LOG0001.CSV", "tarnwickCompared": ${JSON.stringify(list)} },`
    : `{ "tarnwickColumns": "${columnsName}" },`;
  await writeFile(join(dir, 'chart.htm'), await chartPageHtml(reference), 'latin1');
  for (const file of ['highstock.js', 'jquery.min.js']) await copyFile(join(folder.dir, file), join(dir, file));
  return `${name}/chart.htm`;
}

function instrument() {
  const b = (window.__bench = { input: 0, draws: [] });
  for (const type of ['mousemove', 'wheel']) window.addEventListener(type, (e) => (b.input = e.timeStamp), true);
  b.watch = () =>
    document.getElementById('container').addEventListener('chartdraw', () => {
      if (!b.input) return;
      const from = b.input;
      b.input = 0;
      requestAnimationFrame(() => b.draws.push(performance.now() - from));
    });
}

const median = (xs) => {
  const s = xs.filter(Number.isFinite).sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};

const settle = (page) => page.evaluate(() => new Promise((r) => setTimeout(() => requestAnimationFrame(() => r()), 60)));

async function draws(page, act) {
  await page.evaluate(() => (window.__bench.draws = []));
  await act();
  await settle(page);
  return page.evaluate(() => window.__bench.draws);
}

async function drag(page, from, dx, steps) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; i++) {
    await page.mouse.move(from.x + (dx * i) / steps, from.y);
    await settle(page);
  }
  await page.mouse.up();
}

async function measure(browser, url, cdp) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 520 } });
  const page = await context.newPage();
  await page.addInitScript(instrument);
  await page.goto(url, { timeout: 300000 });
  await page.waitForFunction(() => document.documentElement.dataset.chart, null, { timeout: 300000, polling: 50 });
  await page.evaluate(() => window.__bench.watch());
  const session = cdp ? await context.newCDPSession(page) : undefined;
  if (session) {
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 100 });
    await session.send('Profiler.start');
  }
  const rect = await page.evaluate(() => $('#container').highcharts().plotRect());
  const mid = { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  await page.mouse.move(mid.x, mid.y);
  const wheel = await draws(page, async () => {
    for (let i = 0; i < 20; i++) {
      await page.mouse.wheel(0, i % 2 ? 100 : -100);
      await settle(page);
    }
  });
  // Pan and drag a view of a quarter of the log, as window_compare pans.
  await page.evaluate(() => {
    const axis = $('#container').highcharts().xAxis[0];
    const e = axis.getExtremes();
    const span = (e.dataMax - e.dataMin) / 4;
    axis.setExtremes(e.dataMin + span, e.dataMin + 2 * span);
  });
  await settle(page);
  const pan = await draws(page, () => drag(page, mid, -rect.width / 3, 12));
  const win = await page.locator('.tw-nav-window').boundingBox();
  const nav = await draws(page, () => drag(page, { x: win.x + win.width / 2, y: win.y + win.height / 2 }, rect.width / 4, 12));
  if (session) {
    const { profile } = await session.send('Profiler.stop');
    await writeFile(profileFile, JSON.stringify(profile));
  }
  await context.close();
  return { wheel: median(wheel), pan: median(pan), nav: median(nav) };
}

const first = series(0);
const second = series(1);
const browser = await launchBrowser();
const folder = await PageFolder.create();
try {
  const alone = await chartFolder(folder, 'alone');
  const both = await chartFolder(folder, 'both', second);
  await folder.serve();
  const r = { alone: [], both: [] };
  for (let i = 0; i < runs; i++) {
    r.alone.push(await measure(browser, folder.base + alone));
    r.both.push(await measure(browser, folder.base + both, profileFile && i === runs - 1));
  }
  const ms = (xs) => `${median(xs).toFixed(1)} ms (${Math.min(...xs).toFixed(1)}-${Math.max(...xs).toFixed(1)})`;
  console.log(`${n.toLocaleString('en')} readings a series, ${runs} runs; medians from the input event to the frame after`);
  for (const [label, list] of [
    ['one series', r.alone],
    ['two series', r.both],
  ]) {
    console.log(
      `  ${label}: wheel ${ms(list.map((x) => x.wheel))}, pan ${ms(list.map((x) => x.pan))}, navigator ${ms(list.map((x) => x.nav))}`,
    );
  }
} finally {
  await browser.close();
  await folder.remove();
}
