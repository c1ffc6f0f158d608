// Searches over the sorted times: the bounds of a time window, the reading nearest a time.

/** First index whose time is >= x (n when none). */
export function lowerBound(t, n, x) {
  let lo = 0;
  let hi = n;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (t[mid] < x) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** First index whose time is > x (n when none). */
export function upperBound(t, n, x) {
  let lo = 0;
  let hi = n;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (t[mid] <= x) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Index of the reading with a value nearest in time to x, or -1 when there is none. */
export function nearestReading(s, x) {
  const { t, v, length: n } = s;
  if (!n) return -1;
  const r = lowerBound(t, n, x);
  let best = -1;
  let bestD = Infinity;
  // Walk outwards past gaps; stop once a side can no longer win.
  for (let i = r; i < n; i++) {
    const d = t[i] - x;
    if (d >= bestD) break;
    if (v[i] === v[i]) {
      best = i;
      bestD = d;
      break;
    }
  }
  for (let i = r - 1; i >= 0; i--) {
    const d = x - t[i];
    if (d >= bestD) break;
    if (v[i] === v[i]) {
      best = i;
      bestD = d;
      break;
    }
  }
  return best;
}
