// Decimation of the readings in view to the plot's pixel columns.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { decimate } from '../src/decimate.js';
import { prepareSeries } from '../src/series.js';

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
