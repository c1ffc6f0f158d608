// Builds the two script files the chart page loads: jquery.min.js (jQuery 1.8.2,
// minified) and highstock.js (our stock-chart adapter bundled with uPlot).
// Usage: node build.mjs [OUT_DIR]   (default: dist/)
import { build, transform } from 'esbuild';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = resolve(process.argv[2] ?? join(here, 'dist'));
await mkdir(outDir, { recursive: true });

const jquerySource = await readFile(join(here, 'node_modules/jquery/tmp/jquery.js'), 'utf8');
const jquery = await transform(jquerySource, { minify: true, legalComments: 'inline', target: 'es5' });
await writeFile(join(outDir, 'jquery.min.js'), jquery.code);

await build({
  entryPoints: [join(here, 'src/index.js')],
  bundle: true,
  format: 'iife',
  minify: true,
  target: 'es2019',
  legalComments: 'inline',
  outfile: join(outDir, 'highstock.js'),
  // Style sheets come in as text; the bundle adds them to the page itself, since the page
  // only loads the two scripts.
  loader: { '.css': 'text' },
  logLevel: 'warning',
});
