// Opens .docx files in a real office suite: one headless soffice run converts
// every given file to PDF (each start of the suite costs seconds, so convert
// several documents at once), then pdftotext gives each PDF's text.
//
//   const texts = await docxTexts({ 'plan.docx': bytesOrPath, … });
//   texts['plan.docx']  // the text of the page(s), layout kept
import { spawn } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const CONVERT_LIMIT_MS = 120_000;

function run(cmd, args, limitMs) {
  return new Promise((resolve, reject) => {
    const child = spawn(cmd, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${cmd} did not finish within ${limitMs} ms: ${err}`));
    }, limitMs);
    child.on('error', (e) => {
      clearTimeout(timer);
      reject(e);
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      if (code === 0) resolve(out);
      else reject(new Error(`${cmd} ${args.join(' ')} failed (${code}): ${err}`));
    });
  });
}

// files: {name: Uint8Array | Buffer | path of an existing file}. Gives
// {name: text}; fails when a file does not convert.
export async function docxTexts(files) {
  const work = await fs.mkdtemp(path.join(os.tmpdir(), 'kovrel-office-'));
  try {
    const inputs = [];
    for (const [name, source] of Object.entries(files)) {
      const stem = name.replace(/\.docx$/i, '').replace(/[^A-Za-z0-9_.-]+/g, '_');
      const target = path.join(work, `${stem}.docx`);
      if (typeof source === 'string') await fs.copyFile(source, target);
      else await fs.writeFile(target, source);
      inputs.push({ name, stem, target });
    }
    // A profile of its own, so that a suite already open elsewhere does not
    // take the conversion over.
    const profile = pathToFileURL(path.join(work, 'profile')).href;
    await run(
      'soffice',
      [`-env:UserInstallation=${profile}`, '--headless', '--norestore', '--convert-to', 'pdf', '--outdir', work, ...inputs.map((i) => i.target)],
      CONVERT_LIMIT_MS,
    );
    const texts = {};
    for (const { name, stem } of inputs) {
      const pdf = path.join(work, `${stem}.pdf`);
      await fs.access(pdf).catch(() => {
        throw new Error(`${name} was not converted to PDF`);
      });
      texts[name] = await run('pdftotext', ['-layout', pdf, '-'], 30_000);
    }
    return texts;
  } finally {
    await fs.rm(work, { recursive: true, force: true });
  }
}
