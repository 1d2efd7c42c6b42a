// Pictures of the web game at a phone's size (390 x 844 CSS pixels at a ratio of 3) and a tablet's
// (820 x 1180 at 2): the card choice a new player first sees, taken from the canvas's own pixels.
//   node screenshots.mjs --server PATH --site DIR --out DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {startGameServer, waitFor} from './processes.mjs';
import {Browser} from './webdriver.mjs';

const argv = process.argv.slice(2), args = {};
for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];

const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-shots-'));
const server = await startGameServer({binary: args.server, site: args.site, dataDir: data});
try {
  for (const [name, width, height, ratio] of [['web-phone', 390, 844, 3], ['web-tablet', 820, 1180, 2]]) {
    const browser = await Browser.start({width, height, ratio});
    try {
      await browser.open(server.base + '/');
      await waitFor('the card choice', () => browser.run(
          'return typeof LumoraPage !== "undefined" && LumoraPage.ready() && LumoraPage.ask({q: "scene"}).scene === "Modalidad"'));
      await new Promise((r) => setTimeout(r, 1500));
      const url = await browser.run('return document.getElementById("game").toDataURL("image/png")');
      fs.mkdirSync(args.out, {recursive: true});
      fs.writeFileSync(path.join(args.out, name + '.png'), Buffer.from(url.split(',')[1], 'base64'));
      console.log('wrote ' + path.join(args.out, name + '.png'));
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.stop();
  fs.rmSync(data, {recursive: true, force: true});
}
