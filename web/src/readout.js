// What the readings inside a time window add up to: their count, first and last time, the
// lowest (with the time it first appears) and highest value, and the mean; read through the
// series' index, so it costs the same for a thousand readings as for ten million.
import { formatDate, formatNumber } from './format.js';
import { gapLength } from './gaps.js';
import { lowerBound, upperBound } from './search.js';
import { readoutTimeFormat } from './timeTicks.js';

/** The readout of readings with a value whose time lies in [min, max]. */
export function readout(s, min, max) {
  const { t, v, length: n, index } = s;
  const i0 = lowerBound(t, n, min);
  const i1 = upperBound(t, n, max);
  const count = index.count(i0, i1);
  const gaps = s.noReadings ? s.noReadings.inView(min, max) : { count: 0, longest: 0 };
  if (!count) return { count: 0, span: max - min, gaps };
  const low = index.argMin(i0, i1);
  const high = index.argMax(i0, i1);
  return {
    count,
    first: t[index.firstValue(i0, i1)],
    last: t[index.lastValue(i0, i1)],
    min: v[low],
    minTime: t[low],
    max: v[high],
    maxTime: t[high],
    mean: index.sum(i0, i1) / count,
    span: max - min,
    gaps,
  };
}

const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
const volts = (x) => formatNumber(x, 2) + ' V';

// "2 gaps, longest 3 h 00 min" for the stretches without readings in view.
function gapsText(gaps) {
  if (!gaps || !gaps.count) return '';
  const longest = gapLength(gaps.longest);
  return gaps.count === 1 ? `1 gap of ${longest}` : `${grouped(gaps.count)} gaps, longest ${longest}`;
}

/** The readout as one line of text, times in UTC as the chart shows them, written for the view's span. */
export function readoutText(r) {
  const gaps = gapsText(r.gaps);
  if (!r.count) return gaps ? `0 readings \u00b7 ${gaps}` : '0 readings';
  const format = readoutTimeFormat(Number.isFinite(r.span) ? r.span : r.last - r.first);
  const when = (time) => formatDate(format, time);
  const head = r.count === 1 ? '1 reading' : `${grouped(r.count)} readings`;
  return [
    head,
    `${when(r.first)} \u2013 ${when(r.last)}`,
    `min ${volts(r.min)} at ${when(r.minTime)}`,
    `max ${volts(r.max)}`,
    `mean ${volts(r.mean)}`,
    ...(gaps ? [gaps] : []),
  ].join(' \u00b7 ');
}
