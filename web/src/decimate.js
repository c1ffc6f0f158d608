// Reduces the readings in view to what a plot of `columns` pixels can show. Each pixel column
// keeps its first, lowest, highest and last reading in time order, so the drawn line covers
// exactly the pixels the full data would: a one-reading dip stays visible at any zoom.
import { lowerBound, upperBound } from './search.js';

/**
 * Plot data for the time window [min, max]: arrays x and y for uPlot (null in y is a gap),
 * plus the lowest and highest value among readings inside the window. Dense windows without
 * gaps go through the series' index; the drawn line is the same either way. The line breaks
 * across each stretch without readings.
 */
export function decimate(s, min, max, columns) {
  const d = decimateReadings(s, min, max, columns);
  if (!s.noReadings) return d;
  const broken = s.noReadings.breakLine(d.x, d.y);
  d.x = broken.x;
  d.y = broken.y;
  return d;
}

function decimateReadings(s, min, max, columns) {
  const { t, length: n, index } = s;
  if (index && max > min) {
    const lo = Math.max(0, lowerBound(t, n, min) - 1);
    const hi = Math.min(n, upperBound(t, n, max) + 1);
    if (hi - lo > columns * 4 && index.count(lo, hi) === hi - lo) return decimateIndexed(s, min, max, columns);
  }
  return decimateLinear(s, min, max, columns);
}

/** The decimation reading by reading: the reference, and the road for windows with gaps. */
export function decimateLinear(s, min, max, columns) {
  const { t, v, length: n } = s;
  const i0 = lowerBound(t, n, min);
  const i1 = upperBound(t, n, max);
  // One reading beyond each edge, so the line runs on to the plot's border.
  const lo = Math.max(0, i0 - 1);
  const hi = Math.min(n, i1 + 1);
  const x = [];
  const y = [];
  let yMin = Infinity;
  let yMax = -Infinity;

  const pushGap = (i) => {
    if (y.length && y[y.length - 1] !== null) {
      x.push(t[i]);
      y.push(null);
    }
  };

  if (hi - lo <= columns * 4 || !(max > min)) {
    for (let i = lo; i < hi; i++) {
      const val = v[i];
      if (val !== val) {
        pushGap(i);
        continue;
      }
      x.push(t[i]);
      y.push(val);
      if (i >= i0 && i < i1) {
        if (val < yMin) yMin = val;
        if (val > yMax) yMax = val;
      }
    }
  } else {
    const scale = columns / (max - min);
    let col = NaN;
    let first = -1;
    let last = -1;
    let low = -1;
    let high = -1;
    const flush = () => {
      if (first < 0) return;
      const a = low < high ? low : high;
      const b = low < high ? high : low;
      x.push(t[first]);
      y.push(v[first]);
      if (a !== first) {
        x.push(t[a]);
        y.push(v[a]);
      }
      if (b !== a && b !== first) {
        x.push(t[b]);
        y.push(v[b]);
      }
      if (last !== b && last !== first) {
        x.push(t[last]);
        y.push(v[last]);
      }
      first = -1;
    };
    for (let i = lo; i < hi; i++) {
      const val = v[i];
      if (val !== val) {
        flush();
        pushGap(i);
        continue;
      }
      if (i >= i0 && i < i1) {
        if (val < yMin) yMin = val;
        if (val > yMax) yMax = val;
      }
      const c = Math.floor((t[i] - min) * scale);
      if (c !== col || first < 0) {
        flush();
        col = c;
        first = last = low = high = i;
      } else {
        last = i;
        if (val < v[low]) low = i;
        if (val > v[high]) high = i;
      }
    }
    flush();
  }
  return {
    x,
    y,
    yMin: yMin <= yMax ? yMin : undefined,
    yMax: yMin <= yMax ? yMax : undefined,
    visible: i1 - i0,
  };
}

// The first reading after `first`, before `hi`, in a later column than c (hi when none), a
// reading's column computed exactly as the linear pass computes it. The search starts at the
// guess of `width` readings on and doubles its steps from there, then halves: evenly spaced
// readings put about as many in each column, so it takes a few looks, not a whole bisection.
function columnEnd(t, min, scale, c, first, hi, width) {
  const later = (i) => Math.floor((t[i] - min) * scale) > c;
  let a = first + 1; // the readings before a are all in column c
  let b = hi; // reading b is in a later one, or the end
  let step = 1;
  const guess = first + Math.max(1, width);
  if (guess >= hi || later(guess)) {
    b = Math.min(guess, hi);
    for (let q = b - 1; q >= a; q = b - step) {
      if (!later(q)) {
        a = q + 1;
        break;
      }
      b = q;
      step *= 2;
    }
  } else {
    a = guess + 1;
    for (let q = a; q < b; q = a - 1 + step) {
      if (later(q)) {
        b = q;
        break;
      }
      a = q + 1;
      step *= 2;
    }
  }
  while (a < b) {
    const mid = (a + b) >>> 1;
    if (later(mid)) b = mid;
    else a = mid + 1;
  }
  return a;
}

/**
 * The same decimation through the index: each pixel column's bounds searched on the column
 * number exactly as the linear pass computes it, its lowest and highest reading from the
 * index. Only for windows without gaps.
 */
export function decimateIndexed(s, min, max, columns) {
  const { t, v, length: n, index } = s;
  const i0 = lowerBound(t, n, min);
  const i1 = upperBound(t, n, max);
  const lo = Math.max(0, i0 - 1);
  const hi = Math.min(n, i1 + 1);
  const scale = columns / (max - min);
  const x = [];
  const y = [];
  const push = (i) => {
    x.push(t[i]);
    y.push(v[i]);
  };
  let width = Math.ceil((hi - lo) / columns);
  for (let first = lo; first < hi;) {
    const c = Math.floor((t[first] - min) * scale);
    const a = columnEnd(t, min, scale, c, first, hi, width);
    width = a - first;
    const last = a - 1;
    index.extremes(first, a);
    const p = Math.min(index.low, index.high);
    const q = Math.max(index.low, index.high);
    push(first);
    if (p !== first) push(p);
    if (q !== p && q !== first) push(q);
    if (last !== q && last !== first) push(last);
    first = a;
  }
  index.extremes(i0, i1);
  const yMin = i1 > i0 ? v[index.low] : undefined;
  const yMax = i1 > i0 ? v[index.high] : undefined;
  return { x, y, yMin, yMax, visible: i1 - i0 };
}
