// The web game's figures in a real browser (Debian's chromium, headless, everything on loopback), printed
// as one JSON object:
//  - the busiest match screen: the game's own bot plays a whole three-card match in a page opened with
//    "?timings&bot", its canvas 1080 x 1920 pixels (360 x 640 CSS pixels at a ratio of 3); each frame's
//    logic, draw list and drawing, until the canvas holds its pixels, from the first ball to the end;
//  - navigation to the first island frame, for the same player coming back (the page's files in the
//    browser's cache, the game server's answers over loopback), over several page loads;
//  - the download of the game as served (brotli where the server has it), with the caller's clips of
//    one language, and of the whole site.
//
//   node bench/web/web_bench.mjs --server PATH --site DIR [--loads N] [--page-flags FLAGS]
// (FLAGS: more of the page's address, e.g. "&backdrop=0" to draw the screen beneath a window command by
// command, for comparison.)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {startGameServer, waitFor} from '../../tests/web/processes.mjs';
import {listFiles} from '../../backends/web/tools/site_files.mjs';
import {Browser} from '../../tests/web/webdriver.mjs';

const argv = process.argv.slice(2), args = {loads: '7', 'page-flags': ''};
for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
for (const key of ['server', 'site']) if (!args[key]) throw new Error('missing --' + key);

const timings = () => 'return window.lumoraTimings || null';

async function busiestMatch(browser, base) {
  await browser.open(base + '/?timings&bot' + args['page-flags']);
  const done = await waitFor('the bot\'s three-card match', async () => {
    const t = await browser.run(timings());
    return t && t.matches.find((m) => m.cards === 3 && m.ended);
  }, {timeoutMs: 300000, everyMs: 1000});
  return done;
}

// What the match's frames drew, from the page's record: the means over all frames and over the slow
// ones, and the slowest few in full, so a budget missed says where the time went.
async function frameSummary(browser) {
  const frames = await browser.run('return LumoraPage.recordedFrames()');
  const keys = ['totalMs', 'gameMs', 'issueMs', 'pageMs', 'commands', 'shapes', 'shadowed', 'kept', 'pictures',
                'moved', 'texts', 'runs', 'keptRuns', 'outlined', 'clips', 'layer', 'still', 'areas', 'areaPixels'];
  const mean = (list) => Object.fromEntries(keys.map((k) => [k, list.length ?
    Math.round(100 * list.reduce((sum, f) => sum + (f[k] || 0), 0) / list.length) / 100 : 0]));
  const slow = frames.filter((f) => f.totalMs > 16);
  const byKind = (list) => ({whole: list.filter((f) => f.whole).length, inParts: list.filter((f) => !f.whole).length});
  return {
    recorded: frames.length, all: mean(frames), slow: {...byKind(slow), ...mean(slow)},
    whole: mean(frames.filter((f) => f.whole)), inParts: mean(frames.filter((f) => !f.whole)),
    slowest: [...frames].sort((a, b) => b.totalMs - a.totalMs).slice(0, 8),
  };
}

async function firstIsland(browser, base, loads) {
  const runs = [];
  for (let i = 0; i < loads; ++i) {
    await browser.open(base + '/?timings');
    const t = await waitFor('the first island frame', async () => {
      const seen = await browser.run(timings());
      return seen && seen.firstIslandMs !== null ? seen : null;
    }, {timeoutMs: 60000, everyMs: 20});
    runs.push(Math.round(t.firstIslandMs));
  }
  return runs;
}

// The bytes a browser downloads for `file`: its brotli copy where there is one.
function servedBytes(site, file) {
  const full = path.join(site, file);
  return fs.existsSync(full + '.br') ? fs.statSync(full + '.br').size : fs.statSync(full).size;
}

// The offline list of the service worker is exactly what a first visit fetches: every file but the
// caller's voices of the languages not chosen.
function downloadSizes(site) {
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const listed = JSON.parse(/const FILES = (\[.*?\]);/s.exec(worker)[1]).filter((f) => f !== './');
  const mb = (files) => files.reduce((sum, f) => sum + servedBytes(site, f), 0) / 1e6;
  const game = ['lumora.wasm', 'lumora.js'];
  return {oneLanguageMB: mb([...listed, 'sw.js']), allLanguagesMB: mb(listFiles(site)), gameMB: mb(game)};
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const site = path.resolve(args.site);
const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-web-bench-'));
const server = await startGameServer({binary: args.server, site, dataDir: data});
const browser = await Browser.start({width: 360, height: 640, ratio: 3});
try {
  const loadBefore = os.loadavg()[0];
  const match = await busiestMatch(browser, server.base);
  const frames = await frameSummary(browser);
  const islands = await firstIsland(browser, server.base, Number(args.loads));
  const canvas = await browser.run('const c = document.getElementById("game"); return [c.width, c.height]');
  console.log(JSON.stringify({
    match, frames, canvas, firstIslandMs: islands, firstIslandMedianMs: median(islands), download: downloadSizes(site),
    load: [loadBefore, os.loadavg()[0]].map((l) => Math.round(l * 10) / 10),
    chromium: browser.capabilities.browserVersion || null,
  }));
} finally {
  await browser.close();
  await server.stop();
  fs.rmSync(data, {recursive: true, force: true});
}
