// Entry point of highstock.js: registers the jQuery `highcharts` method.
import { installHighcharts } from './highcharts.js';

installHighcharts(window.jQuery);
