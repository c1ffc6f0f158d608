// The main plot's uPlot options: the UTC time axis, the value axis and the layers' series.
// The axes read the chart's view and ranges when uPlot asks, and leave the labels they drew
// on the chart (xLabels, yLabels) for its API.
import uPlot from 'uplot';
import { formatTemplate } from './format.js';
import { fontFamily } from './options.js';
import { uplotHooks, uplotSeries } from './layers.js';
import { chooseInterval, tickLabel, timeTicks } from './timeTicks.js';
import { valueTicks } from './valueAxis.js';
import { labelsInside, textWidth } from './dom.js';

const X_AXIS_HEIGHT = 26;
const SPACING = 10;

function yAxisFonts(y) {
  return {
    label: `${y.labelStyle.fontWeight} ${y.labelStyle.fontSize} ${fontFamily}`,
    title: `${y.titleStyle.fontWeight} ${y.titleStyle.fontSize} ${fontFamily}`,
  };
}

// Width of the value axis: the offset, the widest label over the whole log, the title.
function yAxisSize(y, data, fonts) {
  const { vMin, vMax } = data;
  let widest = textWidth(formatTemplate(y.format, 0), fonts.label);
  if (vMin !== undefined) {
    const step = y.tickInterval || 1;
    for (const v of [vMin, vMax, Math.floor(vMin / step) * step, Math.ceil(vMax / step) * step]) {
      widest = Math.max(widest, textWidth(formatTemplate(y.format, v), fonts.label));
    }
  }
  return Math.ceil(Math.max(0, y.offset) + 8 + widest + 6);
}

function timeAxis(chart) {
  const x = chart.opts.xAxis;
  const axis = {
    scale: 'x',
    side: 2,
    size: X_AXIS_HEIGHT,
    gap: 5,
    font: `11px ${fontFamily}`,
    stroke: '#606060',
    space: 1,
    incrs: [1e15],
    grid: { show: x.gridLineWidth > 0, stroke: x.gridLineColor, width: x.gridLineWidth },
    ticks: { show: true, stroke: '#C0D0E0', width: 1, size: 5 },
    border: { show: true, stroke: '#C0D0E0', width: 1 },
    splits: (u, i, min, max) => {
      if (!chart.data.length) return [];
      chart.xInterval = chooseInterval(max - min, u.bbox.width / uPlot.pxRatio, 100);
      return timeTicks(min, max, chart.xInterval);
    },
    values: (u, splits) =>
      (chart.xLabels = labelsInside(
        u,
        splits,
        splits.map((t) => tickLabel(t, chart.xInterval)),
        axis.font,
      )),
  };
  return axis;
}

function valueAxis(chart, size, labelSize, fonts) {
  const y = chart.opts.yAxis;
  const axis = {
    scale: 'y',
    side: y.opposite ? 1 : 3,
    size,
    gap: Math.max(0, y.offset) + 8,
    font: fonts.label,
    stroke: y.labelStyle.color,
    label: y.title || undefined,
    labelFont: fonts.title,
    labelSize,
    labelGap: 0,
    space: 1,
    incrs: [1e15],
    grid: { show: y.gridLineWidth > 0, stroke: y.gridLineColor, width: y.gridLineWidth },
    ticks: { show: false },
    splits: (u, i, min, max) => (chart.data.length ? valueTicks(min, max, chart.yTickInterval) : []),
    values: (u, splits) => (chart.yLabels = splits.map((v) => formatTemplate(y.format, v))),
  };
  if (axis.label === undefined) delete axis.label;
  return axis;
}

/**
 * Options for the chart's main plot, `height` CSS pixels high, drawing chart.layers, and the
 * plot's insets (the room the value axis takes on its side). `afterDraw` runs after each draw.
 */
export function plotOptions(chart, height, afterDraw) {
  const y = chart.opts.yAxis;
  const fonts = yAxisFonts(y);
  const ySize = yAxisSize(y, chart.data, fonts);
  const yLabelSize = y.title ? parseFloat(y.titleStyle.fontSize) + 6 : 0;
  const left = y.opposite ? SPACING : 0;
  const right = y.opposite ? 0 : SPACING;
  const inset = {
    left: y.opposite ? left : ySize + yLabelSize,
    right: y.opposite ? ySize + yLabelSize : right,
  };
  const options = {
    width: chart.width,
    height,
    padding: [8, right, 0, left],
    legend: { show: false },
    cursor: { show: false },
    select: { show: false },
    scales: {
      x: { time: false, auto: false, range: () => [chart.view.min, chart.view.max] },
      y: { auto: true, range: () => chart.yRange },
    },
    axes: [timeAxis(chart), valueAxis(chart, ySize, yLabelSize, fonts)],
    series: uplotSeries(chart.layers),
    hooks: uplotHooks(chart.layers, afterDraw),
  };
  return { options, inset };
}
