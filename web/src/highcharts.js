// The jQuery method `highcharts(type, options)`; being written.
export function installHighcharts($) {
  if (!$) return;
  $.fn.highcharts = function () {
    document.documentElement.dataset.chart = 'error';
    return this;
  };
}
