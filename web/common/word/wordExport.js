// The one way every screen saves a Word document: build the bytes, ask the
// native save dialog for a path, hand the bytes to the back end's save_docx.
// A cancelled dialog writes nothing and is no failure; any other failure
// rejects with its text (save_docx's own texts included) for the screen's
// error line. The document library is loaded on the first export.
import { invoke, saveDialog, whenCommandsQuiet } from '../invoke.js';
import { bytesToBase64 } from '../base64.js';
import { architectFileName, demoIprFileName, WORD_FILTERS } from './documentRules.js';

const defaultDeps = { saveDialog, invoke };

// Builds first (a build failure opens no dialog), then asks and writes.
// Gives {saved: true, path} or {saved: false} when the dialog was cancelled.
// filters: the dialog's file types, the Word document filter unless given.
export async function saveWordDocument({ build, defaultPath, filters = WORD_FILTERS }, deps = defaultDeps) {
  const bytes = await build();
  const path = await deps.saveDialog({ defaultPath, filters });
  if (typeof path !== 'string' || path === '') return { saved: false };
  await deps.invoke('save_docx', { targetPath: path, base64Data: bytesToBase64(bytes) });
  return { saved: true, path };
}

function nonEmpty(value) {
  return typeof value === 'string' && value !== '';
}

// What an AI reply becomes in a document: its segments, its own title or the
// screen's fallback title, and its raw text (else its reply) as the text
// printed when no section can be built.
export function replyDocumentInput(reply, fallbackTitle) {
  const segments = reply?.segments && typeof reply.segments === 'object' ? reply.segments : {};
  return {
    title: nonEmpty(segments.title) ? segments.title : fallbackTitle,
    segments,
    rawFallback: nonEmpty(reply?.raw_text) ? reply.raw_text : (reply?.reply ?? ''),
  };
}

// The .docx bytes of an AI document, with the document library loaded on
// first use (screens never import the builder itself).
export async function aiDocumentBytes(input) {
  return (await import('../documents/aiDocument.js')).aiDocumentToBytes(input);
}

let warming = null;

// The warm-up packs a few throw-away documents, each a task of its own: enough
// runs of the library's code for the script engine to compile it for speed,
// none long enough to be felt. It waits for timers, never for an idle period
// (a busy page has none, and the warm-up would wait for good). The profile
// gate loads the library while it waits for the password; started at the
// unlock, the warm-up packs its first documents while the back end derives
// the key (the page has nothing else to do then), one after
// another until the unlock is answered, so that an export asked for as soon
// as the workspace opens finds the library ready. What is left waits
// WARM_UP_START_MS after the workspace opened, so that its first screen is
// drawn first, then WARM_UP_GAP_MS before each document, so that the page's
// own tasks come in between; and such a document waits while commands are
// under way (a screen loading, an import storing its people), so that it
// never holds back the work the user asked for.
export const WARM_UP_PASSES = 16;
export const WARM_UP_ROWS = 150;
export const WARM_UP_START_MS = 1500;
export const WARM_UP_GAP_MS = 40;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let loading = null;

// The two builders every export goes through: headed sections and tables
// (AI documents, plans, reports) and the workload journals; loaded once, by
// the profile gate while it waits for the password, or by the warm-up.
export function loadWordBuilders() {
  loading ??= Promise.all([import('../documents/aiDocument.js'), import('../documents/journalDocument.js')]);
  loading.catch(() => (loading = null));
  return loading;
}

async function warmUp(wait, quiet, during) {
  let pending = Boolean(during);
  during?.then(
    () => (pending = false),
    () => (pending = false),
  );
  if (!during) await wait(WARM_UP_START_MS);
  const builders = await loadWordBuilders();
  let pass = 0;
  for (; pass < WARM_UP_PASSES && pending; pass += 1) {
    await builders[pass % builders.length].warmUp(WARM_UP_ROWS);
    await wait(0);
  }
  if (pass === WARM_UP_PASSES) return;
  if (during) await wait(WARM_UP_START_MS);
  for (; pass < WARM_UP_PASSES; pass += 1) {
    await wait(WARM_UP_GAP_MS);
    await quiet();
    await builders[pass % builders.length].warmUp(WARM_UP_ROWS);
  }
}

// Loads the document library and packs a few small documents with it, once a
// page life, so that the first export of a session runs about as fast as the
// later ones. `wait(ms)` resolves after ms, `quiet()` once no command is under
// way; `during`, the unlock's answer, when it is started at the unlock. A
// failure is left for a real export to report.
export function warmWordExport(wait = pause, quiet = whenCommandsQuiet, during = null) {
  warming ??= warmUp(wait, quiet, during).catch(() => undefined);
  return warming;
}

// An AI document ({title, segments, rawFallback}); the proposed file name is
// defaultPath when given, else the architect name of the document kind.
export function exportAiDocument({ title, segments, rawFallback, kind, defaultPath }, deps = defaultDeps) {
  return saveWordDocument(
    {
      build: () => aiDocumentBytes({ title, segments, rawFallback }),
      defaultPath: defaultPath ?? architectFileName(kind),
    },
    deps,
  );
}

// An AI reply as a document of the given kind.
export function exportAiReply(reply, { fallbackTitle, kind, defaultPath } = {}, deps = defaultDeps) {
  return exportAiDocument({ ...replyDocumentInput(reply, fallbackTitle), kind, defaultPath }, deps);
}

export async function demoIprBytes(plan) {
  return (await import('../documents/aiDocument.js')).demoIprToBytes(plan);
}

export function exportDemoIpr(plan, deps = defaultDeps) {
  return saveWordDocument({ build: () => demoIprBytes(plan), defaultPath: demoIprFileName(plan?.caseId) }, deps);
}

// The .docx bytes of a document of headed sections ({title, sections}: each
// section {heading?, body?, rows?, header?}, rows a table whose first row is
// its header when header is set).
export async function sectionsDocumentBytes(input) {
  return (await import('../documents/aiDocument.js')).sectionsDocumentToBytes(input);
}
