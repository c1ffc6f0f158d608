// Finding the gaps of a long log in node: medians of findGaps over the sorted times of a
// logger's log (one interval, a few power cuts), of one whose steps mislead a sample (the
// selection over every step), and, for scale, of a full sort of the steps. Figures only.
// Usage: node bench/gaps-bench.mjs [runs] [size]   (default 5 runs, 30M readings)
import { findGaps } from '../src/gaps.js';

const runs = Number(process.argv[2] || 5);
const n = Number(process.argv[3] || 30_000_000);
const T0 = Date.UTC(2026, 0, 1);

function times(step) {
  const t = new Float64Array(n);
  t[0] = T0;
  for (let i = 1; i < n; i++) t[i] = t[i - 1] + step(i);
  return t;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
function time(fn) {
  const ms = [];
  let result;
  for (let r = 0; r < runs; r++) {
    const start = performance.now();
    result = fn();
    ms.push(performance.now() - start);
  }
  return { ms: median(ms), result };
}

const ms = (x) => x.toFixed(1).padStart(8) + ' ms';
console.log(`${n.toLocaleString('en')} readings; ${runs} runs each; medians`);
const logger = times((i) => (i % 5_000_000 === 0 ? 3 * 3600_000 : 1000));
const a = time(() => findGaps(logger, n));
console.log(`  a logger's log       ${ms(a.ms)}   ${a.result.length} gaps`);
// The steps gaps.js samples (one in n / 1023) are short, the rest not: the sample's guess fails.
const sampled = Math.max(1, Math.floor(n / 1023));
const misleading = times((i) => ((i - 1) % sampled === 0 ? 1000 : 2000 + (i % 7)));
const b = time(() => findGaps(misleading, n));
console.log(`  a misleading sample  ${ms(b.ms)}   ${b.result.length} gaps`);
const steps = new Float64Array(n - 1);
const sorted = time(() => {
  for (let i = 1; i < n; i++) steps[i - 1] = misleading[i] - misleading[i - 1];
  return steps.sort();
});
console.log(`  a sort of the steps  ${ms(sorted.ms)}   (for scale)`);
