// The text of a Word or PDF file, read on this computer: .docx through
// mammoth, .pdf through pdf.js run on the page's own thread (its worker code
// is loaded as a module of this chunk, so no worker script is fetched and
// nothing is evaluated from a string). Neither the file nor its name leaves
// the machine.
import mammoth from 'mammoth';
import { getDocument } from 'pdfjs-dist/build/pdf.mjs';
import * as pdfWorker from 'pdfjs-dist/build/pdf.worker.mjs';
import { uiText } from '../edition.js';

export function noTextLayerText() {
  return uiText(
    'В этом PDF нет текста, только изображения страниц (похоже на скан). Сохраните документ в PDF с текстом или вставьте текст вручную.',
    'This PDF holds no text, only page images (it looks like a scan). Save the document as a PDF with text or paste the text by hand.',
  );
}

export function unreadableFileText(kind) {
  return uiText(`Не удалось прочитать файл ${kind}: он повреждён или это не ${kind}.`, `Could not read the ${kind} file: it is damaged or not a ${kind} file.`);
}

async function bytesOf(file) {
  return new Uint8Array(await file.arrayBuffer());
}

// mammoth opens the page's ArrayBuffer in the browser build and a buffer in
// Node; both accept the bytes as they are.
export async function docxText(bytes) {
  let result;
  try {
    result = await mammoth.extractRawText({ arrayBuffer: bytes, buffer: bytes });
  } catch {
    throw new Error(unreadableFileText('.docx'));
  }
  return String(result?.value ?? '')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

function pageText(content) {
  let out = '';
  for (const item of content.items) {
    if (typeof item.str !== 'string') continue;
    out += item.str;
    if (item.hasEOL) out += '\n';
  }
  return out.replace(/[ \t]+\n/g, '\n').trim();
}

// pdf.js takes its worker's handler from this global and then runs it on the
// page's thread instead of starting a worker.
function runWorkerOnPageThread() {
  globalThis.pdfjsWorker ??= pdfWorker;
}

export async function pdfText(bytes) {
  runWorkerOnPageThread();
  let doc;
  try {
    // pdf.js takes over the buffer it is given: a copy keeps the caller's.
    doc = await getDocument({ data: bytes.slice(), isEvalSupported: false, disableFontFace: true, useSystemFonts: false, verbosity: 0 }).promise;
  } catch {
    throw new Error(unreadableFileText('.pdf'));
  }
  try {
    const pages = [];
    for (let n = 1; n <= doc.numPages; n += 1) {
      const page = await doc.getPage(n);
      pages.push(pageText(await page.getTextContent()));
      page.cleanup();
    }
    const text = pages.filter((t) => t !== '').join('\n\n');
    if (text.trim() === '') throw new Error(noTextLayerText());
    return text;
  } finally {
    await doc.destroy();
  }
}

// The file's text; a file of another kind is refused by its caller first.
export async function readDocumentText(file) {
  const name = String(file?.name ?? '').toLowerCase();
  const bytes = await bytesOf(file);
  return name.endsWith('.pdf') ? pdfText(bytes) : docxText(bytes);
}
