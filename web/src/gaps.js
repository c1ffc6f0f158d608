// Where a log has no readings. The usual interval is the lower median of the positive
// differences between successive times; a gap lies between two successive readings further
// apart than ten of those and at least a minute. The analysis in the program uses the same
// rule, so the two must agree exactly.
import { Pyramid } from './pyramid.js';

const GAP_FACTOR = 10;
const SHORTEST_GAP = 60_000; // ms

/**
 * The k-th smallest (from 0) of a, found by selection (Hoare's partition, median of three),
 * reordering a in place: linear on average, and on runs of equal values too.
 */
export function selectKth(a, k) {
  let l = 0;
  let r = a.length - 1;
  while (l < r) {
    const m = (l + r) >>> 1;
    // The median of three as pivot keeps sorted and reversed runs linear.
    let x = a[m];
    const p = a[l];
    const q = a[r];
    if (p <= x === x <= q) {
      // x already in the middle
    } else if (x <= p === p <= q) x = p;
    else x = q;
    let i = l;
    let j = r;
    do {
      while (a[i] < x) i++;
      while (x < a[j]) j--;
      if (i <= j) {
        const w = a[i];
        a[i] = a[j];
        a[j] = w;
        i++;
        j--;
      }
    } while (i <= j);
    if (j < k) l = i;
    if (k < i) r = j;
  }
  return a[k];
}

const SAMPLE = 1023;

/** The usual interval of sorted times t[0..n): the lower median of their positive steps, or undefined. */
export function usualInterval(t, n) {
  // A log mostly keeps one interval, so the median of a sample is nearly always the answer:
  // one counting pass proves it without copying the steps; otherwise they are selected from.
  const sample = [];
  const every = Math.max(1, Math.floor(n / SAMPLE));
  for (let i = 1; i < n; i += every) {
    const d = t[i] - t[i - 1];
    if (d > 0) sample.push(d);
  }
  const guess = sample.length ? selectKth(sample, (sample.length - 1) >>> 1) : 0;
  let m = 0;
  let below = 0;
  let upTo = 0;
  for (let i = 1; i < n; i++) {
    const d = t[i] - t[i - 1];
    if (d > 0) {
      m++;
      if (d <= guess) {
        upTo++;
        if (d < guess) below++;
      }
    }
  }
  if (!m) return undefined;
  const k = (m - 1) >>> 1;
  if (below <= k && k < upTo) return guess;
  // Whole milliseconds below 2^32, as a logger's times are, fit in half the memory.
  let whole = true;
  for (let i = 1; i < n && whole; i++) {
    const d = t[i] - t[i - 1];
    if (d > 0 && !(d % 1 === 0 && d < 4294967296)) whole = false;
  }
  const steps = whole ? new Uint32Array(m) : new Float64Array(m);
  let j = 0;
  for (let i = 1; i < n; i++) {
    const d = t[i] - t[i - 1];
    if (d > 0) steps[j++] = d;
  }
  return selectKth(steps, k);
}

/**
 * The gaps of sorted times t[0..n): each from the reading before it to the reading after it,
 * as `starts` and `ends` (sorted, since gaps never overlap), with the threshold they exceed.
 */
export function findGaps(t, n) {
  const usual = usualInterval(t, n);
  if (usual === undefined) return new Gaps([], [], undefined);
  const threshold = Math.max(GAP_FACTOR * usual, SHORTEST_GAP);
  const starts = [];
  const ends = [];
  for (let i = 1; i < n; i++) {
    if (t[i] - t[i - 1] > threshold) {
      starts.push(t[i - 1]);
      ends.push(t[i]);
    }
  }
  return new Gaps(starts, ends, threshold, { usual });
}

// The positive steps into readings [from, to) of t, and how many are below and up to `usual`.
function stepsAgainst(t, from, to, usual) {
  let count = 0;
  let below = 0;
  let upTo = 0;
  for (let i = Math.max(1, from); i < to; i++) {
    const d = t[i] - t[i - 1];
    if (d > 0) {
      count++;
      if (d <= usual) {
        upTo++;
        if (d < usual) below++;
      }
    }
  }
  return { count, below, upTo };
}

/**
 * The gaps of sorted times t[0..n), the first `held` of which had `gaps`: what findGaps gives,
 * at the cost of the readings added while their usual interval stays the one held.
 */
export function grownGaps(gaps, t, held, n) {
  const steps = gaps.steps;
  if (!steps || steps.usual === undefined) return findGaps(t, n);
  const { usual } = steps;
  const before = steps.count === undefined ? stepsAgainst(t, 1, held, usual) : steps;
  const added = stepsAgainst(t, held, n, usual);
  const count = before.count + added.count;
  const below = before.below + added.below;
  const upTo = before.upTo + added.upTo;
  const k = (count - 1) >>> 1;
  if (!(below <= k && k < upTo)) return findGaps(t, n);
  const starts = Array.from(gaps.starts);
  const ends = Array.from(gaps.ends);
  for (let i = Math.max(1, held); i < n; i++) {
    if (t[i] - t[i - 1] > gaps.threshold) {
      starts.push(t[i - 1]);
      ends.push(t[i]);
    }
  }
  return new Gaps(starts, ends, gaps.threshold, { usual, count, below, upTo });
}

/** Seconds from runs [first, step, length, ...] (see TimeSteps.putRuns). */
export function secondsOfRuns(runs) {
  let n = 0;
  for (let r = 2; r < runs.length; r += 3) n += runs[r];
  const seconds = new Int32Array(n);
  let i = 0;
  for (let r = 0; r < runs.length; r += 3) {
    let s = runs[r];
    const step = runs[r + 1];
    seconds[i++] = s;
    for (const stop = i + runs[r + 2] - 1; i < stop; i++) seconds[i] = s += step;
  }
  return seconds;
}

/**
 * What the steps between successive times tell, found stretch by stretch as the times are
 * written, in any order: whether they rise, their closest positive step, and the gaps. The
 * usual interval is guessed from the first stretch, each stretch counts its steps against the
 * guess and keeps those beyond its threshold, and the end proves the guess (the lower median
 * is the one value that passes) or falls back to findGaps: the gaps are findGaps' own.
 */
export class TimeSteps {
  constructor(t) {
    this.t = t;
    this.ordered = true;
    this.closest = Infinity;
    this.guess = undefined;
    this.steps = 0;
    this.below = 0;
    this.upTo = 0;
    this.at = []; // indices i of steps t[i] - t[i - 1] beyond the threshold
    this.starts = [];
  }

  // The guess from the first stretch put, times [from, from + count) of t.
  guessFrom(from, count) {
    const t = this.t;
    const sample = [];
    const every = Math.max(1, Math.floor(count / SAMPLE));
    for (let i = from + 1; i < from + count; i += every) {
      const d = t[i] - t[i - 1];
      if (d > 0) sample.push(d);
    }
    this.guess = sample.length ? selectKth(sample, (sample.length - 1) >>> 1) : 0;
    this.threshold = Math.max(GAP_FACTOR * this.guess, SHORTEST_GAP);
  }

  /** Writes times [from, from + seconds.length) as base + 1000 × seconds and takes their steps. */
  putSeconds(from, seconds, base) {
    const t = this.t;
    const count = seconds.length;
    if (!count) return;
    this.starts.push(from);
    if (this.guess === undefined) {
      for (let i = 0; i < count; i++) t[from + i] = base + 1000 * seconds[i];
      this.guessFrom(from, count);
    }
    const { guess, threshold, at } = this;
    let ordered = true;
    let closest = this.closest;
    let steps = 0;
    let below = 0;
    let upTo = 0;
    // In locals, step by step: the loop every piece of a big chart runs through.
    let previous = base + 1000 * seconds[0];
    t[from] = previous;
    for (let i = 1; i < count; i++) {
      const x = base + 1000 * seconds[i];
      t[from + i] = x;
      const d = x - previous;
      previous = x;
      if (d > 0) {
        if (d < closest) closest = d;
        steps++;
        if (d <= guess) {
          upTo++;
          if (d < guess) below++;
        } else if (d > threshold) at.push(from + i);
      } else if (d < 0) ordered = false;
    }
    this.ordered = this.ordered && ordered;
    this.closest = closest;
    this.steps += steps;
    this.below += below;
    this.upTo += upTo;
  }

  /**
   * The same as putSeconds for seconds in runs, [first, step, length, ...] each: `length`
   * readings from `first` on, `step` apart. With a whole number of ms for the base every time
   * is a whole number of ms below 2^53, so the steps within a run are the same double: a run's
   * steps are taken at once.
   */
  putRuns(from, runs, base) {
    if (!(Number.isInteger(base) && Math.abs(base) < 2 ** 52)) {
      this.putSeconds(from, secondsOfRuns(runs), base);
      return;
    }
    const t = this.t;
    let end = from;
    for (let r = 0; r < runs.length; r += 3) {
      let s = runs[r];
      const step = runs[r + 1];
      t[end++] = base + 1000 * s;
      for (const stop = end + runs[r + 2] - 1; end < stop; end++) t[end] = base + 1000 * (s += step);
    }
    if (end === from) return;
    this.starts.push(from);
    if (this.guess === undefined) this.guessFrom(from, end - from);
    let i = from;
    for (let r = 0; r < runs.length; r += 3) {
      const length = runs[r + 2];
      if (i > from) this.takeSteps(t[i] - t[i - 1], i, 1);
      if (length > 1) this.takeSteps(t[i + 1] - t[i], i + 1, length - 1);
      i += length;
    }
  }

  // Takes k steps of d, those into readings [i, i + k), as putSeconds takes each of its own.
  takeSteps(d, i, k) {
    if (d > 0) {
      if (d < this.closest) this.closest = d;
      this.steps += k;
      if (d <= this.guess) {
        this.upTo += k;
        if (d < this.guess) this.below += k;
      } else if (d > this.threshold) for (let j = i; j < i + k; j++) this.at.push(j);
    } else if (d < 0) this.ordered = false;
  }

  // The steps into each stretch, once the times before them are in.
  joinStretches() {
    const t = this.t;
    for (const i of this.starts) if (i > 0 && i < t.length) this.takeSteps(t[i] - t[i - 1], i, 1);
    this.starts = [];
  }

  /** Once every stretch is in: whether the times rise, their closest positive step (Infinity for none). */
  rise() {
    this.joinStretches();
    return { ordered: this.ordered, closest: this.closest };
  }

  /** The gaps once every stretch is in; the times must rise. */
  gaps() {
    this.joinStretches();
    const t = this.t;
    const m = this.steps;
    if (!m) return new Gaps([], [], undefined);
    const k = (m - 1) >>> 1;
    if (!(this.below <= k && k < this.upTo)) return findGaps(t, t.length);
    const at = this.at.sort((a, b) => a - b);
    return new Gaps(
      at.map((i) => t[i - 1]),
      at.map((i) => t[i]),
      this.threshold,
      { usual: this.guess, count: m, below: this.below, upTo: this.upTo },
    );
  }
}

// First index in the sorted a whose value is > x (or >= x with `orEqual`).
function bound(a, x, orEqual) {
  let lo = 0;
  let hi = a.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (a[mid] < x || (!orEqual && a[mid] === x)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export class Gaps {
  /**
   * `steps`: the usual interval they were found with and, where known, the count of positive
   * steps and of those below it and up to it, so that readings added later cost what they add.
   */
  constructor(starts, ends, threshold, steps = undefined) {
    this.starts = Float64Array.from(starts);
    this.ends = Float64Array.from(ends);
    this.length = starts.length;
    this.threshold = threshold;
    this.steps = steps;
    this.index = null; // the longest in any range, made when first asked
  }

  /** The gaps [g0, g1) that overlap the open window (min, max). */
  within(min, max) {
    return [bound(this.ends, min, false), bound(this.starts, max, true)];
  }

  /** The gap whose empty stretch holds time x (strictly inside), or -1. */
  at(x) {
    const g = bound(this.ends, x, false);
    return g < this.length && this.starts[g] < x && x < this.ends[g] ? g : -1;
  }

  /** How many gaps overlap (min, max), and the longest of them in ms. */
  inView(min, max) {
    const [g0, g1] = this.within(min, max);
    if (g1 <= g0) return { count: 0, longest: 0 };
    if (!this.index) {
      const lengths = new Float64Array(this.length);
      for (let g = 0; g < this.length; g++) lengths[g] = this.ends[g] - this.starts[g];
      this.index = new Pyramid(lengths);
    }
    const g = this.index.argMax(g0, g1);
    return { count: g1 - g0, longest: this.ends[g] - this.starts[g] };
  }

  /**
   * Plot data (x ascending, y with null for no line) with a null put between each two points
   * that have a gap between them, so that the line breaks there. Costs what the gaps in the
   * data's span cost when there are any, one search when there are none.
   */
  breakLine(x, y) {
    const n = x.length;
    if (!this.length || n < 2) return { x, y };
    let g = bound(this.starts, x[0], true);
    if (g >= this.length || this.starts[g] >= x[n - 1]) return { x, y };
    const bx = [];
    const by = [];
    for (let k = 0; k < n; k++) {
      if (k > 0) {
        while (g < this.length && this.starts[g] < x[k - 1]) g++;
        if (g < this.length && this.ends[g] <= x[k] && y[k - 1] !== null && y[k] !== null) {
          bx.push((this.starts[g] + this.ends[g]) / 2);
          by.push(null);
        }
      }
      bx.push(x[k]);
      by.push(y[k]);
    }
    return { x: bx, y: by };
  }
}

/** The light shade over the stretches without readings. */
export const GAP_SHADE = 'rgba(128, 128, 128, 0.13)';

/**
 * Shades the gaps in uPlot u's view on its canvas, under what it draws next: every pixel column
 * a gap reaches into, once. Gaps inside columns already shaded are skipped by search, so the
 * cost follows the pixels, not the gaps.
 */
export function shadeGaps(u, gaps, color = GAP_SHADE) {
  if (!gaps || !gaps.length) return;
  const { min, max } = u.scales.x;
  let [g, g1] = gaps.within(min, max);
  if (g >= g1) return;
  const { ctx, bbox } = u;
  const right = bbox.left + bbox.width;
  let done = bbox.left;
  ctx.save();
  ctx.fillStyle = color;
  while (g < g1) {
    const a = Math.max(done, Math.floor(u.valToPos(gaps.starts[g], 'x', true)));
    const b = Math.min(right, Math.ceil(u.valToPos(gaps.ends[g], 'x', true)));
    if (b > a) {
      ctx.fillRect(a, bbox.top, b - a, bbox.height);
      done = b;
    }
    if (b >= right) break;
    g = Math.max(g + 1, bound(gaps.ends, u.posToVal(done, 'x', true), false));
  }
  ctx.restore();
}

/** A gap's length as the readout writes it: "45 s", "12 min 05 s", "3 h 00 min", "2 d 04 h". */
export function gapLength(ms) {
  const s = Math.round(ms / 1000);
  const two = (n) => String(n).padStart(2, '0');
  if (s < 60) return `${s} s`;
  if (s < 3600) return `${Math.floor(s / 60)} min ${two(s % 60)} s`;
  if (s < 86400) return `${Math.floor(s / 3600)} h ${two(Math.floor(s / 60) % 60)} min`;
  return `${Math.floor(s / 86400)} d ${two(Math.floor(s / 3600) % 24)} h`;
}
