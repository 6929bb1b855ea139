// The page's table of error texts (web/common/errorTexts.js) against the
// back end's (the "error_texts" of `kovrel-invoke --list-commands`): the same
// keys with the same texts, a sentence in both languages for each refusal
// the back end answers by its code, and no other page source that writes
// one of those texts in a string, a template or JSX text (it asks the table).
import fs from 'node:fs';
import path from 'node:path';
import * as espree from 'espree';

export const TABLE_FILE = path.join('common', 'errorTexts.js');
const CODE = /^[a-z]+(_[a-z0-9]+)+$/;

function sourcesOf(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) return ['node_modules', 'testing'].includes(e.name) ? [] : sourcesOf(p);
    return /\.jsx?$/.test(e.name) && !/\.test\.jsx?$/.test(e.name) ? [p] : [];
  });
}

// backEnd: [{key, text}]; pageTable: key -> {text, ru?, en?}; files: path ->
// source text of the page (the table's own file is left out of the search).
export function checkErrorTexts(backEnd, pageTable, files, { root = '.' } = {}) {
  const problems = [];
  const ours = new Map((backEnd ?? []).map((e) => [e.key, e.text]));
  for (const [key, text] of ours) {
    const entry = pageTable[key];
    if (!entry) problems.push(`${TABLE_FILE}: the back end's error text ${key} (${JSON.stringify(text)}) has no entry`);
    else if (entry.text !== text) problems.push(`${TABLE_FILE}: ${key} is ${JSON.stringify(entry.text)}, the back end answers ${JSON.stringify(text)}`);
    else if (CODE.test(text) && !(entry.ru && entry.en)) problems.push(`${TABLE_FILE}: the refusal ${key} has no sentence in both languages`);
  }
  for (const key of Object.keys(pageTable)) {
    if (!ours.has(key)) problems.push(`${TABLE_FILE}: ${key} is no error text of the back end`);
  }
  const texts = [...ours.values()];
  for (const [file, source] of Object.entries(files)) {
    if (file.endsWith(TABLE_FILE)) continue;
    let tokens;
    try {
      tokens = espree.tokenize(source, { ecmaVersion: 'latest', sourceType: 'module', ecmaFeatures: { jsx: true }, loc: true });
    } catch {
      continue;
    }
    for (const t of tokens) {
      if (!['String', 'Template', 'JSXText'].includes(t.type)) continue;
      const text = texts.find((x) => t.value.includes(x));
      if (text)
        problems.push(
          `${path.relative(root, file)}:${t.loc.start.line}: writes the back end's error text ${JSON.stringify(text)} (take it from ${TABLE_FILE})`,
        );
    }
  }
  return problems;
}

export function pageSourceFiles(webDir) {
  return Object.fromEntries(sourcesOf(webDir).map((f) => [f, fs.readFileSync(f, 'utf8')]));
}
