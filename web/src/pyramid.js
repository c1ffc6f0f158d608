// An index over a column of values, built once, that answers for any range of readings the
// first lowest and first highest reading, the sum and the count of values in a few dozen
// steps. A level holds, per block of B items of the level below, the index of the block's
// lowest and highest reading; a redraw then costs what the pixels cost, not the readings.
// Values that are not numbers (gaps) are never chosen while the range holds a number.

const B = 16;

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
  constructor(v) {
    this.v = v;
    this.n = v.length;
    this.lows = [];
    this.highs = [];
    this.buildBase();
    let lows = this.lows[0];
    let highs = this.highs[0];
    while (lows.length > B) {
      const m = Math.ceil(lows.length / B);
      const nextLows = new Uint32Array(m);
      const nextHighs = new Uint32Array(m);
      for (let k = 0; k < m; k++) {
        const end = Math.min(lows.length, (k + 1) * B);
        let lo = lows[k * B];
        let hi = highs[k * B];
        for (let j = k * B + 1; j < end; j++) {
          if (lower(v, lows[j], lo)) lo = lows[j];
          if (higher(v, highs[j], hi)) hi = highs[j];
        }
        nextLows[k] = lo;
        nextHighs[k] = hi;
      }
      this.lows.push((lows = nextLows));
      this.highs.push((highs = nextHighs));
    }
  }

  // Lowest level: per block of B readings its first lowest and highest reading, and the
  // running sums (and counts, where there are gaps) of the values before each block.
  buildBase() {
    const { v, n } = this;
    const m = Math.ceil(n / B);
    const lows = new Uint32Array(m);
    const highs = new Uint32Array(m);
    const sums = new Float64Array(m + 1);
    const counts = new Uint32Array(m + 1);
    let sum = 0;
    let count = 0;
    for (let k = 0; k < m; k++) {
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
