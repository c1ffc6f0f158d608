// Reads the Highstock-style options object into the settings the chart draws with.
// Members it does not know are ignored; missing ones take a stock chart's defaults.

const first = (x) => (Array.isArray(x) ? x[0] : x) || {};
const all = (x) => (Array.isArray(x) && x.length ? x : [x]);
const obj = (x) => (x !== null && typeof x === 'object' && !Array.isArray(x) ? x : {});
const num = (x, fallback) => (typeof x === 'number' && Number.isFinite(x) ? x : fallback);
const str = (x, fallback) => (typeof x === 'string' ? x : x == null ? fallback : String(x));

export const fontFamily = '"Lucida Grande", "Lucida Sans Unicode", Verdana, Arial, Helvetica, sans-serif';

function textStyle(style, defaults) {
  const s = obj(style);
  return {
    color: str(s.color, defaults.color),
    fontSize: str(s.fontSize, defaults.fontSize),
    fontWeight: str(s.fontWeight, defaults.fontWeight || 'normal'),
  };
}

// One entry of the series list; the chart draws the first as its line.
function readSeries(entry) {
  const series = obj(entry);
  const tooltip = obj(series.tooltip);
  return {
    name: str(series.name, 'Series 1'),
    data: series.data,
    color: str(series.color, '#2f7ed8'),
    lineWidth: Math.max(0, num(series.lineWidth, 2)),
    valueDecimals: num(tooltip.valueDecimals, undefined),
    valuePrefix: str(tooltip.valuePrefix, ''),
    valueSuffix: str(tooltip.valueSuffix, ''),
  };
}

/** Normalised settings for one stock chart; `series` lists every series given, at least one. */
export function readOptions(options) {
  const o = obj(options);
  const chart = obj(o.chart);
  const xAxis = obj(first(o.xAxis));
  const yAxis = obj(first(o.yAxis));
  const legend = obj(o.legend);
  const title = obj(o.title);
  const yLabels = obj(yAxis.labels);
  const yTitle = obj(yAxis.title);
  const navigator = obj(o.navigator);
  const scrollbar = obj(o.scrollbar);

  const tickInterval = num(yAxis.tickInterval, undefined);
  return {
    background: str(chart.backgroundColor, '#FFFFFF'),
    title: {
      text: title.text == null ? '' : String(title.text),
      style: textStyle(title.style, { color: '#274b6d', fontSize: '16px' }),
    },
    series: all(o.series).map(readSeries),
    xAxis: {
      gridLineWidth: Math.max(0, num(xAxis.gridLineWidth, 0)),
      gridLineColor: str(xAxis.gridLineColor, '#C0C0C0'),
      minRange: num(xAxis.minRange, undefined),
    },
    yAxis: {
      opposite: yAxis.opposite !== false,
      tickInterval: tickInterval > 0 ? tickInterval : undefined,
      offset: num(yAxis.offset, 0),
      format: str(yLabels.format, '{value}'),
      labelStyle: textStyle(yLabels.style, { color: '#606060', fontSize: '11px' }),
      title: yTitle.text == null || yTitle.text === '' ? '' : String(yTitle.text),
      titleStyle: textStyle(yTitle.style, { color: '#4d759e', fontSize: '12px', fontWeight: 'bold' }),
      gridLineWidth: Math.max(0, num(yAxis.gridLineWidth, 1)),
      gridLineColor: str(yAxis.gridLineColor, '#DDDDDD'),
      min: num(yAxis.min, undefined),
      max: num(yAxis.max, undefined),
    },
    legend: {
      enabled: legend.enabled === true,
      layout: legend.layout === 'vertical' ? 'vertical' : 'horizontal',
      align: ['left', 'center', 'right'].includes(legend.align) ? legend.align : 'center',
      verticalAlign: ['top', 'middle', 'bottom'].includes(legend.verticalAlign) ? legend.verticalAlign : 'bottom',
      x: num(legend.x, 0),
      y: num(legend.y, 0),
      floating: legend.floating === true,
      backgroundColor: str(legend.backgroundColor, 'transparent'),
      borderColor: str(legend.borderColor, '#909090'),
      borderWidth: Math.max(0, num(legend.borderWidth, 1)),
      itemColor: str(obj(legend.itemStyle).color, '#274b6d'),
    },
    navigator: { enabled: navigator.enabled !== false, height: Math.max(10, num(navigator.height, 40)) },
    scrollbar: { enabled: scrollbar.enabled !== false },
    // The page's readout attribute (data-readout); a benchmark turns it off to weigh it.
    readout: chart.tarnwickReadout !== false,
  };
}
