// The knowledge check of one module: every question of the module in turn,
// the verdict and explanation after each answer, the score at the end.
import React, { useState } from 'react';
import { currentEdition, uiText } from '../../common/edition.js';
import { choose, current, finish, isLast, next, optionMark, questionPlainText, questionsFor, startRun } from './quizLogic.js';

function assemble(moduleId) {
  return { moduleId, run: startRun(questionsFor(moduleId, currentEdition())) };
}

export default function CheckpointQuiz({ moduleId, onComplete }) {
  const [state, setState] = useState(() => assemble(moduleId));
  // Another module assembles a fresh run; the abandoned one reports nothing.
  const held = state.moduleId === moduleId ? state : assemble(moduleId);
  if (held !== state) setState(held);
  const { run } = held;
  const update = (change) => setState((s) => ({ ...s, run: change(s.run) }));

  if (run.questions.length === 0) {
    return (
      <p className="muted quiz-empty">{uiText('Вопросы для этого модуля загружаются или отсутствуют.', 'Questions for this module are loading or missing.')}</p>
    );
  }
  if (run.finished) {
    return (
      <div className="quiz-done">
        <h4>{uiText('Чекпойнт пройден', 'Checkpoint Completed')}</h4>
        <p>{[uiText('Ваш результат:', 'Your score:'), run.score, uiText('из', 'out of'), run.questions.length].join(' ')}</p>
        <p className="muted">
          {uiText(
            'Результаты отправлены ИИ-Профессору. Вы можете продолжить чтение следующих лекций.',
            'The results have been sent to the AI Professor. You can continue reading the following lectures.',
          )}
        </p>
      </div>
    );
  }
  const q = current(run);
  const right = run.answered && run.chosen === q.correctIndex;
  const onFinish = () => {
    const { run: done, report } = finish(run);
    if (!report) return;
    setState((s) => ({ ...s, run: done }));
    onComplete?.(report.score, report.total, report.mistakes);
  };
  return (
    <div className="quiz">
      <div className="quiz-head">
        <strong>
          {uiText('Проверка знаний: Модуль', 'Knowledge Check: Module')} {moduleId}
        </strong>
        <span className="quiz-progress">{`${run.position + 1} / ${run.questions.length}`}</span>
      </div>
      <p className="quiz-question">{questionPlainText(q.question)}</p>
      <div className="quiz-options">
        {q.options.map((option, i) => {
          const mark = optionMark(run, i);
          return (
            <button
              key={i}
              type="button"
              className={mark ? `quiz-option ${mark}` : 'quiz-option'}
              disabled={run.answered}
              onClick={() => update((r) => choose(r, i))}
            >
              {option}
            </button>
          );
        })}
      </div>
      {run.answered ? (
        <div className="quiz-explanation">
          <p className={right ? 'quiz-verdict right' : 'quiz-verdict wrong'}>{right ? uiText('Верно!', 'Correct!') : uiText('Неверно.', 'Incorrect.')}</p>
          <p>{q.explanation}</p>
          {isLast(run) ? (
            <button type="button" className="primary" onClick={onFinish}>
              {uiText('Завершить чекпойнт', 'Finish Checkpoint')}
            </button>
          ) : (
            <button type="button" className="primary" onClick={() => update(next)}>
              {uiText('Следующий вопрос', 'Next Question')}
            </button>
          )}
        </div>
      ) : null}
    </div>
  );
}
