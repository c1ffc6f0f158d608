// The view's twin page: the series as a columns file beside the page instead of a literal.
// It must draw exactly what the literal page of the same readings draws.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';
import { batteryVoltage, chartPageHtml, columnsBytes, columnsReference, readings, seriesText } from '../scripts/chart-page.mjs';
import { pageSession } from '../scripts/page-session.mjs';
import { parseColumns } from '../src/columns.js';
import { seriesFromColumns } from '../src/series.js';

const T0 = Date.UTC(2020, 1, 21, 14, 5, 30);
const pages = pageSession({ serve: true });

// Notes, in the page, what the plot canvases hold at the moment the page says "drawn".
function watchDrawn() {
  new MutationObserver(() => {
    if (window.__atDrawn || !document.documentElement.dataset.chart) return;
    const inked = (c) => {
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i]) n++;
      return n;
    };
    window.__atDrawn = {
      state: document.documentElement.dataset.chart,
      readout: document.documentElement.dataset.readout,
      inked: [...document.querySelectorAll('.tw-main canvas, .tw-nav canvas')].map(inked),
    };
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-chart'] });
}

async function open(path, viewport = { width: 1100, height: 520 }) {
  const context = await pages.browser.newContext({ viewport });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`pageerror: ${e.message}`));
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  await page.addInitScript(watchDrawn);
  await page.goto(pages.base + path);
  await page.waitForFunction(() => window.__atDrawn, null, { timeout: 20000 });
  const atDrawn = await page.evaluate(() => window.__atDrawn);
  return { page, context, problems, atDrawn };
}

// Everything the chart holds and shows that the two roads must agree on.
const state = (page) =>
  page.evaluate(() => {
    const c = $('#container').highcharts();
    return {
      readings: c.readings(),
      x: c.xAxis[0].getExtremes(),
      y: c.yAxis[0].getExtremes(),
      plot: c.plotData(),
      labels: c.axisLabels(),
      readout: c.readout(),
      readoutText: document.documentElement.dataset.readout,
    };
  });

async function literalPage(log) {
  const url = await pages.folder.write(await chartPageHtml(seriesText(log)));
  return url.slice(url.lastIndexOf('/') + 1);
}

describe('chart page with the readings as columns', () => {
  // Two merged logs, the later first, overlapping in time (equal times keep the log's order),
  // with a one-reading dip.
  const later = readings(1500, (i) => batteryVoltage(i) + 0.2, T0 + 1200_000);
  const earlier = readings(2500, (i) => (i === 1700 ? 10.41 : batteryVoltage(i)), T0);
  const log = [...later, ...earlier];

  it('draws what the literal page of the same readings draws, before and after a zoom', async () => {
    const literal = await open(await literalPage(log));
    const columns = await open(await pages.folder.columnsChart(log));
    for (const side of [literal, columns]) {
      assert.equal(side.atDrawn.state, 'drawn');
      assert.deepEqual(side.problems, []);
      assert.ok(side.atDrawn.inked.length === 2 && side.atDrawn.inked.every((n) => n > 1000), 'both plots drawn at "drawn"');
      assert.ok(side.atDrawn.readout.startsWith('4,000 readings · 21/02 14:05:30 – '), side.atDrawn.readout);
    }
    const a = await state(literal.page);
    const b = await state(columns.page);
    assert.equal(b.readings.t.length, log.length);
    assert.deepEqual(b, a);
    for (let i = 1; i < b.readings.t.length; i++) assert.ok(b.readings.t[i] >= b.readings.t[i - 1]);
    assert.ok(Buffer.compare(await literal.page.screenshot(), await columns.page.screenshot()) === 0, 'same pixels');

    const zoom = (page) =>
      page.evaluate((t) => {
        $('#container')
          .highcharts()
          .xAxis[0].setExtremes(t - 600_000, t + 300_000);
        return new Promise((r) => requestAnimationFrame(() => r()));
      }, T0 + 1700_000);
    await zoom(literal.page);
    await zoom(columns.page);
    const za = await state(literal.page);
    const zb = await state(columns.page);
    assert.deepEqual(zb, za);
    assert.equal(zb.readout.min, 10.41);
    // 901 readings of the earlier log and 801 of the later in the window, the dip at 14:33:50.
    assert.match(zb.readoutText, /^1,702 readings · 21\/02 14:23:\d\d – 21\/02 14:38:\d\d · min 10\.41 V at 21\/02 14:33:\d\d · max /);
    assert.ok(Buffer.compare(await literal.page.screenshot(), await columns.page.screenshot()) === 0, 'same pixels zoomed');

    // The same reading under the mouse, with the same tooltip.
    const tips = [];
    for (const { page } of [literal, columns]) {
      const r = await page.evaluate(() => $('#container').highcharts().plotRect());
      await page.mouse.move(r.left + r.width * 0.4, r.top + r.height / 2);
      await page.locator('.tw-tooltip').waitFor({ state: 'visible' });
      tips.push(await page.locator('.tw-tooltip').textContent());
    }
    assert.match(tips[0], /^21\/02\/2020 14:\d\d:\d\d● Volts: 1\d\.\d\d$/);
    assert.equal(tips[1], tips[0]);
    assert.ok(Buffer.compare(await literal.page.screenshot(), await columns.page.screenshot()) === 0, 'same pixels with the tooltip');
    await literal.context.close();
    await columns.context.close();
  });

  // Each form of the file, too big for the first request. A piece is 131,072 readings in the
  // first; 1/8 of them in the others. The later log comes first, the earlier starting right at
  // a piece's first reading: the order breaks only where two pieces meet.
  for (const [form, pieceReadings, pieces, options] of [
    ['whole numbers', 131072, 3.3, { steps: false }],
    ['steps', 172032, 8, {}],
    ['steps, volts in half bytes', 294912, 8, { nibbles: true }],
  ]) {
    it(`loads a file of many pieces in ${form} as the whole file reads`, async () => {
      const later = readings(pieceReadings, (i) => batteryVoltage(i) + 0.2, T0 + 400_000_000);
      const earlier = readings(Math.round(pieceReadings * (pieces - 1)), batteryVoltage, T0);
      const bytes = columnsBytes([...later, ...earlier], options);
      assert.ok(bytes.length > 1 << 20, 'past the first request');
      const { t, v, known } = parseColumns(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
      const whole = seriesFromColumns(t, v, known);
      const { page, context, problems, atDrawn } = await open(await pages.folder.columnsChart(bytes));
      assert.equal(atDrawn.state, 'drawn');
      assert.deepEqual(problems, []);
      // The readings' bits, summed up in the page: a million readings are slow to hand over.
      const digest = (t, v) => {
        const words = (x) => new Uint32Array(Float64Array.from(x).buffer);
        let h = 0;
        for (const w of [words(t), words(v)]) for (let i = 0; i < w.length; i++) h = (Math.imul(h, 31) + w[i]) | 0;
        return { n: t.length, h };
      };
      const held = await page.evaluate((digestText) => {
        const { t, v } = $('#container').highcharts().readings();
        return new Function(`return ${digestText}`)()(t, v);
      }, digest.toString());
      assert.deepEqual(held, digest(whole.t, whole.v), 'the same readings in the same order');
      assert.equal(whole.length, later.length + earlier.length);
      await context.close();
    });
  }

  it('draws an empty columns file as an empty chart', async () => {
    const { page, context, problems, atDrawn } = await open(await pages.folder.columnsChart([]));
    assert.equal(atDrawn.state, 'drawn');
    assert.equal(atDrawn.readout, '0 readings');
    assert.deepEqual(problems, []);
    assert.equal(await page.evaluate(() => $('#container').highcharts().series[0].length), 0);
    await context.close();
  });

  const failures = [
    [
      'a file cut short',
      columnsBytes(
        readings(5, () => 12.5, T0),
        { steps: false },
      ).subarray(0, 65),
      /holds 65 bytes, not the 66 of its header/,
    ],
    ['a file in steps cut short', columnsBytes(readings(5, () => 12.5, T0)).subarray(0, 60), /holds 60 bytes, not the 65 of its header/],
    ['bytes that are no columns file', Buffer.alloc(16 * 5), /is not a columns file/],
    ['a missing file', null, /Battery-Volts\.columns could not be read \(status 404\)/],
  ];
  for (const [name, bytes, reason] of failures) {
    it(`reports ${name} as an error with the reason`, async () => {
      // Without bytes, the page alone in a folder with no columns file beside it.
      const path = bytes
        ? await pages.folder.columnsChart(bytes)
        : (await pages.folder.write(await chartPageHtml(columnsReference))).split('/').pop();
      const { context, problems, atDrawn } = await open(path);
      assert.equal(atDrawn.state, 'error');
      // Besides the browser's own note of a failed request, one message with the reason.
      const ours = problems.filter((p) => !p.startsWith('console: Failed to load resource'));
      assert.equal(ours.length, 1, problems.join('\n'));
      assert.match(ours[0], /^console: The chart cannot be drawn: /);
      assert.match(ours[0], reason);
      await context.close();
    });
  }
});

describe('another chart drawn in place of the one shown', () => {
  // Writes a columns file beside the page at `path` (see PageFolder.columnsChart); its
  // address, with a query as the window gives it.
  async function besidePage(path, name, log, options) {
    await writeFile(join(pages.folder.dir, dirname(path), name), columnsBytes(log, options));
    return `${name}?view=2`;
  }

  // Has the page draw `name` (from reading `from` on) in place; what it shows once drawn anew.
  async function redraw(side, name, from) {
    const started = await side.page.evaluate(
      ([name, from]) => {
        window.keptDocument = true;
        return window.tarnwickRedraw(name, from);
      },
      [name, from],
    );
    assert.equal(started, true);
    await side.page.waitForFunction(() => document.documentElement.dataset.chart, null, { timeout: 20000 });
    return side.page.evaluate(() => ({
      state: document.documentElement.dataset.chart,
      kept: window.keptDocument === true,
      view: document.documentElement.dataset.view,
      marks: $('#container').highcharts().eventMarks(),
    }));
  }

  const first = readings(3000, batteryVoltage, T0);
  // Added readings from before the first to past its end, some at the times of those shown.
  const added = [
    ...readings(500, (i) => batteryVoltage(i) + 0.3, T0 - 200_000),
    ...readings(400, () => 11.8, T0 + 1000_000, 500),
    ...readings(900, (i) => batteryVoltage(i) - 0.2, T0 + 2900_000),
  ];
  // Big enough that the added readings come in several pieces.
  const big = readings(200_000, batteryVoltage, T0);
  const bigAdded = readings(300_000, (i) => batteryVoltage(i) + 0.1, T0 + 150_000_000);
  const cases = [
    ['another log', first, readings(2000, (i) => batteryVoltage(i) - 0.4, T0 + 600_000), 0],
    ['readings added, out of order across the join', first, [...first, ...added], first.length],
    // From a reading inside a block of the columns in steps; and in whole numbers.
    ['many readings added', big, [...big, ...bigAdded], big.length],
    ['many readings added, in whole numbers', big, [...big, ...bigAdded], big.length, { steps: false }],
    ['many readings added, volts in half bytes', big, [...big, ...bigAdded], big.length, { nibbles: true }],
  ];
  for (const [name, shown, next, from, options] of cases) {
    it(`draws ${name} as a fresh page of the readings draws them`, async () => {
      const path = await pages.folder.columnsChart(shown);
      const side = await open(path);
      await side.page.evaluate(
        (t) =>
          $('#container')
            .highcharts()
            .setEventMarks([0, t, t + 60_000]),
        T0 + 600_000,
      );
      const drawn = await redraw(side, await besidePage(path, 'next.columns', next, options), from);
      const fresh = await open(await pages.folder.columnsChart(next));
      assert.deepEqual(side.problems, []);
      assert.equal(drawn.state, 'drawn');
      assert.ok(drawn.kept, 'the same document');
      assert.deepEqual(drawn.marks, []);
      assert.equal(drawn.view, await fresh.page.evaluate(() => document.documentElement.dataset.view));
      const a = await state(side.page);
      const b = await state(fresh.page);
      assert.equal(a.readings.t.length, next.length);
      assert.deepEqual(a, b);
      assert.ok(Buffer.compare(await side.page.screenshot(), await fresh.page.screenshot()) === 0, 'same pixels');
      await side.context.close();
      await fresh.context.close();
    });
  }

  it('reports a file that cannot load as an error', async () => {
    const side = await open(await pages.folder.columnsChart(first));
    assert.equal((await redraw(side, 'missing.columns', first.length)).state, 'error');
    const ours = side.problems.filter((p) => !p.startsWith('console: Failed to load resource'));
    assert.equal(ours.length, 1, side.problems.join('\n'));
    assert.match(ours[0], /^console: The chart cannot be drawn: .*missing\.columns could not be read \(status 404\)/);
    await side.context.close();
  });
});
