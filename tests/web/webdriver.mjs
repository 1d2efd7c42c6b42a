// A small WebDriver client for Debian's chromedriver driving Debian's chromium: sessions, navigation,
// scripts, touch taps, screenshots and the browser's console. Nothing is downloaded; every address is
// loopback.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

export async function waitFor(what, test, {timeoutMs = 20000, everyMs = 100} = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, everyMs));
  }
}

// The flags every run of the browser gets; as root it also needs --no-sandbox.
export function chromiumArgs(profile, {width, height, ratio}) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                '--window-size=' + width + ',' + height, '--force-device-scale-factor=' + ratio,
                '--autoplay-policy=no-user-gesture-required', '--hide-scrollbars', '--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

export class Browser {
  static async start({width = 390, height = 844, ratio = 3, mobile = true} = {}) {
    const browser = await Browser.startDriver();
    browser.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-chromium-'));
    const options = {binary: '/usr/bin/chromium', args: chromiumArgs(browser.profile, {width, height, ratio})};
    if (mobile) options.mobileEmulation = {deviceMetrics: {width, height, pixelRatio: ratio, touch: true}};
    const session = await browser.call('POST', '/session', {
      capabilities: {alwaysMatch: {browserName: 'chrome', 'goog:chromeOptions': options,
                                   'goog:loggingPrefs': {browser: 'ALL'}}},
    });
    if (!session.value || !session.value.sessionId) throw new Error('no browser session: ' + JSON.stringify(session));
    browser.session = '/session/' + session.value.sessionId;
    return browser;
  }

  // chromedriver listens on IPv4 and IPv6 and gives up when either port is taken: a few ports are tried.
  static async startDriver() {
    for (let attempt = 0; attempt < 5; ++attempt) {
      const port = await freePort();
      const driver = spawn('chromedriver', ['--port=' + port, '--allowed-ips=127.0.0.1'], {stdio: ['ignore', 'ignore', 'inherit']});
      let exited = false;
      driver.on('exit', () => (exited = true));
      const browser = new Browser(driver, 'http://127.0.0.1:' + port);
      const ready = await waitFor('chromedriver', async () => exited ||
          (await browser.call('GET', '/status').then((s) => s.value && s.value.ready, () => false)),
          {timeoutMs: 10000}).catch(() => false);
      if (ready && !exited) return browser;
      driver.kill();
    }
    throw new Error('chromedriver did not start');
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
