// A page folder and a headless browser for the tests of a file or of one describe: made before
// its tests, closed and removed after them.
import { after, before } from 'node:test';
import { PageFolder, launchBrowser } from './chart-page.mjs';

/**
 * Registers the hooks in the suite being defined and returns the object they fill: `folder`,
 * `browser` and, with `serve`, `base` (the folder's http URL). Read them once the tests run.
 * `prepare(session)` then writes the pages the tests share (a file's own top-level hooks run
 * at once, not after this one).
 */
export function pageSession({ serve = false, prepare } = {}) {
  const session = {};
  before(async () => {
    session.folder = await PageFolder.create();
    if (serve) session.base = await session.folder.serve();
    session.browser = await launchBrowser();
    await prepare?.(session);
  });
  after(async () => {
    await session.browser?.close();
    await session.folder?.remove();
  });
  return session;
}
