// The web game in a real browser against what goes wrong on a phone: the game server stops answering
// once the page is loaded, or answers garbage: the loading screen's "no connection" notice shows and its
// retry asks again (and goes on to the card choice once the server is back); the browser refuses the page
// any storage, as private browsing may: the game still plays, and the page says progress is not kept.
//
//   node bad_input.mjs --server PATH --site DIR
// Ends with 77 (skipped) only when the browser cannot run on this machine at all.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import {withGame} from './game.mjs';
import {startGameServer} from './processes.mjs';
import {browserCannotRun, SKIPPED} from './webdriver.mjs';

const NOTICE = 'SinConexion/Panel/Reintentar';
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
               '.ttf': 'font/ttf', '.png': 'image/png', '.ogg': 'audio/ogg', '.webmanifest': 'application/manifest+json'};

function args() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) out[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const key of ['server', 'site']) if (!out[key]) throw new Error('missing --' + key);
  return out;
}

const began = Date.now();
function log(...parts) { console.log('[bad input ' + ((Date.now() - began) / 1000).toFixed(1) + ' s]', ...parts); }

// Frames until the "no connection" notice shows, up to `seconds` of game time.
async function untilNotice(game, seconds) {
  for (let frames = 0; frames < seconds * 60; frames += 30) {
    if (await game.visible(NOTICE)) {
      const title = await game.ask({q: 'node', path: 'SinConexion/Panel/Titulo'});
      if (!title.text || title.text.startsWith('TranslationKey')) throw new Error('the notice has no text: ' + title.text);
      return title.text;
    }
    await game.frames(30);
  }
  throw new Error('no "no connection" notice after ' + seconds + ' s; on ' + (await game.scene()));
}

async function serverGone(options, data) {
  const first = await startGameServer({binary: options.server, site: options.site, dataDir: data});
  let second = null;
  try {
    await withGame(first.base, {}, async (game, browser) => {
      await first.stop();  // the page is loaded; its first request will find no one
      const title = await untilNotice(game, 60);
      second = await startGameServer({binary: options.server, site: options.site, dataDir: data, port: first.port});
      await game.tap(NOTICE);
      await game.untilScene('Modalidad', 30);
      log('server gone: "' + title + '" shown; its retry went on to the card choice once the server was back');
    });
  } finally {
    await first.stop();
    if (second) await second.stop();
  }
}

// The site's own files, and garbage for everything else the game asks.
function garbageServer(site) {
  let asked = 0;
  const server = http.createServer((request, reply) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(site, pathname === '/' ? 'index.html' : pathname);
    if (file.startsWith(site + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile()) {
      reply.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
      fs.createReadStream(file).pipe(reply);
      return;
    }
    ++asked;
    reply.writeHead(200, {'Content-Type': 'application/json'});
    reply.end('<html>{"status": tru');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    base: 'http://127.0.0.1:' + server.address().port, asked: () => asked,
    stop: () => new Promise((r) => server.close(r)),
  })));
}

async function serverGarbage(options) {
  const server = await garbageServer(path.resolve(options.site));
  try {
    await withGame(server.base, {}, async (game, browser) => {
      await untilNotice(game, 60);
      const before = server.asked();
      await game.tap(NOTICE);
      await untilNotice(game, 60);
      if (server.asked() <= before) throw new Error('the retry sent nothing');
      log('garbage: the notice shown, and its retry asked again (' + (server.asked() - before) + ' requests)');
    });
  } finally {
    await server.stop();
  }
}

async function noStorage(options, data) {
  const server = await startGameServer({binary: options.server, site: options.site, dataDir: data});
  try {
    await withGame(server.base, {storage: false}, async (game, browser) => {
      const unkept = await browser.run('const n = document.getElementById("unkept"); return n.hidden ? "" : n.textContent');
      if (!unkept) throw new Error('the page does not say that progress is not kept');
      await game.untilScene('Modalidad', 30);
      await game.tap('cartonesObject/carton1/cartonBoton1');
      await game.tap('modalidadObject/modalidades/modalidad0/botonPlay');
      await game.untilScene('BuscarRival', 10);
      await game.tap('continuar', 10);
      await game.untilScene('Game1Carton', 30);
      await game.wait(240);
      log('no storage: "' + unkept + '" shown, and the first match is being played');
    });
  } finally {
    await server.stop();
  }
}

async function main() {
  const options = args();
  const cannot = browserCannotRun();
  if (cannot) {
    console.log('web_bad_input skipped: ' + cannot);
    process.exit(SKIPPED);
  }
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-web-bad-'));
  try {
    await serverGone(options, path.join(data, 'gone'));
    await serverGarbage(options);
    await noStorage(options, path.join(data, 'storage'));
    console.log('3 passed, 0 failed');
  } finally {
    fs.rmSync(data, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error('[bad input] ' + (e.stack || e.message));
  console.log('0 passed, 1 failed');
  process.exit(1);
});
