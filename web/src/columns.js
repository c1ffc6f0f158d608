// The readings as two binary columns beside the page instead of a literal in its script:
// the series' data is then { tarnwickColumns: "name" }, and the file of that name, relative
// to the page, holds n little-endian doubles of times (ms, UTC) followed by n of values.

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

/** Times and values from a columns file's bytes; throws when it is not a whole number of readings. */
export function parseColumns(buffer, name = 'the columns file') {
  const size = buffer.byteLength;
  if (size % 16 !== 0) {
    throw new Error(`${name} holds ${size} bytes, which is not a whole number of readings of 16 bytes`);
  }
  const n = size / 16;
  if (littleEndian) return { t: new Float64Array(buffer, 0, n), v: new Float64Array(buffer, n * 8, n) };
  const view = new DataView(buffer);
  const t = new Float64Array(n);
  const v = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    t[i] = view.getFloat64(i * 8, true);
    v[i] = view.getFloat64((n + i) * 8, true);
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
