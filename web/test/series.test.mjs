// Reading the series' points into sorted columns.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { prepareSeries } from '../src/series.js';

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
});
