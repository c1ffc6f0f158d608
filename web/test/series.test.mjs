// Reading the series' points into sorted columns.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { appendedSeries, columnWithRoom, prepareSeries, seriesFromColumns } from '../src/series.js';

describe('series preparation', () => {
  it('sorts merged logs by time, stable, with texts as gaps', () => {
    const second = [
      [5000, 1],
      [6000, 2],
      [7000, 'n/a'],
    ];
    const first = [
      [1000, 10],
      [2000, 11],
      [6000, 12],
      [9000, 13],
    ];
    const s = prepareSeries([...first, ...second, [NaN, 4], [3000, null]]);
    assert.deepEqual([...s.t], [1000, 2000, 3000, 5000, 6000, 6000, 7000, 9000]);
    assert.deepEqual([...s.v], [10, 11, NaN, 1, 12, 2, NaN, 13]);
    assert.equal(s.closest, 1000);
    assert.equal(s.vMin, 1);
    assert.equal(s.vMax, 13);
  });

  it('sorts shuffled data like a reference sort', () => {
    const n = 5000;
    const pts = [];
    for (let i = 0; i < n; i++) pts.push([((i * 7919) % n) * 10, i]);
    const s = prepareSeries(pts);
    const ref = [...pts].sort((a, b) => a[0] - b[0]);
    assert.deepEqual(
      [...s.t],
      ref.map((p) => p[0]),
    );
    assert.deepEqual(
      [...s.v],
      ref.map((p) => p[1]),
    );
  });

  it('reads an empty or missing series as no readings', () => {
    for (const data of [[], undefined, 'x']) {
      const s = prepareSeries(data);
      assert.equal(s.length, 0);
      assert.equal(s.vMin, undefined);
    }
  });

  it('describes columns as it describes the same points', () => {
    const cases = {
      'in order, repeated times': [
        [1000, 12.5],
        [1000, 12.6],
        [3000, 12.4],
        [4000, 12.7],
      ],
      'two merged logs': [
        [5000, 1],
        [90_000_000, 2],
        [1000, 3],
        [2000, 4],
      ],
      'a time that is no number': [
        [1000, 1],
        [NaN, 2],
        [500, 3],
        [3000, 4],
      ],
      'a value that is no number': [
        [1000, 1],
        [2000, Infinity],
        [3000, 3],
      ],
      'one reading': [[1000, 12]],
      'one time only': [
        [1000, 12],
        [1000, 13],
      ],
    };
    for (const [name, points] of Object.entries(cases)) {
      const columns = seriesFromColumns(
        Float64Array.from(points, (p) => p[0]),
        Float64Array.from(points, (p) => p[1]),
      );
      const expected = prepareSeries(points);
      for (const key of ['t', 'v', 'length', 'gaps', 'closest', 'tMin', 'tMax', 'vMin', 'vMax']) {
        const got = columns[key];
        const want = expected[key];
        assert.deepEqual(ArrayBuffer.isView(got) ? [...got] : got, ArrayBuffer.isView(want) ? [...want] : want, `${name}: ${key}`);
      }
      assert.deepEqual([...columns.noReadings.starts], [...expected.noReadings.starts], `${name}: gaps`);
    }
  });

  // The page appends added readings to the series it holds (sorted, cleaned): that must be
  // the series of all the readings in the file's order.
  it('describes the held series and added readings as all of them', () => {
    const cases = {
      'added after': [
        [
          [1000, 1],
          [2000, 2],
        ],
        [
          [3000, 3],
          [4000, 4],
        ],
      ],
      'added before, between and at the same times': [
        [
          [5000, 1],
          [1000, 2],
          [3000, 3],
          [3000, 4],
        ],
        [
          [3000, 5],
          [500, 6],
          [5000, 7],
          [2000, 8],
          [3000, 9],
        ],
      ],
      'added from the last time held on, after a gap': [
        [
          [1000, 1],
          [2000, 2],
          [2500, 3],
        ],
        [
          [2500, 4],
          [900_000, 5],
          [901_000, 6],
        ],
      ],
      'nothing held': [[], [[1000, 1]]],
      'nothing added': [[[1000, 1]], []],
      'times and values that are no numbers on both sides': [
        [
          [2000, 1],
          [NaN, 2],
          [1000, Infinity],
        ],
        [
          [1000, 3],
          [Infinity, 4],
          [1500, NaN],
        ],
      ],
    };
    const described = (s) => ({ t: [...s.t], v: [...s.v], gaps: s.gaps, closest: s.closest, noReadings: [...s.noReadings.starts] });
    const columns = (points) => [Float64Array.from(points, (p) => p[0]), Float64Array.from(points, (p) => p[1])];
    for (const [name, [earlier, added]] of Object.entries(cases)) {
      const joined = appendedSeries(seriesFromColumns(...columns(earlier)), ...columns(added));
      assert.deepEqual(described(joined), described(seriesFromColumns(...columns([...earlier, ...added]))), name);
    }
  });
  // Days added one after another to a chart held in columns with room, as the window's Adds
  // bring them: each grown series is what the series of all its readings is, index and gaps
  // included, and growing never changes a series drawn before.
  it('grows a held series by later readings as the series of all of them', () => {
    // Readings every 2 s with a gap and a value that is no number; `step` for the added.
    const day = (start, count, step = 2000) =>
      Array.from({ length: count }, (_, i) => [
        start + i * step + (i >= count / 2 ? 3_600_000 : 0),
        i === 7 ? NaN : 12 + ((i * 37) % 23) / 10,
      ]);
    const held = day(0, 1000);
    const cases = {
      'a day after, on the same interval': [day(10_000_000, 300)],
      'days after, the first from the last time held on': [[[held[999][0], 5], ...day(held[999][0] + 2000, 40)], day(20_000_000, 60)],
      'a day whose interval takes the usual one over': [day(10_000_000, 3000, 60_000)],
    };
    const described = (s) => {
      const ranges = [
        [0, s.length],
        [3, s.length - 5],
        [990, Math.min(s.length, 1033)],
      ];
      return {
        t: [...s.t],
        v: [...s.v],
        gaps: s.gaps,
        closest: s.closest,
        extent: [s.tMin, s.tMax, s.vMin, s.vMax],
        noReadings: [[...s.noReadings.starts], [...s.noReadings.ends], s.noReadings.threshold],
        index: ranges.map(([a, b]) => [s.index.argMin(a, b), s.index.argMax(a, b), s.index.sum(a, b), s.index.count(a, b)]),
      };
    };
    const roomy = (points) => {
      const t = columnWithRoom(points.length);
      const v = columnWithRoom(points.length);
      points.forEach(([x, y], i) => {
        t[i] = x;
        v[i] = y;
      });
      return [t, v];
    };
    const columns = (points) => [Float64Array.from(points, (p) => p[0]), Float64Array.from(points, (p) => p[1])];
    for (const [name, days] of Object.entries(cases)) {
      let series = seriesFromColumns(...roomy(held));
      let all = held;
      const drawn = [];
      for (const added of days) {
        series = appendedSeries(series, ...columns(added));
        all = [...all, ...added];
        drawn.push([series, described(series)]);
        assert.deepEqual(described(series), described(seriesFromColumns(...columns(all))), name);
      }
      // The first grown again, as a failed draw leaves it: a copy, the later series untouched.
      const [first, firstBefore] = drawn[0];
      appendedSeries(first, ...columns(day(90_000_000, 20)));
      for (const [s, before] of drawn) assert.deepEqual(described(s), before, `${name}: a series drawn before`);
      assert.deepEqual(described(first), firstBefore, name);
    }
  });
});
