// Number and date formatting in the notation chart options use:
// '{value:.1f}v' templates and '%A, %b %e, %H:%M:%S' dates, always in UTC.

const weekdays = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
const months = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

const pad2 = (n) => (n < 10 ? '0' : '') + n;

/** Formats a time value (ms since 1970, UTC) with strftime-like codes. */
export function formatDate(format, time) {
  const d = new Date(time);
  if (isNaN(d.getTime())) return '';
  return format.replace(/%([a-zA-Z%])/g, (all, code) => {
    // prettier-ignore
    switch (code) {
      case 'a': return weekdays[d.getUTCDay()].slice(0, 3);
      case 'A': return weekdays[d.getUTCDay()];
      case 'd': return pad2(d.getUTCDate());
      case 'e': return String(d.getUTCDate());
      case 'b': return months[d.getUTCMonth()].slice(0, 3);
      case 'B': return months[d.getUTCMonth()];
      case 'm': return pad2(d.getUTCMonth() + 1);
      case 'y': return pad2(d.getUTCFullYear() % 100);
      case 'Y': return String(d.getUTCFullYear());
      case 'H': return pad2(d.getUTCHours());
      case 'I': return pad2(d.getUTCHours() % 12 || 12);
      case 'l': return String(d.getUTCHours() % 12 || 12);
      case 'M': return pad2(d.getUTCMinutes());
      case 'p': return d.getUTCHours() < 12 ? 'AM' : 'PM';
      case 'S': return pad2(d.getUTCSeconds());
      case 'L': return String(d.getUTCMilliseconds()).padStart(3, '0');
      case '%': return '%';
      default: return all;
    }
  });
}

/** Formats a number with a fixed count of decimals; no grouping, as the logger writes volts. */
export function formatNumber(value, decimals) {
  if (!Number.isFinite(value)) return String(value);
  if (decimals == null || decimals < 0) {
    // Trim float noise from tick arithmetic (0.1 + 0.2) without fixing the decimals.
    return String(parseFloat(value.toPrecision(12)));
  }
  const text = value.toFixed(Math.min(decimals, 20));
  // toFixed keeps the sign of a rounded-away negative ("-0.0"); a label should not.
  return /^-0(\.0*)?$/.test(text) ? text.slice(1) : text;
}

/**
 * Fills a label template: '{value}' or '{value:.2f}' (a blank after the colon is allowed),
 * '{value:%H:%M}' for times. Anything outside braces is copied as it stands.
 */
export function formatTemplate(template, value) {
  return String(template).replace(/\{([^{}:]+)(?::([^{}]*))?\}/g, (all, name, spec) => {
    if (name.trim() !== 'value') return all;
    if (spec == null) return formatNumber(value);
    spec = spec.trim();
    if (spec.includes('%')) return formatDate(spec, value);
    const decimals = /\.(\d+)/.exec(spec);
    if (/f$/.test(spec)) return formatNumber(value, decimals ? Number(decimals[1]) : 6);
    return formatNumber(value);
  });
}

/** Escapes text for innerHTML. */
export function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}
