// The web game in a real browser: Debian's chromium, headless, at a phone's size, loads the game from a
// lumora-server started here on a free loopback port, signs in as a new player, plays the guided first
// match by tapping the called numbers, and reaches the results and the island. On the way it checks the
// server's refusals of paths outside the web folder, and compares the card choice a new player first
// sees and the first match with the desktop renderer's pictures of the same frames (same match seed,
// same virtual time) from `lumora --headless` taking the same steps, and, at a tablet's size, that the
// page's drawing of only what changed leaves the pixels a whole frame gives.
//
//   node journey.mjs --server PATH --lumora PATH --site DIR --out DIR
// Ends with 77 (skipped) only when the browser cannot run on this machine at all.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {comparePngs} from './pixels.mjs';
import {DT, withGame} from './game.mjs';
import {startGameServer} from './processes.mjs';
import {browserCannotRun, SKIPPED} from './webdriver.mjs';

// The browser and the desktop draw with different rasterisers (Skia, and FreeType with SDL's triangles),
// so the edges of glyphs and shapes differ: 0.6 % of the card choice's pixels and 0.2 % of the first
// match's differ by more than 64 levels. A missing picture, a wrong colour or a shifted layout moves more:
// the rival's face missing from the match alone is 0.7 %.
export const TOLERANCE = {channel: 64, share: 0.008};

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

// One call a turn: a few frames, then what the screen asks for.
const LOOK = `const step = LumoraPage.step(arguments[0], arguments[1]);
  const daub = LumoraPage.ask({q: 'daubable'});
  return {scene: step.scene, waiting: step.waiting,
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
    await new Promise((r) => setTimeout(r, look.waiting ? 5 : 1));  // lets the replies in
  }
  if (daubed < 5) throw new Error('only ' + daubed + ' called numbers were daubed');
  log('daubed ' + daubed + ' called numbers');
}

// From the results to the island: the results' own buttons, and after a win the rankings they open.
const WAY_OUT = {ResultadosNew: ['continuar', 'confirmar', 'cerrarButton'], Ranking: ['salir']};

async function toTheIsland(game) {
  const seen = [];
  for (let tries = 0; tries < 60; ++tries) {
    const scene = await game.scene();
    if (seen[seen.length - 1] !== scene) seen.push(scene);
    if (scene === 'Isla1_3D') return seen;
    const buttons = (await game.ask({q: 'buttons', path: ''})).buttons;
    const pick = (WAY_OUT[scene] || []).map((n) => buttons.find((b) => b.path.split('/').pop() === n)).find(Boolean);
    if (pick) await game.tapAt(pick);
    await game.wait(30);
  }
  throw new Error('no way to the island: ' + seen.join(' -> '));
}

// The road from sign-in into the guided first match, as headless script lines; the browser takes the
// same steps (`untilScene`, `wait`, `tap`, pictures) so both pictures show the same moment.
const ROAD = [
  ['until-scene', 'Modalidad', 30], ['wait', 1], ['picture', 'card-choice'],
  ['tap', 'cartonesObject/carton1/cartonBoton1'], ['wait', 1], ['tap', 'modalidadObject/modalidades/modalidad0/botonPlay'],
  ['until-scene', 'BuscarRival', 10], ['wait', 4], ['tap', 'continuar'],
  ['until-scene', 'Game1Carton', 30], ['wait', 2], ['picture', 'first-match'],
];
const PICTURES = ROAD.filter((s) => s[0] === 'picture').map((s) => s[1]);

async function browserRoad(game, out) {
  for (const [what, arg, seconds] of ROAD) {
    if (what === 'until-scene') await game.untilScene(arg, seconds);
    else if (what === 'wait') await game.wait(Math.ceil(arg / DT - 1e-9));
    else if (what === 'tap') await game.tap(arg);
    else await game.canvasPicture(path.join(out, 'browser-' + arg + '.png'));
  }
}

// The desktop renderer's pictures of the same frames: the same road headless, against the same server.
function desktopRoad(lumora, base, out) {
  const script = path.join(out, 'first-match.script');
  const lines = ROAD.map(([what, arg, seconds]) => what === 'picture' ? 'screenshot desktop-' + arg
                                                  : [what, arg, seconds].filter((x) => x !== undefined).join(' '));
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-desktop-'));
  const run = spawnSync(lumora, ['--headless', '--script', script, '--screenshots', out, '--data', data,
                                 '--server', base], {stdio: 'inherit', env: {...process.env, LANG: 'en_US.UTF-8'}});
  fs.rmSync(data, {recursive: true, force: true});
  if (run.status !== 0) throw new Error('lumora --headless ended with ' + run.status);
}

// The page draws only what changed since the last frame over the pixels it kept: after frames drawn so,
// the canvas must hold what drawing the same frame whole gives. A stale area (a damage area missed or
// misplaced) leaves whole shapes behind, hundreds of pixels far off; the island's animations leave a
// handful of pixels a few levels off, not yet explained.
const RETAINED = {levels: 2, share: 0.0001, largest: 16};
async function checkRetained(game, where, checked) {
  const r = await game.browser.run('return LumoraPage.checkRetained(arguments[0], arguments[1], arguments[2])', 90, DT,
                                   RETAINED.levels);
  log(where + ': ' + r.inParts + ' frames drawn in parts (' + r.fromBackdrop + ' over the kept bitmap of their still part), then ' + r.differing + ' of ' + r.pixels + ' pixels differ by more than ' +
      RETAINED.levels + ' levels from the frame drawn whole (by ' + r.largest + ' at most' +
      (r.box ? '; within pixels ' + r.box.join(', ') : '') + ')');
  if (r.differing > RETAINED.share * r.pixels || r.largest > RETAINED.largest)
    throw new Error(where + ': the frames drawn in parts left ' + r.differing + ' pixels unlike the whole frame');
  checked.inParts += r.inParts;
}

async function journey(options, base) {
  // 360 x 640 CSS pixels at a ratio of 3: the 1080 x 1920 canvas fills the screenshot exactly, as the
  // desktop's picture does.
  await withGame(base, {width: 360, height: 640, ratio: 3}, async (game, browser) => {
    await browserRoad(game, options.out);
    log('signed in as a new player, chose one card and passed the rival search into the guided match');
    const retained = {inParts: 0};
    await checkRetained(game, 'the first match', retained);
    // Closing the guide's window fades its dimming out over the match, which stands still beneath it:
    // frames drawn over the kept bitmap of the match.
    const guide = await game.browser.run(LOOK, 1, DT);
    if (guide.windows.length > 0) {
      await game.tapAt(guide.windows[0]);
      await checkRetained(game, 'the guide\'s window closing', retained);
    }
    await playGuidedMatch(game);
    await game.untilScene('ResultadosNew', 60);
    await game.wait(180);
    await game.canvasPicture(path.join(options.out, 'browser-results.png'));
    log('the match ended on the results');
    const way = await toTheIsland(game);
    await game.wait(120);
    await game.canvasPicture(path.join(options.out, 'browser-island.png'));
    log('on the island: ' + way.join(' -> '));
    await checkRetained(game, 'the island', retained);
    if (retained.inParts === 0) throw new Error('no frame was drawn in parts: the kept canvas went untested');
    const errors = (await browser.consoleLines()).filter((l) => /Uncaught|RuntimeError|Aborted/.test(l));
    if (errors.length) throw new Error('the page reported errors:\n' + errors.join('\n'));
  });
}

// At a tablet's size the canvas's scale is not whole and its edges fall inside pixels: the card
// choice's animations, drawn in parts there, must still leave what drawing the frame whole gives.
async function retainedAtTabletSize(base, out) {
  await withGame(base, {width: 820, height: 1180, ratio: 2}, async (game) => {
    await game.untilScene('Modalidad', 30);
    await game.wait(60);
    await game.canvasPicture(path.join(out, 'browser-card-choice-tablet.png'));  // its pictures all in
    const retained = {inParts: 0};
    await checkRetained(game, 'the card choice at a tablet\'s size', retained);
    if (retained.inParts === 0) throw new Error('no frame was drawn in parts at the tablet\'s size');
  });
}

function compareWithDesktop(out) {
  const differing = [];
  for (const name of PICTURES) {
    const diff = comparePngs(path.join(out, 'browser-' + name + '.png'), path.join(out, 'desktop-' + name + '.png'),
                             TOLERANCE.channel);
    log(name + ', browser against desktop: ' + (100 * diff.share).toFixed(2) + '% of pixels differ by more than ' +
        TOLERANCE.channel + ' levels (tolerance ' + 100 * TOLERANCE.share + '%)');
    if (diff.share > TOLERANCE.share) differing.push(name);
  }
  if (differing.length) throw new Error('the browser\'s pictures differ from the desktop\'s: ' + differing.join(', '));
}

async function main() {
  const options = args();
  const cannot = browserCannotRun();
  if (cannot) {
    console.log('web_journey skipped: ' + cannot);
    process.exit(SKIPPED);
  }
  fs.mkdirSync(options.out, {recursive: true});
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-web-'));
  const server = await startGameServer({binary: options.server, site: options.site, dataDir: data});
  try {
    await checkRefusals(server.base);
    await journey(options, server.base);
    await retainedAtTabletSize(server.base, options.out);
    desktopRoad(options.lumora, server.base, options.out);
    compareWithDesktop(options.out);
    console.log('1 passed, 0 failed');
  } finally {
    await server.stop();
    fs.rmSync(data, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error('[journey] ' + (e.stack || e.message));
  console.log('0 passed, 1 failed');
  process.exit(1);
});
