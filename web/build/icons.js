// A Windows icon file holding PNG images (one directory entry per image),
// as every current browser and Windows since Vista read it.

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

// Width and height from a PNG's IHDR chunk.
export function pngSize(png) {
  const bytes = Uint8Array.from(png.subarray(0, 24));
  if (bytes.length < 24 || PNG_SIGNATURE.some((b, i) => bytes[i] !== b)) {
    throw new Error('not a PNG image');
  }
  const view = new DataView(bytes.buffer);
  return { width: view.getUint32(16), height: view.getUint32(20) };
}

// images: PNG byte arrays, each at most 256 pixels wide and high.
export function packIco(images) {
  const headerSize = 6 + 16 * images.length;
  const total = headerSize + images.reduce((n, png) => n + png.length, 0);
  const out = new Uint8Array(total);
  const view = new DataView(out.buffer);
  view.setUint16(0, 0, true); // reserved
  view.setUint16(2, 1, true); // 1: icon
  view.setUint16(4, images.length, true);
  let offset = headerSize;
  images.forEach((png, i) => {
    const { width, height } = pngSize(png);
    if (width > 256 || height > 256) throw new Error(`icon image too large: ${width}x${height}`);
    const entry = 6 + 16 * i;
    view.setUint8(entry, width % 256); // 0 means 256
    view.setUint8(entry + 1, height % 256);
    view.setUint8(entry + 2, 0); // no palette
    view.setUint8(entry + 3, 0);
    view.setUint16(entry + 4, 1, true); // colour planes
    view.setUint16(entry + 6, 32, true); // bits per pixel
    view.setUint32(entry + 8, png.length, true);
    view.setUint32(entry + 12, offset, true);
    out.set(png, offset);
    offset += png.length;
  });
  return out;
}
