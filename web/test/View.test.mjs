// The time window the plot and the navigator share.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { View } from '../src/View.js';

describe('the view', () => {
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
});
