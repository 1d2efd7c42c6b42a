// Assembles the web game's site: the page and its scripts, the compiled game, the fonts, the sounds and
// voices (Ogg Vorbis, made from the generated WAV files with sox), the clip table, the icons, the
// offline list of the service worker, and a gzip and a brotli copy of every file that compresses.
//
//   node make_site.mjs --out DIR --page DIR --game DIR --fonts DIR --sounds DIR
import {spawn} from 'node:child_process';
import {createHash} from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {drawIcon, encodePng} from './icon.mjs';
import {listFiles} from './site_files.mjs';

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || argv[i + 1] === undefined) throw new Error('usage: --out DIR --page DIR ...');
    args[argv[i].slice(2)] = argv[i + 1];
  }
  for (const key of ['out', 'page', 'game', 'fonts', 'sounds'])
    if (!args[key]) throw new Error('missing --' + key);
  return args;
}

function copy(from, to) {
  fs.mkdirSync(path.dirname(to), {recursive: true});
  fs.copyFileSync(from, to);
}

function newer(source, target) {
  try {
    return fs.statSync(source).mtimeMs > fs.statSync(target).mtimeMs;
  } catch {
    return true;
  }
}

// Seconds of sound in a PCM WAV file, from its header.
function wavLength(file) {
  const data = fs.readFileSync(file);
  if (data.toString('ascii', 0, 4) !== 'RIFF' || data.toString('ascii', 8, 12) !== 'WAVE') return 0;
  let byteRate = 0;
  for (let at = 12; at + 8 <= data.length;) {
    const id = data.toString('ascii', at, at + 4), size = data.readUInt32LE(at + 4);
    if (id === 'fmt ') byteRate = data.readUInt32LE(at + 16);
    if (id === 'data') return byteRate > 0 ? size / byteRate : 0;
    at += 8 + size + (size & 1);
  }
  return 0;
}

function run(command, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, {stdio: ['ignore', 'ignore', 'pipe']});
    let errors = '';
    child.stderr.on('data', (d) => (errors += d));
    child.on('error', reject);
    child.on('close', (code) => (code === 0 ? resolve() : reject(new Error(command + ' failed: ' + errors))));
  });
}

// Each WAV clip as Ogg Vorbis (a tenth of the size), two encoders at a time.
async function encodeClips(soundsRoot, out) {
  const table = {};
  const jobs = [];
  for (const folder of ['sounds', 'voices']) {
    const dir = path.join(soundsRoot, folder);
    if (!fs.existsSync(dir)) {
      console.warn('make_site: no ' + dir + '; the web game will be silent');
      continue;
    }
    for (const name of fs.readdirSync(dir).sort()) {
      if (!name.endsWith('.wav')) continue;
      const clip = folder + '/' + name.slice(0, -4);
      const source = path.join(dir, name), target = path.join(out, 'audio', clip + '.ogg');
      table[clip] = {file: 'audio/' + clip + '.ogg', length: Math.round(wavLength(source) * 1000) / 1000};
      if (newer(source, target)) jobs.push([source, target]);
    }
  }
  fs.mkdirSync(path.join(out, 'audio', 'sounds'), {recursive: true});
  fs.mkdirSync(path.join(out, 'audio', 'voices'), {recursive: true});
  const workers = Array.from({length: 2}, async () => {
    for (let job; (job = jobs.shift());) await run('sox', [job[0], '-C', '2', job[1]]);
  });
  await Promise.all(workers);
  fs.writeFileSync(path.join(out, 'clips.json'), JSON.stringify(table));
  return table;
}

function writeIcons(out) {
  for (const size of [180, 192, 512]) {
    fs.mkdirSync(path.join(out, 'icons'), {recursive: true});
    fs.writeFileSync(path.join(out, 'icons', 'icon-' + size + '.png'), encodePng(size, size, drawIcon(size)));
  }
}

const COMPRESSIBLE = /\.(html|js|mjs|wasm|json|webmanifest|css|svg|ttf|txt)$/;

function compress(out, files) {
  for (const file of files) {
    if (!COMPRESSIBLE.test(file)) continue;
    const full = path.join(out, file);
    const data = fs.readFileSync(full);
    fs.writeFileSync(full + '.gz', zlib.gzipSync(data, {level: 9}));
    fs.writeFileSync(full + '.br', zlib.brotliCompressSync(data, {
      params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length},
    }));
  }
}

// The service worker keeps every file but the caller's voices of the languages not yet chosen; its
// version changes with any file, so a new build replaces the old cache.
function writeServiceWorker(args, files) {
  const hash = createHash('sha256');
  for (const file of files) hash.update(file).update(fs.readFileSync(path.join(args.out, file)));
  const keep = files.filter((f) => f !== 'sw.js' && !/^audio\/voices\/.*(Aleman|English|Frances|Italiano|Japones|Portugues)/.test(f));
  const template = fs.readFileSync(path.join(args.page, 'sw.js'), 'utf8');
  const text = template.replace('__VERSION__', hash.digest('hex').slice(0, 16))
                   .replace('__FILES__', JSON.stringify(['./', ...keep], null, 0));
  fs.writeFileSync(path.join(args.out, 'sw.js'), text);
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  fs.mkdirSync(args.out, {recursive: true});
  for (const name of fs.readdirSync(args.page))
    if (name !== 'sw.js') copy(path.join(args.page, name), path.join(args.out, name));
  for (const name of ['lumora.js', 'lumora.wasm']) copy(path.join(args.game, name), path.join(args.out, name));
  for (const name of fs.readdirSync(args.fonts))
    if (/\.(ttf|txt)$/.test(name)) copy(path.join(args.fonts, name), path.join(args.out, 'fonts', name));
  await encodeClips(args.sounds, args.out);
  writeIcons(args.out);
  const files = listFiles(args.out).filter((f) => f !== 'sw.js');
  writeServiceWorker(args, files);
  compress(args.out, [...files, 'sw.js']);
  console.log('make_site: ' + files.length + ' files in ' + args.out);
}

main().catch((e) => {
  console.error('make_site: ' + e.message);
  process.exit(1);
});
