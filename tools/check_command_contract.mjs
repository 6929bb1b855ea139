#!/usr/bin/env node
// Checks the page's command calls against the dispatcher's binding rows.
//
//   node tools/check_command_contract.mjs COMMANDS.json [web]
//
// COMMANDS.json is what `kovrel-invoke --list-commands` prints. Every call
// the page makes, however the name reaches the bridge (`invoke(…)`, a
// `call = invoke` parameter, a wrapper that passes the name on, a command
// table, a table of names handed to a helper that makes the calls), must name
// a command the dispatcher has; where its arguments can be followed, each key
// must be one the command reads, every key the command requires must be
// there, and each value must be of the key's kind, down to the fields of a
// record argument. Every member of a `…_COMMANDS` table and every "db_…" text
// must name a command too. What is chosen at run time is left to the e2e
// server, which checks every call the tests make (see tools/contract/). The
// page's table of error texts must hold the back end's, text for text, and
// no other page file may write one of them (contract/error_texts.mjs).
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { checkPage } from './contract/check_calls.mjs';
import { checkErrorTexts, pageSourceFiles, TABLE_FILE } from './contract/error_texts.mjs';

const [commandsFile, webDir = 'web'] = process.argv.slice(2);
if (!commandsFile) {
  console.error('usage: check_command_contract.mjs COMMANDS.json [web]');
  process.exit(2);
}
const contract = JSON.parse(fs.readFileSync(commandsFile, 'utf8'));
const rows = contract.commands;
const result = checkPage(rows, webDir);
const { ERROR_TEXTS } = await import(pathToFileURL(path.resolve(webDir, TABLE_FILE)).href);
const textProblems = checkErrorTexts(contract.error_texts, ERROR_TEXTS, pageSourceFiles(webDir));
const problems = [...result.problems, ...textProblems];
for (const p of problems) console.error(p);
if (problems.length) process.exit(1);
console.log(
  `command contract: ${result.sites} call sites of ${result.named.size} commands (${result.checked} calls with their callers' arguments)` +
    ` and ${result.tables} command tables match ${rows.length} commands; ${result.chosenAtRunTime} sites whose command is chosen at run time are left to the e2e server;` +
    ` the page's ${Object.keys(ERROR_TEXTS).length} error texts match the back end's`,
);
