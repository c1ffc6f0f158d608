// Ticks and labels of the UTC time axis.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { chooseInterval, tickLabel, timeTicks } from '../src/timeTicks.js';

const T0 = Date.UTC(2020, 1, 22, 4, 46, 10);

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
