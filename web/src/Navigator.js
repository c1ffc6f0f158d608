// The strip under the plot: the whole log in a lighter tone with a window over the part in
// view (drag it, or resize it by its handles), and the scrollbar beneath it.
import uPlot from 'uplot';
import { decimate } from './decimate.js';
import { fontFamily } from './options.js';
import { chooseInterval, tickLabel, timeTicks } from './timeTicks.js';
import { el, fade, labelsInside } from './dom.js';

const AXIS_FONT = `10px ${fontFamily}`;

const AXIS_HEIGHT = 16;
const SCROLLBAR_HEIGHT = 14;
const MIN_THUMB = 16;

/** Starts a mouse drag: calls move(dx) on each move and end() on release. */
function dragFrom(e, move, end) {
  e.preventDefault();
  e.stopPropagation();
  const x0 = e.clientX;
  const onMove = (ev) => move(ev.clientX - x0, ev);
  const onUp = () => {
    window.removeEventListener('mousemove', onMove, true);
    window.removeEventListener('mouseup', onUp, true);
    if (end) end();
  };
  window.addEventListener('mousemove', onMove, true);
  window.addEventListener('mouseup', onUp, true);
}

export class Navigator {
  constructor(chart, root, h) {
    this.chart = chart;
    this.root = root;
    const o = chart.opts;
    if (o.navigator.enabled) {
      this.host = el('div', 'tw-nav', root);
      this.host.style.top = h.navTop + 'px';
      const d = this.plotData(chart.width - chart.plotInset.left - chart.plotInset.right);
      this.plot = new uPlot(this.plotOptions(), [d.x, d.y], this.host);
      this.mask = el('div', 'tw-nav-mask', root);
      this.shadeLeft = el('div', 'tw-nav-shade tw-left', this.mask);
      this.shadeRight = el('div', 'tw-nav-shade tw-right', this.mask);
      this.window = el('div', 'tw-nav-window', this.mask);
      this.handleLeft = el('div', 'tw-nav-handle tw-left', this.mask);
      this.handleRight = el('div', 'tw-nav-handle tw-right', this.mask);
      this.bindMask();
    }
    if (o.scrollbar.enabled) {
      this.scrollbar = el('div', 'tw-scrollbar', root);
      this.buttonLeft = el('div', 'tw-scroll-btn tw-left', this.scrollbar);
      this.track = el('div', 'tw-scroll-track', this.scrollbar);
      this.thumb = el('div', 'tw-scroll-thumb', this.track);
      this.buttonRight = el('div', 'tw-scroll-btn tw-right', this.scrollbar);
      this.bindScrollbar();
    }
    this.place(h);
  }

  plotData(widthCss) {
    const c = this.chart;
    const columns = Math.max(1, Math.round(widthCss * uPlot.pxRatio));
    return c.data.length ? decimate(c.data, c.full.min, c.full.max, columns) : { x: [], y: [] };
  }

  plotOptions() {
    const c = this.chart;
    const color = c.opts.series.color;
    const inset = c.plotInset;
    return {
      width: c.width,
      height: c.opts.navigator.height + AXIS_HEIGHT,
      padding: [0, inset.right, 0, inset.left],
      legend: { show: false },
      cursor: { show: false },
      select: { show: false },
      scales: {
        x: { time: false, auto: false, range: () => [c.full.min, c.full.max] },
        y: { auto: true, range: () => this.yRange() },
      },
      axes: [
        {
          scale: 'x',
          side: 2,
          size: AXIS_HEIGHT,
          gap: 2,
          font: AXIS_FONT,
          stroke: '#808080',
          space: 1,
          incrs: [1e15],
          grid: { show: true, stroke: '#E6E6E6', width: 1 },
          ticks: { show: false },
          splits: (u, i, min, max) => {
            if (!c.data.length) return [];
            this.interval = chooseInterval(max - min, u.bbox.width / uPlot.pxRatio, 110);
            return timeTicks(min, max, this.interval);
          },
          values: (u, splits) => labelsInside(u, splits, splits.map((t) => tickLabel(t, this.interval)), AXIS_FONT),
        },
        { scale: 'y', show: false },
      ],
      series: [
        {},
        {
          scale: 'y',
          stroke: fade(color, 0.5),
          fill: fade(color, 0.07),
          width: 1,
          points: { show: false },
          spanGaps: false,
        },
      ],
      hooks: {
        draw: [
          () => {
            this.hasDrawn = true;
            c.checkDrawn();
          },
        ],
      },
    };
  }

  yRange() {
    const { vMin, vMax } = this.chart.data;
    if (vMin === undefined) return [0, 1];
    const pad = (vMax - vMin) * 0.1 || Math.abs(vMax) * 0.05 || 1;
    return [vMin - pad, vMax + pad];
  }

  layout(h) {
    const c = this.chart;
    if (this.plot) {
      const u = this.plot;
      u.setSize({ width: c.width, height: c.opts.navigator.height + AXIS_HEIGHT });
      const d = this.plotData(c.width - c.plotInset.left - c.plotInset.right);
      u.batch(() => {
        u.setData([d.x, d.y], false);
        u.setScale('x', { min: c.full.min, max: c.full.max });
      });
    }
    this.place(h);
  }

  // Positions of the mask over the strip and of the scrollbar, under the plot's extent.
  place(h) {
    const c = this.chart;
    const inset = c.plotInset;
    const width = c.width - inset.left - inset.right;
    this.width = width;
    if (this.plot) {
      this.host.style.top = h.navTop + 'px';
      Object.assign(this.mask.style, {
        left: inset.left + 'px',
        top: h.navTop + 'px',
        width: width + 'px',
        height: c.opts.navigator.height + 'px',
      });
    }
    if (this.scrollbar) {
      Object.assign(this.scrollbar.style, {
        left: inset.left + 'px',
        top: h.scrollTop + 'px',
        width: width + 'px',
        height: SCROLLBAR_HEIGHT + 'px',
      });
    }
    this.update();
  }

  // Window and thumb follow the chart's view.
  update() {
    const c = this.chart;
    const full = c.full;
    const fullSpan = full.max - full.min;
    const { min, max } = c.view;
    const w = this.width || 0;
    if (this.mask) {
      const a = Math.max(0, Math.min(w, ((min - full.min) / fullSpan) * w));
      const b = Math.max(a, Math.min(w, ((max - full.min) / fullSpan) * w));
      this.shadeLeft.style.width = a + 'px';
      this.shadeRight.style.left = b + 'px';
      this.shadeRight.style.width = w - b + 'px';
      this.window.style.left = a + 'px';
      this.window.style.width = b - a + 'px';
      this.handleLeft.style.left = a + 'px';
      this.handleRight.style.left = b + 'px';
    }
    if (this.scrollbar) {
      const trackWidth = this.track.clientWidth;
      const span = max - min;
      const thumb = Math.min(trackWidth, Math.max(MIN_THUMB, (span / fullSpan) * trackWidth));
      const free = fullSpan - span;
      const left = free > 0 ? ((min - full.min) / free) * (trackWidth - thumb) : 0;
      this.thumb.style.left = left + 'px';
      this.thumb.style.width = thumb + 'px';
      this.thumbWidth = thumb;
    }
  }

  timeAt(xCss) {
    const full = this.chart.full;
    return full.min + (xCss / this.width) * (full.max - full.min);
  }

  bindMask() {
    const c = this.chart;
    const perPixel = () => (c.full.max - c.full.min) / this.width;
    const moveWindow = (e) => {
      const start = { ...c.view };
      dragFrom(e, (dx) => c.setView(start.min + dx * perPixel(), start.max + dx * perPixel()));
    };
    this.window.addEventListener('mousedown', (e) => e.button === 0 && c.data.length && moveWindow(e));
    this.handleLeft.addEventListener('mousedown', (e) => {
      if (e.button !== 0 || !c.data.length) return;
      const start = { ...c.view };
      dragFrom(e, (dx) => {
        const min = Math.min(start.min + dx * perPixel(), start.max - c.minSpan);
        c.setView(Math.max(min, c.full.min), start.max);
      });
    });
    this.handleRight.addEventListener('mousedown', (e) => {
      if (e.button !== 0 || !c.data.length) return;
      const start = { ...c.view };
      dragFrom(e, (dx) => {
        const max = Math.max(start.max + dx * perPixel(), start.min + c.minSpan);
        c.setView(start.min, Math.min(max, c.full.max));
      });
    });
    // A press outside the window centres it there, and the drag goes on from there.
    const recentre = (e) => {
      if (e.button !== 0 || !c.data.length) return;
      const x = e.clientX - this.mask.getBoundingClientRect().left;
      const span = c.view.max - c.view.min;
      const at = this.timeAt(x);
      c.setView(at - span / 2, at + span / 2);
      moveWindow(e);
    };
    this.shadeLeft.addEventListener('mousedown', recentre);
    this.shadeRight.addEventListener('mousedown', recentre);
    this.mask.addEventListener('dblclick', () => c.setView(c.full.min, c.full.max));
  }

  bindScrollbar() {
    const c = this.chart;
    const step = (direction) => {
      const shift = (c.view.max - c.view.min) * 0.1 * direction;
      c.setView(c.view.min + shift, c.view.max + shift);
    };
    this.buttonLeft.addEventListener('mousedown', (e) => {
      e.preventDefault();
      step(-1);
    });
    this.buttonRight.addEventListener('mousedown', (e) => {
      e.preventDefault();
      step(1);
    });
    this.thumb.addEventListener('mousedown', (e) => {
      if (e.button !== 0 || !c.data.length) return;
      const start = { ...c.view };
      dragFrom(e, (dx) => {
        const movable = this.track.clientWidth - this.thumbWidth;
        const free = c.full.max - c.full.min - (start.max - start.min);
        const dt = movable > 0 ? (dx / movable) * free : 0;
        c.setView(start.min + dt, start.max + dt);
      });
    });
    // A press on the track beside the thumb moves a whole window's width that way.
    this.track.addEventListener('mousedown', (e) => {
      if (e.target !== this.track || e.button !== 0) return;
      e.preventDefault();
      const thumbLeft = this.thumb.getBoundingClientRect().left;
      const span = c.view.max - c.view.min;
      const direction = e.clientX < thumbLeft ? -1 : 1;
      c.setView(c.view.min + direction * span, c.view.max + direction * span);
    });
  }

  destroy() {
    if (this.plot) this.plot.destroy();
  }
}
