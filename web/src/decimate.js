// Reduces the readings in view to what a plot of `columns` pixels can show. Each pixel column
// keeps its first, lowest, highest and last reading in time order, so the drawn line covers
// exactly the pixels the full data would: a one-reading dip stays visible at any zoom.
import { lowerBound, upperBound } from './series.js';

/**
 * Plot data for the time window [min, max]: arrays x and y for uPlot (null in y is a gap),
 * plus the lowest and highest value among readings inside the window.
 */
export function decimate(s, min, max, columns) {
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
