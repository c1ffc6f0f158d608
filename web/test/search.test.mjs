// Searches over the sorted readings.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { nearestReading } from '../src/search.js';
import { prepareSeries } from '../src/series.js';

describe('search', () => {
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
