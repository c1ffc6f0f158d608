// Turns the series option's points into two sorted typed arrays, times and values.
// A value that is not a finite number stays in place as NaN: a gap in the line.
import { findGaps, grownGaps } from './gaps.js';
import { Pyramid } from './pyramid.js';
import { upperBound } from './search.js';

function pointOf(p, index, out) {
  if (Array.isArray(p)) {
    if (p.length >= 2) {
      out[0] = p[0];
      out[1] = p[1];
    } else {
      out[0] = index;
      out[1] = p[0];
    }
  } else if (p !== null && typeof p === 'object') {
    out[0] = p.x == null ? index : p.x;
    out[1] = p.y;
  } else {
    out[0] = index;
    out[1] = p;
  }
}

/** Reads points ([time, value] pairs, {x, y} objects or bare values) into sorted arrays. */
export function prepareSeries(points) {
  const list = Array.isArray(points) ? points : [];
  let t = new Float64Array(list.length);
  let v = new Float64Array(list.length);
  const pair = [0, 0];
  let n = 0;
  for (let i = 0; i < list.length; i++) {
    pointOf(list[i], i, pair);
    const x = pair[0];
    const y = pair[1];
    if (typeof x !== 'number' || !Number.isFinite(x)) continue;
    t[n] = x;
    v[n] = typeof y === 'number' && Number.isFinite(y) ? y : NaN;
    n++;
  }
  if (n < list.length) {
    t = t.slice(0, n);
    v = v.slice(0, n);
  }
  return sortedSeries(t, v);
}

/**
 * The same series from two columns of equal length, times and values in the log's order.
 * The arrays may be taken over (sorted or cleaned in place). Readings whose time is not a
 * finite number are dropped and values that are not finite become gaps, as for points.
 * `known`, for columns of finite numbers only: whether the times rise and their closest
 * positive distance, which spares a pass over them; for rising times it may also bring the
 * index's lowest level (`base`, see PyramidBase) and the stretches without readings
 * (`noReadings`), found as the columns came in.
 */
export function seriesFromColumns(times, values, known = undefined) {
  let t = times;
  let v = values;
  const n = t.length;
  if (known) return known.ordered ? describedSeries(t, v, known.closest, known) : sortedSeries(t, v);
  let dropped = false;
  // A single log comes in time order: the same pass then finds the closest distance, and
  // neither the sort nor its pass over the times is needed.
  let ordered = true;
  let closest = Infinity;
  for (let i = 0; i < n; i++) {
    // x - x is 0 for a finite number, NaN for the rest.
    if (t[i] - t[i] !== 0) dropped = true;
    if (v[i] - v[i] !== 0) v[i] = NaN;
    if (i > 0) {
      const d = t[i] - t[i - 1];
      if (d < 0) ordered = false;
      else if (d > 0 && d < closest) closest = d;
    }
  }
  if (!dropped && ordered) return describedSeries(t, v, closest);
  if (dropped) {
    let k = 0;
    for (let i = 0; i < n; i++) {
      if (t[i] - t[i] !== 0) continue;
      t[k] = t[i];
      v[k++] = v[i];
    }
    t = t.slice(0, k);
    v = v.slice(0, k);
  }
  return sortedSeries(t, v);
}

/**
 * The series of a held series' readings (as seriesFromColumns gave it) followed by added
 * columns in the log's order: what seriesFromColumns gives for all of them. The held
 * readings are sorted and clean, and a stable sort keeps them before added ones at equal
 * times, so the added readings alone are sorted and merged in; the held ones before the
 * first added time and after the last are copied as they are.
 */
export function appendedSeries(held, times, values) {
  const { t: at, v: av, length: n } = held;
  const { t: bt, v: bv, length: m, closest: addedClosest } = seriesFromColumns(times, values);
  // Readings added after the last held, as an Add of a later day brings them: the held ones
  // stay where they are and what is known of them holds.
  if (n && m && bt[0] >= at[n - 1]) {
    const t = grownColumn(at, n, bt);
    const v = grownColumn(av, n, bv);
    let closest = Math.min(held.closest ?? Infinity, addedClosest ?? Infinity);
    if (bt[0] > at[n - 1]) closest = Math.min(closest, bt[0] - at[n - 1]);
    return describedSeries(t, v, closest, { earlier: held.index, noReadings: grownGaps(held.noReadings, t, n, n + m) });
  }
  const t = columnWithRoom(n + m);
  const v = columnWithRoom(n + m);
  let i = m ? upperBound(at, n, bt[0]) : n;
  t.set(at.subarray(0, i));
  v.set(av.subarray(0, i));
  // Neighbours both held outside the merged stretch are no closer than the held series' closest.
  let closest = held.closest ?? Infinity;
  let last = i ? at[i - 1] : NaN;
  let o = i;
  for (let j = 0; j < m; o++) {
    let x;
    if (i < n && at[i] <= bt[j]) {
      x = at[i];
      v[o] = av[i++];
    } else {
      x = bt[j];
      v[o] = bv[j++];
    }
    t[o] = x;
    const d = x - last;
    if (d > 0 && d < closest) closest = d;
    last = x;
  }
  if (i < n && at[i] - last > 0 && at[i] - last < closest) closest = at[i] - last;
  t.set(at.subarray(i, n), o);
  v.set(av.subarray(i, n), o);
  // Sorted, and every value a number or a gap, as seriesFromColumns leaves them.
  return describedSeries(t, v, closest);
}

// The end a buffer from columnWithRoom is taken up to, in numbers: a column grows into the
// rest only from there, so two columns never share their room.
const takenUpTo = new WeakMap();

/**
 * A column of n numbers (zeros) with room after it to grow into, for the readings of later
 * Adds: memory never written costs nothing but its addresses.
 */
export function columnWithRoom(n) {
  const column = new Float64Array(new ArrayBuffer(8 * (n + Math.ceil(n / 8))), 0, n);
  takenUpTo.set(column.buffer, n);
  return column;
}

// The n numbers of `column` followed by `added`: in the room after them where the column has
// it to itself, else in a new column with room of its own.
function grownColumn(column, n, added) {
  const at = column.byteOffset / 8;
  const { buffer } = column;
  const end = at + n + added.length;
  if (takenUpTo.get(buffer) === at + n && end <= buffer.byteLength / 8) {
    const grown = new Float64Array(buffer, column.byteOffset, n + added.length);
    grown.set(added, n);
    takenUpTo.set(buffer, end);
    return grown;
  }
  const grown = columnWithRoom(n + added.length);
  grown.set(column.subarray(0, n));
  grown.set(added, n);
  return grown;
}

// Sorts the columns and adds what the chart needs to know of them: extent, closest distance,
// the number of values that are gaps, the stretches without readings and the min/max index
// (which also gives the extent of the values).
function sortedSeries(times, values) {
  const { t, v } = sortByTime(times, values);
  const n = t.length;
  let closest = Infinity;
  for (let i = 1; i < n; i++) {
    const d = t[i] - t[i - 1];
    if (d > 0 && d < closest) closest = d;
  }
  return describedSeries(t, v, closest);
}

// The sorted columns with what the chart needs to know of them; `closest` is their closest
// positive distance (Infinity for none); `found`, what is already known of them.
function describedSeries(t, v, closest, found = {}) {
  const n = t.length;
  const index = new Pyramid(v, found.base, found.earlier);
  const vMin = n ? v[index.argMin(0, n)] : NaN;
  const vMax = n ? v[index.argMax(0, n)] : NaN;
  return {
    t,
    v,
    length: n,
    gaps: n - index.count(0, n),
    noReadings: found.noReadings || findGaps(t, n),
    index,
    closest: Number.isFinite(closest) ? closest : undefined,
    tMin: n ? t[0] : undefined,
    tMax: n ? t[n - 1] : undefined,
    vMin: vMin === vMin ? vMin : undefined,
    vMax: vMax === vMax ? vMax : undefined,
  };
}

/**
 * Stable sort of the pairs by time. Logs come as a few ascending runs (one per merged file),
 * so a natural merge sort does one pass over sorted data and few passes over merged logs.
 */
export function sortByTime(t, v) {
  const n = t.length;
  let bounds = [0];
  for (let i = 1; i < n; i++) if (t[i] < t[i - 1]) bounds.push(i);
  bounds.push(n);
  if (bounds.length <= 2) return { t, v };

  let st = t;
  let sv = v;
  let dt = new Float64Array(n);
  let dv = new Float64Array(n);
  while (bounds.length > 2) {
    const next = [0];
    for (let k = 0; k < bounds.length - 1; k += 2) {
      const a = bounds[k];
      const m = bounds[k + 1];
      const b = k + 2 < bounds.length ? bounds[k + 2] : m;
      let i = a;
      let j = m;
      let o = a;
      while (i < m && j < b) {
        if (st[j] < st[i]) {
          dt[o] = st[j];
          dv[o++] = sv[j++];
        } else {
          dt[o] = st[i];
          dv[o++] = sv[i++];
        }
      }
      while (i < m) {
        dt[o] = st[i];
        dv[o++] = sv[i++];
      }
      while (j < b) {
        dt[o] = st[j];
        dv[o++] = sv[j++];
      }
      next.push(b);
    }
    [st, dt] = [dt, st];
    [sv, dv] = [dv, sv];
    bounds = next;
  }
  return { t: st, v: sv };
}
