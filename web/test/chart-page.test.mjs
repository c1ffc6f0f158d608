// Chart pages from the built-in template, loaded in headless Chromium.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { batteryVoltage, chartPageHtml, readings, seriesText } from '../scripts/chart-page.mjs';
import { pageSession } from '../scripts/page-session.mjs';

const T0 = Date.UTC(2020, 1, 21, 14, 5, 30);
const pages = pageSession();

/** Opens a page and waits for the chart's signal; collects errors and any network request. */
async function open(html, { viewport = { width: 1100, height: 520 }, timezoneId } = {}) {
  const context = await pages.browser.newContext({ viewport, timezoneId });
  const page = await context.newPage();
  const problems = [];
  const requests = [];
  page.on('pageerror', (e) => problems.push(`pageerror: ${e.message}`));
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('request', (r) => !r.url().startsWith('file:') && requests.push(r.url()));
  await page.goto(await pages.folder.write(html));
  await page.waitForFunction(() => document.documentElement.dataset.chart, null, { timeout: 60000 });
  const state = await page.evaluate(() => document.documentElement.dataset.chart);
  return { page, context, problems, requests, state };
}

const chart = (page, fn, arg) => page.evaluate(fn, arg);
const extremes = (page) => chart(page, () => $('#container').highcharts().xAxis[0].getExtremes());
const plotRect = (page) => chart(page, () => $('#container').highcharts().plotRect());

async function drag(page, from, to, steps = 8) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

async function center(page, selector) {
  const b = await page.locator(selector).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

// Pixels of the plot canvas within a rectangle of CSS pixels relative to the plot host.
function canvasPixels(page, selector, rect) {
  return page.evaluate(
    ([selector, rect]) => {
      const canvas = document.querySelector(selector);
      const ratio = canvas.width / canvas.getBoundingClientRect().width;
      const data = canvas
        .getContext('2d')
        .getImageData(rect.x * ratio, rect.y * ratio, Math.max(1, rect.w * ratio), Math.max(1, rect.h * ratio)).data;
      return Array.from(data);
    },
    [selector, rect],
  );
}

const isBlue = (p, i) => p[i + 2] > 180 && p[i] < 110 && p[i + 1] < 110 && p[i + 3] > 100;
function countBlue(pixels) {
  let n = 0;
  for (let i = 0; i < pixels.length; i += 4) if (isBlue(pixels, i)) n++;
  return n;
}

describe('chart page from the built-in template', () => {
  const log = readings(3000, batteryVoltage);

  it('shows the title, blue axis texts, y labels like 12.5v and no legend, offline', async () => {
    const { page, context, problems, requests, state } = await open(await chartPageHtml(seriesText(log)));
    assert.equal(state, 'drawn');
    assert.deepEqual(problems, []);
    assert.deepEqual(requests, []);
    const title = page.locator('.tw-title');
    assert.equal(await title.textContent(), 'Battery voltage - 21/02/2020');
    assert.equal(await page.title(), 'Battery Voltage over Time');
    assert.equal(await page.locator('.tw-legend').count(), 0);

    const labels = await chart(page, () => $('#container').highcharts().axisLabels());
    assert.ok(labels.y.length >= 2, labels.y.join());
    for (const l of labels.y) assert.match(l, /^1[0-9]\.[05]v$/);
    assert.ok(labels.y.includes('12.5v'));
    assert.ok(labels.x.includes('14:30'), labels.x.join());
    const ticks = await chart(page, () => $('#container').highcharts().yAxis[0].tickInterval());
    assert.equal(ticks, 0.5);

    // The labels and the turned title right of the plot are drawn in the template's blue.
    const r = await plotRect(page);
    const host = await page.locator('.tw-main').boundingBox();
    const right = r.left - host.x + r.width;
    const labelArea = await canvasPixels(page, '.tw-main canvas', { x: right + 30, y: 0, w: 45, h: host.height - 30 });
    const titleArea = await canvasPixels(page, '.tw-main canvas', { x: host.width - 22, y: 0, w: 22, h: host.height - 30 });
    assert.ok(countBlue(labelArea) > 30, 'blue y labels');
    assert.ok(countBlue(titleArea) > 30, 'blue y title');
    // Nothing is drawn in the 30 px offset between the plot and its labels.
    assert.equal(countBlue(await canvasPixels(page, '.tw-main canvas', { x: right + 2, y: 0, w: 26, h: r.height })), 0);
    await context.close();
  });

  it('draws a legend box where the template places it once it is enabled', async () => {
    const html = (await chartPageHtml(seriesText(log))).replace('floating: true,', 'floating: true, enabled: true,');
    const { page, context, problems } = await open(html);
    assert.deepEqual(problems, []);
    const legend = page.locator('.tw-legend');
    assert.equal(await legend.textContent(), 'Volts');
    const box = await legend.boundingBox();
    const root = await page.locator('.tw-chart').boundingBox();
    assert.ok(Math.abs(box.x - root.x - 130) <= 2, `legend x ${box.x - root.x}`);
    assert.ok(Math.abs(box.y - root.y - 90) <= 2, `legend y ${box.y - root.y}`);
    const style = await legend.evaluate((e) => getComputedStyle(e).backgroundColor);
    assert.equal(style, 'rgb(255, 255, 255)');
    await context.close();
  });

  it('shows the reading under the mouse: its date and time as the log writes them and two decimals, in UTC', async () => {
    const data = readings(600, (i) => (i === 10 ? 12.6 : 12.5));
    // A browser far from UTC must still show the logger's times.
    const { page, context } = await open(await chartPageHtml(seriesText(data)), { timezoneId: 'America/New_York' });
    const p = await chart(page, ([t, v]) => $('#container').highcharts().valueToPixel(t, v), [T0 + 10_000, 12.6]);
    await page.mouse.move(p.x, p.y);
    const tip = page.locator('.tw-tooltip');
    await tip.waitFor({ state: 'visible' });
    assert.equal(await page.locator('.tw-tip-head').textContent(), '21/02/2020 14:05:40');
    assert.equal(await page.locator('.tw-tip-name').textContent(), 'Volts');
    assert.equal(await page.locator('.tw-tip-value').textContent(), '12.60');
    const dot = await page.locator('.tw-tip-dot').evaluate((e) => getComputedStyle(e).color);
    assert.equal(dot, 'rgb(0, 0, 255)');
    const marker = await page.locator('.tw-marker').boundingBox();
    assert.ok(Math.abs(marker.x + marker.width / 2 - p.x) < 1.5 && Math.abs(marker.y + marker.height / 2 - p.y) < 1.5);
    await page.mouse.move(p.x, p.y + 300);
    assert.equal(await tip.isVisible(), false);
    await context.close();
  });

  it('zooms and pans with the navigator, the plot, the wheel and the scrollbar; a double click restores', async () => {
    const { page, context, problems } = await open(await chartPageHtml(seriesText(log)));
    const full = await extremes(page);
    assert.equal(full.min, T0);
    assert.equal(full.max, T0 + 2999_000);

    // Resize the window by its left handle: the start moves, the end stays.
    const handle = await center(page, '.tw-nav-handle.tw-left');
    await drag(page, handle, { x: handle.x + 300, y: handle.y });
    let e = await extremes(page);
    assert.ok(e.min > full.min + 0.25 * (full.max - full.min), 'start moved right');
    assert.equal(e.max, full.max);

    // Drag the window itself: same span, earlier.
    const span = e.max - e.min;
    const win = await center(page, '.tw-nav-window');
    await drag(page, win, { x: win.x - 150, y: win.y });
    let moved = await extremes(page);
    assert.ok(Math.abs(moved.max - moved.min - span) < 1);
    assert.ok(moved.min < e.min - 0.1 * span);

    // Drag across the plot to the left: later readings come into view at the same span.
    const r = await plotRect(page);
    const mid = { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    await drag(page, mid, { x: mid.x - r.width / 4, y: mid.y });
    e = await extremes(page);
    assert.ok(Math.abs(e.max - e.min - span) < 1);
    assert.ok(Math.abs(e.min - moved.min - span / 4) < span * 0.02, 'panned by a quarter span');

    // The wheel zooms in around the cursor.
    await page.mouse.move(mid.x, mid.y);
    const at = (e.min + e.max) / 2;
    await page.mouse.wheel(0, -300);
    await page.waitForFunction((s) => {
      const x = $('#container').highcharts().xAxis[0].getExtremes();
      return x.max - x.min < s * 0.9;
    }, span);
    const z = await extremes(page);
    assert.ok(z.min < at && z.max > at);

    // The scrollbar's right button steps forward.
    await page.locator('.tw-scroll-btn.tw-right').click();
    const s = await extremes(page);
    assert.ok(s.min > z.min && Math.abs(s.max - s.min - (z.max - z.min)) < 1);

    await page.mouse.dblclick(mid.x, mid.y);
    assert.deepEqual(await extremes(page), full);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('follows the window when it is resized', async () => {
    const { page, context } = await open(await chartPageHtml(seriesText(log)));
    const wide = await plotRect(page);
    await page.setViewportSize({ width: 700, height: 520 });
    await page.waitForFunction((w) => $('#container').highcharts().plotRect().width < w - 200, wide.width);
    const narrow = await plotRect(page);
    const nav = await page.locator('.tw-nav-mask').boundingBox();
    assert.ok(Math.abs(nav.x - narrow.left) < 1 && Math.abs(nav.width - narrow.width) < 1, 'navigator under the plot');
    await context.close();
  });
});

describe('data the logger and merged logs give', () => {
  it('breaks the line across a stretch without readings and says so under the pointer and in the readout', async () => {
    const cut = T0 + 599_000; // the last reading before a three-hour power cut
    const log = [...readings(600, () => 12.5), ...readings(600, () => 12.5, cut + 3 * 3600_000)];
    const { page, context, state } = await open(await chartPageHtml(seriesText(log)));
    assert.equal(state, 'drawn');
    const readout = await page.evaluate(() => document.documentElement.dataset.readout);
    assert.ok(readout.startsWith('1,200 readings · '), readout);
    assert.ok(readout.endsWith(' · 1 gap of 3 h 00 min'), readout);

    // No line inside the stretch, the line on both sides of it.
    const host = await page.locator('.tw-main').boundingBox();
    const at = (t) => chart(page, ([t]) => $('#container').highcharts().valueToPixel(t, 12.5), [t]);
    const middle = await at(cut + 1.5 * 3600_000);
    const before = await at(T0 + 300_000);
    const after = await at(cut + 3 * 3600_000 + 300_000);
    const blueAround = async (p) =>
      countBlue(await canvasPixels(page, '.tw-main canvas', { x: p.x - host.x - 3, y: p.y - host.y - 4, w: 6, h: 8 }));
    assert.equal(await blueAround(middle), 0, 'a break in the line');
    assert.ok((await blueAround(before)) > 0 && (await blueAround(after)) > 0, 'the line on both sides');
    // The stretch lightly shaded (a faint grey on the canvas), the plot beside it clear.
    const shade = async (p) => canvasPixels(page, '.tw-main canvas', { x: p.x - host.x, y: p.y - host.y - 30, w: 1, h: 1 });
    const [r, g, b, a] = await shade(middle);
    assert.ok(a > 15 && a < 80 && Math.abs(r - b) < 8 && Math.abs(g - b) < 8, `shade ${r},${g},${b},${a}`);
    assert.equal((await shade(before))[3], 0);

    await page.mouse.move(middle.x, middle.y);
    const tip = page.locator('.tw-tooltip');
    await tip.waitFor({ state: 'visible' });
    assert.equal(await tip.textContent(), 'No readings from 21/02/2020 14:15:29 to 21/02/2020 17:15:29');
    assert.equal(await page.locator('.tw-marker').isVisible(), false);
    // Back over readings: the reading again.
    await page.mouse.move(after.x, after.y);
    await page.locator('.tw-tip-head').waitFor({ state: 'visible' });
    assert.match(await page.locator('.tw-tip-head').textContent(), /^21\/02\/2020 17:20:\d\d$/);
    await context.close();
  });

  it('draws an unsorted merged log with text values as gaps, ignoring unknown options', async () => {
    const later = readings(300, () => 12.7, T0 + 3600_000);
    const earlier = readings(300, (i) => (i >= 100 && i < 110 ? "'n/a'" : 12.2), T0);
    let html = await chartPageHtml(seriesText([...later, ...earlier]));
    html = html.replace(
      'rangeSelector: {',
      'credits: { enabled: true, href: "x" }, chart: { zoomType: "x", quirk: [1] },\n        rangeSelector: {',
    );
    const { page, context, problems, state } = await open(html);
    assert.equal(state, 'drawn');
    assert.deepEqual(problems, []);
    const d = await chart(page, () => $('#container').highcharts().plotData());
    for (let i = 1; i < d.x.length; i++) assert.ok(d.x[i] >= d.x[i - 1], `time order at ${i}`);
    assert.equal(d.x[0], T0);
    // The text values, and the stretch without readings between the two logs.
    assert.equal(d.y.filter((y) => y === null).length, 2, 'two gaps');
    assert.equal(d.y[d.y.length - 1], 12.7);
    const y = await chart(page, () => $('#container').highcharts().yAxis[0].getExtremes());
    assert.ok(y.min <= 12.2 && y.max >= 12.7);
    await context.close();
  });

  it('draws an empty series as an empty chart with its title and axis title', async () => {
    const { page, context, problems, state } = await open(await chartPageHtml('[],', ''));
    assert.equal(state, 'drawn');
    assert.deepEqual(problems, []);
    assert.equal(await page.locator('.tw-title').textContent(), 'Battery voltage - ');
    const r = await plotRect(page);
    assert.ok(r.width > 500 && r.height > 150);
    const host = await page.locator('.tw-main').boundingBox();
    const titleArea = await canvasPixels(page, '.tw-main canvas', { x: host.width - 22, y: 0, w: 22, h: host.height - 30 });
    assert.ok(countBlue(titleArea) > 30, 'axis title drawn');
    // Moving and wheeling over nothing changes nothing.
    await page.mouse.move(r.left + 100, r.top + 50);
    await page.mouse.wheel(0, -200);
    assert.equal(await page.locator('.tw-tooltip').isVisible(), false);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('reports options it cannot draw as an error with the reason', async () => {
    const html = (await chartPageHtml('[],')).replace("highcharts('StockChart'", "highcharts('PieChart'");
    const { context, problems, state } = await open(html);
    assert.equal(state, 'error');
    assert.equal(problems.length, 1);
    assert.match(problems[0], /PieChart/);
    await context.close();
  });

  it('draws a million readings and keeps a one-reading dip visible', async () => {
    const n = 1_000_000;
    const dipAt = 612_345;
    const data = readings(n, (i) => (i === dipAt ? 10.5 : 12.6 + Math.sin(i / 40000) * 0.1));
    const { page, context, problems, state } = await open(await chartPageHtml(seriesText(data)));
    assert.equal(state, 'drawn');
    assert.deepEqual(problems, []);
    const d = await chart(page, () => {
      const c = $('#container').highcharts();
      const p = c.plotData();
      return { length: p.x.length, min: Math.min(...p.y.filter((y) => y !== null)), total: c.series[0].length };
    });
    assert.equal(d.total, n);
    assert.equal(d.min, 10.5);
    assert.ok(d.length < 10000, `${d.length} points drawn`);

    // The line reaches down to the dip's height in the dip's pixel column.
    const dipTime = T0 + dipAt * 1000;
    const p = await chart(page, ([t, v]) => $('#container').highcharts().valueToPixel(t, v), [dipTime, 10.5]);
    const host = await page.locator('.tw-main').boundingBox();
    const column = await canvasPixels(page, '.tw-main canvas', {
      x: p.x - host.x - 1,
      y: p.y - host.y - 2,
      w: 3,
      h: 4,
    });
    assert.ok(countBlue(column) > 0, 'dip drawn');
    await context.close();
  });
});
