// Small Word and PDF files for the tests of documents read on this computer:
// a .docx built with the docx library, PDFs written out by hand (text in the
// standard Helvetica font, or a page with only a drawn line, as a scan has no
// text to read).
import { Document, Packer, Paragraph, TextRun } from 'docx';

export async function docxBytes(paragraphs) {
  const doc = new Document({ sections: [{ children: paragraphs.map((p) => new Paragraph({ children: [new TextRun(p)] })) }] });
  return new Uint8Array(await Packer.toBuffer(doc));
}

// A one-page PDF around a content stream; the cross-reference offsets are
// counted from the bytes written (the text is ASCII, one byte a character).
export function pdfBytes(stream) {
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>',
  ];
  let out = '%PDF-1.4\n';
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const at of offsets) out += `${String(at).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(out);
}

// A PDF whose lines are in its text layer, top to bottom.
export function pdfWithLines(lines) {
  const shown = lines.map((l, i) => `${i === 0 ? '' : '0 -20 Td '}(${l.replace(/[\\()]/g, '\\$&')}) Tj`).join(' ');
  return pdfBytes(`BT /F1 12 Tf 20 150 Td ${shown} ET`);
}

// A PDF with no text layer.
export function pdfWithoutText() {
  return pdfBytes('0 0 m 300 200 l S');
}
