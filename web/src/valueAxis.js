// The value axis: its range for the readings in view and its ticks.

const PAD_SHARE = 0.05; // the range reaches this share of the readings' spread past them
const PX_PER_TICK = 72; // px of plot height per tick when no interval is given
const MIN_LABEL_SPACING = 14; // px: labels closer than a line of text would overlap
const WIDENINGS = [2, 2.5, 2]; // 1, 2, 5, 10, 20...: a widened interval stays round
const MAX_WIDENINGS = 60; // a factor of 1e20, past any spread of readings
const MAX_TICKS = 1000; // a bound on the loop should the range and step ever disagree

/**
 * Range of the value axis for readings between lo and hi (undefined: none): padded, then out to
 * whole ticks; axis.min and axis.max, where given, stand as they are. Returns the range and the
 * tick interval: axis.tickInterval, or a round one, widened where that would crowd the labels.
 */
export function valueRange(lo, hi, axis, plotHeight) {
  if (lo === undefined) return { range: [axis.min ?? 0, axis.max ?? 1], step: undefined };
  if (axis.min !== undefined) lo = axis.min;
  if (axis.max !== undefined) hi = axis.max;
  let pad = (hi - lo) * PAD_SHARE;
  if (!(pad > 0)) pad = Math.abs(hi) * 0.01 || 0.5;
  let step = axis.tickInterval || niceStep((hi - lo + 2 * pad) / Math.max(2, plotHeight / PX_PER_TICK));
  const maxTicks = Math.max(2, Math.floor(plotHeight / MIN_LABEL_SPACING));
  for (let m = 0; (hi - lo + 2 * pad) / step > maxTicks && m < MAX_WIDENINGS; m++) step *= WIDENINGS[m % 3];
  const min = axis.min !== undefined ? lo : Math.floor((lo - pad) / step) * step;
  let max = axis.max !== undefined ? hi : Math.ceil((hi + pad) / step) * step;
  if (!(max > min)) max = min + step;
  return { range: [min, max], step };
}

/** The ticks within [min, max]: every step, rounded to 12 digits. */
export function valueTicks(min, max, step) {
  const ticks = [];
  const k0 = Math.ceil(min / step - 1e-9);
  const k1 = Math.floor(max / step + 1e-9);
  for (let k = k0; k <= k1 && ticks.length < MAX_TICKS; k++) ticks.push(parseFloat((k * step).toPrecision(12)));
  return ticks;
}

/** A round step (1, 2, 2.5 or 5 times a power of ten) not below raw. */
export function niceStep(raw) {
  if (!(raw > 0)) return 1;
  const mag = Math.pow(10, Math.floor(Math.log10(raw)));
  for (const m of [1, 2, 2.5, 5, 10]) if (mag * m >= raw * (1 - 1e-9)) return mag * m;
  return mag * 10;
}
