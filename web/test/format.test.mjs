// Number, date and label-template texts.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { formatDate, formatNumber, formatTemplate } from '../src/format.js';
import { tooltipDateFormat } from '../src/timeTicks.js';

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

  it('writes dates in UTC with the tooltip header format', () => {
    assert.equal(formatDate(tooltipDateFormat(1000), T0), 'Saturday, Feb 22, 04:46:10');
    assert.equal(formatDate(tooltipDateFormat(60000), T0), 'Saturday, Feb 22, 04:46');
    assert.equal(formatDate(tooltipDateFormat(undefined), T0), 'Saturday, Feb 22, 04:46:10');
    assert.equal(formatNumber(12.6, 2), '12.60');
  });
});
