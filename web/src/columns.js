// The readings as binary columns beside the page instead of a literal in its script: the
// series' data is then { tarnwickColumns: "name" }, and the file of that name, relative to the
// page, holds the columns in as few bytes as give back the same doubles. Its header of 32
// bytes, little-endian: "TWC1", the times' form, the volts' form and the volts' decimals as
// 32-bit numbers, then the number of readings and the time base as doubles. Then the times
// (doubles of ms, UTC; or int32 seconds after the base), padded to a multiple of 8 bytes,
// then the volts (doubles; or int16 or int32 counts of 10^-decimals).

import { TimeSteps } from './gaps.js';
import { PyramidBase, stretchStep } from './pyramid.js';

/** The file name when the series' data stands for a columns file, else undefined. */
export function columnsName(data) {
  if (data === null || typeof data !== 'object' || Array.isArray(data) || !('tarnwickColumns' in data)) {
    return undefined;
  }
  const name = data.tarnwickColumns;
  if (typeof name !== 'string' || name === '') throw new Error('the series names no columns file');
  return name;
}

const littleEndian = new Uint8Array(new Float64Array([1]).buffer)[7] === 0x3f;
const headerBytes = 32;
// Exact doubles, as the program divides by.
const powersOfTen = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9];
const timeForms = [Float64Array, Int32Array];
const voltForms = [Float64Array, Int16Array, Int32Array];

const padded = (bytes) => Math.ceil(bytes / 8) * 8;
// Readings a range request carries at least: each request costs a round trip.
const fewestReadingsARequest = 1 << 17;
// What the first request asks for: the header, and a small chart's whole file with it.
const firstBytes = 1 << 20;
// Requests in flight at once for each column: the view's pipe carries one request's bytes in
// small steps, each waiting for the page to take the last, so several at once go faster.
const piecesAtOnce = 8;

/** What the header of a columns file says: the forms, the number of readings, where each column starts. */
function columnsLayout(buffer, name = 'the columns file') {
  const size = buffer.byteLength;
  const header = size >= headerBytes ? new DataView(buffer, 0, headerBytes) : undefined;
  const magic = header && String.fromCharCode(...new Uint8Array(buffer, 0, 4));
  if (magic !== 'TWC1') throw new Error(`${name} is not a columns file`);
  if (!littleEndian) throw new Error(`${name} needs a little-endian machine`);
  const TimeArray = timeForms[header.getUint32(4, true)];
  const VoltArray = voltForms[header.getUint32(8, true)];
  const power = powersOfTen[header.getUint32(12, true)];
  const n = header.getFloat64(16, true);
  const base = header.getFloat64(24, true);
  if (!TimeArray || !VoltArray || !power || !Number.isSafeInteger(n) || n < 0) {
    throw new Error(`${name} has a header this page cannot read`);
  }
  const voltAt = headerBytes + padded(n * TimeArray.BYTES_PER_ELEMENT);
  return { n, TimeArray, VoltArray, power, base, voltAt, size: voltAt + n * VoltArray.BYTES_PER_ELEMENT };
}

const whole = (layout) => layout.TimeArray !== Float64Array && layout.VoltArray !== Float64Array;

// The columns being filled. Whole seconds and counts of decimals are never gaps: what the
// series needs to know of them (whether the times rise, their closest step, the stretches
// without readings, the index's lowest levels) is then found piece by piece as they are
// written, while the rest is still on its way.
function emptyColumns(layout) {
  const t = new Float64Array(layout.n);
  const v = new Float64Array(layout.n);
  if (!whole(layout)) return { t, v };
  return { t, v, steps: new TimeSteps(t), base: new PyramidBase(v) };
}

// Times [from, from + count) from their bytes at `offset` in `buffer`.
function putTimes(layout, columns, from, count, buffer, offset) {
  const stored = new layout.TimeArray(buffer, offset, count);
  const t = columns.t;
  if (columns.steps) columns.steps.putSeconds(from, stored, layout.base);
  else if (layout.TimeArray === Float64Array) t.set(stored, from);
  else for (let i = 0; i < count; i++) t[from + i] = layout.base + 1000 * stored[i];
}

function putVolts(layout, columns, from, count, buffer, offset) {
  const stored = new layout.VoltArray(buffer, offset, count);
  if (columns.base) {
    columns.base.putCounts(from, stored, layout.power);
    return;
  }
  const v = columns.v;
  if (layout.VoltArray === Float64Array) {
    v.set(stored, from);
    return;
  }
  const power = layout.power;
  for (let i = 0; i < count; i++) v[from + i] = stored[i] / power;
}

// The columns once every piece is in, with what the pieces told (see parseColumns).
function finished(columns) {
  const { t, v, steps, base } = columns;
  if (!steps) return { t, v, known: undefined };
  const { ordered, closest } = steps.rise();
  // Sorting would reorder them: what was found in file order is then of no use.
  if (!ordered) return { t, v, known: { ordered, closest } };
  return { t, v, known: { ordered, closest, base, noReadings: steps.gaps() } };
}

/**
 * Times and values from a whole columns file's bytes, and, where the file tells, what the
 * series would otherwise find out in passes of its own (`known`: whether the times rise and
 * their closest positive distance, every reading a number; for rising times also the lowest
 * level of the index, `base`, and the stretches without readings, `noReadings`); throws on a
 * file that is not one.
 */
export function parseColumns(buffer, name = 'the columns file') {
  const layout = columnsLayout(buffer, name);
  if (buffer.byteLength !== layout.size) {
    throw new Error(`${name} holds ${buffer.byteLength} bytes, not the ${layout.size} of its header`);
  }
  const columns = emptyColumns(layout);
  putTimes(layout, columns, 0, layout.n, buffer, headerBytes);
  putVolts(layout, columns, 0, layout.n, buffer, layout.voltAt);
  return finished(columns);
}

/**
 * Bytes [range[0], range[1]) of a file, or the whole file from a server that sends it whole;
 * with the file's size where the answer tells it. XMLHttpRequest rather than fetch: it also
 * reads the view's own URL scheme, where a successful load may report status 0.
 */
function getBytes(url, range) {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.responseType = 'arraybuffer';
    if (range) xhr.setRequestHeader('Range', `bytes=${range[0]}-${range[1] - 1}`);
    xhr.onload = () => {
      const ok = (xhr.status >= 200 && xhr.status < 300) || xhr.status === 0;
      if (!ok || !(xhr.response instanceof ArrayBuffer)) {
        reject(new Error(`the columns file ${url} could not be read (status ${xhr.status})`));
        return;
      }
      const total = /\/(\d+)$/.exec(xhr.getResponseHeader('Content-Range') || '');
      resolve({ bytes: xhr.response, size: total ? Number(total[1]) : undefined });
    };
    xhr.onerror = () => reject(new Error(`the columns file ${url} could not be loaded`));
    xhr.send();
  });
}

/**
 * Loads a columns file relative to the page: its first megabyte, all of a small chart's file;
 * for a bigger one both columns then in pieces, several requests at once, each piece put in
 * place as it comes. With `from`, only the readings from that index on, found through the
 * header (the readings before are already held).
 */
export async function loadColumns(name, base = document.baseURI, { from = 0 } = {}) {
  let url;
  try {
    url = new URL(name, base).href;
  } catch {
    throw new Error(`the columns file "${name}" has no valid address`);
  }
  const what = `the columns file ${url}`;
  if (from) return loadColumnsFrom(url, what, from);
  const head = await getBytes(url, [0, firstBytes]);
  if (head.size === undefined || head.bytes.byteLength === head.size) return parseColumns(head.bytes, what);
  const layout = columnsLayout(head.bytes, what);
  if (head.size !== layout.size) throw new Error(`${what} holds ${head.size} bytes, not the ${layout.size} of its header`);
  const columns = emptyColumns(layout);
  await loadPieces(url, what, layout, columns, 0);
  return finished(columns);
}

// Readings [from, n) into `columns` from index 0, several requests at once.
function loadPieces(url, what, layout, columns, from) {
  const { n, TimeArray, VoltArray, voltAt } = layout;
  // Pieces start on the index's blocks, so each adds its own part of it.
  const step = Math.ceil(Math.max(fewestReadingsARequest, (n - from) / piecesAtOnce) / stretchStep) * stretchStep;
  const pieces = [];
  const piece = (at, width, count, put, to) =>
    getBytes(url, [at, at + count * width]).then(({ bytes }) => {
      // The view's scheme may send a little past the range's end: the bytes there are the
      // file's next ones, and unused.
      if (bytes.byteLength < count * width) throw new Error(`${what} came short`);
      put(layout, columns, to, count, bytes, 0);
    });
  for (let at = from; at < n; at += step) {
    const count = Math.min(step, n - at);
    pieces.push(piece(headerBytes + at * TimeArray.BYTES_PER_ELEMENT, TimeArray.BYTES_PER_ELEMENT, count, putTimes, at - from));
    pieces.push(piece(voltAt + at * VoltArray.BYTES_PER_ELEMENT, VoltArray.BYTES_PER_ELEMENT, count, putVolts, at - from));
  }
  return Promise.all(pieces);
}

// The readings from `from` on, as plain columns: what the pieces could tell is of no use for
// readings that join others.
async function loadColumnsFrom(url, what, from) {
  const head = await getBytes(url, [0, headerBytes]);
  // A server that sends the whole file.
  if (head.size === undefined || head.bytes.byteLength === head.size) {
    const { t, v } = parseColumns(head.bytes, what);
    if (from > t.length) throw new Error(`${what} holds ${t.length} readings, fewer than the ${from} held`);
    return { t: t.slice(from), v: v.slice(from), known: undefined };
  }
  const layout = columnsLayout(head.bytes, what);
  if (head.size !== layout.size) throw new Error(`${what} holds ${head.size} bytes, not the ${layout.size} of its header`);
  if (from > layout.n) throw new Error(`${what} holds ${layout.n} readings, fewer than the ${from} held`);
  const columns = { t: new Float64Array(layout.n - from), v: new Float64Array(layout.n - from) };
  await loadPieces(url, what, layout, columns, from);
  return { t: columns.t, v: columns.v, known: undefined };
}
