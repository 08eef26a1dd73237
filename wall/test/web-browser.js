// Headless Chromium for the guest page tests (playwright-core drives the installed browser).
import fs from 'node:fs';
import { tempDir } from './helpers.js';

export const CHROMIUM = process.env.TAVRO_CHROMIUM || '/usr/bin/chromium';
const ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

/** playwright-core's chromium, or null when it or the browser is missing (the test then skips). */
export async function browserKit() {
  if (!fs.existsSync(CHROMIUM)) return null;
  try {
    return (await import('playwright-core')).chromium;
  } catch {
    return null;
  }
}

/** A browser with a fresh profile folder; t.after closes it and removes the folder. */
export async function openBrowser(t, chromium, viewport = { width: 390, height: 844 }) {
  const profile = tempDir('tavro-chromium-');
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, timeout: 60_000, viewport, args: ARGS,
  });
  t.after(async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  return browser;
}

/** A page that records script errors into page.errors. */
export async function newPage(browser) {
  const page = browser.pages()[0] ?? await browser.newPage();
  page.setDefaultTimeout(60_000);
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) page.errors.push(m.text()); });
  return page;
}

export async function until(fn, what, ms = 60_000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
