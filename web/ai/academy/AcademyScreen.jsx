// The specialist's self-study screen: the course outline, the AI professor's
// chat (spoken aloud where the web view can speak) and the materials pane
// with the lecture or the checkpoint's quiz.
import React, { useEffect, useRef, useState } from 'react';
import { currentEdition, uiText } from '../../common/edition.js';
import { outgoingFreeText } from '../../common/privacy/outgoing.js';
import { aiChat } from '../../common/ai/aiClient.js';
import { useRequestGuard } from '../useRequestGuard.jsx';
import DictationButton from '../../common/dictation/DictationButton.jsx';
import CheckpointQuiz from './CheckpointQuiz.jsx';
import LocalizedImage from './LocalizedImage.jsx';
import ProfessorAvatar from './ProfessorAvatar.jsx';
import {
  AVATAR_LABELS,
  CHECKPOINT_NO_ANSWER,
  LINK_ERROR,
  withQuestion,
  NO_ANSWER,
  SUGGESTIONS,
  checkpointContext,
  checkpointMessage,
  greetingEntry,
  lectureContext,
  professorRequest,
  replyEntry,
  speechLang,
} from './academyLogic.js';
import { checkpointModule, courseOutline } from './courseOutline.js';
import { createProfessorSpeech } from './professorSpeech.js';

function Outline({ selected, onSelect }) {
  return (
    <nav className="academy-outline" aria-label={uiText('Программа курса', 'Course Program')}>
      <h3>{uiText('Программа курса', 'Course Program')}</h3>
      {courseOutline.map((item, i) =>
        item.isHeader ? (
          <div key={`h${i}`} className="academy-module">
            {uiText(...item.title)}
          </div>
        ) : (
          <button
            key={item.id}
            type="button"
            className={`academy-item${item.isTest ? ' test' : ''}${item.id === selected ? ' active' : ''}`}
            aria-current={item.id === selected ? 'true' : undefined}
            onClick={() => onSelect(item.id)}
          >
            <span className="academy-mark">{item.id === selected ? '▶' : '○'}</span> {uiText(...item.title)}
          </button>
        ),
      )}
    </nav>
  );
}

function Lecture({ id, edition }) {
  const intro =
    id === 1 && edition === 'intl'
      ? [
          'Health psychology focuses on how biological, social, and psychological factors influence health and illness. Instead of viewing health simply as the absence of disease, it adopts a biopsychosocial approach, recognizing that overall well-being is the result of a complex interplay of various factors.',
          'In this module, you will learn the foundational theories of health behavior and how psychological interventions can promote healthy lifestyles and manage chronic illnesses.',
        ]
      : [
          uiText(
            'Здесь будет отображаться полная "простыня" текста лекции из базы знаний.',
            'The full "sheet" of the lecture text from the knowledge base will be displayed here.',
          ),
        ];
  return (
    <article className="academy-lecture">
      <h4>
        {uiText('Лекция', 'Lecture')} {id}
      </h4>
      {intro.map((p) => (
        <p key={p.slice(0, 24)}>{p}</p>
      ))}
      <p>
        <strong>{uiText('Пример интеграции картинки (локализация):', 'Image integration example (localization):')}</strong>
      </p>
      <figure>
        <LocalizedImage src="/img/schema_ru.jpg" alt="Схема" className="academy-schema" />
        <figcaption className="muted">
          {uiText('Схема 1. Биопсихосоциальная модель (ru/en fallback)', 'Scheme 1. Biopsychosocial model (ru/en fallback)')}
        </figcaption>
      </figure>
      <p>{uiText('Если я в чате ссылаюсь на метод, этот абзац подсвечивается.', 'If I refer to a method in the chat, this paragraph is highlighted.')}</p>
    </article>
  );
}

export default function AcademyScreen() {
  const [edition] = useState(currentEdition);
  const [selected, setSelected] = useState(1);
  const [avatar, setAvatar] = useState('idle');
  const [history, setHistory] = useState(() => [greetingEntry(edition)]);
  const [input, setInput] = useState('');
  const guard = useRequestGuard();
  const speech = useRef(null);
  const end = useRef(null);
  if (speech.current === null) {
    speech.current = createProfessorSpeech((on) => {
      if (guard.share()()) setAvatar(on ? 'speaking' : 'idle');
    });
  }
  const lang = speechLang(edition);

  // The greeting is spoken once the screen has been drawn: a web view's first
  // utterance may hold the window while its speech engine starts. Leaving the
  // screen lets the utterance run to its end.
  useEffect(() => {
    const later = setTimeout(() => speech.current.speak(history[0].text, lang), 30);
    return () => clearTimeout(later);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [history]);

  const addAndSpeak = (entry) => {
    setHistory((h) => [...h, entry]);
    if (!speech.current.speak(entry.text, lang)) setAvatar('idle');
  };

  // Resolves with whether the professor answered.
  const ask = async (text) => {
    speech.current.stop();
    setAvatar('idle');
    setHistory((h) => withQuestion(h, text));
    setAvatar('thinking');
    const shown = guard.share();
    try {
      const reply = await aiChat(professorRequest(await outgoingFreeText(text), lectureContext(selected, edition), edition));
      if (shown()) addAndSpeak(replyEntry(reply.reply, NO_ANSWER, edition));
      return true;
    } catch {
      if (!shown()) return false;
      setHistory((h) => [...h, { role: 'professor', text: uiText(...LINK_ERROR), failed: true }]);
      setAvatar('idle');
      return false;
    }
  };

  // The typed question stays in the field until it is answered, so a failed
  // send is retried without retyping; a second press while it is on its way
  // sends nothing.
  const sending = useRef(false);
  const sendTyped = async () => {
    const text = input.trim();
    if (text === '' || sending.current) return;
    sending.current = true;
    try {
      if (await ask(text)) setInput((v) => (v.trim() === text ? '' : v));
    } finally {
      sending.current = false;
    }
  };

  const onCheckpoint = async (score, total, mistakes) => {
    setAvatar('thinking');
    const shown = guard.share();
    try {
      const reply = await aiChat(professorRequest(checkpointMessage(score, total, mistakes, edition), checkpointContext(selected, edition), edition));
      if (shown()) addAndSpeak(replyEntry(reply.reply, CHECKPOINT_NO_ANSWER, edition));
    } catch {
      if (shown()) setAvatar('idle');
    }
  };

  const module = checkpointModule(selected);
  const onlyGreeting = history.length === 1;

  return (
    <div className="academy-frame">
      <section className="card workspace-panel academy">
        <h2 className="sr-only">{uiText('Академия', 'Academy')}</h2>
        <Outline selected={selected} onSelect={setSelected} />
        <div className="academy-chat">
          <div className="academy-professor">
            <ProfessorAvatar state={avatar} />
            <span className="academy-status">{uiText(...AVATAR_LABELS[avatar])}</span>
            {speech.current.isSupported ? null : (
              <span className="muted small academy-no-speech">
                {uiText(
                  'Озвучивание недоступно в этом окне: ответы профессора только на экране.',
                  'Speech is not available in this window: the professor answers on screen only.',
                )}
              </span>
            )}
          </div>
          <ol className="academy-history">
            {history.map((entry, i) => (
              <li key={i} className={`academy-bubble ${entry.role}`}>
                {entry.text}
              </li>
            ))}
            <li ref={end} className="academy-end" aria-hidden="true" />
          </ol>
          {onlyGreeting ? (
            <div className="academy-suggestions">
              {SUGGESTIONS.map((s) => (
                <button key={s.emoji} type="button" className="secondary" onClick={() => ask(uiText(...s.text))}>
                  {`${s.emoji} ${uiText(...s.text)}`}
                </button>
              ))}
            </div>
          ) : null}
          <div className="academy-input">
            <input
              type="text"
              value={input}
              aria-label={uiText('Вопрос профессору', 'Question to the professor')}
              placeholder={uiText('Задайте вопрос или ответьте профессору...', 'Ask a question or answer the professor...')}
              onChange={(e) => setInput(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') sendTyped();
              }}
            />
            <DictationButton onText={(t) => setInput((v) => `${v} ${t}`)} />
            <button type="button" className="primary" aria-label={uiText('Отправить', 'Send')} onClick={sendTyped}>
              ➤
            </button>
          </div>
        </div>
        <div className="academy-materials">
          <h3>{uiText('Материалы и текст лекции', 'Materials and lecture text')}</h3>
          {module !== null ? <CheckpointQuiz moduleId={module} onComplete={onCheckpoint} /> : <Lecture id={selected} edition={edition} />}
        </div>
      </section>
    </div>
  );
}
