// A chart of several series: the first from the page's options, the others compared with it,
// each from a columns file of its own, on one time axis.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { batteryVoltage, openChartPage, readings } from '../scripts/chart-page.mjs';
import { pageSession } from '../scripts/page-session.mjs';
import { comparedColors } from '../src/seriesList.js';

const T0 = Date.UTC(2020, 1, 21, 14, 5, 30);
const pages = pageSession({ serve: true });

const open = (path) => openChartPage(pages.browser, pages.base + path, { timeout: 20000 });

// Pixels of the plot's canvas within a few steps of the colour `css`.
const inkOf = (page, css) =>
  page.evaluate((css) => {
    const c = document.querySelector('.tw-main canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const probe = document.createElement('canvas').getContext('2d');
    probe.fillStyle = css;
    const want = [1, 3, 5].map((i) => parseInt(probe.fillStyle.slice(i, i + 2), 16));
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (want.every((w, k) => Math.abs(d[i + k] - w) < 24) && d[i + 3] > 200) n++;
    return n;
  }, css);

describe('a chart with a series compared', () => {
  // 50 minutes of the first; the second starts 10 minutes in, stops for 10 min 01 s, and runs
  // on 10 minutes past the first's end.
  const first = readings(3000, batteryVoltage, T0);
  const second = [...readings(1200, (i) => 12.9 + (i % 7) * 0.01, T0 + 600_000), ...readings(1200, () => 13.1, T0 + 2_400_000)];

  it('gives each series its line, legend entry, readout, value under the pointer and marks', async () => {
    const { page, context, problems } = await open(
      await pages.folder.columnsChart(first, undefined, [{ name: 'LOG0002.CSV', readings: second }], 'LOG0001.CSV'),
    );
    assert.equal(await page.evaluate(() => document.documentElement.dataset.chart), 'drawn');
    assert.deepEqual(problems, []);
    const chart = await page.evaluate(() => {
      const c = $('#container').highcharts();
      return {
        series: c.series.map((s) => ({ ...s })),
        view: c.xAxis[0].getExtremes(),
        plot: c.plotData(),
        readouts: c.readouts().map((r) => r.count),
        legend: [...document.querySelectorAll('.tw-legend-name')].map((e) => e.textContent),
        readout: document.documentElement.dataset.readout,
      };
    });
    assert.deepEqual(
      chart.series.map((s) => [s.name, s.length]),
      [
        ['LOG0001.CSV', 3000],
        ['LOG0002.CSV', 2400],
      ],
    );
    assert.equal(chart.series[1].color, comparedColors[0]);
    assert.notEqual(chart.series[0].color, chart.series[1].color);
    assert.deepEqual(chart.legend, ['LOG0001.CSV', 'LOG0002.CSV']);
    // One time axis over both.
    assert.deepEqual([chart.view.min, chart.view.max], [T0, T0 + 3_599_000]);
    assert.equal(chart.plot.ys.length, 2);
    for (const ys of chart.plot.ys) assert.ok(ys.filter((y) => typeof y === 'number').length > 100);
    assert.ok(chart.plot.ys[1].includes(null), "the second's line breaks at its gap");
    assert.deepEqual(chart.readouts, [3000, 2400]);
    assert.match(
      chart.readout,
      /^LOG0001\.CSV: 3,000 readings · 21\/02 14:05:30 – 21\/02 14:55:29 · .* \| LOG0002\.CSV: 2,400 readings · 21\/02 14:15:30 – 21\/02 15:05:29 · min 12\.90 V at 21\/02 14:15:30 · max 13\.10 V · mean 13\.01 V · 1 gap of 10 min 01 s$/,
    );
    for (const { color } of chart.series) assert.ok((await inkOf(page, color)) > 200, `a line in ${color}`);

    // Under the pointer: each series' reading, or the stretch it has no readings in.
    const tipAt = async (time) => {
      const p = await page.evaluate((t) => {
        const c = $('#container').highcharts();
        const r = c.plotRect();
        return { x: c.valueToPixel(t, 0).x, y: r.top + r.height / 2 };
      }, time);
      await page.mouse.move(p.x, p.y);
      await page.locator('.tw-tooltip').waitFor({ state: 'visible' });
      return page.locator('.tw-tooltip').textContent();
    };
    assert.match(await tipAt(T0 + 900_000), /^21\/02\/2020 14:20:[23]\d● LOG0001\.CSV: 1\d\.\d\d● LOG0002\.CSV: 12\.9\d$/);
    assert.match(
      await tipAt(T0 + 2_000_000),
      /^21\/02\/2020 14:3[89]:\d\d● LOG0001\.CSV: 1\d\.\d\d● LOG0002\.CSV: No readings from 21\/02\/2020 14:35:29 to 21\/02\/2020 14:45:30$/,
    );
    assert.match(await tipAt(T0 + 3_300_000), /^21\/02\/2020 15:00:[23]\d● LOG0002\.CSV: 13\.10$/);

    // Marks per series; a series the chart does not have marks nothing.
    const marks = await page.evaluate(
      ([a, b]) => {
        const c = $('#container').highcharts();
        c.setEventMarks([2, a, b]);
        c.setEventMarks([1, a + 60_000, b], 1);
        c.setEventMarks([1, a, b], 2);
        return c.eventMarks();
      },
      [T0 + 700_000, T0 + 800_000],
    );
    assert.deepEqual(marks, [
      { kind: 'low', start: T0 + 700_000, end: T0 + 800_000 },
      { kind: 'flat', start: T0 + 760_000, end: T0 + 800_000, series: 1 },
    ]);
    await context.close();
  });

  it('refuses a compared series that names no file', async () => {
    const path = await pages.folder.columnsChart(first, undefined, [{ name: 'LOG0002.CSV', readings: second }]);
    const dir = path.slice(0, path.lastIndexOf('/'));
    const { readFile, writeFile } = await import('node:fs/promises');
    const { join } = await import('node:path');
    const file = join(pages.folder.dir, dir, 'chart.htm');
    await writeFile(file, (await readFile(file, 'latin1')).replace(/"columns":"[^"]*"/, '"columns":""'), 'latin1');
    const { page, context, problems } = await open(path);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.chart), 'error');
    assert.match(problems.join('\n'), /the compared series are not named as they should be/);
    await context.close();
  });
});
