import { describe, expect, it } from 'vitest';
import {
  checkpointContext,
  checkpointMessage,
  lectureContext,
  localizedImagePath,
  professorRequest,
  replyEntry,
  speechLang,
  withQuestion,
  NO_ANSWER,
} from './academyLogic.js';
import { checkpointModule, courseOutline } from './courseOutline.js';
import { chooseVoice, createProfessorSpeech, spokenText } from './professorSpeech.js';
import { academyQuestionsEn } from './quizBankEn.js';
import { academyQuestionsRu } from './quizBankRu.js';
import { choose, finish, next, optionMark, questionPlainText, questionsFor, startRun } from './quizLogic.js';

describe('spoken text', () => {
  it.each([
    ['bold markers and a link in mid-sentence', 'Смотрите **важное** и [ссылку](https://x.y/a_b) дальше.', 'Смотрите важное и  дальше.'],
    ['headings, code and strikes', '# Итог\n`код` ~~нет~~ _да_', 'Итог\nкод нет да'],
    ['each link alone, shortest match', '[a](1) и [b](2)', 'и'],
    ['only markers', '## ** __', ''],
    ['nothing', undefined, ''],
  ])('%s', (_, text, spoken) => {
    expect(spokenText(text)).toBe(spoken);
  });
});

describe('voice choice', () => {
  const voices = [
    { name: 'de', lang: 'de-DE' },
    { name: 'en-GB', lang: 'en-GB' },
    { name: 'ru', lang: 'ru-RU' },
    { name: 'en-US', lang: 'en-US' },
  ];
  it.each([
    ['ru-RU', voices, 'ru'],
    ['en', voices, 'en-GB'],
    ['en-US', voices, 'en-GB'],
    ['fr-FR', voices, null],
    ['ru-RU', [], null],
  ])('%s among %j', (lang, list, name) => {
    expect(chooseVoice(list, lang)?.name ?? null).toBe(name);
  });
});

// A web view's speech synthesis that records what it is asked to say.
function fakeWindow(voices = [{ lang: 'ru-RU', name: 'ru' }]) {
  const said = [];
  let cancels = 0;
  class Utterance {
    constructor(text) {
      this.text = text;
    }
  }
  const speechSynthesis = {
    speak: (u) => {
      said.push(u);
      u.onstart?.();
    },
    cancel: () => {
      cancels += 1;
      said.at(-1)?.onend?.();
    },
    getVoices: () => voices,
  };
  return { win: { speechSynthesis, SpeechSynthesisUtterance: Utterance }, said, cancels: () => cancels };
}

describe('professor speech', () => {
  it('speaks the stripped text in the language with its voice and reports start and end', () => {
    const { win, said } = fakeWindow();
    const states = [];
    const speech = createProfessorSpeech((on) => states.push(on), win);
    expect(speech.isSupported).toBe(true);
    expect(speech.speak('**Привет**', 'ru-RU')).toBe(true);
    expect(said[0]).toMatchObject({ text: 'Привет', lang: 'ru-RU', voice: { name: 'ru' } });
    speech.stop();
    expect(states).toEqual([true, false, false]);
  });

  it('says nothing for a text of markers only, and reports false', () => {
    const { win, said } = fakeWindow();
    const states = [];
    const speech = createProfessorSpeech((on) => states.push(on), win);
    expect(speech.speak('# **', 'en')).toBe(false);
    expect(said).toEqual([]);
    expect(states).toEqual([false]);
  });

  it.each([
    ['no speech synthesis at all', {}],
    ['a synthesis without utterances', { speechSynthesis: { speak() {}, cancel() {} } }],
    ['no window', null],
  ])('tells where it is missing: %s', (_, win) => {
    const states = [];
    const speech = createProfessorSpeech((on) => states.push(on), win);
    expect(speech.isSupported).toBe(false);
    expect(speech.speak('Текст')).toBe(false);
    speech.stop();
    expect(states).toEqual([false, false]);
  });

  it('leaves the voice to the engine when none matches', () => {
    const { win, said } = fakeWindow([]);
    createProfessorSpeech(() => {}, win).speak('Hello', 'en');
    expect(said[0].voice).toBeUndefined();
  });
});

describe('academy requests', () => {
  it.each([
    [7, 'ru', 'Слушатель изучает лекцию: 7. Текущая тема: 7'],
    ['test-2', 'ru', 'Слушатель изучает лекцию: test-2. Текущая тема: test-2'],
    [1, 'intl', 'The listener is studying the lecture: 1. Current topic: 1'],
  ])('context of %s in %s', (id, edition, text) => {
    expect(lectureContext(id, edition)).toBe(text);
  });

  it('builds the checkpoint message, empty between its sentences when nothing was missed', () => {
    expect(checkpointMessage(27, 27, [], 'ru')).toBe(
      '[СИСТЕМНОЕ СООБЩЕНИЕ: Студент прошел чекпойнт. Оценка: 27/27. Ошибки в темах: . Дайте ободряющую обратную связь и посоветуйте, что повторить.]',
    );
    expect(checkpointMessage(1, 2, [{ question: 'Q1' }, { question: 'Q2' }], 'intl')).toBe(
      '[SYSTEM MESSAGE: Student passed the checkpoint. Score: 1/2. Mistakes in topics: Q1 | Q2. Give encouraging feedback and advise what to review.]',
    );
    expect(checkpointContext('test-1', 'ru')).toBe('Результаты теста модуля test-1');
  });

  it('asks as the academy consultant in the edition language', () => {
    expect(professorRequest('Привет', 'ctx', 'intl')).toEqual({
      mode: 'consultant',
      consultantSub: 'academy',
      message: 'Привет',
      context: 'ctx',
      lang: 'en',
      educatorLite: false,
    });
    expect(speechLang('intl')).toBe('en');
    expect(speechLang('ru')).toBe('ru-RU');
    expect(replyEntry('  ', NO_ANSWER, 'ru')).toEqual({ role: 'professor', text: 'Не удалось получить ответ.' });
  });

  it.each([
    ['/img/schema_ru.jpg', 'en-US', '/img/schema_en.jpg'],
    ['/img/schema_ru.jpg', 'ru-RU', '/img/schema_ru.jpg'],
    ['/img/schema_ru.jpg', undefined, '/img/schema_ru.jpg'],
  ])('image %s on a %s system', (path, lang, shown) => {
    expect(localizedImagePath(path, lang)).toBe(shown);
  });

  it('has the course outline of three modules, twenty lectures and three checkpoints', () => {
    expect(courseOutline).toHaveLength(26);
    expect(courseOutline.filter((i) => i.isHeader)).toHaveLength(3);
    expect(courseOutline.filter((i) => !i.isHeader && !i.isTest).map((i) => i.id)).toEqual(Array.from({ length: 20 }, (_, i) => i + 1));
    expect(courseOutline.filter((i) => i.isTest).map((i) => checkpointModule(i.id))).toEqual([1, 2, 3]);
    expect(checkpointModule(7)).toBeNull();
  });
});

describe('question banks', () => {
  it.each([
    ['ru', 1, 27],
    ['ru', 2, 17],
    ['ru', 3, 12],
    ['intl', 1, 2],
    ['intl', 2, 0],
    ['intl', 3, 0],
  ])('%s bank, module %i: %i questions', (edition, moduleId, count) => {
    expect(questionsFor(moduleId, edition)).toHaveLength(count);
  });

  it('keeps ids unique and in order, each right answer among its options', () => {
    for (const bank of [academyQuestionsRu, academyQuestionsEn]) {
      expect(new Set(bank.map((q) => q.id)).size).toBe(bank.length);
      for (const q of bank) {
        expect(q.id).toMatch(new RegExp(`^m${q.moduleId}_q\\d+$`));
        expect(q.options.length).toBeGreaterThanOrEqual(2);
        expect(q.options.length).toBeLessThanOrEqual(6);
        expect(q.correctIndex).toBeLessThan(q.options.length);
        expect(q.explanation.length).toBeGreaterThan(20);
      }
    }
    expect(academyQuestionsRu.find((q) => q.id === 'm1_q2').correctIndex).toBe(2);
    expect(academyQuestionsEn[0].id).toBe('m1_q1');
  });

  it('shows the listed stages of a question as lines', () => {
    const q = academyQuestionsRu.find((x) => x.id === 'm1_q12');
    expect(questionPlainText(q.question)).toBe(
      'Какая модель стресса описывает общий адаптационный синдром, развивающийся в три стадии:\n• стадия тревоги;\n• стадия резистентности;\n• стадия истощения?',
    );
  });
});

// Answers every question of a run: the right option except at the given positions.
function walk(questions, wrongAt = []) {
  let run = startRun(questions);
  for (let i = 0; i < questions.length; i += 1) {
    const q = run.questions[run.position];
    run = choose(run, wrongAt.includes(i) ? (q.correctIndex + 1) % q.options.length : q.correctIndex);
    if (i < questions.length - 1) run = next(run);
  }
  return finish(run);
}

describe('quiz flow', () => {
  const module1 = questionsFor(1, 'ru');

  it('scores a run of right answers fully and reports no mistakes', () => {
    const { run, report } = walk(module1);
    expect(run.finished).toBe(true);
    expect(report).toEqual({ score: 27, total: 27, mistakes: [] });
  });

  it('reports the missed questions in the order they were answered', () => {
    const { report } = walk(module1, [2, 9]);
    expect(report.score).toBe(25);
    expect(report.mistakes.map((q) => q.id)).toEqual([module1[2].id, module1[9].id]);
  });

  it('answers a question once: later clicks change nothing', () => {
    let run = choose(startRun(module1), 1);
    const once = run;
    run = choose(run, 0);
    expect(run).toBe(once);
    expect(run.mistakes).toHaveLength(1);
    expect(optionMark(run, 0)).toBe('correct');
    expect(optionMark(run, 1)).toBe('incorrect');
    expect(optionMark(startRun(module1), 0)).toBeNull();
  });

  it('neither moves on unanswered nor finishes before the last question', () => {
    const run = startRun(module1);
    expect(next(run)).toBe(run);
    expect(finish(choose(run, 0)).report).toBeNull();
    expect(finish(startRun([])).report).toBeNull();
  });
});

describe('a question asked again', () => {
  const greeting = { role: 'professor', text: 'Здравствуйте' };
  const failed = { role: 'professor', text: 'Произошла ошибка связи с профессором.', failed: true };
  const q = (text) => ({ role: 'user', text });
  it.each([
    ['after its send failed, in place of the failed try', [greeting, q('Что такое ИПР?'), failed], [greeting, q('Что такое ИПР?')]],
    [
      'after its answer, again',
      [greeting, q('Что такое ИПР?'), { role: 'professor', text: 'План.' }],
      [greeting, q('Что такое ИПР?'), { role: 'professor', text: 'План.' }, q('Что такое ИПР?')],
    ],
    ['after another question failed', [greeting, q('Другое'), failed], [greeting, q('Другое'), failed, q('Что такое ИПР?')]],
  ])('%s', (_, before, after) => {
    expect(withQuestion(before, 'Что такое ИПР?')).toEqual(after);
  });
});
