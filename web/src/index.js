// Entry point of highstock.js: the chart's style sheet and the jQuery `highcharts` method.
import uplotCss from 'uplot/dist/uPlot.min.css';
import chartCss from './chart.css';
import { installHighcharts } from './highcharts.js';

function addStyles() {
  const style = document.createElement('style');
  style.setAttribute('data-tarnwick', 'chart');
  style.textContent = uplotCss + '\n' + chartCss;
  (document.head || document.documentElement).appendChild(style);
}

addStyles();
installHighcharts(window.jQuery);
