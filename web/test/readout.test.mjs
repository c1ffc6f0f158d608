// The readout of a view, against a reading-by-reading count.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { readout, readoutText } from '../src/readout.js';
import { prepareSeries } from '../src/series.js';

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
