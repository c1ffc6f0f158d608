// A piece of a columns file put in place on the page's thread, in Chromium: medians of
// parseColumns over one piece of a logger's readings (as the window's benchmark log: a slow
// swing, 0-2 centivolts of noise), with the volts in each form, times in steps. The whole
// numbers need no decoding: the difference to them is the decoder's. Figures only.
// Usage: node bench/decode-bench.mjs [runs] [readings]   (default 60 runs, 163,840 readings)
import { build } from 'esbuild';
import { columnsFile, launchBrowser } from '../scripts/chart-page.mjs';

const runs = Number(process.argv[2] || 60);
const n = Number(process.argv[3] || 163_840);

const seconds = new Int32Array(n);
const centivolts = new Int16Array(n);
let noise = 12345;
for (let i = 0; i < n; i++) {
  const second = i % 86400;
  noise = (Math.imul(noise, 1103515245) + 12345) >>> 0;
  const swing = second < 43200 ? second : 86400 - second;
  seconds[i] = i;
  centivolts[i] = 1220 + Math.floor((swing * 120) / 43200) - (i % 7200 < 90 ? 35 : 0) + ((noise >>> 16) % 3);
}
const files = ['i16', 'steps16', 'nibbles16'].map((voltType) => ({
  voltType,
  bytes: columnsFile({ times: seconds, timeType: 'steps', base: 1.6e12, volts: centivolts, voltType, decimals: 2 }),
}));

const bundle = await build({
  entryPoints: [new URL('../src/columns.js', import.meta.url).pathname],
  bundle: true,
  format: 'iife',
  globalName: 'columns',
  write: false,
});
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  console.log(`${n.toLocaleString('en')} readings a piece, times in steps; ${runs} runs each, medians`);
  // The forms in turn, run after run, so that what the machine does meanwhile falls on all.
  const ms = await page.evaluate(
    ([texts, runs]) => {
      const buffers = texts.map((text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0)).buffer);
      const times = buffers.map(() => []);
      for (let r = 0; r < runs; r++) {
        buffers.forEach((buffer, f) => {
          // Ten at a time: the page's clock counts in tenths of a ms.
          const start = performance.now();
          for (let k = 0; k < 10; k++) window.columns.parseColumns(buffer);
          times[f].push((performance.now() - start) / 10);
        });
      }
      return times.map((t) => t.sort((a, b) => a - b)[runs >> 1]);
    },
    [files.map(({ bytes }) => bytes.toString('base64')), runs],
  );
  files.forEach(({ voltType, bytes }, f) => {
    const form = voltType.padEnd(10);
    console.log(
      `  volts ${form} ${(bytes.length / n).toFixed(3)} bytes a reading, put ${ms[f].toFixed(2)} ms, ${((ms[f] * 1e6) / n).toFixed(1)} ns a reading`,
    );
  });
} finally {
  await browser.close();
}
