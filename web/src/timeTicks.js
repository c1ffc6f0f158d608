// Tick positions and labels of a UTC time axis, from milliseconds to years.
import { formatDate } from './format.js';

const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const WEEK = 7 * DAY;
const MONTH = 30 * DAY; // nominal, for choosing an interval only
const YEAR = 365 * DAY;

// A reading's time in the log's own order, so that the chart reads as the log does.
const readingTimeFormat = '%d/%m/%Y %H:%M:%S';

// Label of a tick, by the largest unit it falls on (a midnight among hours shows its day).
const labelFormats = {
  millisecond: '%H:%M:%S.%L',
  second: '%H:%M:%S',
  minute: '%H:%M',
  hour: '%H:%M',
  day: '%e. %b',
  week: '%e. %b',
  month: "%b '%y",
  year: '%Y',
};

const ranks = ['millisecond', 'second', 'minute', 'hour', 'day', 'week', 'month', 'year'];

const units = [
  ['millisecond', 1, [1, 2, 5, 10, 20, 25, 50, 100, 200, 500]],
  ['second', SECOND, [1, 2, 5, 10, 15, 30]],
  ['minute', MINUTE, [1, 2, 5, 10, 15, 30]],
  ['hour', HOUR, [1, 2, 3, 4, 6, 8, 12]],
  ['day', DAY, [1, 2]],
  ['week', WEEK, [1, 2]],
  ['month', MONTH, [1, 2, 3, 4, 6]],
  ['year', YEAR, null],
];

/** Picks the tick interval for a span so that ticks stand at least minSpacing pixels apart. */
export function chooseInterval(span, pixels, minSpacing) {
  const wanted = pixels > 0 ? (span * minSpacing) / pixels : span;
  for (const [unit, size, multiples] of units) {
    if (!multiples) break;
    for (const m of multiples) {
      if (size * m >= wanted) return { unit, size, count: m };
    }
  }
  const years = wanted / YEAR;
  const magnitude = Math.pow(10, Math.floor(Math.log10(Math.max(years, 1))));
  let count = magnitude;
  for (const m of [1, 2, 5, 10]) {
    if (magnitude * m >= years) {
      count = magnitude * m;
      break;
    }
  }
  return { unit: 'year', size: YEAR, count };
}

/** Tick times within [min, max] for an interval from chooseInterval. */
export function timeTicks(min, max, interval) {
  const ticks = [];
  if (!(max >= min) || !Number.isFinite(min) || !Number.isFinite(max)) return ticks;
  const { unit, size, count } = interval;
  if (unit === 'month' || unit === 'year') {
    const d = new Date(min);
    let year = d.getUTCFullYear();
    let month = unit === 'year' ? 0 : d.getUTCMonth() - (d.getUTCMonth() % count);
    if (unit === 'year') year -= ((year % count) + count) % count;
    for (let guard = 0; guard < 10000; guard++) {
      const t = Date.UTC(year, month, 1);
      if (t > max) break;
      if (t >= min) ticks.push(t);
      if (unit === 'year') year += count;
      else month += count;
    }
    return ticks;
  }
  const step = size * count;
  // Weeks start on Monday; 1970-01-01 was a Thursday, so Mondays are offset by 4 days.
  const origin = unit === 'week' ? -3 * DAY : 0;
  let t = Math.ceil((min - origin) / step) * step + origin;
  for (; t <= max && ticks.length < 10000; t += step) ticks.push(t);
  return ticks;
}

function rankOf(t) {
  const d = new Date(t);
  if (d.getUTCMilliseconds()) return 0;
  if (d.getUTCSeconds()) return 1;
  if (d.getUTCMinutes()) return 2;
  if (d.getUTCHours()) return 3;
  if (d.getUTCDate() !== 1) return 4;
  if (d.getUTCMonth()) return 6;
  return 7;
}

/** Label of one tick: the interval's own format, or a larger unit's when the tick falls on one. */
export function tickLabel(t, interval) {
  const own = ranks.indexOf(interval.unit);
  let rank = Math.max(own, rankOf(t));
  if (rank === 5) rank = 4;
  return formatDate(labelFormats[ranks[rank]], t);
}

/** Header format of the tooltip for readings spaced `closest` ms apart: the reading's time as the log writes it. */
export function tooltipDateFormat(closest) {
  return closest < SECOND ? readingTimeFormat + '.%L' : readingTimeFormat;
}

/**
 * The readout's times for a view `span` ms wide, in the same order: the seconds when it spans
 * under an hour, the year when it spans over a year.
 */
export function readoutTimeFormat(span) {
  return (span > YEAR ? '%d/%m/%Y' : '%d/%m') + (span < HOUR ? ' %H:%M:%S' : ' %H:%M');
}
