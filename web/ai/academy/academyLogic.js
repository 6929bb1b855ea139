// The academy's texts and requests: the greeting and suggestions, the
// context of a question, the checkpoint message to the professor, the
// avatar's labels and the language of replies and speech.

const pick = (pair, edition) => (edition === 'intl' ? pair[1] : pair[0]);

export const GREETING = [
  'Приветствую! Я ваш ИИ-Профессор. Сегодня мы изучим основы психологии здоровья. Готовы начать?',
  'Greetings! I am your AI Professor. Today we will study the basics of health psychology. Ready to start?',
];

export const SUGGESTIONS = Object.freeze([
  { emoji: '🚀', text: ['Да, готов начать!', 'Yes, ready to start!'] },
  { emoji: '❓', text: ['Что такое психология здоровья?', 'What is health psychology?'] },
  { emoji: '🧠', text: ['Расскажи о биопсихосоциальной модели', 'Tell me about the biopsychosocial model'] },
]);

export const AVATAR_LABELS = Object.freeze({
  idle: ['Ожидает ответа', 'Waiting for response'],
  thinking: ['Анализирует...', 'Analyzing...'],
  speaking: ['Объясняет', 'Explaining'],
  listening: ['Слушает вас...', 'Listening to you...'],
});

export const NO_ANSWER = ['Не удалось получить ответ.', 'Failed to get a response.'];
export const LINK_ERROR = ['Произошла ошибка связи с профессором.', 'Communication error with the professor occurred.'];
export const CHECKPOINT_NO_ANSWER = ['Отлично поработали!', 'Great job!'];

export function academyLang(edition) {
  return edition === 'intl' ? 'en' : 'ru';
}

export function speechLang(edition) {
  return edition === 'intl' ? 'en' : 'ru-RU';
}

export function greetingEntry(edition) {
  return { role: 'professor', text: pick(GREETING, edition) };
}

export function lectureContext(itemId, edition) {
  return edition === 'intl'
    ? `The listener is studying the lecture: ${itemId}. Current topic: ${itemId}`
    : `Слушатель изучает лекцию: ${itemId}. Текущая тема: ${itemId}`;
}

export function checkpointContext(itemId, edition) {
  return `${pick(['Результаты теста модуля ', 'Test results for module '], edition)}${itemId}`;
}

export function checkpointMessage(score, total, mistakes, edition) {
  const topics = (mistakes ?? []).map((q) => q.question).join(' | ');
  return edition === 'intl'
    ? `[SYSTEM MESSAGE: Student passed the checkpoint. Score: ${score}/${total}. Mistakes in topics: ${topics}. Give encouraging feedback and advise what to review.]`
    : `[СИСТЕМНОЕ СООБЩЕНИЕ: Студент прошел чекпойнт. Оценка: ${score}/${total}. Ошибки в темах: ${topics}. Дайте ободряющую обратную связь и посоветуйте, что повторить.]`;
}

// The options of the aiChat call of one message to the professor.
export function professorRequest(message, context, edition) {
  return { mode: 'consultant', consultantSub: 'academy', message, context, lang: academyLang(edition), educatorLite: false };
}

// The professor's entry for a reply text, the fallback when it is empty.
export function replyEntry(text, fallback, edition) {
  const t = typeof text === 'string' ? text.trim() : '';
  return { role: 'professor', text: t === '' ? pick(fallback, edition) : t };
}

// The image the lecture pane shows for a path, by the web view's language.
export function localizedImagePath(path, language) {
  const lang = String(language ?? '').toLowerCase();
  return lang.startsWith('en') && path.includes('_ru') ? path.replace('_ru', '_en') : path;
}

// The history with the question asked: a retry of a question whose send
// failed (it and the link error after it end the history) stands once, in
// place of the failed try.
export function withQuestion(history, text) {
  const h = history ?? [];
  const [asked, failed] = h.slice(-2);
  const retried = h.length >= 2 && asked.role === 'user' && asked.text === text && failed.role === 'professor' && failed.failed === true;
  return [...(retried ? h.slice(0, -2) : h), { role: 'user', text }];
}
