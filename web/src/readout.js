// What the readings inside a time window add up to: their count, first and last time, the
// lowest (with the time it first appears) and highest value, and the mean; read through the
// series' index, so it costs the same for a thousand readings as for ten million.
import { formatDate, formatNumber } from './format.js';
import { lowerBound, upperBound } from './series.js';
import { readoutTimeFormat } from './timeTicks.js';

/** The readout of readings with a value whose time lies in [min, max]. */
export function readout(s, min, max) {
  const { t, v, length: n, index } = s;
  const i0 = lowerBound(t, n, min);
  const i1 = upperBound(t, n, max);
  const count = index.count(i0, i1);
  if (!count) return { count: 0, span: max - min };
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
  };
}

const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
const volts = (x) => formatNumber(x, 2) + ' V';

/** The readout as one line of text, times in UTC as the chart shows them, written for the view's span. */
export function readoutText(r) {
  if (!r.count) return '0 readings';
  const format = readoutTimeFormat(Number.isFinite(r.span) ? r.span : r.last - r.first);
  const when = (time) => formatDate(format, time);
  const head = r.count === 1 ? '1 reading' : `${grouped(r.count)} readings`;
  return [
    head,
    `${when(r.first)} \u2013 ${when(r.last)}`,
    `min ${volts(r.min)} at ${when(r.minTime)}`,
    `max ${volts(r.max)}`,
    `mean ${volts(r.mean)}`,
  ].join(' \u00b7 ');
}
