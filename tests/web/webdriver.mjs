// A small WebDriver client for Debian's chromedriver driving Debian's chromium: sessions, navigation,
// scripts, touch taps, screenshots and the browser's console. Nothing is downloaded; every address is
// loopback.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {namedPort, waitFor} from './processes.mjs';

// The exit status of a browser test that could not run at all (ctest's SKIP_RETURN_CODE).
export const SKIPPED = 77;

// The flags every run of the browser gets; as root it also needs --no-sandbox. English, as the desktop
// pictures a test compares with are taken in English.
export function chromiumArgs(profile, {width, height, ratio}) {
  const args = ['--headless', '--lang=en-US', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                '--window-size=' + width + ',' + height, '--force-device-scale-factor=' + ratio,
                '--autoplay-policy=no-user-gesture-required', '--hide-scrollbars', '--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// Why chromium cannot start here at all (a headless page load of a blank page fails), or '' when it can:
// only then is a browser test skipped rather than failed.
export function browserCannotRun() {
  for (const program of ['chromium', 'chromedriver']) {
    const found = spawnSync(program, ['--version'], {encoding: 'utf8', timeout: 30000});
    if (found.error || found.status !== 0)
      return program + ' is missing or broken (tools/setup.sh installs it): ' + (found.error ? found.error.message : found.stderr);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-probe-'));
  try {
    const probe = spawnSync('chromium', [...chromiumArgs(profile, {width: 100, height: 100, ratio: 1}), '--dump-dom',
                                         'data:text/html,<p>ok</p>'], {encoding: 'utf8', timeout: 60000});
    if (probe.error || !/<p>ok<\/p>/.test(probe.stdout || ''))
      return 'chromium cannot load a page here: ' + (probe.error ? probe.error.message : (probe.stderr || '').trim().slice(-600));
    return '';
  } finally {
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

export class Browser {
  // `storage: false` starts a browser that refuses the page any storage, as private browsing may.
  static async start({width = 390, height = 844, ratio = 3, mobile = true, storage = true} = {}) {
    const browser = await Browser.startDriver();
    browser.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-chromium-'));
    const options = {binary: '/usr/bin/chromium', args: chromiumArgs(browser.profile, {width, height, ratio})};
    if (mobile) options.mobileEmulation = {deviceMetrics: {width, height, pixelRatio: ratio, touch: true}};
    if (!storage) options.prefs = {'profile.default_content_setting_values.cookies': 2};
    const session = await browser.call('POST', '/session', {
      capabilities: {alwaysMatch: {browserName: 'chrome', 'goog:chromeOptions': options,
                                   'goog:loggingPrefs': {browser: 'ALL'}}},
    });
    if (!session.value || !session.value.sessionId) throw new Error('no browser session: ' + JSON.stringify(session));
    browser.session = '/session/' + session.value.sessionId;
    browser.capabilities = session.value.capabilities || {};
    return browser;
  }

  // chromedriver chooses its own port and names it.
  static async startDriver() {
    const driver = spawn('chromedriver', ['--port=0', '--allowed-ips=127.0.0.1'], {stdio: ['ignore', 'pipe', 'pipe']});
    const port = await namedPort(driver, 'chromedriver', /started successfully on port (\d+)/).catch((e) => {
      driver.kill();
      throw e;
    });
    const browser = new Browser(driver, 'http://127.0.0.1:' + port);
    await waitFor('chromedriver', () => browser.call('GET', '/status').then((s) => s.value && s.value.ready, () => false),
                  {timeoutMs: 10000});
    return browser;
  }

  constructor(driver, base) {
    this.driver = driver;
    this.base = base;
    this.session = null;
  }

  async call(method, route, body) {
    const reply = await fetch(this.base + route, {
      method, headers: {'Content-Type': 'application/json'}, body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(60000),
    });
    const json = await reply.json();
    if (json.value && json.value.error) throw new Error(method + ' ' + route + ': ' + json.value.message);
    return json;
  }

  async open(url) { await this.call('POST', this.session + '/url', {url}); }

  async run(script, ...args) {
    return (await this.call('POST', this.session + '/execute/sync', {script, args})).value;
  }

  async runAsync(script, ...args) {
    return (await this.call('POST', this.session + '/execute/async', {script, args})).value;
  }

  // A finger down and up at a point of the page, in CSS pixels, through the browser's own input.
  async tap(x, y) {
    await this.call('POST', this.session + '/actions', {
      actions: [{type: 'pointer', id: 'finger', parameters: {pointerType: 'touch'},
                 actions: [{type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y)},
                           {type: 'pointerDown', button: 0}, {type: 'pause', duration: 40},
                           {type: 'pointerUp', button: 0}]}],
    });
  }

  async screenshot(file) {
    const png = (await this.call('GET', this.session + '/screenshot')).value;
    fs.writeFileSync(file, Buffer.from(png, 'base64'));
  }

  async consoleLines() {
    try {
      return (await this.call('POST', this.session + '/se/log', {type: 'browser'})).value.map((e) => e.message);
    } catch {
      return [];
    }
  }

  async close() {
    if (this.session) await this.call('DELETE', this.session).catch(() => {});
    this.session = null;
    this.driver.kill();
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}
