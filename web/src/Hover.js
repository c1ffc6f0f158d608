// The crosshair, the marker on the nearest reading and its tooltip, over the plot; with
// several series, a marker on each one's reading nearest the pointer and a line of each.
import { escapeHtml, formatDate, formatNumber } from './format.js';
import { nearestReading } from './search.js';
import { tooltipDateFormat } from './timeTicks.js';
import { el } from './dom.js';

const TIP_GAP = 14; // px between the pointer and the tooltip beside or below it
const TIP_GAP_ABOVE = 12; // px between the tooltip and the reading below it
const TIP_MARGIN = 2; // px kept free at the chart's edges
const SECOND_SPACING = 1000; // ms: readings as the logger spaces them, to whole seconds

export class Hover {
  /**
   * Mounts on a drawn plot. plot: the uPlot; root: the chart's element (the tooltip lives there);
   * list: the series (see seriesList.js); plotRect(): the plot's rectangle within root;
   * bounds(): the chart's { width, height }; keepClear(): a box within root the tooltip must
   * not cover ({ left, top, right, bottom }), or null.
   */
  constructor({ plot, root, list, plotRect, bounds, keepClear = () => null }) {
    const { data, opts: series } = list[0];
    Object.assign(this, { plot, list, data, series, plotRect, bounds, keepClear });
    this.format = tooltipDateFormat(data.closest);
    // A stretch without readings is bounded by two readings, written as the log writes them.
    this.readingFormat = tooltipDateFormat(SECOND_SPACING);
    this.index = -1;
    const over = plot.over;
    this.crosshair = el('div', 'tw-crosshair', over);
    this.markers = list.map(({ opts }) => {
      const marker = el('div', 'tw-marker', over);
      const size = Math.max(8, opts.lineWidth + 6);
      Object.assign(marker.style, {
        width: size + 'px',
        height: size + 'px',
        marginLeft: -size / 2 + 'px',
        marginTop: -size / 2 + 'px',
        background: opts.color,
      });
      return marker;
    });
    this.marker = this.markers[0];
    this.tooltip = el('div', 'tw-tooltip', root);
    this.tooltip.style.borderColor = series.color;
    this.hide();
  }

  hide() {
    this.index = -1;
    this.gap = -1;
    this.manyAt = undefined;
    this.crosshair.style.display = 'none';
    for (const marker of this.markers) marker.style.display = 'none';
    this.tooltip.style.display = 'none';
  }

  /**
   * Shows the reading nearest to the time at xCss, CSS pixels from the plot's left, or over a
   * stretch without readings, that there are none.
   */
  at(xCss) {
    const x = this.plot.posToVal(xCss, 'x');
    if (this.list.length > 1) {
      this.showMany(x);
      return;
    }
    const gap = this.data.noReadings ? this.data.noReadings.at(x) : -1;
    if (gap >= 0) {
      this.showGap(gap, xCss);
      return;
    }
    const i = nearestReading(this.data, x);
    if (i < 0) this.hide();
    else this.show(i);
  }

  /** After a draw: the same reading (or stretch) again, at its new place. */
  refresh() {
    if (this.manyAt !== undefined) this.showMany(this.manyAt);
    else if (this.index >= 0) this.show(this.index);
    else if (this.gap >= 0) this.showGap(this.gap, this.plot.valToPos(this.gapTime, 'x'));
  }

  showGap(g, xCss) {
    const { starts, ends } = this.data.noReadings;
    const r = this.plotRect();
    this.index = -1;
    this.gap = g;
    this.gapTime = this.plot.posToVal(xCss, 'x');
    if (!(xCss >= -0.5 && xCss <= r.width + 0.5)) {
      this.hide();
      return;
    }
    this.crosshair.style.display = 'block';
    this.crosshair.style.transform = `translateX(${Math.round(xCss)}px)`;
    this.marker.style.display = 'none';
    const when = (t) => escapeHtml(formatDate(this.readingFormat, t));
    this.setTip(`<span class="tw-tip-gap">No readings from ${when(starts[g])} to ${when(ends[g])}</span>`);
    this.place(r.left + xCss, r.top + r.height / 2);
  }

  show(i) {
    const u = this.plot;
    const { t, v } = this.data;
    const x = u.valToPos(t[i], 'x');
    const y = u.valToPos(v[i], 'y');
    const r = this.plotRect();
    if (!(x >= -0.5 && x <= r.width + 0.5)) {
      this.hide();
      return;
    }
    this.index = i;
    this.gap = -1;
    this.crosshair.style.display = 'block';
    this.crosshair.style.transform = `translateX(${Math.round(x)}px)`;
    const inside = y >= 0 && y <= r.height;
    this.marker.style.display = inside ? 'block' : 'none';
    this.marker.style.transform = `translate(${x}px, ${y}px)`;

    const s = this.series;
    const value = s.valuePrefix + formatNumber(v[i], s.valueDecimals) + s.valueSuffix;
    this.setTip(
      `<span class="tw-tip-head">${escapeHtml(formatDate(this.format, t[i]))}</span><br>` +
        `<span class="tw-tip-dot" style="color:${escapeHtml(s.color)}">\u25CF</span> ` +
        `<span class="tw-tip-name">${escapeHtml(s.name)}</span>: <b class="tw-tip-value">${escapeHtml(value)}</b>`,
    );
    this.place(r.left + x, r.top + (inside ? y : r.height / 2));
  }

  /**
   * Over several series: the time of the reading nearest to time x among them all, and each
   * series' reading nearest that time, or the stretch without readings it falls in; a series
   * whose readings begin after x or end before it is left out.
   */
  showMany(x) {
    const u = this.plot;
    const r = this.plotRect();
    const near = this.list.map(({ data }) => {
      // Outside its own span a series has nothing to say here.
      if (!(x >= data.tMin && x <= data.tMax)) return { data, gap: -1, i: -1 };
      const gap = data.noReadings ? data.noReadings.at(x) : -1;
      return { data, gap, i: gap >= 0 ? -1 : nearestReading(data, x) };
    });
    let time;
    for (const { data, i } of near) {
      if (i >= 0 && (time === undefined || Math.abs(data.t[i] - x) < Math.abs(time - x))) time = data.t[i];
    }
    const at = u.valToPos(time === undefined ? x : time, 'x');
    if (!(at >= -0.5 && at <= r.width + 0.5) || near.every(({ i, gap }) => i < 0 && gap < 0)) {
      this.hide();
      return;
    }
    this.index = -1;
    this.gap = -1;
    this.manyAt = x;
    this.crosshair.style.display = 'block';
    this.crosshair.style.transform = `translateX(${Math.round(at)}px)`;
    const when = (t) => escapeHtml(formatDate(this.readingFormat, t));
    const lines = [];
    let top = r.height / 2;
    near.forEach(({ data, gap, i }, k) => {
      const s = this.list[k].opts;
      const marker = this.markers[k];
      marker.style.display = 'none';
      const dot = `<span class="tw-tip-dot" style="color:${escapeHtml(s.color)}">\u25CF</span> `;
      const name = `<span class="tw-tip-name">${escapeHtml(s.name)}</span>`;
      if (gap >= 0) {
        const { starts, ends } = data.noReadings;
        lines.push(`${dot}${name}: <span class="tw-tip-gap">No readings from ${when(starts[gap])} to ${when(ends[gap])}</span>`);
        return;
      }
      if (i < 0) return;
      const j = nearestReading(data, time);
      const v = data.v[j];
      const x = u.valToPos(data.t[j], 'x');
      const y = u.valToPos(v, 'y');
      if (y >= 0 && y <= r.height && x >= -0.5 && x <= r.width + 0.5) {
        marker.style.display = 'block';
        marker.style.transform = `translate(${x}px, ${y}px)`;
        if (k === 0) top = y;
      }
      const value = s.valuePrefix + formatNumber(v, s.valueDecimals) + s.valueSuffix;
      lines.push(`${dot}${name}: <b class="tw-tip-value">${escapeHtml(value)}</b>`);
    });
    const head = time === undefined ? '' : `<span class="tw-tip-head">${escapeHtml(formatDate(this.format, time))}</span><br>`;
    this.setTip(head + lines.join('<br>'));
    this.place(r.left + at, r.top + top);
  }

  // The tooltip's text, set only when it changes: a redraw under a pointer that stays shows
  // the same, and its size is then known without laying the page out again.
  setTip(html) {
    if (html === this.tipHtml) return;
    this.tooltip.innerHTML = html;
    this.tipHtml = html;
    this.tipSize = undefined;
  }

  // Above and right of the point, else left of it or below it, never past the chart's edges.
  place(px, py) {
    const tip = this.tooltip;
    const { width, height } = this.bounds();
    tip.style.display = 'block';
    this.tipSize ??= { width: tip.offsetWidth, height: tip.offsetHeight };
    const { width: tw, height: th } = this.tipSize;
    let left = px + TIP_GAP;
    if (left + tw > width - TIP_MARGIN) left = px - TIP_GAP - tw;
    left = Math.max(TIP_MARGIN, left);
    let top = py - th - TIP_GAP_ABOVE;
    if (top < TIP_MARGIN) top = py + TIP_GAP;
    top = Math.min(top, height - th - TIP_MARGIN);
    // Clear of the box to keep free (the first-time hint): below it, else above it.
    const clear = this.keepClear();
    if (clear && left < clear.right && left + tw > clear.left && top < clear.bottom && top + th > clear.top) {
      top = clear.bottom + TIP_MARGIN + th <= height - TIP_MARGIN ? clear.bottom + TIP_MARGIN : clear.top - th - TIP_MARGIN;
    }
    tip.style.left = Math.round(left) + 'px';
    tip.style.top = Math.round(top) + 'px';
  }
}
