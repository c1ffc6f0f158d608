// Getting around the chart without the navigator: the keys, the wheel's notches, the box zoom
// and the hint that tells of it, in the page as Chromium draws it.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { chartPageHtml, openChartPage, readings, seriesText } from '../scripts/chart-page.mjs';
import { pageSession } from '../scripts/page-session.mjs';
import { keyedWindow } from '../src/PlotKeys.js';
import { NOTCH_FACTOR, wheelFactor } from '../src/PlotMouse.js';

const DAY0 = Date.UTC(2020, 1, 21);
let dayPage;
const pages = pageSession({
  prepare: async ({ folder }) => {
    const day = readings(86400, (i) => 12.5 + Math.sin(i / 3000) * 0.5, DAY0);
    dayPage = await folder.write(await chartPageHtml(seriesText(day)));
  },
});

const extremes = (page) => page.evaluate(() => $('#container').highcharts().xAxis[0].getExtremes());
const setView = (page, min, max) => page.evaluate(([a, b]) => $('#container').highcharts().xAxis[0].setExtremes(a, b), [min, max]);

async function plotMiddle(page) {
  const r = await page.evaluate(() => $('#container').highcharts().plotRect());
  return { x: r.left + r.width / 2, y: r.top + r.height / 2, r };
}

describe('keys', () => {
  it('ask for windows around the view, Home for the whole log', () => {
    const v = { min: 1000, max: 2000 };
    const cases = [
      ['+', 1250, 1750],
      ['=', 1250, 1750],
      ['ArrowUp', 1250, 1750],
      ['-', 500, 2500],
      ['ArrowDown', 500, 2500],
      ['ArrowLeft', 900, 1900],
      ['ArrowRight', 1100, 2100],
      ['PageUp', 0, 1000],
      ['PageDown', 2000, 3000],
    ];
    for (const [key, min, max] of cases) assert.deepEqual(keyedWindow(key, v), { min, max }, key);
    assert.deepEqual(keyedWindow('Home', v), { reset: true });
    assert.equal(keyedWindow('a', v), null);
  });

  it('zoom, pan and page the chart, kept inside the log; typing with Ctrl does nothing', async () => {
    const { page, context, problems } = await openChartPage(pages.browser, dayPage);
    const full = await extremes(page);
    const hour = 3600_000;
    await setView(page, DAY0 + 10 * hour, DAY0 + 12 * hour);
    const steps = [
      ['+', DAY0 + 10.5 * hour, DAY0 + 11.5 * hour],
      ['-', DAY0 + 10 * hour, DAY0 + 12 * hour],
      ['ArrowRight', DAY0 + 10.2 * hour, DAY0 + 12.2 * hour],
      ['ArrowLeft', DAY0 + 10 * hour, DAY0 + 12 * hour],
      ['PageDown', DAY0 + 12 * hour, DAY0 + 14 * hour],
      ['PageUp', DAY0 + 10 * hour, DAY0 + 12 * hour],
      ['Control++', DAY0 + 10 * hour, DAY0 + 12 * hour],
    ];
    for (const [key, min, max] of steps) {
      await page.keyboard.press(key);
      const e = await extremes(page);
      assert.ok(Math.abs(e.min - min) < 1 && Math.abs(e.max - max) < 1, `${key}: ${e.min - DAY0}..${e.max - DAY0}`);
    }
    // Paging past the start stops there, a view's width wide.
    for (let i = 0; i < 8; i++) await page.keyboard.press('PageUp');
    let e = await extremes(page);
    assert.equal(e.min, full.min);
    assert.ok(Math.abs(e.max - e.min - 2 * hour) < 1);
    await page.keyboard.press('Home');
    e = await extremes(page);
    assert.deepEqual([e.min, e.max], [full.min, full.max]);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('the wheel', () => {
  it('zooms by one notch per mouse-wheel step, by less for a touchpad step, at most three notches', () => {
    const cases = [
      [-100, 1 / NOTCH_FACTOR],
      [-60, 1 / NOTCH_FACTOR],
      [100, NOTCH_FACTOR],
      [-200, NOTCH_FACTOR ** -2],
      [-5000, NOTCH_FACTOR ** -3],
      [-10, NOTCH_FACTOR ** -0.1],
      [0, 1],
    ];
    for (const [delta, factor] of cases) assert.ok(Math.abs(wheelFactor(delta) - factor) < 1e-12, `${delta}`);
  });

  it('takes a day to a two-minute view in ten notches, around the pointer', async () => {
    const { page, context } = await openChartPage(pages.browser, dayPage);
    const { x, y } = await plotMiddle(page);
    const at = await extremes(page);
    const middle = (at.min + at.max) / 2;
    await page.mouse.move(x, y);
    for (let i = 0; i < 10; i++) await page.mouse.wheel(0, -100);
    await page.waitForFunction(() => {
      const e = $('#container').highcharts().xAxis[0].getExtremes();
      return e.max - e.min < 200_000;
    });
    const e = await extremes(page);
    assert.ok(e.max - e.min > 100_000 && e.max - e.min < 140_000, `span ${(e.max - e.min) / 1000} s`);
    assert.ok(e.min < middle && e.max > middle, 'the time under the pointer stays in view');
    await context.close();
  });
});

describe('box zoom', () => {
  it('is told in a hint the first time the pointer comes over a chart, and Shift+drag zooms', async () => {
    const { page, context } = await openChartPage(pages.browser, dayPage);
    const { x, y, r } = await plotMiddle(page);
    const hint = page.locator('.tw-hint');
    assert.equal(await hint.count(), 0, 'no hint before the pointer comes');
    await page.mouse.move(x, y);
    await hint.waitFor({ state: 'visible' });
    assert.match(await hint.textContent(), /Shift\+drag to zoom into a box/);
    // The hint never takes the press: Shift+drag over it zooms to the range swept.
    const from = r.left + r.width / 4;
    const to = r.left + r.width / 2;
    const want = await page.evaluate(
      ([a, b]) => {
        const c = $('#container').highcharts();
        const e = c.xAxis[0].getExtremes();
        const rect = c.plotRect();
        return [a, b].map((px) => e.min + ((px - rect.left) / rect.width) * (e.max - e.min));
      },
      [from, to],
    );
    await page.keyboard.down('Shift');
    await page.mouse.move(from, r.top + 20);
    await page.mouse.down();
    await page.mouse.move(to, r.top + 20, { steps: 6 });
    await page.mouse.up();
    await page.keyboard.up('Shift');
    assert.equal(await hint.count(), 0, 'a press puts the hint away');
    const e = await extremes(page);
    const perPixel = 86400_000 / r.width;
    assert.ok(Math.abs(e.min - want[0]) < 2 * perPixel && Math.abs(e.max - want[1]) < 2 * perPixel);

    // Seen once, the page's storage keeps it: the next chart shows none.
    const again = await context.newPage();
    await again.goto(dayPage);
    await again.waitForFunction(() => document.documentElement.dataset.chart);
    const m = await plotMiddle(again);
    await again.mouse.move(m.x, m.y);
    await again.mouse.move(m.x + 30, m.y);
    await again.waitForTimeout(100);
    assert.equal(await again.locator('.tw-hint').count(), 0);
    await context.close();
  });

  it('is never covered by the tooltip of the reading under the pointer', async () => {
    // Readings along the top of the plot but for one dip, so their tooltips come up by the hint.
    const high = await pages.folder.write(
      await chartPageHtml(seriesText(readings(3600, (i) => (i === 1800 ? 11 : 13), DAY0))),
      'high.htm',
    );
    const { page, context } = await openChartPage(pages.browser, high);
    const { r } = await plotMiddle(page);
    await page.mouse.move(r.left + 5, r.top + r.height / 2);
    await page.locator('.tw-hint').waitFor({ state: 'visible' });
    for (const share of [0.25, 0.4, 0.45, 0.5, 0.55, 0.6, 0.75]) {
      await page.mouse.move(r.left + r.width * share, r.top + 12);
      const boxes = await page.evaluate(() => {
        const box = (e) => e && e.getBoundingClientRect();
        return { hint: box(document.querySelector('.tw-hint')), tip: box(document.querySelector('.tw-tooltip')) };
      });
      assert.ok(boxes.hint && boxes.tip && boxes.tip.width > 0, `${share}: both show`);
      const { hint, tip } = boxes;
      const overlap = tip.left < hint.right && tip.right > hint.left && tip.top < hint.bottom && tip.bottom > hint.top;
      assert.ok(!overlap, `${share}: tooltip ${JSON.stringify(tip)} over hint ${JSON.stringify(hint)}`);
    }
    await context.close();
  });
});
