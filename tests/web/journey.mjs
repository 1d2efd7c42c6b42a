// The web game in a real browser: Debian's chromium, headless, at a phone's size, loads the game from a
// lumora-server started here on a free loopback port, signs in as a new player, plays the guided first
// match by tapping the called numbers, and reaches the results and the island. On the way it checks the
// server's refusals of paths outside the web folder, and compares the card choice a new player first
// sees with the desktop renderer's picture of the same frame (same virtual time) from `lumora --headless`.
//
//   node journey.mjs --server PATH --lumora PATH --site DIR --out DIR
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {comparePngs} from './pixels.mjs';
import {Browser, freePort, waitFor} from './webdriver.mjs';

const DT = 1 / 60;
// The browser and the desktop draw text with different rasterisers (Skia and FreeType), so edges of
// glyphs and shapes differ by a few levels; a wrong layout, colour or missing element moves far more.
export const TOLERANCE = {channel: 64, share: 0.03};

function args() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) out[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const key of ['server', 'lumora', 'site', 'out'])
    if (!out[key]) throw new Error('missing --' + key);
  return out;
}

const began = Date.now();
function log(...parts) { console.log('[journey ' + ((Date.now() - began) / 1000).toFixed(1) + ' s]', ...parts); }

async function startServer(binary, site, dataDir) {
  const port = await freePort();
  const server = spawn(binary, ['--listen', '127.0.0.1:' + port, '--db', path.join(dataDir, 'server.db')], {
    env: {...process.env, LUMORA_WEB_ROOT: site}, stdio: ['ignore', 'ignore', 'inherit'],
  });
  const base = 'http://127.0.0.1:' + port;
  await waitFor('lumora-server', () => fetch(base + '/healthz').then((r) => r.ok, () => false));
  return {server, base};
}

// Requests the browser would never send as they stand (it normalises "..") go out on a raw socket.
async function rawStatus(base, target) {
  const {hostname, port} = new URL(base);
  const net = await import('node:net');
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), hostname, () => {
      socket.write('GET ' + target + ' HTTP/1.1\r\nHost: ' + hostname + '\r\nConnection: close\r\n\r\n');
    });
    let reply = '';
    socket.setTimeout(5000, () => socket.destroy(new Error('no answer for ' + target)));
    socket.on('data', (d) => (reply += d));
    socket.on('end', () => resolve(Number(reply.split(' ')[1])));
    socket.on('error', reject);
  });
}

async function checkRefusals(base) {
  for (const target of ['/../server.db', '/%2e%2e/%2e%2e/etc/passwd', '/fonts/..%2f..%2fserver.db', '//etc/passwd',
                        '/fonts/%5c..%5cserver.db', '/.hidden']) {
    const status = await rawStatus(base, target);
    if (status === 200) throw new Error('the server served ' + target);
  }
  const page = await fetch(base + '/', {headers: {'Accept-Encoding': 'br'}});
  if (!page.ok || !page.headers.get('content-type').startsWith('text/html')) throw new Error('no page at /');
  const wasm = await fetch(base + '/lumora.wasm', {headers: {'Accept-Encoding': 'br, gzip'}});
  if (wasm.headers.get('content-type') !== 'application/wasm') throw new Error('lumora.wasm has the wrong type');
  log('the server serves the game at / and refuses paths outside its folder');
}

class Game {
  constructor(browser) { this.browser = browser; }

  ask(question) { return this.browser.run('return LumoraPage.ask(arguments[0])', question); }
  step(frames, scene) { return this.browser.run('return LumoraPage.step(arguments[0], arguments[1], arguments[2])', frames, DT, scene); }
  async scene() { return (await this.ask({q: 'scene'})).scene; }

  async untilScene(name, seconds) {
    for (let frames = 0; frames < seconds / DT; frames += 30) {
      if ((await this.step(30, name)) < 30 || (await this.scene()) === name) return;
      await new Promise((r) => setTimeout(r, 5));  // lets replies and taps in
    }
    throw new Error('never reached ' + name + '; still on ' + (await this.scene()));
  }

  // A touch on the centre of a node, through the browser's input.
  async tapAt(node) {
    const [x, y] = await this.browser.run('return LumoraPage.toPage(arguments[0], arguments[1])', node.x, node.y);
    await this.browser.tap(x, y);
    await this.step(2);
  }

  // The canvas's own pixels: with the clock stepped by hand the browser may not have shown the last
  // frame yet, so its screenshot would lag behind.
  async canvasPicture(file) {
    const url = await this.browser.run('return document.getElementById("game").toDataURL("image/png")');
    fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
  }

  // Advances the virtual clock in short runs, letting replies and touches in between them.
  async wait(frames) {
    for (let done = 0; done < frames; done += 10) {
      await this.step(Math.min(10, frames - done));
      await new Promise((r) => setTimeout(r, 2));
    }
  }

  // Taps a node once it shows, waiting up to `seconds` of game time for it.
  async tap(nodePath, seconds = 10) {
    let node = null;
    for (let frames = 0; frames < seconds / DT; frames += 10) {
      node = await this.ask({q: 'node', path: nodePath});
      if (node.found && node.visible) return this.tapAt(node);
      await this.wait(10);
    }
    throw new Error('no ' + nodePath + ' to tap on ' + (await this.scene()) + ': ' + JSON.stringify(node));
  }
}

// One call a turn: a few frames, then what the screen asks for.
const LOOK = `LumoraPage.step(arguments[0], arguments[1]);
  const daub = LumoraPage.ask({q: 'daubable'});
  return {scene: LumoraPage.ask({q: 'scene'}).scene,
          windows: LumoraPage.ask({q: 'buttons', path: 'TutorialGroup'}).buttons,
          cells: daub.cells || [], daubed: daub.daubed || 0};`;

async function playGuidedMatch(game) {
  const taps = new Map();  // cell path -> taps so far; a cell the guide is not pointing at yet may wait
  let daubed = 0;
  for (let turn = 0; turn < 200 / (DT * 15); ++turn) {
    const look = await game.browser.run(LOOK, 15, DT);
    if (look.scene !== 'Game1Carton') break;
    daubed = Math.max(daubed, look.daubed);
    // Tutorial pages stop the match until pressed.
    if (look.windows.length > 0) {
      await game.tapAt(look.windows[0]);
      continue;
    }
    for (const cell of look.cells) {
      const count = taps.get(cell.path) || 0;
      if (count >= 3) continue;
      taps.set(cell.path, count + 1);
      await game.tapAt(cell);
    }
    await new Promise((r) => setTimeout(r, 2));  // lets the replies in
  }
  if (daubed < 5) throw new Error('only ' + daubed + ' called numbers were daubed');
  log('daubed ' + daubed + ' called numbers');
}

async function leaveResults(game) {
  for (let tries = 0; tries < 60 && (await game.scene()) === 'ResultadosNew'; ++tries) {
    const buttons = (await game.ask({q: 'buttons', path: ''})).buttons;
    const names = buttons.map((b) => b.path.split('/').pop());
    const pick = ['continuar', 'confirmar', 'cerrarButton'].map((n) => buttons[names.indexOf(n)]).find(Boolean);
    if (pick) await game.tapAt(pick);
    await game.wait(30);
  }
}

// The desktop renderer's picture of the same frame: the same journey headless, to the same moment.
function desktopPicture(lumora, base, out) {
  const script = path.join(out, 'first-match.script');
  fs.writeFileSync(script, ['until-scene Modalidad 30', 'wait 1', 'screenshot desktop-card-choice', ''].join('\n'));
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-desktop-'));
  const run = spawnSync(lumora, ['--headless', '--script', script, '--screenshots', out, '--data', data,
                                 '--server', base], {stdio: 'inherit', env: {...process.env, LANG: 'en_US.UTF-8'}});
  fs.rmSync(data, {recursive: true, force: true});
  if (run.status !== 0) throw new Error('lumora --headless ended with ' + run.status);
  return path.join(out, 'desktop-card-choice.png');
}

async function journey(options, base) {
  // 360 x 640 CSS pixels at a ratio of 3: the 1080 x 1920 canvas fills the screenshot exactly, as the
  // desktop's picture does.
  const browser = await Browser.start({width: 360, height: 640, ratio: 3});
  try {
    await browser.open(base + '/?manual-clock');
    await waitFor('the game to start', () => browser.run('return typeof LumoraPage !== "undefined" && LumoraPage.ready()'));
    const game = new Game(browser);
    await game.untilScene('Modalidad', 30);
    await game.step(60);
    const browserShot = path.join(options.out, 'browser-card-choice.png');
    await game.canvasPicture(browserShot);
    log('signed in as a new player; the card choice is showing');
    await game.tap('cartonesObject/carton1/cartonBoton1');
    await game.wait(60);
    await game.tap('modalidadObject/modalidades/modalidad0/botonPlay');
    await game.untilScene('BuscarRival', 10);
    await game.wait(240);
    await game.tap('continuar');
    await game.untilScene('Game1Carton', 30);
    await game.wait(120);
    await game.canvasPicture(path.join(options.out, 'browser-first-match.png'));
    await playGuidedMatch(game);
    await game.untilScene('ResultadosNew', 60);
    await game.wait(180);
    await game.canvasPicture(path.join(options.out, 'browser-results.png'));
    log('the match ended on the results');
    await leaveResults(game);
    await game.untilScene('Isla1_3D', 30);
    await game.wait(120);
    await game.canvasPicture(path.join(options.out, 'browser-island.png'));
    log('back on the island');
    const errors = (await browser.consoleLines()).filter((l) => /Uncaught|RuntimeError|Aborted/.test(l));
    if (errors.length) throw new Error('the page reported errors:\n' + errors.join('\n'));
    return browserShot;
  } finally {
    await browser.close();
  }
}

async function main() {
  const options = args();
  fs.mkdirSync(options.out, {recursive: true});
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-web-'));
  const {server, base} = await startServer(options.server, options.site, data);
  try {
    await checkRefusals(base);
    const browserShot = await journey(options, base);
    const desktopShot = desktopPicture(options.lumora, base, options.out);
    const diff = comparePngs(browserShot, desktopShot, TOLERANCE.channel);
    log('card choice, browser against desktop: ' + (100 * diff.share).toFixed(2) + '% of pixels differ by more than ' +
        TOLERANCE.channel + ' levels (tolerance ' + 100 * TOLERANCE.share + '%)');
    if (diff.share > TOLERANCE.share) throw new Error('the browser\'s frame differs from the desktop\'s');
    console.log('1 passed, 0 failed');
  } finally {
    server.kill();
    fs.rmSync(data, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error('[journey] ' + (e.stack || e.message));
  console.log('0 passed, 1 failed');
  process.exit(1);
});
