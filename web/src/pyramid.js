// An index over a column of values, built once, that answers for any range of readings the
// first lowest and first highest reading, the sum and the count of values in a few dozen
// steps. A level holds, per block of B items of the level below, the index of the block's
// lowest and highest reading; a redraw then costs what the pixels cost, not the readings.
// Values that are not numbers (gaps) are never chosen while the range holds a number.

const B = 16;

/** Readings a stretch given to PyramidBase starts on a multiple of: whole blocks of blocks. */
export const stretchStep = B * B;

// Is reading j lower than reading i? Ties go to the earlier one; a number beats a gap.
function lower(v, j, i) {
  const a = v[j];
  const b = v[i];
  return a < b || (a === b && j < i) || (b !== b && a === a);
}

function higher(v, j, i) {
  const a = v[j];
  const b = v[i];
  return a > b || (a === b && j < i) || (b !== b && a === a);
}

export class Pyramid {
  /**
   * `base`: its lowest level already built, for values without gaps (see PyramidBase).
   * `earlier`: a Pyramid over values that v begins with, whose whole blocks are taken as
   * they are, so that readings added after them cost what they add.
   */
  constructor(v, base = undefined, earlier = undefined) {
    this.v = v;
    this.n = v.length;
    this.lows = [];
    this.highs = [];
    this.low = -1; // what extremes last found
    this.high = -1;
    if (earlier) {
      this.buildBase(earlier);
    } else if (base && base.v === v && base.complete) {
      this.lows.push(base.lows);
      this.highs.push(base.highs);
      this.sums = base.sums;
      this.counts = null;
      if (base.lows.length > B) {
        this.lows.push(base.lows1);
        this.highs.push(base.highs1);
      }
    } else {
      this.buildBase();
    }
    let lows = this.lows[this.lows.length - 1];
    let highs = this.highs[this.highs.length - 1];
    // Readings one item of the level being built covers.
    let span = B ** this.lows.length * B;
    while (lows.length > B) {
      const m = Math.ceil(lows.length / B);
      const nextLows = new Uint32Array(m);
      const nextHighs = new Uint32Array(m);
      // The earlier items that cover only whole blocks of its readings are the same here.
      const level = this.lows.length;
      const kept = earlier && earlier.lows.length > level ? Math.min(m, Math.floor(earlier.n / span)) : 0;
      if (kept) {
        nextLows.set(earlier.lows[level].subarray(0, kept));
        nextHighs.set(earlier.highs[level].subarray(0, kept));
      }
      span *= B;
      for (let k = kept; k < m; k++) {
        const end = Math.min(lows.length, (k + 1) * B);
        // Later items are later readings, so a tie keeps the one held.
        let lo = lows[k * B];
        let hi = highs[k * B];
        let low = v[lo];
        let high = v[hi];
        for (let j = k * B + 1; j < end; j++) {
          const a = v[lows[j]];
          if (a < low || (low !== low && a === a)) {
            lo = lows[j];
            low = a;
          }
          const b = v[highs[j]];
          if (b > high || (high !== high && b === b)) {
            hi = highs[j];
            high = b;
          }
        }
        nextLows[k] = lo;
        nextHighs[k] = hi;
      }
      this.lows.push((lows = nextLows));
      this.highs.push((highs = nextHighs));
    }
    // Above the lowest level the readings an item names lie far apart in v, a cache miss each:
    // their values are kept beside them (a fifteenth of a byte a reading) for extremes.
    const valuesOf = (level, k) => {
      if (!k) return null;
      const values = new Float64Array(level.length);
      for (let j = 0; j < level.length; j++) values[j] = v[level[j]];
      return values;
    };
    this.lowValues = this.lows.map(valuesOf);
    this.highValues = this.highs.map(valuesOf);
  }

  // Lowest level: per block of B readings its first lowest and highest reading, and the
  // running sums (and counts, where there are gaps) of the values before each block. The
  // whole blocks of `earlier` are its own.
  buildBase(earlier = undefined) {
    const { v, n } = this;
    const m = Math.ceil(n / B);
    const lows = new Uint32Array(m);
    const highs = new Uint32Array(m);
    const sums = new Float64Array(m + 1);
    const counts = new Uint32Array(m + 1);
    const kept = earlier ? Math.min(m, Math.floor(earlier.n / B)) : 0;
    if (kept) {
      lows.set(earlier.lows[0].subarray(0, kept));
      highs.set(earlier.highs[0].subarray(0, kept));
      sums.set(earlier.sums.subarray(0, kept + 1));
      if (earlier.counts) counts.set(earlier.counts.subarray(0, kept + 1));
      else for (let k = 1; k <= kept; k++) counts[k] = k * B;
    }
    let sum = sums[kept];
    let count = counts[kept];
    for (let k = kept; k < m; k++) {
      const start = k * B;
      const end = Math.min(n, start + B);
      let lo = -1;
      let hi = -1;
      let low = 0;
      let high = 0;
      for (let i = start; i < end; i++) {
        const x = v[i];
        if (x !== x) continue;
        sum += x;
        count++;
        if (lo < 0 || x < low) {
          lo = i;
          low = x;
        }
        if (hi < 0 || x > high) {
          hi = i;
          high = x;
        }
      }
      lows[k] = lo < 0 ? start : lo;
      highs[k] = hi < 0 ? start : hi;
      sums[k + 1] = sum;
      counts[k + 1] = count;
    }
    this.lows.push(lows);
    this.highs.push(highs);
    this.sums = sums;
    // Without gaps a range holds as many values as readings; keep no counts then.
    this.counts = count === n ? null : counts;
  }

  /** Index of the first lowest value among readings [a, b), or -1 when the range is empty. */
  argMin(a, b) {
    return this.search(a, b, this.lows, lower);
  }

  /** Index of the first highest value among readings [a, b), or -1 when the range is empty. */
  argMax(a, b) {
    return this.search(a, b, this.highs, higher);
  }

  // Scans the ragged ends of the range at each level and climbs with what lies between.
  search(a, b, levels, better) {
    const v = this.v;
    let best = -1;
    const take = (i) => {
      if (best < 0 || better(v, i, best)) best = i;
    };
    let lo = a;
    let hi = b;
    for (let level = -1; lo < hi; level++) {
      const items = level < 0 ? null : levels[level];
      const l = Math.ceil(lo / B);
      const r = Math.floor(hi / B);
      if (level + 1 >= levels.length || l >= r) {
        for (let i = lo; i < hi; i++) take(items ? items[i] : i);
        break;
      }
      for (let i = lo; i < l * B; i++) take(items ? items[i] : i);
      for (let i = r * B; i < hi; i++) take(items ? items[i] : i);
      lo = l;
      hi = r;
    }
    return best;
  }

  /**
   * argMin and argMax of readings [a, b) at once, for a range without gaps: they go to
   * `this.low` and `this.high` (-1 when the range is empty), so a redraw's thousands of
   * columns allocate nothing. The same readings as argMin and argMax give, in one climb with
   * the comparisons written out: the decimation's hot path.
   */
  extremes(a, b) {
    const { v, lows, highs } = this;
    let lo = -1;
    let hi = -1;
    let low = Infinity;
    let high = -Infinity;
    let s = a;
    let e = b;
    for (let level = -1; s < e; level++) {
      const l = Math.ceil(s / B);
      const r = Math.floor(e / B);
      const whole = level + 1 >= lows.length || l >= r;
      // The ragged ends, or the whole rest at the top.
      const leftEnd = whole ? e : l * B;
      const rightStart = whole ? e : r * B;
      for (let part = 0; part < 2; part++) {
        const from = part ? rightStart : s;
        const to = part ? e : leftEnd;
        if (level < 0) {
          for (let i = from; i < to; i++) {
            const x = v[i];
            if (x < low || (x === low && (i < lo || lo < 0))) {
              low = x;
              lo = i;
            }
            if (x > high || (x === high && (i < hi || hi < 0))) {
              high = x;
              hi = i;
            }
          }
          continue;
        }
        const levelLows = lows[level];
        const levelHighs = highs[level];
        const lowValues = this.lowValues[level];
        const highValues = this.highValues[level];
        if (lowValues) {
          for (let j = from; j < to; j++) {
            const x = lowValues[j];
            if (x < low || (x === low && (levelLows[j] < lo || lo < 0))) {
              low = x;
              lo = levelLows[j];
            }
            const y = highValues[j];
            if (y > high || (y === high && (levelHighs[j] < hi || hi < 0))) {
              high = y;
              hi = levelHighs[j];
            }
          }
          continue;
        }
        for (let j = from; j < to; j++) {
          const i = levelLows[j];
          const x = v[i];
          if (x < low || (x === low && (i < lo || lo < 0))) {
            low = x;
            lo = i;
          }
          const k = levelHighs[j];
          const y = v[k];
          if (y > high || (y === high && (k < hi || hi < 0))) {
            high = y;
            hi = k;
          }
        }
      }
      if (whole) break;
      s = l;
      e = r;
    }
    this.low = lo;
    this.high = hi;
  }

  /** Sum of the values (gaps left out) of readings [a, b). */
  sum(a, b) {
    const v = this.v;
    let s = 0;
    const l = Math.ceil(a / B);
    const r = Math.floor(b / B);
    if (l >= r) {
      for (let i = a; i < b; i++) if (v[i] === v[i]) s += v[i];
      return s;
    }
    for (let i = a; i < l * B; i++) if (v[i] === v[i]) s += v[i];
    s += this.sums[r] - this.sums[l];
    for (let i = r * B; i < b; i++) if (v[i] === v[i]) s += v[i];
    return s;
  }

  /** Number of values (readings that are not gaps) among readings [a, b). */
  count(a, b) {
    if (b <= a) return 0;
    if (!this.counts) return b - a;
    const v = this.v;
    let c = 0;
    const l = Math.ceil(a / B);
    const r = Math.floor(b / B);
    if (l >= r) {
      for (let i = a; i < b; i++) if (v[i] === v[i]) c++;
      return c;
    }
    for (let i = a; i < l * B; i++) if (v[i] === v[i]) c++;
    c += this.counts[r] - this.counts[l];
    for (let i = r * B; i < b; i++) if (v[i] === v[i]) c++;
    return c;
  }

  /** First reading at or after a, before b, that holds a value; -1 when none does. */
  firstValue(a, b) {
    const v = this.v;
    for (let i = a; i < b;) {
      // Whole blocks of gaps are skipped by their counts.
      if (this.counts && i % B === 0 && i + B <= b && this.counts[i / B + 1] === this.counts[i / B]) {
        i += B;
        continue;
      }
      if (v[i] === v[i]) return i;
      i++;
    }
    return -1;
  }

  /** Last reading before b, at or after a, that holds a value; -1 when none does. */
  lastValue(a, b) {
    const v = this.v;
    for (let i = b - 1; i >= a;) {
      if (this.counts && (i + 1) % B === 0 && i + 1 - B >= a) {
        const k = (i + 1) / B;
        if (this.counts[k] === this.counts[k - 1]) {
          i -= B;
          continue;
        }
      }
      if (v[i] === v[i]) return i;
      i--;
    }
    return -1;
  }
}

// The value of every 16-bit count for the last power asked for: charts of the page share it.
let shortCounts = { power: undefined, values: undefined };
function valuesOfShortCounts(power) {
  if (shortCounts.power !== power) {
    const values = new Float64Array(65536);
    for (let c = -32768; c < 32768; c++) values[c + 32768] = c / power;
    shortCounts = { power, values };
  }
  return shortCounts.values;
}

/**
 * The two lowest levels of a Pyramid over counts of decimals (never gaps), built stretch by
 * stretch as the counts arrive, in any order, while the values are written: little is left
 * once the last is in. Stretches start on a multiple of `stretchStep`. The running sums
 * advance in reading order as soon as the stretches before are in, so they add up exactly as
 * the Pyramid's own build would.
 */
export class PyramidBase {
  constructor(v) {
    this.v = v;
    this.n = v.length;
    const m = Math.ceil(this.n / B);
    this.lows = new Uint32Array(m);
    this.highs = new Uint32Array(m);
    this.lows1 = new Uint32Array(Math.ceil(m / B));
    this.highs1 = new Uint32Array(Math.ceil(m / B));
    this.sums = new Float64Array(m + 1);
    this.summed = 0; // blocks whose sums are in
    this.sum = 0;
    this.waiting = new Map(); // first block of a stretch not yet summed -> its end block
  }

  /** Writes values [from, from + counts.length) as counts / power and indexes them. */
  putCounts(from, counts, power) {
    const { v, lows, highs, lows1, highs1, sums, n } = this;
    const count = counts.length;
    if (from % stretchStep !== 0 || (count % stretchStep !== 0 && from + count !== n)) {
      throw new Error('a stretch off the blocks');
    }
    // A 16-bit count's value is looked up rather than divided: the same double, sooner.
    const short = counts instanceof Int16Array;
    const values = short ? valuesOfShortCounts(power) : undefined;
    const summing = from / B === this.summed;
    let sum = this.sum;
    // Lowest and highest of the current group of B blocks: the level above.
    let groupLo = from;
    let groupHi = from;
    let groupLow = NaN;
    let groupHigh = NaN;
    for (let start = from, end = from + count; start < end; start += B) {
      const stop = Math.min(end, start + B);
      let lo;
      let hi;
      if (short) {
        // Counts in the same order as their values; a key of count and place in the block
        // finds the first lowest and first highest without a branch.
        let low = 0x7fffffff;
        let high = -0x80000000;
        for (let i = start; i < stop; i++) {
          const c = counts[i - from];
          const x = values[c + 32768];
          v[i] = x;
          sum += x;
          const o = i - start;
          low = Math.min(low, (c << 4) | o);
          high = Math.max(high, (c << 4) | (15 - o));
        }
        lo = start + (low & 15);
        hi = start + 15 - (high & 15);
      } else {
        lo = start;
        hi = start;
        let low = Infinity;
        let high = -Infinity;
        for (let i = start; i < stop; i++) {
          const x = counts[i - from] / power;
          v[i] = x;
          sum += x;
          if (x < low) {
            lo = i;
            low = x;
          }
          if (x > high) {
            hi = i;
            high = x;
          }
        }
      }
      const k = start / B;
      lows[k] = lo;
      highs[k] = hi;
      sums[k + 1] = sum;
      const low = v[lo];
      const high = v[hi];
      if (k % B === 0 || low < groupLow) {
        groupLo = lo;
        groupLow = low;
      }
      if (k % B === 0 || high > groupHigh) {
        groupHi = hi;
        groupHigh = high;
      }
      if (k % B === B - 1 || stop === end) {
        lows1[(k / B) | 0] = groupLo;
        highs1[(k / B) | 0] = groupHi;
      }
    }
    const k1 = Math.ceil((from + count) / B);
    if (summing) {
      this.sum = sum;
      this.summed = k1;
    } else {
      this.waiting.set(from / B, k1);
    }
    this.addUp();
  }

  // Sums of the stretches that came early, once those before them are in.
  addUp() {
    const { v, sums, n } = this;
    let sum = this.sum;
    while (this.waiting.has(this.summed)) {
      const k1 = this.waiting.get(this.summed);
      this.waiting.delete(this.summed);
      for (let k = this.summed; k < k1; k++) {
        const end = Math.min(n, (k + 1) * B);
        for (let i = k * B; i < end; i++) sum += v[i];
        sums[k + 1] = sum;
      }
      this.summed = k1;
    }
    this.sum = sum;
  }

  /** True once every reading is in. */
  get complete() {
    return this.summed === this.lows.length;
  }
}
