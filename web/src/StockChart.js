// A stock chart drawn with uPlot: title, the plot with a UTC time axis and the value axis,
// a navigator strip with a draggable window, a scrollbar, crosshair tooltip, optional legend.
// uPlot only ever receives the decimated readings of the window in view, through the layers.
import uPlot from 'uplot';
import { chartApi } from './chartApi.js';
import { chartLayers, uplotData } from './layers.js';
import { fontFamily, readOptions } from './options.js';
import { attributes, publish } from './pageProtocol.js';
import { plotOptions } from './plotOptions.js';
import { prepareSeries } from './series.js';
import { readout, readoutText } from './readout.js';
import { decimateAll, seriesList, spanOf, valuesOf } from './seriesList.js';
import { valueRange } from './valueAxis.js';
import { Hover } from './Hover.js';
import { Legend } from './Legend.js';
import { Navigator } from './Navigator.js';
import { PlotKeys } from './PlotKeys.js';
import { PlotMouse } from './PlotMouse.js';
import { View } from './View.js';
import { el } from './dom.js';

const TITLE_HEIGHT = 34;
const NAV_GAP = 6;
const NAV_AXIS_HEIGHT = 16;
const SCROLLBAR_HEIGHT = 14;
const SPACING = 10;
const MIN_SPAN = 1; // ms: the finest span the axis can label

export class StockChart {
  /**
   * Draws into container. `data` is the series already prepared (from columns), else the
   * options' points are read; `compared`: further series drawn beside it ({ name, data }, see
   * seriesList.js); `onDrawn` is called once both plots have drawn for the first time.
   */
  constructor(container, options, { data, compared = [], onDrawn } = {}) {
    this.container = container;
    this.opts = readOptions(options);
    this.data = data || prepareSeries(this.opts.series[0].data);
    this.series = seriesList(this.opts.series[0], this.data, compared);
    this.onDrawn = onDrawn;
    const span = spanOf(this.series);
    const { tMin, tMax } = span;
    let full;
    if (span.length === 0) full = { min: 0, max: 1 };
    else if (tMax > tMin) full = { min: tMin, max: tMax };
    else full = { min: tMin - 30000, max: tMax + 30000 };
    const minRange = this.opts.xAxis.minRange;
    const closest = this.data.closest;
    this.view = new View(full, Math.max(MIN_SPAN, minRange != null ? minRange : closest ? 5 * closest : MIN_SPAN));
    this.yRange = [0, 1];
    this.yTickInterval = this.opts.yAxis.tickInterval || 1;
    this.xInterval = null;
    this.layers = chartLayers(this);
    this.build();
    this.built = true;
    this.checkDrawn();
  }

  build() {
    const { opts } = this;
    const root = (this.root = el('div', 'tw-chart'));
    root.style.background = opts.background;
    root.style.fontFamily = fontFamily;
    this.container.innerHTML = '';
    this.container.appendChild(root);
    this.measure();

    if (opts.title.text) {
      const title = el('div', 'tw-title', root);
      title.textContent = opts.title.text;
      Object.assign(title.style, opts.title.style, { height: TITLE_HEIGHT + 'px', lineHeight: TITLE_HEIGHT + 'px' });
    }
    // Series compared need their names, whatever the page's legend says.
    const legend = opts.legend.enabled || this.series.length > 1;
    this.legend = legend
      ? new Legend(
          root,
          opts.legend,
          this.series.map((s) => s.opts),
        )
      : null;
    this.mainHost = el('div', 'tw-main', root);
    // Both plots get their data and size at birth, so each draws once, in uPlot's first commit.
    const h = (this.parts = this.heights());
    const { options, inset } = plotOptions(this, h.main, () => this.afterDraw());
    this.plotInset = inset;
    const d = this.plotData(this.width - inset.left - inset.right);
    this.plot = new uPlot(options, uplotData(this.layers, d), this.mainHost);
    this.hover = new Hover({
      plot: this.plot,
      root,
      list: this.series,
      plotRect: () => this.plotRect(),
      bounds: () => ({ width: this.width, height: this.height }),
      keepClear: () => (this.mouse ? this.mouse.hintBox(root) : null),
    });
    if (opts.navigator.enabled || opts.scrollbar.enabled) {
      const onDraw = () => this.checkDrawn();
      // The plot starts on the whole log: the strip's drawing is the plot's first one.
      const first = { min: this.view.min, max: this.view.max, columns: this.drawnColumns, d };
      const navigated = { view: this.view, list: this.series, opts, frame: this.frame(h), onDraw, first };
      this.navigator = new Navigator(root, navigated);
    }
    // After the navigator's: its window has moved by the time the plot has drawn.
    this.view.onChange(() => this.redraw());
    this.place(h);
    const hasData = spanOf(this.series).length > 0;
    this.mouse = new PlotMouse({
      plot: this.plot,
      view: this.view,
      hover: this.hover,
      hasData,
      plotWidth: () => this.plotRect().width,
    });
    this.keys = new PlotKeys({ view: this.view, hasData });

    this.onResize = () => this.resize();
    window.addEventListener('resize', this.onResize);
    if (typeof ResizeObserver === 'function') {
      this.resizeObserver = new ResizeObserver(() => this.resize());
      this.resizeObserver.observe(this.container);
    }
  }

  measure() {
    const r = this.container.getBoundingClientRect();
    this.width = Math.max(200, Math.floor(this.container.clientWidth || r.width || 600));
    this.height = Math.max(160, Math.floor(this.container.clientHeight || r.height || 400));
  }

  // Places of the parts, top to bottom; the plot takes what the others leave. They change only
  // with the chart's size: `parts` keeps those of the last layout, so that a redraw need not
  // measure the legend's box (a layout of the page) to find the plot.
  heights() {
    const { opts } = this;
    const title = opts.title.text ? TITLE_HEIGHT : SPACING;
    const legendFlow = this.legend ? this.legend.flowHeight() : 0;
    const nav = opts.navigator.enabled ? NAV_GAP + opts.navigator.height + NAV_AXIS_HEIGHT : 0;
    const scroll = opts.scrollbar.enabled ? SCROLLBAR_HEIGHT + 4 : 0;
    const main = Math.max(40, this.height - title - legendFlow - nav - scroll - 4);
    const mainTop = title + (opts.legend.verticalAlign === 'top' ? legendFlow : 0);
    const navTop = mainTop + main + NAV_GAP;
    const scrollTop = mainTop + main + nav + 4;
    return { title, legendFlow, nav, scroll, main, mainTop, navTop, scrollTop };
  }

  // Where the navigator goes: the chart's width, the plot's insets, the tops of its parts.
  frame(h) {
    return { width: this.width, inset: this.plotInset, navTop: h.navTop, scrollTop: h.scrollTop };
  }

  // Range of the value axis for readings between lo and hi (undefined: the whole log's).
  updateYRange(lo, hi) {
    const plotHeight = Math.max(40, (this.plot ? this.plot.bbox.height / uPlot.pxRatio : 0) || this.heights().main - 40);
    if (lo === undefined) {
      const all = valuesOf(this.series);
      lo = all.vMin;
      hi = all.vMax;
    }
    const { range, step } = valueRange(lo, hi, this.opts.yAxis, plotHeight);
    this.yRange = range;
    if (step !== undefined) this.yTickInterval = step;
  }

  // Decimated readings of the view for a plot this many CSS pixels wide; sets the value range.
  plotData(widthCss) {
    const { min, max } = this.view;
    const columns = Math.max(1, Math.round(widthCss * uPlot.pxRatio));
    const d = decimateAll(this.series, min, max, columns);
    this.updateYRange(d.yMin, d.yMax);
    this.drawn = d;
    this.drawnColumns = columns;
    return d;
  }

  redraw() {
    const u = this.plot;
    const { min, max } = this.view;
    const d = this.plotData(u.bbox.width / uPlot.pxRatio);
    u.batch(() => {
      u.setData(uplotData(this.layers, d), false);
      u.setScale('x', { min, max });
    });
  }

  afterDraw() {
    this.hasDrawn = true;
    this.hover.refresh();
    if (!this.silenced) {
      this.publishReadout();
      publish(attributes.view, `${this.view.min} ${this.view.max}`);
    }
    this.container.dispatchEvent(new CustomEvent('chartdraw'));
    this.checkDrawn();
  }

  // Tells once, when the plot and the navigator's strip have both drawn.
  checkDrawn() {
    if (this.signalled || !this.built || !this.hasDrawn) return;
    if (this.navigator && this.navigator.drawPending) return;
    this.signalled = true;
    if (this.onDrawn) this.onDrawn();
  }

  /** The readout of the readings in view (see readout.js), of the first series. */
  readout() {
    return readout(this.data, this.view.min, this.view.max);
  }

  /** The readout of each series' readings in view; none for a series without readings. */
  readouts() {
    return this.series.map((s) => (s.data.length ? readout(s.data, this.view.min, this.view.max) : null));
  }

  // One series' readout as the page publishes it; with several, each named before its own.
  readoutText() {
    if (this.series.length === 1) return readoutText(this.readout());
    return this.readouts()
      .map((r, k) => `${this.series[k].opts.name}: ${r ? readoutText(r) : '0 readings'}`)
      .join(' | ');
  }

  // The page carries the readout of the view as a data attribute, renewed when the view changes.
  publishReadout() {
    if (!this.opts.readout) return;
    const { min, max } = this.view;
    if (this.readoutView && this.readoutView.min === min && this.readoutView.max === max) return;
    this.readoutView = { min, max };
    publish(attributes.readout, this.readoutText());
  }

  // Positions of the parts that uPlot does not place itself.
  place(h) {
    this.root.style.height = this.height + 'px';
    this.mainHost.style.top = h.mainTop + 'px';
    if (this.legend) this.legend.place(this.width, this.height, h.title);
  }

  layout() {
    const h = (this.parts = this.heights());
    this.place(h);
    this.plot.setSize({ width: this.width, height: h.main });
    if (this.navigator) this.navigator.layout(this.frame(h));
  }

  resize() {
    const w = this.width;
    const hgt = this.height;
    this.measure();
    if (w === this.width && hgt === this.height) return;
    this.layout();
    this.redraw();
  }

  // Plot rectangle in CSS pixels, relative to the chart's root element.
  plotRect() {
    const u = this.plot;
    const b = u.bbox;
    const r = uPlot.pxRatio;
    return {
      left: b.left / r,
      top: this.parts.mainTop + b.top / r,
      width: b.width / r,
      height: b.height / r,
    };
  }

  /** The chart as scripts see it (and tests): see chartApi.js. */
  api() {
    if (!this.apiObject) this.apiObject = chartApi(this);
    return this.apiObject;
  }

  destroy() {
    window.removeEventListener('resize', this.onResize);
    this.keys.destroy();
    if (this.resizeObserver) this.resizeObserver.disconnect();
    this.plot.destroy();
    if (this.navigator) this.navigator.destroy();
    this.root.remove();
  }
}
