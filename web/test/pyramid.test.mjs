// The min/max index and the decimation through it, each against a plain reading-by-reading
// reference.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { decimate, decimateIndexed, decimateLinear } from '../src/decimate.js';
import { Pyramid, PyramidBase, stretchStep } from '../src/pyramid.js';
import { lowerBound, upperBound } from '../src/search.js';
import { prepareSeries } from '../src/series.js';

// A small deterministic generator, so a failure names a seed that shows it again.
function random(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 4294967296;
  };
}

// Series of shapes that trouble an index: ties, repeated times, plateaus, one reading, gaps.
function shapes() {
  const out = [];
  const make = (name, n, timeOf, valueOf) => {
    const pts = [];
    for (let i = 0; i < n; i++) pts.push([timeOf(i), valueOf(i)]);
    out.push([name, prepareSeries(pts)]);
  };
  for (const seed of [1, 2, 3]) {
    const r = random(seed);
    make(
      `random ${seed}`,
      5000 + seed * 777,
      (i) => i * 1000,
      () => 10 + r() * 4,
    );
    const q = random(seed + 10);
    make(
      `coarse values, repeated times ${seed}`,
      6000,
      (i) => Math.floor(i / 3) * 1000,
      () => Math.round(q() * 4) / 2,
    );
  }
  make(
    'constant',
    4000,
    (i) => i * 500,
    () => 12.5,
  );
  make(
    'one dip',
    20000,
    (i) => i * 1000,
    (i) => (i === 12345 ? 9.5 : 12.6),
  );
  make(
    'saw',
    9000,
    (i) => i * 1000,
    (i) => i % 37,
  );
  make(
    'all at one time',
    3000,
    () => 5000,
    (i) => (i * 7) % 11,
  );
  make(
    'one reading',
    1,
    () => 5000,
    () => 12.1,
  );
  const g = random(7);
  make(
    'gaps',
    8000,
    (i) => i * 1000,
    (i) => (i % 997 === 5 ? 'n/a' : 11 + g()),
  );
  make(
    'uneven times',
    7000,
    (i) => Math.floor(i * i * 0.01),
    (i) => Math.sin(i / 50),
  );
  return out;
}

// Windows over a series: whole, zooms, beyond its ends, a single instant, an empty stretch.
function windows(s) {
  const { tMin: a, tMax: b } = s;
  const span = b - a || 1000;
  return [
    [a, b],
    [a - span, b + span],
    [a + span * 0.3, a + span * 0.31],
    [a + span * 0.123, a + span * 0.6],
    [a, a],
    [b + 1, b + span],
    [a + span * 0.5 + 0.5, a + span * 0.5 + 0.7],
  ];
}

describe('min/max index', () => {
  it('finds the first lowest and highest reading (both at once where no gaps), the sum and count of any range', () => {
    for (const [name, s] of shapes()) {
      const p = s.index;
      const r = random(s.length);
      for (let k = 0; k < 300; k++) {
        const a = Math.floor(r() * (s.length + 1));
        const b = Math.min(s.length, a + Math.floor(r() * r() * s.length) + (k % 3));
        let lo = -1;
        let hi = -1;
        let sum = 0;
        let count = 0;
        for (let i = a; i < b; i++) {
          const v = s.v[i];
          if (v !== v) continue;
          if (lo < 0 || v < s.v[lo]) lo = i;
          if (hi < 0 || v > s.v[hi]) hi = i;
          sum += v;
          count++;
        }
        const at = `${name} [${a}, ${b})`;
        assert.equal(p.argMin(a, b), lo, at);
        assert.equal(p.argMax(a, b), hi, at);
        if (count === b - a) {
          p.extremes(a, b);
          assert.deepEqual([p.low, p.high], [lo, hi], `both at once: ${at}`);
        }
        assert.equal(p.count(a, b), count, at);
        assert.ok(Math.abs(p.sum(a, b) - sum) <= 1e-9 * Math.max(1, Math.abs(sum)), at);
      }
    }
  });

  it('passes over gaps, and answers -1 where a range holds none but gaps', () => {
    const v = new Float64Array(100).fill(NaN);
    v[40] = 3;
    v[70] = 3;
    const p = new Pyramid(v);
    assert.deepEqual([p.argMin(0, 100), p.argMax(0, 100), p.count(0, 100)], [40, 40, 2]);
    assert.deepEqual([p.firstValue(0, 100), p.lastValue(0, 100), p.firstValue(41, 70)], [40, 70, -1]);
    assert.equal(v[p.argMin(0, 40)], NaN, 'a range of gaps only yields a gap');
    assert.equal(p.argMin(5, 5), -1);
  });
});

describe('index built as counts arrive', () => {
  it('is the index built at once, whatever order the stretches come in', () => {
    for (const n of [0, 1, stretchStep - 1, stretchStep, stretchStep + 1, 3 * stretchStep + 77, 20 * stretchStep + 5]) {
      const r = random(n + 3);
      // Coarse counts, so that ties are everywhere.
      const counts = Int16Array.from({ length: n }, (_, i) => (i % 500 === 0 ? -32768 : Math.round(r() * 8) + 1200));
      // Charts of other decimals in turn: each its own values.
      for (const [power, width] of [
        [100, stretchStep],
        [1000, 3 * stretchStep],
        [100, 3 * stretchStep],
      ]) {
        const expected = new Pyramid(Float64Array.from(counts, (c) => c / power));
        const starts = [];
        for (let from = 0; from < n; from += width) starts.push(from);
        for (const order of [starts, [...starts].reverse(), starts.map((_, i) => starts[(i * 5) % starts.length])]) {
          const v = new Float64Array(n);
          const base = new PyramidBase(v);
          for (const from of new Set(order)) base.putCounts(from, counts.subarray(from, Math.min(n, from + width)), power);
          const p = new Pyramid(v, base);
          const at = `${n} readings / ${power} in stretches of ${width}, from ${order.slice(0, 3)}`;
          assert.deepEqual(v, expected.v, at);
          assert.deepEqual(p.lows, expected.lows, at);
          assert.deepEqual(p.highs, expected.highs, at);
          assert.deepEqual(p.sums, expected.sums, at);
          assert.equal(p.counts, null, at);
        }
      }
    }
  });

  it('takes stretches only on whole blocks of blocks', () => {
    const base = new PyramidBase(new Float64Array(3 * stretchStep));
    assert.throws(() => base.putCounts(16, new Int16Array(stretchStep), 1), /off the blocks/);
    assert.throws(() => base.putCounts(0, new Int16Array(stretchStep + 16), 1), /off the blocks/);
  });
});

describe('decimation through the index', () => {
  it('draws the same line as the reading-by-reading pass', () => {
    let indexed = 0;
    for (const [name, s] of shapes()) {
      for (const [min, max] of windows(s)) {
        for (const columns of [1, 7, 200, 913]) {
          const at = `${name} [${min}, ${max}] in ${columns} columns`;
          const expected = decimateLinear(s, min, max, columns);
          assert.deepEqual(decimate(s, min, max, columns), expected, at);
          // Where the linear pass decimates (rather than passing readings through).
          const lo = Math.max(0, lowerBound(s.t, s.length, min) - 1);
          const hi = Math.min(s.length, upperBound(s.t, s.length, max) + 1);
          if (s.gaps || !(max > min) || hi - lo <= columns * 4) continue;
          assert.deepEqual(decimateIndexed(s, min, max, columns), expected, at);
          indexed++;
        }
      }
    }
    assert.ok(indexed > 100, 'the table reaches the indexed road');
  });
});
