// The web game in a browser page opened with "?manual-clock", driven as a headless run drives the
// desktop game: frames of 1/60 s advanced by hand, the clock standing still while a transfer is in
// flight, taps through the browser's own touch input at the places the game names.
import fs from 'node:fs';

import {Browser} from './webdriver.mjs';

export const DT = 1 / 60;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class Game {
  constructor(browser) { this.browser = browser; }

  ask(question) { return this.browser.run('return LumoraPage.ask(arguments[0])', question); }
  async scene() { return (await this.ask({q: 'scene'})).scene; }

  // Runs `count` frames, or fewer once `scene` (when given) is showing; says the last step's answer.
  // Replies are waited for in real time, up to `realSeconds` in all.
  async frames(count, scene, realSeconds = 90) {
    const deadline = Date.now() + realSeconds * 1000;
    let ran = 0;
    for (;;) {
      const step = await this.browser.run('return LumoraPage.step(arguments[0], arguments[1], arguments[2])',
                                          Math.min(30, count - ran), DT, scene);
      ran += step.ran;
      if (ran >= count || (scene && step.scene === scene)) return step;
      if (Date.now() > deadline)
        throw new Error('the game stood still for ' + realSeconds + ' s on ' + step.scene +
                        (step.waiting ? ', waiting for the server' : ''));
      await sleep(step.waiting ? 5 : 1);  // lets replies and touches in
    }
  }

  wait(frames) { return this.frames(frames); }

  async untilScene(name, seconds) {
    const step = await this.frames(Math.ceil(seconds / DT - 1e-9), name);
    if (step.scene !== name) throw new Error('never reached ' + name + ' in ' + seconds + ' s; still on ' + step.scene);
  }

  // A touch on the centre of a node, through the browser's input, then one frame (as a headless tap).
  async tapAt(node) {
    const [x, y] = await this.browser.run('return LumoraPage.toPage(arguments[0], arguments[1])', node.x, node.y);
    await this.browser.tap(x, y);
    await this.frames(1);
  }

  // Taps a node once it shows, waiting up to `seconds` of game time for it.
  async tap(nodePath, seconds = 10) {
    let node = null;
    for (let frames = 0; frames < seconds / DT; frames += 10) {
      node = await this.ask({q: 'node', path: nodePath});
      if (node.found && node.visible) return this.tapAt(node);
      await this.frames(10);
    }
    throw new Error('no ' + nodePath + ' to tap on ' + (await this.scene()) + ': ' + JSON.stringify(node));
  }

  async visible(nodePath) {
    const node = await this.ask({q: 'node', path: nodePath});
    return node.found && node.visible ? node : null;
  }

  // The canvas's own pixels: with the clock stepped by hand the browser may not have shown the last
  // frame yet, so its screenshot would lag behind. Pictures still decoding are waited for and the frame
  // drawn again, as the desktop draws a picture in the frame that first shows it.
  async canvasPicture(file) {
    const deadline = Date.now() + 10000;
    while ((await this.browser.run('return LumoraPage.picturesLoading()')) > 0 && Date.now() < deadline) await sleep(20);
    await this.browser.run('LumoraPage.redraw()');
    const url = await this.browser.run('return document.getElementById("game").toDataURL("image/png")');
    fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
    return file;
  }

  async waitUntilReady() {
    const deadline = Date.now() + 60000;
    while (!(await this.browser.run('return typeof LumoraPage !== "undefined" && LumoraPage.ready()'))) {
      if (Date.now() > deadline) throw new Error('the game did not start in 60 s');
      await sleep(100);
    }
  }
}

// A browser (a phone's screen unless `size` says otherwise: CSS pixels, ratio, storage) on the game at
// `base`, ready to be stepped, for `body(game, browser)`; closed whatever happens.
export async function withGame(base, size, body) {
  const browser = await Browser.start({width: 360, height: 640, ratio: 3, ...size});
  try {
    await browser.open(base + '/?manual-clock');
    const game = new Game(browser);
    await game.waitUntilReady();
    return await body(game, browser);
  } finally {
    await browser.close();
  }
}
