// The columns file: read into the same series as the literal's points.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { parseColumns } from '../src/columns.js';
import { prepareSeries, seriesFromColumns } from '../src/series.js';

const same = (a, b) => a === b || (a !== a && b !== b);

describe('columns', () => {
  it('give the series the same readings as points', () => {
    const pts = [
      [3000, 1.5],
      [1000, 'x'],
      [NaN, 4],
      [2000, 2.5],
      [1000, 7],
      [Infinity, 1],
      [5000, -Infinity],
    ];
    const bytes = new Float64Array(pts.length * 2);
    pts.forEach(([t, v], i) => {
      bytes[i] = t;
      bytes[pts.length + i] = typeof v === 'number' ? v : NaN;
    });
    const { t, v } = parseColumns(bytes.buffer);
    const fromColumns = seriesFromColumns(t, v);
    const fromPoints = prepareSeries(pts);
    for (const key of ['length', 'gaps', 'closest', 'tMin', 'tMax', 'vMin', 'vMax']) assert.equal(fromColumns[key], fromPoints[key], key);
    assert.deepEqual([...fromColumns.t], [...fromPoints.t]);
    assert.ok([...fromColumns.v].every((x, i) => same(x, fromPoints.v[i])));
  });

  it('refuse bytes that are not a whole number of readings', () => {
    assert.equal(parseColumns(new ArrayBuffer(0)).t.length, 0);
    assert.throws(() => parseColumns(new ArrayBuffer(24), 'the file x'), /^Error: the file x holds 24 bytes/);
  });
});
