// The adapter's data and text handling, without a browser.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { decimate } from '../src/decimate.js';
import { formatDate, formatNumber, formatTemplate } from '../src/format.js';
import { nearestReading, prepareSeries } from '../src/series.js';
import { chooseInterval, readoutTimeFormat, tickLabel, timeTicks, tooltipDateFormat } from '../src/timeTicks.js';
import { valueRange, valueTicks } from '../src/valueAxis.js';
import { View } from '../src/View.js';

const T0 = Date.UTC(2020, 1, 22, 4, 46, 10);

describe('label formats', () => {
  it('fills {value} templates as the axis options write them', () => {
    const cases = [
      ['{value: .1f}v', 12.5, '12.5v'],
      ['{value:.1f}v', 12.54, '12.5v'],
      ['{value: .1f}v', 12, '12.0v'],
      ['{value:.2f} V', -0.004, '0.00 V'],
      ['{value}', 0.1 + 0.2, '0.3'],
      ['{value}v', 13, '13v'],
      ['at {value:%H:%M}', T0, 'at 04:46'],
      ['{other} {value:.0f}', 3.6, '{other} 4'],
    ];
    for (const [template, value, expected] of cases) assert.equal(formatTemplate(template, value), expected, template);
  });

  it("writes a reading's time in UTC as the log does, the readout by the view's span", () => {
    for (const closest of [1000, 60000, 86400_000, undefined])
      assert.equal(formatDate(tooltipDateFormat(closest), T0), '22/02/2020 04:46:10');
    assert.equal(formatDate(tooltipDateFormat(10), T0 + 5), '22/02/2020 04:46:10.005');
    const hour = 3600_000;
    const year = 365 * 24 * hour;
    const cases = [
      [120_000, '22/02 04:46:10'],
      [hour - 1, '22/02 04:46:10'],
      [hour, '22/02 04:46'],
      [year, '22/02 04:46'],
      [year + 1, '22/02/2020 04:46'],
    ];
    for (const [span, text] of cases) assert.equal(formatDate(readoutTimeFormat(span), T0), text, String(span));
    assert.equal(formatNumber(12.6, 2), '12.60');
  });
});

describe('time axis ticks', () => {
  // Span, pixels, expected labels (in order) that must be among the ticks.
  const cases = [
    ['seconds', [T0, T0 + 60000], 900, ['04:46:20', '04:47']],
    ['hours over midnight', [Date.UTC(2020, 1, 21, 20), Date.UTC(2020, 1, 22, 4)], 900, ['22:00', '22. Feb', '02:00']],
    ['months', [Date.UTC(2020, 0, 10), Date.UTC(2020, 7, 1)], 900, ["Feb '20", "Mar '20"]],
    ['years', [Date.UTC(2015, 3, 1), Date.UTC(2024, 3, 1)], 900, ['2016', '2020']],
    ['milliseconds', [T0, T0 + 400], 900, ['04:46:10.100']],
  ];
  for (const [name, [min, max], pixels, expected] of cases) {
    it(`labels a span of ${name}`, () => {
      const interval = chooseInterval(max - min, pixels, 100);
      const ticks = timeTicks(min, max, interval);
      const labels = ticks.map((t) => tickLabel(t, interval));
      assert.ok(ticks.length >= 2 && ticks.length <= pixels / 50, `${ticks.length} ticks`);
      assert.ok(ticks.every((t) => t >= min && t <= max));
      let at = -1;
      for (const label of expected) {
        const i = labels.indexOf(label);
        assert.ok(i > at, `${label} in ${labels.join(' ')}`);
        at = i;
      }
    });
  }
});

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

  it('finds the nearest reading with a value, past gaps', () => {
    const s = prepareSeries([
      [0, 1],
      [10, 'x'],
      [20, 'x'],
      [40, 3],
    ]);
    assert.equal(nearestReading(s, 12), 0);
    assert.equal(nearestReading(s, 31), 3);
    assert.equal(nearestReading(prepareSeries([[0, 'x']]), 0), -1);
  });
});

describe('decimation', () => {
  const n = 1_000_000;
  const dipAt = 654_321;
  const pts = new Array(n);
  for (let i = 0; i < n; i++) pts[i] = [i * 1000, i === dipAt ? 9.87 : 12.5 + Math.sin(i / 5000) * 0.2];
  const s = prepareSeries(pts);

  it('keeps a one-reading dip and the extremes of every column', () => {
    const columns = 900;
    const d = decimate(s, 0, (n - 1) * 1000, columns);
    assert.ok(d.x.length <= columns * 4 + 2, `${d.x.length} points`);
    assert.ok(d.y.includes(9.87));
    assert.equal(d.x[d.y.indexOf(9.87)], dipAt * 1000);
    assert.equal(d.yMin, 9.87);
    for (let i = 1; i < d.x.length; i++) assert.ok(d.x[i] >= d.x[i - 1], 'time order');
    // Zoomed in past the dip it is gone from the range, and from the value extent.
    const z = decimate(s, 0, 100_000_000, columns);
    assert.ok(!z.y.includes(9.87));
    assert.ok(z.yMin > 12);
  });

  it('passes few readings through, one beyond each edge, with gaps as null', () => {
    const g = prepareSeries([
      [0, 1],
      [10, 2],
      [20, 'x'],
      [30, 4],
      [40, 5],
      [50, 6],
    ]);
    const d = decimate(g, 12, 35, 100);
    assert.deepEqual(d.x, [10, 20, 30, 40]);
    assert.deepEqual(d.y, [2, null, 4, 5]);
    assert.equal(d.yMin, 4);
    assert.equal(d.visible, 2);
  });

  it('breaks the line at a gap among dense readings', () => {
    const dense = [];
    for (let i = 0; i < 10000; i++) dense.push([i, i === 5000 ? 'n/a' : 1]);
    const d = decimate(prepareSeries(dense), 0, 9999, 100);
    assert.equal(d.y.filter((y) => y === null).length, 1);
    assert.ok(d.x.length < 500);
  });
});

describe('the view and the value axis', () => {
  it('keeps the window inside the log and at least the minimum span wide, telling each change', () => {
    const view = new View({ min: 0, max: 1000 }, 10);
    const heard = [];
    view.onChange((v) => heard.push([v.min, v.max]));
    // Asked for min, max; shown lo, hi.
    const cases = [
      [100, 200, 100, 200],
      [-50, 50, 0, 100],
      [950, 1100, 850, 1000],
      [500, 502, 496, 506],
      [-1e9, 1e9, 0, 1000],
      [NaN, NaN, 0, 1000],
    ];
    for (const [min, max, lo, hi] of cases) {
      view.set(min, max);
      assert.deepEqual(view.range(), { min: lo, max: hi }, `${min}..${max}`);
    }
    view.set(100, 200);
    view.reset();
    assert.deepEqual(heard, [...cases.map(([, , lo, hi]) => [lo, hi]), [100, 200], [0, 1000]]);
  });

  it('widens a fixed tick interval only where its labels would crowd', () => {
    const axis = { tickInterval: 0.5 };
    assert.deepEqual(valueRange(10, 14, axis, 400), { range: [9.5, 14.5], step: 0.5 });
    assert.deepEqual(valueRange(10, 14, axis, 40), { range: [7.5, 15], step: 2.5 });
    assert.deepEqual(valueRange(10, 14, { min: 0, max: 20, tickInterval: 5 }, 400), { range: [0, 20], step: 5 });
    assert.deepEqual(valueRange(undefined, undefined, { max: 15 }, 400), { range: [0, 15], step: undefined });
    assert.deepEqual(valueTicks(9.5, 11, 0.5), [9.5, 10, 10.5, 11]);
    assert.deepEqual(valueTicks(0.1, 0.35, 0.1), [0.1, 0.2, 0.3]);
  });
});
