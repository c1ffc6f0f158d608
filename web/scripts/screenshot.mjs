// Draws the sample log as the program would and saves a picture of the chart page as
// docs/chart-page.png, with part of the log in view and the tooltip on a reading.
// Usage: node scripts/screenshot.mjs [log.csv] [out.png]
import { mkdir, readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { PageFolder, chartPageHtml, launchBrowser, repoDir, seriesOfLog } from './chart-page.mjs';

const logPath = process.argv[2] || join(repoDir, 'samples', 'LOG0001.CSV');
const outPath = process.argv[3] || join(repoDir, 'docs', 'chart-page.png');

const { series, firstDate } = seriesOfLog(await readFile(logPath, 'latin1'));
const folder = await PageFolder.create();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1040, height: 440 }, deviceScaleFactor: 1 });
  await page.goto(await folder.write(await chartPageHtml(series, firstDate), 'Battery-Volts.htm'));
  await page.waitForFunction(() => document.documentElement.dataset.chart);
  const state = await page.evaluate(() => document.documentElement.dataset.chart);
  if (state !== 'drawn') throw new Error(`the chart page reports "${state}"`);
  // Show the middle of the log, with the lowest reading under the mouse.
  const target = await page.evaluate(() => {
    const chart = $('#container').highcharts();
    const axis = chart.xAxis[0];
    const e = axis.getExtremes();
    const span = e.dataMax - e.dataMin;
    axis.setExtremes(e.dataMin + span * 0.42, e.dataMin + span * 0.66);
    const d = chart.plotData();
    let low = -1;
    d.y.forEach((y, i) => {
      if (y !== null && (low < 0 || y < d.y[low])) low = i;
    });
    return low < 0 ? null : chart.valueToPixel(d.x[low], d.y[low]);
  });
  if (target) await page.mouse.move(target.x, target.y);
  const box = await page.locator('#container').boundingBox();
  await mkdir(dirname(outPath), { recursive: true });
  await page.screenshot({ path: outPath, clip: { x: box.x, y: box.y, width: box.width, height: box.height + 8 } });
  console.log(`wrote ${outPath}`);
} finally {
  await browser.close();
  await folder.remove();
}
