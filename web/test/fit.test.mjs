// The chart as the program's window shows it: told to fit, it fills the page's viewport at any
// size and follows it; the page file's own layout holds everywhere else.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { chartPageHtml, readings, seriesText } from '../scripts/chart-page.mjs';
import { pageSession } from '../scripts/page-session.mjs';
import { fitFlag } from '../src/pageProtocol.js';

const T0 = Date.UTC(2020, 1, 21, 6, 0, 0);

// Where the parts are, in CSS px of the page, and how far the page could scroll.
function layoutOf(page) {
  return page.evaluate((t0) => {
    const box = (selector) => {
      const r = document.querySelector(selector).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const c = $('#container').highcharts();
    const e = c.yAxis[0].getExtremes();
    const low = c.valueToPixel(t0 + 1800_000, e.dataMin);
    const content = [document.documentElement, document.body];
    return {
      width: innerWidth,
      height: innerHeight,
      chart: box('.tw-chart'),
      plot: c.plotRect(),
      mask: box('.tw-nav-mask'),
      scrollbar: box('.tw-scrollbar'),
      lowest: low.y,
      // Content beyond the viewport, which would scroll or be cut off.
      scrolls: content.some((e) => e.scrollHeight > innerHeight || e.scrollWidth > innerWidth),
    };
  }, T0);
}

describe('the chart told to fit its view', () => {
  let url;
  const pages = pageSession({
    prepare: async ({ folder }) => {
      // A deep dip half an hour in: the plot's lowest reading.
      const dip = (i) => (i >= 1800 && i < 1830 ? 9.4 : 12.6);
      url = await folder.write(await chartPageHtml(seriesText(readings(3600, dip, T0))));
    },
  });

  async function open(viewport, fit, deviceScaleFactor = 1) {
    const context = await pages.browser.newContext({ viewport, deviceScaleFactor });
    const page = await context.newPage();
    if (fit) await page.addInitScript((flag) => (window[flag] = true), fitFlag);
    await page.goto(url);
    await page.waitForFunction(() => document.documentElement.dataset.chart === 'drawn', null, { timeout: 60000 });
    return { page, context };
  }

  function assertFills(l, what) {
    assert.equal(l.scrolls, false, `${what}: nothing scrolls`);
    assert.deepEqual([l.chart.left, l.chart.top, l.chart.right, l.chart.bottom], [0, 0, l.width, l.height], what);
    // The plot and the strip span the view's width, less the axes; the scrollbar ends at its foot.
    assert.ok(l.mask.right - l.mask.left > l.width - 160, `${what}: ${JSON.stringify(l.mask)}`);
    assert.ok(l.scrollbar.bottom <= l.height && l.scrollbar.bottom > l.height - 12, `${what}: ${JSON.stringify(l.scrollbar)}`);
    assert.ok(l.mask.bottom < l.scrollbar.top, what);
    assert.ok(l.lowest > l.plot.top && l.lowest <= l.plot.top + l.plot.height && l.lowest < l.mask.top, `${what}: lowest at ${l.lowest}`);
  }

  const sizes = [
    { width: 640, height: 300 },
    { width: 890, height: 528 },
    { width: 1366, height: 700 },
    { width: 1920, height: 1000 },
    // A 1600 x 1000 screen at 1.5 x scale.
    { width: 1067, height: 600, scale: 1.5 },
  ];

  it('fills the viewport at every size, and follows a resize', async () => {
    for (const { scale, ...viewport } of sizes) {
      const { page, context } = await open(viewport, true, scale);
      assertFills(await layoutOf(page), `${viewport.width} x ${viewport.height}`);
      const smaller = { width: Math.round(viewport.width * 0.7), height: Math.round(viewport.height * 0.7) };
      await page.setViewportSize(smaller);
      await page.waitForFunction(
        (h) => Math.round(document.querySelector('.tw-chart').getBoundingClientRect().height) === h,
        smaller.height,
      );
      assertFills(await layoutOf(page), `${viewport.width} x ${viewport.height} made ${smaller.width} x ${smaller.height}`);
      await context.close();
    }
  });

  it('keeps the page file layout when not told', async () => {
    for (const viewport of [sizes[1], sizes[3]]) {
      const { page, context } = await open(viewport, false);
      const l = await layoutOf(page);
      assert.equal(l.chart.bottom - l.chart.top, 420);
      assert.equal(l.chart.right - l.chart.left, Math.min(1000, viewport.width - 16));
      await context.close();
    }
  });
});
