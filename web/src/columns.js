// The readings as binary columns beside the page instead of a literal in its script: the
// series' data is then { tarnwickColumns: "name" }, and the file of that name, relative to the
// page, holds the columns in as few bytes as give back the same doubles. Its header of 32
// bytes, little-endian: "TWC1", the times' form, the volts' form and the volts' decimals as
// 32-bit numbers, then the number of readings and the time base as doubles. Then the times
// (doubles of ms, UTC; or int32 seconds after the base), padded to a multiple of 8 bytes,
// then the volts (doubles; or int16 or int32 counts of 10^-decimals).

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

/** Times and values from a columns file's bytes; throws on a file that is not one. */
export function parseColumns(buffer, name = 'the columns file') {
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
  const timeBytes = padded(n * TimeArray.BYTES_PER_ELEMENT);
  const expected = headerBytes + timeBytes + n * VoltArray.BYTES_PER_ELEMENT;
  if (size !== expected) throw new Error(`${name} holds ${size} bytes, not the ${expected} of its header`);
  const storedT = new TimeArray(buffer, headerBytes, n);
  const storedV = new VoltArray(buffer, headerBytes + timeBytes, n);
  let t = storedT;
  if (TimeArray !== Float64Array) {
    t = new Float64Array(n);
    for (let i = 0; i < n; i++) t[i] = base + 1000 * storedT[i];
  }
  let v = storedV;
  if (VoltArray !== Float64Array) {
    v = new Float64Array(n);
    for (let i = 0; i < n; i++) v[i] = storedV[i] / power;
  }
  return { t, v };
}

/**
 * Loads a columns file relative to the page. XMLHttpRequest rather than fetch: it also reads
 * the view's own URL scheme, where a successful load may report status 0.
 */
export function loadColumns(name, base = document.baseURI) {
  return new Promise((resolve, reject) => {
    let url;
    try {
      url = new URL(name, base).href;
    } catch {
      reject(new Error(`the columns file "${name}" has no valid address`));
      return;
    }
    const xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.responseType = 'arraybuffer';
    xhr.onload = () => {
      const ok = (xhr.status >= 200 && xhr.status < 300) || xhr.status === 0;
      if (!ok || !(xhr.response instanceof ArrayBuffer)) {
        reject(new Error(`the columns file ${url} could not be read (status ${xhr.status})`));
        return;
      }
      try {
        resolve(parseColumns(xhr.response, `the columns file ${url}`));
      } catch (e) {
        reject(e);
      }
    };
    xhr.onerror = () => reject(new Error(`the columns file ${url} could not be loaded`));
    xhr.send();
  });
}
