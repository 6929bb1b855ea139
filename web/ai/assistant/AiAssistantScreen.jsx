// The specialist's free dialogue with the AI: a consultant sub-mode, an
// optional supervision token as context, one question and its answer.
import React, { useId, useState } from 'react';
import { currentEdition, uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import { outgoingCaseText } from '../../common/cases/context/caseContext.js';
import { outgoingFreeText } from '../../common/privacy/outgoing.js';
import { aiChat } from '../../common/ai/aiClient.js';
import { CONSULTANT_SUBMODES } from '../../common/ai/protocols.js';
import { useRequestGuard } from '../useRequestGuard.jsx';
import LazyAiWorkspace from '../LazyAiWorkspace.jsx';
import { ASSISTANT_SUBMODE_TEXTS, assistantContext, assistantRequest, canSendMessage, parseSupervisionToken } from './assistantLogic.js';

function TokenArea({ token, onToken, onError }) {
  const [open, setOpen] = useState(false);
  const [pasted, setPasted] = useState('');
  if (token) {
    return (
      <div className="ai-assistant-token">
        <span>
          {uiText('📁 Активный случай: ', '📁 Active case: ')}
          <strong>{token.title}</strong>
        </span>
        <button type="button" className="secondary" onClick={() => onToken(null)}>
          {uiText('Сбросить', 'Reset')}
        </button>
      </div>
    );
  }
  if (!open) {
    return (
      <button type="button" className="secondary ai-assistant-token-open" onClick={() => setOpen(true)}>
        {uiText('📥 Загрузить случай для супервизии', '📥 Load case for supervision')}
      </button>
    );
  }
  const load = () => {
    try {
      onToken(parseSupervisionToken(pasted));
      setPasted('');
      setOpen(false);
      onError('');
    } catch (e) {
      onError(errorText(e));
    }
  };
  return (
    <div className="ai-assistant-token-input">
      <textarea
        rows={3}
        value={pasted}
        aria-label={uiText('Токен супервизии', 'Supervision token')}
        placeholder={uiText('Вставьте токен супервизии...', 'Insert supervision token...')}
        onChange={(e) => setPasted(e.target.value)}
      />
      <div className="ai-row">
        <button type="button" className="primary" onClick={load}>
          {uiText('Загрузить', 'Load')}
        </button>
        <button type="button" className="secondary" onClick={() => setOpen(false)}>
          {uiText('Отмена', 'Cancel')}
        </button>
      </div>
    </div>
  );
}

export default function AiAssistantScreen({ documentContext = '', terminalUserId, caseId }) {
  const [subMode, setSubMode] = useState('case');
  const [message, setMessage] = useState('');
  const [answer, setAnswer] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [token, setToken] = useState(null);
  const [workspaceOpen, setWorkspaceOpen] = useState(false);
  const guard = useRequestGuard();
  const tabsId = useId();
  // The typed text leaves the machine pseudonymised: with the active case's
  // marker map (a failed read of its names sends nothing), else with the
  // profile's people by their markers and phones, e-mail addresses and the
  // like replaced.
  const outgoing = (text) => (caseId ? outgoingCaseText(caseId, text) : outgoingFreeText(text));

  const context = assistantContext(
    { documentContext, caseId, token },
    {
      caseLine: uiText('Контекст дела: ', 'Case context: '),
      tokenLine: uiText('Обезличенный контекст для супервизии: ', 'Anonymized context for supervision: '),
    },
  );

  const send = async () => {
    if (!canSendMessage(message, busy)) return;
    const current = guard.begin();
    setBusy(true);
    setError('');
    try {
      const typed = await outgoing(message);
      const reply = await aiChat(assistantRequest({ message: typed, subMode, context, terminalUserId, edition: currentEdition() }));
      if (!current()) return;
      setAnswer(reply.reply);
      setMessage('');
    } catch (e) {
      if (!current()) return;
      setError(errorText(e));
      setAnswer('');
    } finally {
      if (current()) setBusy(false);
    }
  };

  return (
    <section className="card workspace-panel ai-assistant">
      <h2>{uiText('ИИ-Помощник', 'AI Assistant')}</h2>
      <p className="muted">{uiText('Свободный диалог с ИИ в одном из режимов ниже.', 'Free dialogue with AI in one of the modes below.')}</p>
      {caseId ? <p className="muted tiny ai-assistant-case">{uiText('Контекст дела: ', 'Case context: ') + caseId}</p> : null}
      <Tabs
        id={tabsId}
        className="ai-tabs"
        label="Режим консультанта"
        items={CONSULTANT_SUBMODES.map((m) => ({
          id: m.id,
          label: (
            <>
              <span className="ai-tab-label">{m.label}</span>
              <span className="ai-tab-hint">{m.hint}</span>
            </>
          ),
        }))}
        selected={subMode}
        onSelect={setSubMode}
        tabClassName={(_, active) => (active ? 'ai-tab active' : 'ai-tab dimmed')}
      />
      <TabPanel tabsId={tabsId} selected={subMode}>
        <p className="ai-submode-text">{uiText(...ASSISTANT_SUBMODE_TEXTS[subMode])}</p>
        {subMode === 'supervision' ? <TokenArea token={token} onToken={setToken} onError={setError} /> : null}
        <label className="field">
          <span>{uiText('Сообщение', 'Message')}</span>
          <textarea
            rows={4}
            value={message}
            placeholder={uiText('Опишите вопрос или ситуацию без ФИО…', 'Describe the question or situation without full name…')}
            onChange={(e) => setMessage(e.target.value)}
          />
        </label>
        <div className="ai-row">
          <button type="button" className="primary" disabled={!canSendMessage(message, busy)} onClick={send}>
            {busy ? '…' : uiText('Отправить', 'Send')}
          </button>
        </div>
        <ErrorLine message={error} />
        {answer ? <pre className="ai-answer">{answer}</pre> : null}
      </TabPanel>
      <div className="ai-assistant-workspace">
        {workspaceOpen ? (
          <LazyAiWorkspace documentContext={context} terminalUserId={terminalUserId} sanitizeOutgoing={outgoing} />
        ) : (
          <button type="button" className="linkish" onClick={() => setWorkspaceOpen(true)}>
            {uiText('Открыть рабочее пространство ИИ (эксперт, архитектор, Word)', 'Open the AI workspace (expert, architect, Word)')}
          </button>
        )}
      </div>
    </section>
  );
}
