// The plot's layers: what uPlot is handed for them, in order.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { chartLayers, lineLayer, uplotData, uplotHooks, uplotSeries } from '../src/layers.js';
import { readOptions } from '../src/options.js';

describe('layers', () => {
  it('shade the gaps under the line of the first series and mark the events over it', () => {
    const opts = readOptions({ series: [{ color: '#123456', lineWidth: 3, data: [] }, { color: '#abcdef' }] });
    const layers = chartLayers({ opts, data: {} });
    assert.equal(layers.length, 3);
    assert.ok(layers[0].drawUnder && !layers[0].series, 'the shading first, painted under');
    assert.ok(layers[2].drawOver && !layers[2].series, 'the event marks last, painted over');
    assert.deepEqual(uplotSeries(layers), [{}, { scale: 'y', stroke: '#123456', width: 3, points: { show: false }, spanGaps: false }]);
    assert.deepEqual(uplotData(layers, { x: [1, 2], y: [3, null] }), [
      [1, 2],
      [3, null],
    ]);
    assert.equal(readOptions({}).series.length, 1, 'no series reads as one of defaults');
  });

  it('keep series columns and paint hooks in list order, with the chart told last', () => {
    const painted = [];
    const shading = { drawUnder: (u) => painted.push(['under', u]) };
    const marks = { series: { scale: 'y' }, values: (d) => d.x.map(() => 1), drawOver: (u) => painted.push(['over', u]) };
    const layers = [lineLayer(readOptions({}).series[0]), shading, marks];
    assert.equal(uplotSeries(layers).length, 3);
    assert.deepEqual(uplotData(layers, { x: [5, 6], y: [7, 8] }), [
      [5, 6],
      [7, 8],
      [1, 1],
    ]);
    const hooks = uplotHooks(layers, (u) => painted.push(['chart', u]));
    for (const name of ['drawClear', 'draw']) for (const hook of hooks[name]) hook('u');
    assert.deepEqual(painted, [
      ['under', 'u'],
      ['over', 'u'],
      ['chart', 'u'],
    ]);
    assert.equal(uplotHooks([lineLayer(readOptions({}).series[0])], () => {}).drawClear, undefined);
  });
});
