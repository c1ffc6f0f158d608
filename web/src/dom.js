// Small DOM and canvas helpers shared by the chart's parts.
import uPlot from 'uplot';

let context;
function canvasContext() {
  context = context || document.createElement('canvas').getContext('2d');
  return context;
}

/** Creates an element with a class, appended to parent when given. */
export function el(tag, className, parent) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (parent) parent.appendChild(e);
  return e;
}

/** Width in CSS pixels of text drawn in a canvas font. */
export function textWidth(text, font) {
  const ctx = canvasContext();
  ctx.font = font;
  return ctx.measureText(text).width;
}

/** The colour as rgba() with the given opacity; any CSS colour the canvas understands. */
export function fade(color, alpha) {
  const ctx = canvasContext();
  ctx.fillStyle = '#000000';
  ctx.fillStyle = color;
  const c = ctx.fillStyle;
  let m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(c);
  if (m) return `rgba(${parseInt(m[1], 16)},${parseInt(m[2], 16)},${parseInt(m[3], 16)},${alpha})`;
  m = /^rgba?\(([^,]+),([^,]+),([^,)]+)/.exec(c);
  if (m) return `rgba(${m[1].trim()},${m[2].trim()},${m[3].trim()},${alpha})`;
  return c;
}

/** The labels of a uPlot x axis, with those blanked that would stick out of the chart's canvas. */
export function labelsInside(u, splits, labels, font) {
  return labels.map((label, i) => {
    const half = textWidth(label, font) / 2;
    const at = u.bbox.left / uPlot.pxRatio + u.valToPos(splits[i], 'x');
    return at - half < 0 || at + half > u.width ? '' : label;
  });
}
