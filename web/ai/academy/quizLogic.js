// One run of a checkpoint quiz: the module's questions in bank order, each
// answered once, the score, the missed questions in the order they were
// answered, and the finish that reports them.
import { academyQuestionsEn } from './quizBankEn.js';
import { academyQuestionsRu } from './quizBankRu.js';

export function quizBank(edition) {
  return edition === 'intl' ? academyQuestionsEn : academyQuestionsRu;
}

export function questionsFor(moduleId, edition) {
  return quizBank(edition).filter((q) => q.moduleId === moduleId);
}

export function startRun(questions = []) {
  return { questions, position: 0, chosen: null, answered: false, mistakes: [], score: 0, finished: false };
}

export function current(run) {
  return run.questions[run.position] ?? null;
}

export function isLast(run) {
  return run.position === run.questions.length - 1;
}

// A click on an option; an answered question ignores further clicks.
export function choose(run, index) {
  const q = current(run);
  if (!q || run.answered || run.finished) return run;
  const right = index === q.correctIndex;
  return {
    ...run,
    chosen: index,
    answered: true,
    score: run.score + (right ? 1 : 0),
    mistakes: right ? run.mistakes : [...run.mistakes, q],
  };
}

export function next(run) {
  if (!run.answered || isLast(run)) return run;
  return { ...run, position: run.position + 1, chosen: null, answered: false };
}

// Finishes an answered last question; gives the run and what is reported
// ({score, total, mistakes}), or no report when the run cannot finish.
export function finish(run) {
  if (!run.answered || !isLast(run) || run.finished) return { run, report: null };
  return { run: { ...run, finished: true }, report: { score: run.score, total: run.questions.length, mistakes: run.mistakes } };
}

// How an option of the current question is marked: "correct", "incorrect" or none.
export function optionMark(run, index) {
  const q = current(run);
  if (!q || !run.answered) return null;
  if (index === q.correctIndex) return 'correct';
  if (index === run.chosen) return 'incorrect';
  return null;
}

// A question text as plain text: list items of a question that carries an
// HTML list become lines of their own; no other markup is read.
export function questionPlainText(text) {
  return String(text ?? '')
    .replace(/<li>\s*/gi, '\n• ')
    .replace(/<\/?(?:ul|ol|li)>/gi, '')
    .trim();
}
