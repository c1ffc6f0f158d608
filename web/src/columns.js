// The readings as binary columns beside the page instead of a literal in its script: the
// series' data is then { tarnwickColumns: "name" }, and the file of that name, relative to the
// page, holds the columns in as few bytes as give back the same doubles. Its header of 32
// bytes, little-endian: "TWC1", the times' form, the volts' form and the volts' decimals as
// 32-bit numbers, then the number of readings and the time base as doubles. Then the index of
// each column in steps, padded to a multiple of 8 bytes; then the times (doubles of ms, UTC;
// int32 seconds after the base; or those seconds in steps), padded to a multiple of 8 bytes,
// then the volts (doubles; int16 or int32 counts of 10^-decimals; or those counts in steps).
//
// A column in steps comes in blocks of 4096 readings, each decoded from a start of 0 on its
// own; its index holds the uint32 offset in the column of each block and of the last one's
// end. Times in steps: runs of equal steps of seconds, each the step (zigzag) and the number
// of readings in the run, both LEB128. Volts in steps: an int8 change of the count per
// reading, or -128 and the int32 count. Volts in half bytes: a byte for two readings, the
// first's change of the count in its low 4 bits and the second's in its high, each -7..7, or
// -8 with the int32 counts of such readings after the byte, in order; a block of an odd
// count ends in a byte whose high half is unused.

import { TimeSteps, secondsOfRuns } from './gaps.js';
import { PyramidBase, stretchStep } from './pyramid.js';
import { columnWithRoom } from './series.js';

/** The file name when the series' data stands for a columns file, else undefined. */
export function columnsName(data) {
  if (data === null || typeof data !== 'object' || Array.isArray(data) || !('tarnwickColumns' in data)) {
    return undefined;
  }
  const name = data.tarnwickColumns;
  if (typeof name !== 'string' || name === '') throw new Error('the series names no columns file');
  return name;
}

/**
 * The series compared with the first, where the series' data names columns files for them:
 * { tarnwickColumns: "name", tarnwickName: "first's name", tarnwickCompared: [{ name: "series'
 * name", columns: "file" }, ...] }; [] where it names none. The list's `firstName` is the name
 * the first series goes by beside them, if it is given one.
 */
export function comparedSeries(data) {
  if (columnsName(data) === undefined || !('tarnwickCompared' in data)) return [];
  const list = data.tarnwickCompared;
  const firstName = typeof data.tarnwickName === 'string' ? data.tarnwickName : undefined;
  const fine = (s) =>
    s !== null && typeof s === 'object' && typeof s.name === 'string' && typeof s.columns === 'string' && s.columns !== '';
  if (!Array.isArray(list) || !list.every(fine)) throw new Error('the compared series are not named as they should be');
  const named = list.map(({ name, columns }) => ({ name, columns }));
  return Object.assign(named, { firstName });
}

const littleEndian = new Uint8Array(new Float64Array([1]).buffer)[7] === 0x3f;
const headerBytes = 32;
// Readings in a block of a column in steps: whole stretches for the index.
const block = 16 * stretchStep;
// Exact doubles, as the program divides by.
const powersOfTen = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9];
// Each form: the numbers it gives (seconds, counts or the doubles themselves) and the bytes of
// one; 0 for a column in steps.
const timeForms = [
  { Numbers: Float64Array, width: 8 },
  { Numbers: Int32Array, width: 4 },
  { Numbers: Int32Array, width: 0, decode: runsFromSteps },
];
const voltForms = [
  { Numbers: Float64Array, width: 8 },
  { Numbers: Int16Array, width: 2 },
  { Numbers: Int32Array, width: 4 },
  { Numbers: Int16Array, width: 0, decode: countsFromSteps },
  { Numbers: Int32Array, width: 0, decode: countsFromSteps },
  { Numbers: Int16Array, width: 0, decode: countsFromNibbles },
  { Numbers: Int32Array, width: 0, decode: countsFromNibbles },
];

const padded = (bytes) => Math.ceil(bytes / 8) * 8;
// Readings a range request carries at least: each request costs a round trip.
const fewestReadingsARequest = 1 << 17;
// What the first request asks for: the header, with the index and the times in steps of a
// big chart (a year's take 130 KB), or a small chart's whole file. More would only hold up
// the requests for the rest, which go faster side by side.
const firstBytes = 1 << 18;
// Requests in flight at once for each column: the view's pipe carries one request's bytes in
// small steps, each waiting for the page to take the last, so several at once go faster.
const piecesAtOnce = 8;

// Seconds of `count` readings, whole blocks in steps, from `bytes` at p: as runs for
// TimeSteps.putRuns, and where they end; Infinity for bytes that are not such blocks.
function runsFromSteps(bytes, p, count) {
  const runs = [];
  for (let start = 0; start < count; start += block) {
    const end = Math.min(count, start + block);
    let s = 0;
    let i = start;
    while (i < end) {
      // Arithmetic rather than bit operations: a step may pass 32 bits.
      let b = bytes[p++];
      let z = b & 127;
      for (let m = 128; b > 127; m *= 128) {
        b = bytes[p++];
        z += (b & 127) * m;
      }
      const step = z % 2 ? -(z + 1) / 2 : z / 2;
      b = bytes[p++];
      let run = b & 127;
      for (let m = 128; b > 127; m *= 128) {
        b = bytes[p++];
        run += (b & 127) * m;
      }
      if (!(run > 0 && i + run <= end)) return { runs, end: Infinity };
      runs.push(s + step, step, run);
      s += step * run;
      i += run;
    }
  }
  return { runs, end: p };
}

// An escaped reading's whole count: the int32 at p.
const countAt = (bytes, p) => bytes[p] | (bytes[p + 1] << 8) | (bytes[p + 2] << 16) | (bytes[p + 3] << 24);

// Counts of whole blocks in steps from `bytes` at p into `out`; where they end.
function countsFromSteps(bytes, p, out) {
  const changes = new Int8Array(bytes.buffer, bytes.byteOffset, bytes.length);
  const n = out.length;
  for (let start = 0; start < n; start += block) {
    const end = Math.min(n, start + block);
    let c = 0;
    for (let i = start; i < end; i++) {
      const d = changes[p++];
      if (d === -128) {
        c = countAt(bytes, p);
        p += 4;
      } else {
        c += d;
      }
      out[i] = c;
    }
  }
  return p;
}

// The same from changes in half bytes.
function countsFromNibbles(bytes, p, out) {
  const n = out.length;
  for (let start = 0; start < n; start += block) {
    const end = Math.min(n, start + block);
    let c = 0;
    let i = start;
    for (; i + 1 < end; i += 2) {
      const b = bytes[p++];
      const first = (b << 28) >> 28;
      const second = (b << 24) >> 28;
      if (first !== -8 && second !== -8) {
        out[i] = c + first;
        c += first + second;
        out[i + 1] = c;
        continue;
      }
      if (first === -8) {
        c = countAt(bytes, p);
        p += 4;
      } else {
        c += first;
      }
      out[i] = c;
      if (second === -8) {
        c = countAt(bytes, p);
        p += 4;
      } else {
        c += second;
      }
      out[i + 1] = c;
    }
    if (i < end) {
      const first = (bytes[p++] << 28) >> 28;
      out[i] = first === -8 ? countAt(bytes, p) : c + first;
      if (first === -8) p += 4;
    }
  }
  return p;
}

/** What the header of a columns file says: the forms, the number of readings, where each column starts. */
function columnsLayout(buffer, name = 'the columns file') {
  const size = buffer.byteLength;
  const header = size >= headerBytes ? new DataView(buffer, 0, headerBytes) : undefined;
  const magic = header && String.fromCharCode(...new Uint8Array(buffer, 0, 4));
  if (magic !== 'TWC1') throw new Error(`${name} is not a columns file`);
  if (!littleEndian) throw new Error(`${name} needs a little-endian machine`);
  const timeForm = timeForms[header.getUint32(4, true)];
  const voltForm = voltForms[header.getUint32(8, true)];
  const power = powersOfTen[header.getUint32(12, true)];
  const n = header.getFloat64(16, true);
  const base = header.getFloat64(24, true);
  if (!timeForm || !voltForm || !power || !Number.isSafeInteger(n) || n < 0) {
    throw new Error(`${name} has a header this page cannot read`);
  }
  const blocks = Math.ceil(n / block);
  const indexEntries = (timeForm.width ? 0 : blocks + 1) + (voltForm.width ? 0 : blocks + 1);
  const timeAt = headerBytes + padded(4 * indexEntries);
  if (size < timeAt) return { indexEnd: timeAt };
  let indexAt = headerBytes;
  const column = (form, at) => {
    if (form.width) return { ...form, at, bytes: n * form.width };
    const offsets = new Uint32Array(buffer, indexAt, blocks + 1);
    indexAt += 4 * (blocks + 1);
    return { ...form, at, offsets, bytes: offsets[blocks] };
  };
  const times = column(timeForm, timeAt);
  const volts = column(voltForm, timeAt + padded(times.bytes));
  return { n, base, power, times, volts, size: volts.at + volts.bytes };
}

// Bytes [start, end) in the file of a column's readings [from, from + count): whole blocks for
// a column in steps.
function bytesOf(column, from, count) {
  if (column.width) return [column.at + from * column.width, column.at + (from + count) * column.width];
  const { at, offsets } = column;
  return [at + offsets[from / block], at + offsets[Math.ceil((from + count) / block)]];
}

// A column's readings [from, from + count) as numbers, from their bytes at `offset` in
// `buffer`; times in steps as runs (see TimeSteps.putRuns).
function numbersOf(column, from, count, buffer, offset, name) {
  if (column.width) return new column.Numbers(buffer, offset, count);
  const [start, end] = bytesOf(column, from, count);
  const bytes = new Uint8Array(buffer, offset, end - start);
  let numbers;
  let decoded;
  if (column.decode === runsFromSteps) {
    ({ runs: numbers, end: decoded } = runsFromSteps(bytes, 0, count));
  } else {
    // The counts are put in place before the next piece is decoded: one array serves all.
    if (!(column.scratch?.length >= count)) column.scratch = new column.Numbers(count);
    numbers = column.scratch.subarray(0, count);
    decoded = column.decode(bytes, 0, numbers);
  }
  if (decoded !== bytes.length) throw new Error(`${name} has blocks that do not match its index`);
  return numbers;
}

// The page before this one may have left a year of readings behind, which the engine gives
// back only once it collects them, often after this page has taken as much again. The
// window's view lets a page ask for it (gc()) before it takes room for `n` readings; only a
// big chart is worth the pause. Elsewhere there is no such call.
const readingsWorthCollecting = 1 << 20;
function collectGarbageBefore(n) {
  if (n >= readingsWorthCollecting && typeof globalThis.gc === 'function') globalThis.gc();
}

const whole = (layout) => layout.times.Numbers !== Float64Array && layout.volts.Numbers !== Float64Array;

// The columns being filled. Whole seconds and counts of decimals are never gaps: what the
// series needs to know of them (whether the times rise, their closest step, the stretches
// without readings, the index's lowest levels) is then found piece by piece as they are
// written, while the rest is still on its way.
function emptyColumns(layout) {
  // Later Adds grow them in place.
  collectGarbageBefore(layout.n);
  const t = columnWithRoom(layout.n);
  const v = columnWithRoom(layout.n);
  if (!whole(layout)) return { t, v };
  return { t, v, steps: new TimeSteps(t), base: new PyramidBase(v) };
}

// Times [at, at + count) from their bytes at `offset` in `buffer`, into the columns from `to`
// on; those that would go before 0 are not held.
function putTimes(layout, columns, at, count, buffer, offset, name, to = at) {
  let stored = numbersOf(layout.times, at, count, buffer, offset, name);
  const t = columns.t;
  if (!ArrayBuffer.isView(stored)) {
    if (columns.steps) {
      columns.steps.putRuns(to, stored, layout.base);
      return;
    }
    stored = secondsOfRuns(stored);
  }
  const skip = Math.max(0, -to);
  if (columns.steps) columns.steps.putSeconds(to, stored, layout.base);
  else if (stored instanceof Float64Array) t.set(stored.subarray(skip), to + skip);
  else for (let i = skip; i < count; i++) t[to + i] = layout.base + 1000 * stored[i];
}

function putVolts(layout, columns, at, count, buffer, offset, name, to = at) {
  const stored = numbersOf(layout.volts, at, count, buffer, offset, name);
  if (columns.base) {
    columns.base.putCounts(to, stored, layout.power);
    return;
  }
  const v = columns.v;
  const skip = Math.max(0, -to);
  if (stored instanceof Float64Array) {
    v.set(stored.subarray(skip), to + skip);
    return;
  }
  const power = layout.power;
  for (let i = skip; i < count; i++) v[to + i] = stored[i] / power;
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
  if (layout.indexEnd) throw new Error(`${name} holds ${buffer.byteLength} bytes, too few for its index`);
  if (buffer.byteLength !== layout.size) {
    throw new Error(`${name} holds ${buffer.byteLength} bytes, not the ${layout.size} of its header`);
  }
  const columns = emptyColumns(layout);
  putTimes(layout, columns, 0, layout.n, buffer, layout.times.at, name);
  putVolts(layout, columns, 0, layout.n, buffer, layout.volts.at, name);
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

// After the tasks already waiting, such as the arrival of a piece's bytes.
const nextTask = () =>
  new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(0);
  });

/**
 * Loads a columns file relative to the page: its first 256 KB, all of a small chart's file;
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
  // For the benchmarks: the file's size, and its readings.
  const note = (n) => typeof performance.mark === 'function' && performance.mark(`tarnwick-columns-file ${head.size} ${n}`);
  if (head.size === undefined || head.bytes.byteLength === head.size) {
    const read = parseColumns(head.bytes, what);
    note(read.t.length);
    return read;
  }
  const { layout, bytes } = await layoutOf(url, what, head);
  note(layout.n);
  const columns = emptyColumns(layout);
  await loadPieces(url, what, layout, columns, 0, bytes);
  return finished(columns);
}

// The layout of a file from its first bytes, asking for its whole index where they end
// before it; with the bytes at hand.
async function layoutOf(url, what, head) {
  let layout = columnsLayout(head.bytes, what);
  let bytes = head.bytes;
  if (layout.indexEnd) {
    bytes = (await getBytes(url, [0, layout.indexEnd])).bytes;
    layout = columnsLayout(bytes, what);
  }
  if (head.size !== layout.size) throw new Error(`${what} holds ${head.size} bytes, not the ${layout.size} of its header`);
  return { layout, bytes };
}

// Readings [from, n) into `columns` from index 0, several requests at once; `atHand`, the
// file's first bytes, already here. Pieces start on the blocks of the index and of the
// columns in steps, so each adds its own part of the index and decodes on its own: the
// first starts on the block of `from`, and its readings before are dropped.
async function loadPieces(url, what, layout, columns, from, atHand) {
  const { n } = layout;
  const first = from - (from % block);
  const step = Math.ceil(Math.max(fewestReadingsARequest, (n - first) / piecesAtOnce) / block) * block;
  const pieces = [];
  const inHead = [];
  const piece = (column, put, at, count) => {
    const [start, end] = bytesOf(column, at, count);
    // Bytes the first answer holds already are not asked for again.
    if (end <= atHand.byteLength) {
      inHead.push(() => put(layout, columns, at, count, atHand, start, what, at - from));
      return;
    }
    pieces.push(
      getBytes(url, [start, end]).then(({ bytes }) => {
        // The view's scheme may send a little past the range's end: the bytes there are the
        // file's next ones, and unused.
        if (bytes.byteLength < end - start) throw new Error(`${what} came short`);
        put(layout, columns, at, count, bytes, 0, what, at - from);
      }),
    );
  };
  for (let at = first; at < n; at += step) {
    const count = Math.min(step, n - at);
    piece(layout.times, putTimes, at, count);
    piece(layout.volts, putVolts, at, count);
  }
  // Put in place once the rest is asked for, a piece a task, so that the rest keeps coming.
  for (const put of inHead) {
    await nextTask();
    put();
  }
  await Promise.all(pieces);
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
  const { layout, bytes } = await layoutOf(url, what, head);
  if (from > layout.n) throw new Error(`${what} holds ${layout.n} readings, fewer than the ${from} held`);
  collectGarbageBefore(layout.n - from);
  const columns = { t: new Float64Array(layout.n - from), v: new Float64Array(layout.n - from) };
  await loadPieces(url, what, layout, columns, from, bytes);
  return { t: columns.t, v: columns.v, known: undefined };
}
