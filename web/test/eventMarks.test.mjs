// The marks of the battery's events: what the window's list becomes, and where they are drawn
// on the plot and on the navigator's strip.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { chartPageHtml, openChartPage, readings, seriesText } from '../scripts/chart-page.mjs';
import { pageSession } from '../scripts/page-session.mjs';
import { markColors, readMarks } from '../src/eventMarks.js';
import { eventKinds } from '../src/pageProtocol.js';

const T0 = Date.UTC(2020, 1, 21, 6, 0, 0);
const kind = (name) => eventKinds.indexOf(name);

describe('readMarks', () => {
  it('keeps well-formed marks, spells before engine starts, and drops the rest', () => {
    const marks = readMarks([
      kind('crank'),
      50,
      52,
      kind('charge'),
      90,
      10,
      9,
      1,
      2,
      kind('low'),
      NaN,
      5,
      kind('gap'),
      3,
      4,
      1.5,
      1,
      2,
      kind('glitch'),
      20,
      20,
      kind('overvoltage'),
      60,
      70,
      kind('failed-start'),
      30,
      40,
      eventKinds.length,
      1,
      2,
      0,
    ]);
    assert.deepEqual(marks, [
      { kind: kind('gap'), start: 3, end: 4 },
      { kind: kind('charge'), start: 10, end: 90 },
      { kind: kind('overvoltage'), start: 60, end: 70 },
      { kind: kind('glitch'), start: 20, end: 20 },
      { kind: kind('failed-start'), start: 30, end: 40 },
      { kind: kind('crank'), start: 50, end: 52 },
    ]);
    for (const junk of [undefined, null, 'x', {}, [1, 2]]) assert.deepEqual(readMarks(junk), []);
  });
});

describe('marks on the chart', () => {
  let url;
  const pages = pageSession({
    prepare: async ({ folder }) => {
      url = await folder.write(await chartPageHtml(seriesText(readings(4 * 3600, () => 12.5, T0))));
    },
  });

  // The colour drawn at time t, `up` CSS px above the foot of the plot or of the navigator's strip.
  function colourAt(page, where, t, up) {
    return page.evaluate(
      ([where, t, up]) => {
        const c = $('#container').highcharts();
        const e = c.xAxis[0].getExtremes();
        let canvas, x, y;
        if (where === 'plot') {
          canvas = document.querySelector('.tw-main canvas');
          const at = c.valueToPixel(t, c.yAxis[0].getExtremes().min);
          const box = canvas.getBoundingClientRect();
          x = at.x - box.left;
          y = at.y - box.top - up;
        } else {
          canvas = document.querySelector('.tw-nav-marks');
          const w = canvas.getBoundingClientRect();
          x = ((t - e.dataMin) / (e.dataMax - e.dataMin)) * w.width;
          y = w.height - up;
        }
        const ratio = canvas.width / canvas.getBoundingClientRect().width;
        const p = canvas.getContext('2d').getImageData(Math.floor(x * ratio), Math.floor(y * ratio), 1, 1).data;
        return '#' + [p[0], p[1], p[2]].map((v) => v.toString(16).padStart(2, '0').toUpperCase()).join('') + (p[3] ? '' : '/');
      },
      [where, t, up],
    );
  }

  it('marks each event at its span in its kind colour, on the plot and the navigator, and follow the view', async () => {
    const { page, context, problems } = await openChartPage(pages.browser, url);
    const crank = T0 + 3600_000;
    const charge = [T0 + 2 * 3600_000, T0 + 3 * 3600_000];
    await page.evaluate(
      (flat) => $('#container').highcharts().setEventMarks(flat),
      [kind('charge'), ...charge, kind('crank'), crank, crank + 2000],
    );
    assert.equal(await colourAt(page, 'plot', crank + 1000, 7), markColors.crank, 'a crank is a tall tick');
    assert.equal(await colourAt(page, 'plot', (charge[0] + charge[1]) / 2, 2), markColors.charge);
    assert.notEqual(await colourAt(page, 'plot', (charge[0] + charge[1]) / 2, 7), markColors.charge, 'a spell is a low bar');
    assert.notEqual(await colourAt(page, 'plot', T0 + 1800_000, 2), markColors.charge, 'nothing where nothing happened');
    assert.equal(await colourAt(page, 'nav', crank + 1000, 5), markColors.crank);
    assert.equal(await colourAt(page, 'nav', (charge[0] + charge[1]) / 2, 2), markColors.charge);

    // Zoomed onto the charge's start, its bar begins where the charge does.
    await page.evaluate(([a, b]) => $('#container').highcharts().xAxis[0].setExtremes(a, b), [charge[0] - 600_000, charge[0] + 600_000]);
    assert.equal(await colourAt(page, 'plot', charge[0] + 30_000, 2), markColors.charge);
    assert.notEqual(await colourAt(page, 'plot', charge[0] - 30_000, 2), markColors.charge);

    // New marks replace the old ones.
    await page.evaluate(() => $('#container').highcharts().setEventMarks([]));
    assert.notEqual(await colourAt(page, 'plot', charge[0] + 30_000, 2), markColors.charge);
    assert.deepEqual(await page.evaluate(() => $('#container').highcharts().eventMarks()), []);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('come with a key of the kinds marked, in their colours, in the kinds order', async () => {
    const { page, context } = await openChartPage(pages.browser, url);
    const key = () =>
      page.evaluate(() => {
        const k = document.querySelector('.tw-mark-key');
        if (!k || getComputedStyle(k).display === 'none') return [];
        return [...k.children].map((item) => [item.textContent, getComputedStyle(item.firstChild).backgroundColor]);
      });
    const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;
    assert.deepEqual(await key(), [], 'no key before marks');
    // Each case: the marks handed over, then the key's entries as it must show them.
    const cases = [
      [
        [kind('charge'), T0, T0 + 600_000, kind('crank'), T0 + 10, T0 + 20, kind('charge'), T0 + 9e5, T0 + 1e6],
        [
          ['engine start', 'crank'],
          ['charge', 'charge'],
        ],
      ],
      [
        [kind('gap'), T0, T0 + 1, kind('low'), T0, T0 + 1, kind('flat'), T0, T0 + 1],
        [
          ['flat', 'flat'],
          ['low', 'low'],
          ['gap', 'gap'],
        ],
      ],
      [
        [kind('glitch'), T0, T0, kind('overvoltage'), T0, T0 + 60_000, kind('failed-start'), T0, T0 + 9],
        [
          ['failed start', 'failed-start'],
          ['over-voltage', 'overvoltage'],
          ['glitch', 'glitch'],
        ],
      ],
      [[], []],
    ];
    for (const [flat, entries] of cases) {
      await page.evaluate((f) => $('#container').highcharts().setEventMarks(f), flat);
      assert.deepEqual(
        await key(),
        entries.map(([name, k]) => [name, rgb(markColors[k])]),
        JSON.stringify(flat),
      );
    }
    await context.close();
  });

  it('are reached through the page function the window calls', async () => {
    const { page, context } = await openChartPage(pages.browser, url);
    await page.evaluate((k) => window.tarnwickChart().setEventMarks([k, 1, 2]), kind('gap'));
    assert.deepEqual(await page.evaluate(() => $('#container').highcharts().eventMarks()), [{ kind: 'gap', start: 1, end: 2 }]);
    await context.close();
  });
});
