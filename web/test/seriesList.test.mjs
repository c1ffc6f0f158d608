import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { decimateLinear } from '../src/decimate.js';
import { prepareSeries } from '../src/series.js';
import { decimateAll, joined, seriesList, valuesAt } from '../src/seriesList.js';

describe('joined decimations', () => {
  const cases = [
    ['alone', [{ x: [1, 2], y: [5, 6] }], { x: [1, 2], ys: [[5, 6]] }],
    [
      'interleaved, a time both have on one row',
      [
        { x: [1, 3, 5], y: [10, 30, 50] },
        { x: [2, 3, 6], y: [20, 31, 60] },
      ],
      {
        x: [1, 2, 3, 5, 6],
        ys: [
          [10, undefined, 30, 50, undefined],
          [undefined, 20, 31, undefined, 60],
        ],
      },
    ],
    [
      "a series' equal times each a row, its gaps kept as null",
      [
        { x: [1, 1, 2, 4], y: [7, 3, null, 8] },
        { x: [1], y: [9] },
      ],
      {
        x: [1, 1, 2, 4],
        ys: [
          [7, 3, null, 8],
          [9, undefined, undefined, undefined],
        ],
      },
    ],
    [
      'one without points',
      [
        { x: [], y: [] },
        { x: [4], y: [1] },
      ],
      { x: [4], ys: [[undefined], [1]] },
    ],
  ];
  for (const [name, each, want] of cases) {
    it(name, () => assert.deepEqual(joined(each), want));
  }
});

describe('decimations of several series on one axis', () => {
  // Two loggers' readings a second apart: the first with an 'n/a' reading and a power cut of
  // an hour, the second starting later with a cut of its own and running on past the first.
  const T0 = Date.UTC(2020, 1, 21);
  const volts = (i, k) => 12 + k * 0.5 + Math.sin(i / 900) * 0.4 + (i % 97 === 0 ? -0.8 : 0) + ((i * 7919) % 13) * 0.01;
  const points = (k, start, n, cut) => {
    const out = [];
    for (let i = 0; i < n; i++) {
      if (i >= cut && i < cut + 3600) continue;
      out.push([start + i * 1000, i === 5000 && k === 0 ? 'n/a' : volts(i, k)]);
    }
    return out;
  };
  const list = seriesList({ name: 'LOG0001.CSV' }, prepareSeries(points(0, T0, 120_000, 40_000)), [
    { name: 'LOG0002.CSV', data: prepareSeries(points(1, T0 + 20_000_000, 120_000, 70_000)) },
  ]);
  const tMax = list[1].data.tMax;

  // Per pixel column of series k: the lowest and highest value drawn there, and the breaks.
  const envelope = (x, y, min, max, columns) => {
    const scale = columns / (max - min);
    const out = new Map();
    let breaks = 0;
    for (let i = 0; i < x.length; i++) {
      if (y[i] === null) breaks++;
      if (typeof y[i] !== 'number' || x[i] < min || x[i] > max) continue;
      const c = Math.floor((x[i] - min) * scale);
      const [lo, hi] = out.get(c) || [Infinity, -Infinity];
      out.set(c, [Math.min(lo, y[i]), Math.max(hi, y[i])]);
    }
    return { columns: [...out], breaks };
  };

  it("draws each series' envelope per pixel column and its breaks, as its readings alone give them", () => {
    for (const [min, max] of [
      [T0, tMax],
      [T0 + 30_000_000, T0 + 60_000_000],
      [T0 + 80_000_000, T0 + 95_000_000],
      [T0 + 100_000_000, T0 + 100_600_000],
    ]) {
      for (const columns of [97, 1051]) {
        const d = decimateAll(list, min, max, columns);
        list.forEach(({ data }, k) => {
          const at = `series ${k}, [${min - T0}, ${max - T0}] in ${columns} columns`;
          const ys = valuesAt(d, k);
          const own = d.x.map((_, i) => i).filter((i) => ys[i] !== undefined);
          // The reading-by-reading reference, its line broken across the stretches without readings.
          const ref = decimateLinear(data, min, max, columns);
          const broken = data.noReadings.breakLine(ref.x, ref.y);
          assert.deepEqual(
            own.map((i) => [d.x[i], ys[i]]),
            broken.x.map((t, i) => [t, broken.y[i]]),
            at,
          );
          // And against the readings themselves: every column's lowest and highest in view.
          const inView = [];
          for (let i = 0; i < data.length; i++) if (data.t[i] >= min && data.t[i] <= max) inView.push(i);
          const want = envelope(
            inView.map((i) => data.t[i]),
            inView.map((i) => (data.v[i] === data.v[i] ? data.v[i] : null)),
            min,
            max,
            columns,
          );
          assert.deepEqual(envelope(d.x, ys, min, max, columns).columns, want.columns, at);
        });
      }
    }
  });
});
