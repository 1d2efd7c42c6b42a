// The home-screen icon, drawn by code like the rest of the game's look: a golden bingo ball with a
// white face and a lilac ring on the game's night-purple, full-bleed so it also serves as a maskable icon.
import zlib from 'node:zlib';

const BACK_TOP = [0x2a, 0x18, 0x58], BACK_BOTTOM = [0x5b, 0x2a, 0x9e];
const GOLD = [0xf5, 0xb8, 0x2e], GOLD_LIGHT = [0xff, 0xe0, 0x8a], FACE = [0xff, 0xfb, 0xf0], RING = [0xb9, 0x8c, 0xf0];

function mix(a, b, t) { return a.map((v, i) => v + (b[i] - v) * t); }

// The colour at a point of the unit square (0..1 on both axes).
function colourAt(x, y) {
  const dx = x - 0.5, dy = y - 0.52, r = Math.hypot(dx, dy);
  if (r < 0.15) return FACE;
  if (r < 0.2) return RING;
  if (r < 0.34) {
    const light = Math.max(0, 1 - Math.hypot(x - 0.4, y - 0.4) / 0.3);
    return mix(GOLD, GOLD_LIGHT, light * 0.8);
  }
  return mix(BACK_TOP, BACK_BOTTOM, y);
}

// RGBA pixels, four by four samples each.
export function drawIcon(size) {
  const pixels = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < 4; ++sy)
        for (let sx = 0; sx < 4; ++sx) {
          const c = colourAt((px + (sx + 0.5) / 4) / size, (py + (sy + 0.5) / 4) / size);
          sum[0] += c[0], sum[1] += c[1], sum[2] += c[2];
        }
      const at = (py * size + px) * 4;
      pixels[at] = Math.round(sum[0] / 16);
      pixels[at + 1] = Math.round(sum[1] / 16);
      pixels[at + 2] = Math.round(sum[2] / 16);
      pixels[at + 3] = 255;
    }
  }
  return pixels;
}

const CRC_TABLE = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4), crc = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

export function encodePng(width, height, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows, {level: 9})), chunk('IEND', Buffer.alloc(0))]);
}
