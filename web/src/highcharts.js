// The jQuery method `highcharts`: $(el).highcharts('StockChart', options) draws a chart into
// each selected element; $(el).highcharts() returns the chart drawn there.
import { StockChart } from './StockChart.js';

const types = ['StockChart', 'Chart'];

function signal(state) {
  document.documentElement.dataset.chart = state;
}

/** Draws one chart; marks the page "drawn", or "error" with the reason in the console. */
export function createChart(element, options) {
  try {
    const previous = element.tarnwickChart;
    if (previous) previous.destroy();
    const chart = new StockChart(element, options);
    element.tarnwickChart = chart;
    // uPlot draws in a microtask of its own, queued before this one; report what came of it.
    queueMicrotask(() => {
      if (chart.hasDrawn) {
        signal('drawn');
      } else {
        console.error('The chart cannot be drawn: the plot did not draw');
        signal('error');
      }
    });
    return chart;
  } catch (error) {
    console.error('The chart cannot be drawn: ' + (error && error.message ? error.message : error));
    signal('error');
    return undefined;
  }
}

export function installHighcharts($) {
  if (!$ || !$.fn) return;
  $.fn.highcharts = function (type, options) {
    if (arguments.length === 0) {
      const e = this[0];
      return e && e.tarnwickChart ? e.tarnwickChart.api() : undefined;
    }
    if (typeof type !== 'string') {
      options = type;
      type = 'Chart';
    }
    if (!types.includes(type)) {
      console.error(`The chart cannot be drawn: unknown chart type "${type}"`);
      signal('error');
      return this;
    }
    if (options === null || typeof options !== 'object') {
      console.error('The chart cannot be drawn: no options');
      signal('error');
      return this;
    }
    this.each(function () {
      createChart(this, options);
    });
    return this;
  };
}
