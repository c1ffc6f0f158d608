// The keyboard on the chart: + and - (and the up and down arrows) zoom around the middle of the
// view, the left and right arrows pan, Page Up and Page Down step a whole view, Home shows the
// whole log. Keys typed into a page's own fields, or with Ctrl, Alt or Meta, are left alone.

const KEY_ZOOM = 2; // span factor of one key press
const ARROW_PAN = 0.1; // share of the view an arrow moves it

/**
 * The window [min, max] that `key` (a KeyboardEvent.key) asks for from the view { min, max },
 * or null for a key that does not move the view. Home is told apart, as reset.
 */
export function keyedWindow(key, { min, max }) {
  const span = max - min;
  const mid = (min + max) / 2;
  switch (key) {
    case '+':
    case '=':
    case 'ArrowUp':
      return { min: mid - span / KEY_ZOOM / 2, max: mid + span / KEY_ZOOM / 2 };
    case '-':
    case '_':
    case 'ArrowDown':
      return { min: mid - (span * KEY_ZOOM) / 2, max: mid + (span * KEY_ZOOM) / 2 };
    case 'ArrowLeft':
      return { min: min - span * ARROW_PAN, max: max - span * ARROW_PAN };
    case 'ArrowRight':
      return { min: min + span * ARROW_PAN, max: max + span * ARROW_PAN };
    case 'PageUp':
      return { min: min - span, max: min };
    case 'PageDown':
      return { min: max, max: max + span };
    case 'Home':
      return { reset: true };
    default:
      return null;
  }
}

function typedIntoField(target) {
  if (!target || target.nodeType !== 1) return false;
  return target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName);
}

export class PlotKeys {
  /** Listens on the page for the chart with the shared View; hasData: false leaves it alone. */
  constructor({ view, hasData }) {
    Object.assign(this, { view, hasData });
    this.onKey = (e) => this.key(e);
    document.addEventListener('keydown', this.onKey);
  }

  key(e) {
    if (!this.hasData || e.ctrlKey || e.altKey || e.metaKey || typedIntoField(e.target)) return;
    const next = keyedWindow(e.key, this.view);
    if (!next) return;
    e.preventDefault();
    // set() keeps a window that runs past an end inside the log at its span.
    if (next.reset) this.view.reset();
    else this.view.set(next.min, next.max);
  }

  destroy() {
    document.removeEventListener('keydown', this.onKey);
  }
}
