// The columns file: read into the same series as the literal's points.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { columnsFile } from '../scripts/chart-page.mjs';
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
    const file = columnsFile({ times: pts.map(([t]) => t), volts: pts.map(([, v]) => (typeof v === 'number' ? v : NaN)) }).buffer;
    const { t, v } = parseColumns(file);
    const fromColumns = seriesFromColumns(t, v);
    const fromPoints = prepareSeries(pts);
    for (const key of ['length', 'gaps', 'closest', 'tMin', 'tMax', 'vMin', 'vMax']) assert.equal(fromColumns[key], fromPoints[key], key);
    assert.deepEqual([...fromColumns.t], [...fromPoints.t]);
    assert.ok([...fromColumns.v].every((x, i) => same(x, fromPoints.v[i])));
  });

  it('give the doubles of the log text from seconds and counts of decimals', () => {
    const base = Date.UTC(2020, 1, 21, 14, 5, 30);
    const texts = ['12.64', '12.6', '0.01', '-3.5', '327.67', '12', '12.05'];
    for (const [timeType, voltType, decimals, scale] of [
      ['i32', 'i16', 2, 100],
      ['i32', 'i32', 4, 10000],
      ['i32', 'f64', 0, 1],
      // Steps back, and one past 32 bits; changes of counts past a byte, and past 16 bits.
      ['steps', 'steps16', 2, 100],
      ['steps', 'steps32', 4, 10000],
      // Changes within half a byte and escaped, an odd number of them.
      ['steps', 'nibbles16', 2, 100],
      ['steps', 'nibbles32', 4, 10000],
    ]) {
      const file = columnsFile({
        times: [0, 1, -60, 86400, 2 ** 31 - 1, 3, 4],
        volts: texts.map((text) => (voltType === 'f64' ? Number(text) : Math.round(Number(text) * scale))),
        timeType,
        voltType,
        decimals,
        base,
      }).buffer;
      const { t, v } = parseColumns(file);
      assert.deepEqual([...t], [base, base + 1000, base - 60000, base + 86400000, base + (2 ** 31 - 1) * 1000, base + 3000, base + 4000]);
      assert.deepEqual([...v], texts.map(Number), voltType);
    }
  });

  it('tell the series what a pass over the readings would find', () => {
    const sameSeries = (a, b) => {
      for (const key of ['length', 'gaps', 'closest', 'tMin', 'tMax', 'vMin', 'vMax']) assert.equal(a[key], b[key], key);
      assert.deepEqual([...a.t], [...b.t]);
      assert.deepEqual([...a.v], [...b.v]);
      for (const key of ['starts', 'ends', 'threshold']) assert.deepEqual(a.noReadings[key], b.noReadings[key], key);
      for (const key of ['lows', 'highs', 'sums', 'counts']) assert.deepEqual(a.index[key], b.index[key], key);
    };
    const cases = [
      [0, 1, 1, 3, 10],
      [5, 1, 2, 2, 9],
      [7, 7, 7, 7, 7],
      [4],
      [],
      [0, 1, 2, 3, 700, 701, 702],
      // Runs of steps past the gaps' threshold, and back.
      [0, 1, 2, 3, 4, 5, 500, 1000, 1500, 2000, 2001, 2002, 2003],
      [10, 9, 8, 7, 20, 21, 22],
    ];
    // In steps also with a base of part of a ms, where the steps of a run may differ.
    const forms = [
      ['i32', 1e12, 'i16'],
      ['steps', 1e12, 'steps16'],
      ['steps', 1e12 + 0.25, 'steps16'],
      ['steps', 1e12, 'nibbles16'],
    ];
    for (const [times, timeType, base, voltType] of forms.flatMap((form) => cases.map((times) => [times, ...form]))) {
      const file = columnsFile({
        times,
        volts: times.map((s) => 1200 + s),
        timeType,
        voltType,
        decimals: 2,
        base,
      }).buffer;
      const { t, v, known } = parseColumns(file);
      assert.ok(known, String(times));
      sameSeries(seriesFromColumns(t, v, known), seriesFromColumns(Float64Array.from(t), Float64Array.from(v)));
    }
    // Volts as doubles may hold gaps: the series looks for itself.
    assert.equal(parseColumns(columnsFile({ times: [1, 2], volts: [NaN, 1], timeType: 'i32' }).buffer).known, undefined);
  });

  it('refuse bytes that are not a columns file of their header', () => {
    const good = columnsFile({ times: [1, 2, 3], volts: [4, 5, 6], timeType: 'i32', voltType: 'i16' }).buffer;
    assert.equal(parseColumns(columnsFile({ times: [], volts: [] }).buffer).t.length, 0);
    assert.throws(() => parseColumns(new ArrayBuffer(0), 'the file x'), /^Error: the file x is not a columns file/);
    assert.throws(
      () => parseColumns(good.slice(0, good.byteLength - 2), 'the file x'),
      /^Error: the file x holds 52 bytes, not the 54 of its header/,
    );
    for (const [at, value] of [
      [4, 3],
      [8, 7],
      [12, 10],
    ]) {
      const bad = good.slice(0);
      new DataView(bad).setUint32(at, value, true);
      assert.throws(() => parseColumns(bad), /has a header this page cannot read/, `byte ${at}`);
    }
    // In steps: an index cut short, and blocks whose bytes are not the index's.
    const inSteps = columnsFile({ times: [1, 2, 3], volts: [4, 5, 300], timeType: 'steps', voltType: 'steps16' }).buffer;
    assert.throws(() => parseColumns(inSteps.slice(0, 40), 'the file x'), /^Error: the file x holds 40 bytes, too few for its index/);
    const inNibbles = columnsFile({ times: [1, 2, 3], volts: [4, 5, 300], timeType: 'steps', voltType: 'nibbles16' }).buffer;
    // Times at 48: one run, of step 1 for 3 readings; volts at 56: changes 4, 1, then -128 and
    // 300; in half bytes 0x14, then 0x08 and 300.
    for (const [file, at, value] of [
      [inSteps, 49, 5], // a run past the block
      [inSteps, 58, 3], // a change for the escape: the block ends before the index says
      [inNibbles, 57, 1],
    ]) {
      const bad = new Uint8Array(file.slice(0));
      bad[at] = value;
      assert.throws(() => parseColumns(bad.buffer), /has blocks that do not match its index/, `byte ${at}`);
    }
  });
});
