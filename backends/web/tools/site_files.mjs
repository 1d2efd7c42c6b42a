// The files of a site folder, as paths relative to it, without the compressed copies beside them.
import fs from 'node:fs';
import path from 'node:path';

export function listFiles(root, dir = '') {
  const files = [];
  for (const entry of fs.readdirSync(path.join(root, dir), {withFileTypes: true})) {
    const relative = dir ? dir + '/' + entry.name : entry.name;
    if (entry.isDirectory()) files.push(...listFiles(root, relative));
    else if (!/\.(gz|br)$/.test(entry.name)) files.push(relative);
  }
  return files.sort();
}
