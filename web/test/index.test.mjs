// The min/max index, the decimation through it and the readout of a view, each against a
// plain reading-by-reading reference.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { parseColumns } from '../src/columns.js';
import { decimate, decimateIndexed, decimateLinear } from '../src/decimate.js';
import { Pyramid } from '../src/pyramid.js';
import { readout, readoutText } from '../src/readout.js';
import { lowerBound, prepareSeries, seriesFromColumns, upperBound } from '../src/series.js';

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

const same = (a, b) => a === b || (a !== a && b !== b);

function bruteReadout(s, min, max) {
  const r = { count: 0 };
  let sum = 0;
  for (let i = 0; i < s.length; i++) {
    const t = s.t[i];
    const v = s.v[i];
    if (t < min || t > max || v !== v) continue;
    if (!r.count) Object.assign(r, { first: t, min: v, minTime: t, max: v, maxTime: t });
    r.count++;
    r.last = t;
    sum += v;
    if (v < r.min) Object.assign(r, { min: v, minTime: t });
    if (v > r.max) Object.assign(r, { max: v, maxTime: t });
  }
  if (r.count) r.mean = sum / r.count;
  return r;
}

describe('min/max index', () => {
  it('finds the first lowest and highest reading, the sum and count of any range', () => {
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

describe('readout of a view', () => {
  const day = Date.UTC(2021, 2, 14, 12);
  const pts = [];
  for (let i = 0; i < 86400; i++) {
    // A day of readings each second, with a dip at 07:41 the next morning and no readings
    // for an hour in the afternoon.
    if (i >= 10800 && i < 14400) continue;
    const t = day + i * 1000;
    pts.push([t, i === 70900 ? 10.38 : i === 70905 ? 10.38 : 12.5 + Math.sin(i / 3000) * 0.9 + (i % 7) * 0.01]);
  }
  // Merged logs: the second half first.
  const s = prepareSeries([...pts.slice(40000), ...pts.slice(0, 40000)]);
  const views = [
    ['whole log', day, day + 86399_000, 1],
    ['zoom onto the dip', day + 70000_000, day + 71000_000, 0],
    ['a view across the hour without readings', day + 10000_000, day + 16000_000, 1],
    ['a view inside that hour', day + 11000_000, day + 13000_000, 1],
    ['one reading', day + 5_000, day + 5_500, 0],
    ['beyond the log', day + 90000_000, day + 99000_000, 0],
  ];
  for (const [name, min, max, gapCount] of views) {
    it(`counts, bounds, extremes and mean of ${name} as a brute force does`, () => {
      const r = readout(s, min, max);
      const b = bruteReadout(s, min, max);
      const { mean, span, gaps, ...rest } = r;
      // The hour without readings, from the reading before it to the one after it.
      assert.deepEqual(gaps, gapCount ? { count: 1, longest: 3601_000 } : { count: 0, longest: 0 });
      assert.equal(span, max - min);
      const { mean: bMean, ...bRest } = b;
      assert.deepEqual(rest, bRest);
      if (b.count) assert.ok(Math.abs(mean - bMean) < 1e-9, `${mean} vs ${bMean}`);
    });
  }

  it('reads as one line of text', () => {
    const cases = [
      [[day, day + 86399_000], '82,800 readings · 14/03 12:00 – 15/03 11:59 · min 10.38 V at 15/03 07:41 · max 13.46 V · mean '],
      [[day + 11000_000, day + 13000_000], '0 readings · 1 gap of 1 h 00 min'],
      [[day + 70000_000, day + 71000_000], '1,001 readings · 15/03 07:26:40 – 15/03 07:43:20 · min 10.38 V at 15/03 07:41:40 · max '],
      [
        [day + 5_000, day + 5_500],
        '1 reading · 14/03 12:00:05 – 14/03 12:00:05 · min 12.55 V at 14/03 12:00:05 · max 12.55 V · mean 12.55 V',
      ],
    ];
    for (const [[min, max], text] of cases)
      assert.ok(readoutText(readout(s, min, max)).startsWith(text), readoutText(readout(s, min, max)));
    assert.ok(readoutText(readout(s, day, day + 86399_000)).endsWith(' V · 1 gap of 1 h 00 min'));
    assert.ok(!readoutText(readout(s, day + 70000_000, day + 71000_000)).includes('gap'));
    const r = { count: 1234567, first: day, last: day, min: -0.001, minTime: day, max: 3.005, mean: 2.5, span: 2 * 365 * 86400_000 };
    assert.equal(
      readoutText(r),
      '1,234,567 readings · 14/03/2021 12:00 – 14/03/2021 12:00 · min 0.00 V at 14/03/2021 12:00 · max 3.00 V · mean 2.50 V',
    );
    assert.equal(
      readoutText({ ...r, gaps: { count: 2, longest: 3 * 3600_000 } }),
      '1,234,567 readings · 14/03/2021 12:00 – 14/03/2021 12:00 · min 0.00 V at 14/03/2021 12:00 · max 3.00 V · mean 2.50 V · 2 gaps, longest 3 h 00 min',
    );
  });
});

describe('columns', () => {
  it('give the series the same readings as points', () => {
    const pts = [
      [3000, 1.5],
      [1000, 'x'],
      [NaN, 4],
      [2000, 2.5],
      [1000, 7],
      [Infinity, 1],
      [5000, -Infinity],
    ];
    const bytes = new Float64Array(pts.length * 2);
    pts.forEach(([t, v], i) => {
      bytes[i] = t;
      bytes[pts.length + i] = typeof v === 'number' ? v : NaN;
    });
    const { t, v } = parseColumns(bytes.buffer);
    const fromColumns = seriesFromColumns(t, v);
    const fromPoints = prepareSeries(pts);
    for (const key of ['length', 'gaps', 'closest', 'tMin', 'tMax', 'vMin', 'vMax']) assert.equal(fromColumns[key], fromPoints[key], key);
    assert.deepEqual([...fromColumns.t], [...fromPoints.t]);
    assert.ok([...fromColumns.v].every((x, i) => same(x, fromPoints.v[i])));
  });

  it('refuse bytes that are not a whole number of readings', () => {
    assert.equal(parseColumns(new ArrayBuffer(0)).t.length, 0);
    assert.throws(() => parseColumns(new ArrayBuffer(24), 'the file x'), /^Error: the file x holds 24 bytes/);
  });
});
