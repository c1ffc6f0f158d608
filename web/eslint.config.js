// ESLint's recommended rules. The adapter runs in the page; the tests, benchmarks and scripts
// run in node and hand functions to the page, so they see both sets of globals.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  { files: ['src/**/*.js'], languageOptions: { globals: globals.browser } },
  {
    files: ['*.js', '*.mjs', 'test/**', 'bench/**', 'scripts/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser, $: 'readonly' } },
  },
];
