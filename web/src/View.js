// The time window that the plot and the navigator both show, and the bounds it is kept in.
// Whoever moves it calls set(); whoever follows it listens with onChange().
export class View {
  /** full: the log's extent { min, max }; minSpan: the narrowest window, in ms. */
  constructor(full, minSpan) {
    this.full = full;
    this.minSpan = minSpan;
    this.min = full.min;
    this.max = full.max;
    this.listeners = [];
  }

  /** The window as a plain { min, max }, e.g. to start a drag from. */
  range() {
    return { min: this.min, max: this.max };
  }

  /** Shows [min, max], kept inside the log and at least minSpan wide; tells the listeners. */
  set(min, max) {
    const full = this.full;
    const fullSpan = full.max - full.min;
    let span = Math.min(fullSpan, Math.max(this.minSpan, max - min));
    if (!Number.isFinite(span)) span = fullSpan;
    let lo = Number.isFinite(min) ? min : full.min;
    if (max - min < span) lo -= (span - (max - min)) / 2;
    lo = Math.min(Math.max(lo, full.min), full.max - span);
    this.min = lo;
    this.max = lo + span;
    for (const listener of this.listeners) listener(this);
  }

  /** Shows the whole log. */
  reset() {
    this.set(this.full.min, this.full.max);
  }

  /** Calls listener(view) after every set(), in the order they were added. */
  onChange(listener) {
    this.listeners.push(listener);
  }
}
