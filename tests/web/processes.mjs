// The processes a browser test or benchmark starts: a lumora-server serving the web game on a loopback
// port it chose itself, and the waiting for what they announce. Every address is loopback.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

export async function waitFor(what, test, {timeoutMs = 20000, everyMs = 100} = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, everyMs));
  }
}

// The port a child names on its output (`pattern` holds it as its first group). A port chosen here and
// handed over could be taken by another socket before the child binds it, so children choose their own.
export function namedPort(child, what, pattern, timeoutMs = 20000) {
  const said = [];
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(what + ' named no port within ' + timeoutMs / 1000 + ' s: ' +
                                                    said.join('').trim())), timeoutMs);
    const read = (chunk) => {
      said.push(String(chunk));
      const found = pattern.exec(said.join(''));
      if (found) {
        clearTimeout(timer);
        resolve(Number(found[1]));
      }
    };
    for (const stream of [child.stdout, child.stderr]) if (stream) stream.on('data', read);
    child.on('error', (e) => reject(new Error(what + ' cannot start: ' + e.message)));
    child.on('exit', (code, signal) => reject(new Error(what + ' ended (' + (signal || code) + '): ' +
                                                        said.join('').trim())));
  }).finally(() => {
    // Later output is read on and dropped, so that a full pipe never stops the child.
    for (const stream of [child.stdout, child.stderr]) if (stream) stream.resume();
  });
}

// A lumora-server on its own database in `dataDir`, serving the site; `port` 0 lets it choose.
export async function startGameServer({binary, site, dataDir, port = 0}) {
  fs.mkdirSync(dataDir, {recursive: true});
  const server = spawn(binary, ['--listen', '127.0.0.1:' + port, '--db', path.join(dataDir, 'server.db')], {
    env: {...process.env, LUMORA_WEB_ROOT: site}, stdio: ['ignore', 'pipe', 'pipe'],
  });
  const chosen = await namedPort(server, 'lumora-server', /listening on http:\/\/127\.0\.0\.1:(\d+)/).catch((e) => {
    server.kill();
    throw e;
  });
  const base = 'http://127.0.0.1:' + chosen;
  await waitFor('lumora-server', () => fetch(base + '/healthz').then((r) => r.ok, () => false));
  const stopped = new Promise((resolve) => server.once('exit', resolve));
  return {
    base, port: chosen,
    async stop() {
      if (server.exitCode === null && server.signalCode === null) server.kill();
      await stopped;
    },
  };
}
