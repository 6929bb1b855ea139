import React, { useState } from 'react';
import { hosts } from '../../common/hosts.js';
import { appTitle } from '../headerTexts.js';
import { FEEDBACK_THANKS, buildTicket, checkFeedback, feedbackCategories, feedbackFailureText, sendTicket } from './feedback.js';

export default function FeedbackForm({ terminalUserId }) {
  const [category, setCategory] = useState(feedbackCategories[0].id);
  const [message, setMessage] = useState('');
  const [sending, setSending] = useState(false);
  const [success, setSuccess] = useState(null);
  const [error, setError] = useState(null);

  async function submit(event) {
    event.preventDefault();
    const problem = checkFeedback(message, terminalUserId);
    if (problem) {
      setSuccess(null);
      setError(problem);
      return;
    }
    setSending(true);
    setError(null);
    setSuccess(null);
    try {
      await sendTicket(buildTicket({ terminalUserId, category, message, title: appTitle() }));
      setMessage('');
      setSuccess(FEEDBACK_THANKS);
    } catch (e) {
      setError(feedbackFailureText(e));
    } finally {
      setSending(false);
    }
  }

  return (
    <div className="support-feedback-section">
      <h3>Обратная связь</h3>
      <p className="muted tiny">
        Сообщения об ошибках и предложения по развитию. В заявке будет указано приложение: <strong>{appTitle()}</strong>.
      </p>
      <form className="support-feedback-form" onSubmit={submit}>
        <label className="field">
          <span>Тема</span>
          <select value={category} disabled={sending} onChange={(e) => setCategory(e.target.value)}>
            {feedbackCategories.map((c) => (
              <option key={c.id} value={c.id}>
                {c.label}
              </option>
            ))}
          </select>
        </label>
        <label className="field wide">
          <span>Сообщение</span>
          <textarea
            rows={5}
            value={message}
            disabled={sending}
            placeholder="Опишите, что произошло или что хотели бы предложить."
            onChange={(e) => setMessage(e.target.value)}
          />
        </label>
        {error ? <p className="error">{error}</p> : null}
        {success ? <p className="ok">{success}</p> : null}
        <button type="submit" className="ob-btn" disabled={sending}>
          {sending ? 'Отправляем…' : 'Отправить'}
        </button>
      </form>
      <p className="muted tiny">
        Или напишите напрямую:{' '}
        <a href={`https://t.me/${hosts.supportTelegram}`} target="_blank" rel="noopener noreferrer">
          Telegram @{hosts.supportTelegram}
        </a>
        {' · '}
        <a href={`mailto:${hosts.supportEmail}`}>{hosts.supportEmail}</a>
      </p>
    </div>
  );
}
