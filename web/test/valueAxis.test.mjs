// The value axis' range and ticks.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { valueRange, valueTicks } from '../src/valueAxis.js';

describe('value axis', () => {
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
