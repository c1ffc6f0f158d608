// Finding the stretches without readings, without a browser.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { TimeSteps, findGaps, gapLength, selectKth, shadeGaps, usualInterval } from '../src/gaps.js';
import { prepareSeries } from '../src/series.js';

const T0 = Date.UTC(2026, 2, 9, 0, 0, 0);
const S = 1000;
const MIN = 60 * S;
const H = 60 * MIN;

// Times from steps: a number is that many ms after the time before.
function times(steps, start = T0) {
  const t = [start];
  for (const d of steps) t.push(t[t.length - 1] + d);
  return t;
}
const every = (step, count) => Array(count).fill(step);
const gapsOf = (t) => {
  const s = prepareSeries(t.map((x) => [x, 12.5]));
  const g = findGaps(s.t, s.length);
  return Array.from(g.starts, (start, i) => [start - T0, g.ends[i] - T0]);
};

describe('selection', () => {
  it('finds the k-th smallest as a sort does', () => {
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const arrays = [
      [5],
      [2, 1],
      every(1000, 101),
      Array.from({ length: 1000 }, (_, i) => i),
      Array.from({ length: 1000 }, (_, i) => 1000 - i),
      Array.from({ length: 999 }, () => Math.floor(random() * 5)),
      Array.from({ length: 1001 }, () => random() * 1e6),
      [...every(1000, 500), ...every(2000, 3), ...every(1, 498)],
    ];
    for (const a of arrays) {
      const sorted = [...a].sort((x, y) => x - y);
      for (const k of [0, (a.length - 1) >>> 1, a.length - 1]) {
        assert.equal(selectKth(Float64Array.from(a), k), sorted[k], `k ${k} of ${a.length}`);
      }
    }
  });
});

describe('steps found as the times arrive', () => {
  it('tell what findGaps and a pass over the times tell, whatever order the stretches come in', () => {
    const base = T0;
    // Seconds; the stretches are 1000 readings.
    const logs = {
      'one a second with gaps': Array.from({ length: 5000 }, (_, i) => i + (i >= 1200 ? 600 : 0) + (i >= 3999 ? 86400 : 0)),
      'a gap on the seam of two stretches': Array.from({ length: 3000 }, (_, i) => i + (i >= 2000 ? 3600 : 0)),
      'a first stretch slower than the rest': Array.from({ length: 4000 }, (_, i) => (i < 1000 ? 30 * i : 30000 + i)),
      'repeated times': Array.from({ length: 3500 }, (_, i) => Math.floor(i / 3) * 5 + (i > 2000 ? 900 : 0)),
      'all at one time': Array(2500).fill(7),
      'out of order': Array.from({ length: 3000 }, (_, i) => (i < 1500 ? i + 1500 : i - 1500)),
      'one reading': [42],
      none: [],
    };
    for (const [name, seconds] of Object.entries(logs)) {
      const secs = Int32Array.from(seconds);
      const t = Float64Array.from(secs, (s) => base + 1000 * s);
      let ordered = true;
      let closest = Infinity;
      for (let i = 1; i < t.length; i++) {
        const d = t[i] - t[i - 1];
        if (d < 0) ordered = false;
        else if (d > 0 && d < closest) closest = d;
      }
      const starts = [];
      for (let from = 0; from < secs.length; from += 1000) starts.push(from);
      for (const order of [starts, [...starts].reverse()]) {
        const steps = new TimeSteps(new Float64Array(secs.length));
        for (const from of order) steps.putSeconds(from, secs.subarray(from, from + 1000), base);
        const at = `${name}, from ${order.slice(0, 2)}`;
        assert.deepEqual(steps.t, t, at);
        assert.deepEqual(steps.rise(), { ordered, closest }, at);
        if (!ordered) continue;
        const found = steps.gaps();
        const expected = findGaps(t, t.length);
        assert.deepEqual([found.starts, found.ends, found.threshold], [expected.starts, expected.ends, expected.threshold], at);
      }
    }
  });
});

describe('gaps', () => {
  it('are steps longer than ten usual intervals and a minute', () => {
    const cases = [
      ['no readings', [], []],
      ['one reading', [T0], []],
      ['one time twice', [T0, T0], []],
      ['steady log', times(every(S, 100)), []],
      ['a three-hour power cut', times([...every(S, 50), 3 * H, ...every(S, 50)]), [[50 * S, 50 * S + 3 * H]]],
      ['a day missing between two days', times([...every(MIN, 1440), 24 * H + MIN, ...every(MIN, 1440)]), [[1440 * MIN, 2881 * MIN]]],
      // Ten usual intervals exactly is no gap; the minute holds for a log of seconds.
      ['ten intervals exactly', times([...every(10 * S, 20), 100 * S, ...every(10 * S, 20)]), []],
      ['just over ten intervals', times([...every(10 * S, 20), 100 * S + 1, ...every(10 * S, 20)]), [[200 * S, 300 * S + 1]]],
      ['a minute exactly', times([...every(S, 20), MIN, ...every(S, 20)]), []],
      ['just over a minute', times([...every(S, 20), MIN + 1, ...every(S, 20)]), [[20 * S, 20 * S + MIN + 1]]],
      // Lower median: of 1 s and 10 min steps in equal numbers, 1 s.
      [
        'lower median',
        times([...every(S, 10), ...every(10 * MIN, 10)]),
        Array.from({ length: 10 }, (_, i) => [(10 + 600 * i) * S, (10 + 600 * (i + 1)) * S]),
      ],
    ];
    for (const [name, t, expected] of cases) assert.deepEqual(gapsOf(t), expected, name);
  });

  it('are never made by readings out of order or logs that overlap', () => {
    const day = times(every(MIN, 600));
    const backwards = [...day.slice(300), ...day.slice(0, 300)];
    const overlapping = [...day.slice(0, 400), ...day.slice(200)];
    const interleaved = [...day.filter((_, i) => i % 2), ...day.filter((_, i) => !(i % 2))];
    for (const t of [backwards, overlapping, interleaved]) assert.deepEqual(gapsOf(t), []);
    // Duplicated times do not pull the usual interval down.
    assert.equal(usualInterval(Float64Array.from([T0, T0, T0, T0 + MIN, T0 + 2 * MIN]), 5), MIN);
  });

  it('take the usual interval from every step, also where a sample of them misleads', () => {
    // Every tenth step is the one a sample of 1023 would see.
    const n = 10231;
    for (const [short, long] of [
      [1000, 2000],
      [0.5, 1.5],
      [1000, 2 ** 33],
    ]) {
      const t = new Float64Array(n);
      for (let i = 1; i < n; i++) t[i] = t[i - 1] + (i % 10 === 1 ? short : long);
      assert.equal(usualInterval(t, n), long);
    }
  });

  it('answer for a view: count, longest, and where the pointer is', () => {
    const t = Float64Array.from(times([...every(S, 100), 2 * H, ...every(S, 100), 3 * H, ...every(S, 100), 5 * MIN, ...every(S, 10)]));
    const g = findGaps(t, t.length);
    assert.equal(g.length, 3);
    const all = g.inView(-Infinity, Infinity);
    assert.deepEqual(all, { count: 3, longest: 3 * H });
    assert.deepEqual(g.inView(T0, g.starts[1]), { count: 1, longest: 2 * H });
    assert.deepEqual(g.inView(g.starts[0] + 1, g.starts[0] + 2), { count: 1, longest: 2 * H }, 'a view inside a gap');
    assert.deepEqual(g.inView(T0, g.starts[0]), { count: 0, longest: 0 }, 'a view that ends where one starts');
    assert.equal(g.at(g.starts[1] + H), 1);
    assert.equal(g.at(g.starts[1]), -1, 'on a reading');
    assert.equal(g.at(T0 + 50 * S), -1);
  });

  it('break the drawn line', () => {
    const t = Float64Array.from(times([...every(S, 4), 2 * H, ...every(S, 4)]));
    const g = findGaps(t, t.length);
    const x = Array.from(t);
    const y = x.map(() => 12.5);
    const broken = g.breakLine(x, y);
    assert.deepEqual(broken.y, [12.5, 12.5, 12.5, 12.5, 12.5, null, 12.5, 12.5, 12.5, 12.5, 12.5]);
    assert.ok(broken.x[5] > x[4] && broken.x[5] < x[5]);
    // Data on one side of the gap only is left as it is.
    const before = { x: x.slice(0, 5), y: y.slice(0, 5) };
    assert.deepEqual(g.breakLine(before.x, before.y), before);
  });

  it('are shaded where they are in view, one rectangle per pixel column at most', () => {
    // A plot 100 canvas pixels wide from x = 10, one pixel an hour from T0.
    const rects = [];
    const u = {
      scales: { x: { min: T0, max: T0 + 100 * H } },
      bbox: { left: 10, top: 5, width: 100, height: 50 },
      valToPos: (t) => 10 + (t - T0) / H,
      posToVal: (p) => T0 + (p - 10) * H,
      ctx: { save() {}, restore() {}, fillRect: (x, y, w, h) => rects.push([x, y, w, h]) },
    };
    // Readings 10 s apart: a 20-hour gap, a thousand gaps of 101 s a few dozen to the pixel,
    // then one that runs past the plot's end.
    const steps = [...every(10 * S, 100), 20 * H, ...every(10 * S, 100)];
    for (let i = 0; i < 1000; i++) steps.push(101 * S, S);
    steps.push(...every(10 * S, 100), 200 * H);
    const t = Float64Array.from(times(steps, T0 + 5 * H - 1000 * S));
    shadeGaps(u, findGaps(t, t.length));
    assert.deepEqual(rects[0], [15, 5, 20, 50], 'the 20-hour gap');
    assert.ok(rects.length > 10 && rects.length < 40, `${rects.length} rectangles for a thousand gaps`);
    const last = rects[rects.length - 1];
    assert.deepEqual(last.slice(1), [5, 110 - last[0], 50], 'cut at the plot edge');
    rects.length = 0;
    shadeGaps(u, findGaps(Float64Array.from(times(every(S, 10))), 11));
    assert.deepEqual(rects, []);
  });

  it('read as a length', () => {
    const cases = [
      [61 * S, '1 min 01 s'],
      [3 * H, '3 h 00 min'],
      [3 * H + 59 * S, '3 h 00 min'],
      [26 * H + 30 * MIN, '1 d 02 h'],
    ];
    for (const [ms, text] of cases) assert.equal(gapLength(ms), text);
  });
});
