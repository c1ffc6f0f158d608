// Shared by the browser tests, the page benchmark and the screenshot script: chart pages
// written from the built-in template the way the program fills it, the built script files,
// and a headless Chromium to load them in.
import { execFileSync } from 'node:child_process';
import { copyFile, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

export const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const repoDir = resolve(webDir, '..');
export const templatePath = join(repoDir, 'resources', 'highchart-template.htm');

const pad2 = (n) => String(n).padStart(2, '0');

/**
 * One point of the series text for a time (ms, UTC) and a value, written as the logger's
 * line "dd/mm/yyyy hh:mm:ss,volts" turns into it: the month less one, other parts copied.
 * A value given as a string is copied as it stands (e.g. "'n/a'").
 */
export function pointText(time, value) {
  const d = new Date(time);
  const parts = [
    d.getUTCFullYear(),
    pad2(d.getUTCMonth()),
    pad2(d.getUTCDate()),
    pad2(d.getUTCHours()),
    pad2(d.getUTCMinutes()),
    pad2(d.getUTCSeconds()),
  ];
  const v = typeof value === 'number' ? String(Number(value.toFixed(2))) : value;
  return `[Date.UTC(${parts.join(',')}),${v}],`;
}

/** The series text for readings [time, value]: "[" points "],". */
export function seriesText(readings) {
  const out = ['['];
  for (const [t, v] of readings) out.push(pointText(t, v));
  out.push('],');
  return out.join('');
}

/** What the window's view puts in the page instead of the series text (see src/chart/FastChart.h). */
export const columnsName = 'Battery-Volts.columns';
export const columnsReference = `{ "tarnwickColumns": "${columnsName}" },`;

const columnArrays = { f64: Float64Array, i32: Int32Array, i16: Int16Array };
const timeForms = { f64: 0, i32: 1, steps: 2 };
const voltForms = { f64: 0, i16: 1, i32: 2, steps16: 3, steps32: 4, nibbles16: 5, nibbles32: 6 };
const block = 4096;

function leb128(out, x) {
  for (; x >= 128; x = Math.floor(x / 128)) out.push((x % 128) + 128);
  out.push(x);
}

const countBytes = (x) => [x & 255, (x >> 8) & 255, (x >> 16) & 255, (x >>> 24) & 255];

// A block's counts as changes in half bytes: two readings a byte, their escaped counts after it.
function nibbleBlock(counts) {
  const out = [];
  for (let i = 0; i < counts.length; i += 2) {
    let byte = 0;
    const escaped = [];
    for (let j = i; j < Math.min(counts.length, i + 2); j++) {
      const d = counts[j] - (j ? counts[j - 1] : 0);
      const escape = Math.abs(d) > 7;
      byte |= (escape ? 8 : d & 15) << (4 * (j - i));
      if (escape) escaped.push(...countBytes(counts[j]));
    }
    out.push(byte, ...escaped);
  }
  return out;
}

// Each block of whole numbers, from 0: seconds as runs of equal steps, counts as changes.
function stepBlocks(numbers, type) {
  const blocks = [];
  if (type.startsWith('nibbles')) {
    for (let start = 0; start < numbers.length; start += block) blocks.push(nibbleBlock(numbers.slice(start, start + block)));
    return blocks;
  }
  for (let start = 0; start < numbers.length; start += block) {
    const out = [];
    let previous = 0;
    let step = 0;
    let run = 0;
    const endRun = () => {
      leb128(out, step < 0 ? -2 * step - 1 : 2 * step);
      leb128(out, run);
    };
    for (const x of numbers.slice(start, start + block)) {
      const d = x - previous;
      previous = x;
      if (type !== 'steps') {
        if (Math.abs(d) <= 127) out.push(d & 255);
        else out.push(128, ...countBytes(x));
      } else if (run && d === step) {
        run++;
      } else {
        if (run) endRun();
        step = d;
        run = 1;
      }
    }
    if (run) endRun();
    blocks.push(out);
  }
  return blocks;
}

// A column's bytes, and its index if it is in steps.
function columnBytes(numbers, type) {
  if (!type.startsWith('steps') && !type.startsWith('nibbles')) {
    const bytes = new Uint8Array(numbers.length * columnArrays[type].BYTES_PER_ELEMENT);
    new columnArrays[type](bytes.buffer).set(numbers);
    return { bytes };
  }
  const blocks = stepBlocks(numbers, type);
  const index = [0];
  for (const b of blocks) index.push(index[index.length - 1] + b.length);
  return { bytes: Uint8Array.from(blocks.flat()), index };
}

/**
 * A columns file as the program writes it (see src/chart/ColumnsEncoding.h): times as doubles
 * ('f64'), int32 seconds after `base` ('i32') or those seconds in steps ('steps'); volts as
 * doubles, int16 / int32 counts of 10^-decimals, or those counts in steps ('steps16', 'steps32')
 * or in steps of half a byte ('nibbles16', 'nibbles32').
 * Little-endian.
 */
export function columnsFile({ times, volts, timeType = 'f64', voltType = 'f64', decimals = 0, base = 0 }) {
  if (new Uint8Array(new Float64Array([1]).buffer)[7] !== 0x3f) throw new Error('columns files are little-endian');
  const n = times.length;
  const t = columnBytes(times, timeType);
  const v = columnBytes(volts, voltType);
  const index = [...(t.index ?? []), ...(v.index ?? [])];
  const timeAt = 32 + Math.ceil((4 * index.length) / 8) * 8;
  const voltAt = timeAt + Math.ceil(t.bytes.length / 8) * 8;
  const buffer = new ArrayBuffer(voltAt + v.bytes.length);
  const header = new DataView(buffer);
  [...'TWC1'].forEach((c, i) => header.setUint8(i, c.charCodeAt(0)));
  header.setUint32(4, timeForms[timeType], true);
  header.setUint32(8, voltForms[voltType], true);
  header.setUint32(12, decimals, true);
  header.setFloat64(16, n, true);
  header.setFloat64(24, base, true);
  new Uint32Array(buffer, 32, index.length).set(index);
  new Uint8Array(buffer, timeAt).set(t.bytes);
  new Uint8Array(buffer, voltAt).set(v.bytes);
  return Buffer.from(buffer);
}

/**
 * The columns file of readings [time, value], each as the page's literal of the same readings
 * gives it, in the program's compact form where that gives them back exactly: whole seconds,
 * and volts of two decimals, in steps unless `steps` is false (with `nibbles`, their changes
 * in half bytes).
 */
export function columnsBytes(readings, { steps = true, nibbles = false } = {}) {
  const times = readings.map(([t]) => {
    const d = new Date(t);
    return Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes(), d.getUTCSeconds());
  });
  const volts = readings.map(([, v]) => (typeof v === 'number' ? Number(v.toFixed(2)) : NaN));
  const base = times.length ? times[0] : 0;
  const seconds = times.map((t) => (t - base) / 1000);
  const hundredths = volts.map((v) => Math.round(v * 100));
  const timesFit = seconds.every((s) => Number.isInteger(s) && Math.abs(s) < 2 ** 31);
  const voltsFit = hundredths.every((h, i) => Math.abs(h) <= 32767 && Object.is(h / 100, volts[i]));
  return columnsFile({
    times: timesFit ? seconds : times,
    timeType: timesFit ? (steps ? 'steps' : 'i32') : 'f64',
    base: timesFit ? base : 0,
    volts: voltsFit ? hundredths : volts,
    voltType: voltsFit ? (steps ? (nibbles ? 'nibbles16' : 'steps16') : 'i16') : 'f64',
    decimals: voltsFit ? 2 : 0,
  });
}

/** The series text of a log's lines "dd/mm/yyyy hh:mm:ss,volts" (readings only). */
export function seriesOfLog(text) {
  const out = ['['];
  let firstDate = '';
  for (const line of text.split(/\r\n|\r|\n/)) {
    const fields = line.split(',').filter((f) => f !== '');
    if (fields.length < 2 || !/^[0-9]/.test(fields[0])) continue;
    const parts = fields[0].split(/[ /]/).filter((p) => p !== '');
    if (parts.length < 4) continue;
    const [day, month, year, time] = parts;
    const m = Number(month) - 1;
    const monthText = m < 0 ? '-' + pad2(-m) : pad2(m);
    if (!firstDate) firstDate = `${day}/${month}/${year}`;
    out.push(`[Date.UTC(${year},${monthText},${day},${time.replaceAll(':', ',')}),${fields[1]}],`);
  }
  out.push('],');
  return { series: out.join(''), firstDate };
}

/** What the fixed placeholders become: the values the C++ tests read too. */
export const placeholdersPath = join(repoDir, 'tests', 'fixtures', 'placeholders.json');
let placeholders;

/** The built-in template with its five placeholders replaced, line by line, in the program's order. */
export async function chartPageHtml(series, date = '21/02/2020') {
  placeholders ??= JSON.parse(await readFile(placeholdersPath, 'utf8'));
  const template = await readFile(templatePath, 'latin1');
  const lines = template.split('\r\n');
  const filled = lines.map((line) => {
    if (!line.includes('%%')) return line;
    return line
      .split('%%TITLE%%')
      .join(placeholders.TITLE)
      .split('%%TICKINTERVAL%%')
      .join(placeholders.TICKINTERVAL)
      .split('%%VGRID%%')
      .join(placeholders.VGRID)
      .split('%%DATE%%')
      .join(date)
      .split('%%DATA%%')
      .join(series);
  });
  return filled.join('\r\n');
}

let builtDist;

/** The folder with highstock.js and jquery.min.js: the CMake build's, or one built now. */
export async function distDir() {
  if (process.env.TARNWICK_WEB_DIST) return process.env.TARNWICK_WEB_DIST;
  if (!builtDist) {
    builtDist = await mkdtemp(join(tmpdir(), 'tarnwick-dist-'));
    execFileSync(process.execPath, [join(webDir, 'build.mjs'), builtDist], { cwd: webDir, stdio: 'inherit' });
  }
  return builtDist;
}

/** A temporary js folder: the two scripts beside the pages written into it. */
export class PageFolder {
  static async create() {
    const dir = await mkdtemp(join(tmpdir(), 'tarnwick-page-'));
    const dist = await distDir();
    for (const name of ['highstock.js', 'jquery.min.js']) await copyFile(join(dist, name), join(dir, name));
    return new PageFolder(dir);
  }

  constructor(dir) {
    this.dir = dir;
    this.count = 0;
  }

  /** Writes a page and returns its file: URL. */
  async write(html, name = `page-${++this.count}.htm`) {
    const path = join(this.dir, name);
    await writeFile(path, html, 'latin1');
    return pathToFileURL(path).href;
  }

  /** Writes a chart page for readings [time, value] from the built-in template. */
  async chart(readings, name) {
    return this.write(await chartPageHtml(seriesText(readings)), name);
  }

  /**
   * Writes the view's twin of a chart page into a folder of its own: the page with the
   * columns reference for its series, and the columns file beside it (bytes given or made
   * from readings). Returns the page's path relative to this folder. `compared`: series to
   * draw beside it, each { name, readings } with a columns file of its own.
   */
  async columnsChart(readingsOrBytes, name = `columns-${++this.count}`, compared = [], firstName = undefined) {
    const bytes = Buffer.isBuffer(readingsOrBytes) ? readingsOrBytes : columnsBytes(readingsOrBytes);
    const dir = join(this.dir, name);
    await mkdir(dir, { recursive: true });
    for (const file of ['highstock.js', 'jquery.min.js']) await copyFile(join(this.dir, file), join(dir, file));
    await writeFile(join(dir, columnsName), bytes);
    const list = [];
    for (const [k, series] of compared.entries()) {
      const file = `Battery-Volts.${k + 1}.columns`;
      await writeFile(join(dir, file), columnsBytes(series.readings));
      list.push({ name: series.name, columns: file });
    }
    const reference = list.length
      ? `{ "tarnwickColumns": "${columnsName}", ${firstName === undefined ? '' : `"tarnwickName": ${JSON.stringify(firstName)}, `}"tarnwickCompared": ${JSON.stringify(list)} },`
      : columnsReference;
    await writeFile(join(dir, 'chart.htm'), await chartPageHtml(reference), 'latin1');
    return `${name}/chart.htm`;
  }

  /** Serves this folder over local http (as the view serves its own scheme); returns the base URL. */
  async serve() {
    if (this.server) return this.base;
    this.server = createServer(async (req, res) => {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (name === '/favicon.ico') {
        res.writeHead(204);
        res.end();
        return;
      }
      const path = join(this.dir, name);
      try {
        if (!path.startsWith(this.dir)) throw new Error('outside');
        const body = await readFile(path);
        const type = path.endsWith('.htm') ? 'text/html' : path.endsWith('.js') ? 'text/javascript' : 'application/octet-stream';
        // One range, as the view's scheme answers it: the end clamped to the file.
        const range = /^bytes=(\d+)-(\d+)$/.exec(req.headers.range || '');
        if (!range) {
          res.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length });
          res.end(body);
        } else if (Number(range[1]) >= body.length) {
          res.writeHead(416, { 'Content-Range': `bytes */${body.length}` });
          res.end();
        } else {
          const first = Number(range[1]);
          const last = Math.min(Number(range[2]), body.length - 1);
          res.writeHead(206, {
            'Content-Type': type,
            'Content-Length': last - first + 1,
            'Content-Range': `bytes ${first}-${last}/${body.length}`,
          });
          res.end(body.subarray(first, last + 1));
        }
      } catch {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        res.end(`no ${basename(path)}`);
      }
    });
    await new Promise((r) => this.server.listen(0, '127.0.0.1', r));
    this.base = `http://127.0.0.1:${this.server.address().port}/`;
    return this.base;
  }

  async remove() {
    if (this.server) await new Promise((r) => this.server.close(r));
    await rm(this.dir, { recursive: true, force: true });
  }
}

/** Headless Chromium with no network chatter; the sandbox only off when running as root. */
export async function launchBrowser() {
  const asRoot = process.getuid?.() === 0;
  return chromium.launch({
    executablePath: process.env.TARNWICK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    chromiumSandbox: !asRoot,
    args: [
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--enable-precise-memory-info',
    ],
  });
}

/** Readings one interval apart from a start time, with a value function of the index. */
export function readings(count, valueOf, start = Date.UTC(2020, 1, 21, 14, 5, 30), step = 1000) {
  const out = new Array(count);
  for (let i = 0; i < count; i++) out[i] = [start + i * step, valueOf(i)];
  return out;
}

/** A battery-like voltage: slow charge and discharge with a little noise (deterministic). */
export function batteryVoltage(i) {
  const x = Math.sin(i * 0.00042) * 0.45 + Math.sin(i * 0.0131) * 0.05;
  const noise = ((Math.imul(i + 1, 2654435761) >>> 0) / 4294967296 - 0.5) * 0.03;
  return 12.6 + x + noise;
}

/**
 * Opens a page in a fresh context of browser and waits for the chart's signal, `timeout` ms at
 * the most; page errors are collected.
 */
export async function openChartPage(browser, url, { viewport = { width: 1100, height: 520 }, timeout = 60000 } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`pageerror: ${e.message}`));
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.chart, null, { timeout });
  return { page, context, problems, state: await page.evaluate(() => document.documentElement.dataset.chart) };
}
