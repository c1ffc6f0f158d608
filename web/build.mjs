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

// uPlot builds an Intl number and date formatter when its module loads; the first Intl object
// of a page costs tens of milliseconds (ICU data), yet our axes and tooltip format their own
// texts and never call them. Make both lazy. Fails loudly if a new uPlot reads differently.
const lazyIntl = {
  name: 'uplot-lazy-intl',
  setup(b) {
    b.onLoad({ filter: /[\\/]uplot[\\/]dist[\\/]uPlot\.esm\.js$/ }, async (args) => {
      let code = await readFile(args.path, 'utf8');
      const edits = [
        [
          "const numFormatter = new Intl.NumberFormat(domEnv ? nav.language : 'en-US');",
          "let numFormatterLazy; const numFormatter = { format: (v) => (numFormatterLazy ??= new Intl.NumberFormat(domEnv ? nav.language : 'en-US')).format(v) };",
        ],
        [
          'const localTz = new Intl.DateTimeFormat().resolvedOptions().timeZone;',
          'let localTzLazy; const localTzOf = () => (localTzLazy ??= new Intl.DateTimeFormat().resolvedOptions().timeZone);',
        ],
        ['else if (tz == localTz)', 'else if (tz == localTzOf())'],
      ];
      for (const [from, to] of edits) {
        if (code.split(from).length !== 2) throw new Error(`uPlot source changed; cannot make Intl lazy at: ${from}`);
        code = code.replace(from, to);
      }
      return { contents: code, loader: 'js' };
    });
  },
};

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
  plugins: [lazyIntl],
  logLevel: 'warning',
});
