// Number, date and label-template texts.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { formatDate, formatNumber, formatTemplate } from '../src/format.js';
import { readoutTimeFormat, tooltipDateFormat } from '../src/timeTicks.js';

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

  it("writes a reading's time in UTC as the log does, the readout by the view's span", () => {
    for (const closest of [1000, 60000, 86400_000, undefined])
      assert.equal(formatDate(tooltipDateFormat(closest), T0), '22/02/2020 04:46:10');
    assert.equal(formatDate(tooltipDateFormat(10), T0 + 5), '22/02/2020 04:46:10.005');
    const hour = 3600_000;
    const year = 365 * 24 * hour;
    const cases = [
      [120_000, '22/02 04:46:10'],
      [hour - 1, '22/02 04:46:10'],
      [hour, '22/02 04:46'],
      [year, '22/02 04:46'],
      [year + 1, '22/02/2020 04:46'],
    ];
    for (const [span, text] of cases) assert.equal(formatDate(readoutTimeFormat(span), T0), text, String(span));
    assert.equal(formatNumber(12.6, 2), '12.60');
  });
});
