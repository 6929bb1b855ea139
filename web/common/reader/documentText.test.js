// Reading attachments on this computer: a .docx built with the docx library,
// PDFs written out by hand (one with a text layer, one without).
import { describe, expect, it } from 'vitest';
import { docxBytes, pdfWithLines, pdfWithoutText } from '../../../tests/e2e/sampleDocuments.mjs';
import { docxText, noTextLayerText, pdfText, readDocumentText, unreadableFileText } from './documentText.js';

const file = (name, bytes) => ({ name, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) });

describe('documents read on this computer', () => {
  it('reads the paragraphs of a .docx in order, Cyrillic included', async () => {
    const bytes = await docxBytes(['Характеристика ученика', 'Наблюдения: спокоен на уроках.', 'Second paragraph']);
    const text = await docxText(bytes);
    expect(text.split(/\n+/)).toEqual(['Характеристика ученика', 'Наблюдения: спокоен на уроках.', 'Second paragraph']);
    expect(await readDocumentText(file('Отчёт.DOCX', bytes))).toBe(text);
  });

  it('reads the lines of a PDF text layer, and leaves the caller its bytes', async () => {
    const bytes = pdfWithLines(['School report', 'Second line here']);
    const before = bytes.length;
    const text = await pdfText(bytes);
    expect(text).toContain('School report');
    expect(text).toContain('Second line here');
    expect(text.indexOf('School report')).toBeLessThan(text.indexOf('Second line here'));
    expect(bytes.length).toBe(before);
    expect(await readDocumentText(file('scan.pdf', bytes))).toBe(text);
  });

  it('says plainly when a PDF has no text, and when a file cannot be read', async () => {
    await expect(pdfText(pdfWithoutText())).rejects.toThrow(noTextLayerText());
    await expect(pdfText(new TextEncoder().encode('not a pdf at all'))).rejects.toThrow(unreadableFileText('.pdf'));
    await expect(docxText(new TextEncoder().encode('not a zip'))).rejects.toThrow(unreadableFileText('.docx'));
  });
});
