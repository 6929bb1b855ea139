// The AI assistant block under a card: one conversation about the card, a
// pending plan or report that the host applies, saves as Word or discards.
// The panel stores nothing itself; the host's callbacks decide what is kept,
// and a host whose onApplyResult answers false has not taken the answer
// (its user said no), so the answer and its buttons stay.
import React, { useId, useRef, useState } from 'react';
import { documentKindFor } from '../../documentKinds.js';
import { currentEdition, uiText } from '../../edition.js';
import { ErrorLine } from '../../fields.jsx';
import { TabPanel, Tabs } from '../../Tabs.jsx';
import { errorText } from '../../invoke.js';
import { aiAnswerText, aiChat, aiErrorText } from '../../ai/aiClient.js';
import { structuringPrompt } from '../../ai/protocols.js';
import { attachmentStatusText, wrongFileText } from '../../ai/documentFiles.js';
import { exportAiReply } from '../../word/wordExport.js';
import {
  analysisLabel,
  CARD_NOT_SAVED,
  exportStage,
  firstMode,
  modeHint,
  modePlaceholder,
  panelRequest,
  panelSettings,
  panelTabs,
  resultStage,
  withQuestion,
} from './aiPanelLogic.js';
import { useAttachment } from './useAttachment.jsx';

const TABLES = { architectDocKind: documentKindFor, fillPrompt: structuringPrompt };

// A host that knows a case hands sanitizeOutgoing (text → promise of the
// text naming people by their markers); the typed text, the attachment and
// the document context pass through it before anything is sent. A host
// whose form names people it has not stored yet hands them as ownPeople
// ({names, phones, emails, birthDates}); the outgoing guard knows them for
// the panel's requests.
const asIs = async (text) => text;

export default function AiSectionPanel(props) {
  const { terminalUserId, category, documentContext, cardSaved, onApplyResult, onAnalysisSaved } = props;
  const outgoing = props.sanitizeOutgoing ?? asIs;
  // The panel's heading sits one level below its host's (h4 unless told).
  const Heading = `h${props.headingLevel ?? 4}`;
  const settings = panelSettings(props);
  const tabs = panelTabs(settings);
  const tabsId = useId();
  const [mode, setMode] = useState(() => firstMode(settings));
  const [input, setInput] = useState('');
  const attachment = useAttachment({ wrongType: wrongFileText(), statusOf: attachmentStatusText });
  const uploading = attachment.uploading;
  const [generating, setGenerating] = useState(false);
  const [downloading, setDownloading] = useState(false);
  const [error, setError] = useState(null);
  const [conversation, setConversation] = useState([]);
  const [pending, setPending] = useState(null);
  const busy = useRef({ run: false, download: false });

  const chooseTab = (m) => {
    setMode(m);
    setError(null);
  };

  const run = async () => {
    if (busy.current.run) return;
    if (cardSaved === false) {
      setError(uiText(...CARD_NOT_SAVED));
      return;
    }
    busy.current.run = true;
    setGenerating(true);
    setError(null);
    try {
      const [typed, context, attached] = await Promise.all([outgoing(input), outgoing(documentContext ?? ''), outgoing(attachment.text)]);
      const request = panelRequest(
        {
          settings,
          mode,
          input: typed,
          category,
          documentContext: context,
          attachmentText: attached,
          terminalUserId,
          edition: currentEdition(),
        },
        TABLES,
      );
      setConversation((c) => withQuestion(c, request.message));
      const reply = await aiChat(request, { people: props.ownPeople });
      // The typed request stays in its field until it is answered, so a
      // failed send is retried without retyping.
      setInput('');
      const text = aiAnswerText(reply);
      setConversation((c) => [...c, { sender: 'ai', text }]);
      const stage = resultStage(mode);
      if (stage) setPending({ stage, reply });
      if (onAnalysisSaved && text !== '') onAnalysisSaved(analysisLabel(settings, mode), text);
    } catch (err) {
      setError(aiErrorText(err));
    } finally {
      busy.current.run = false;
      setGenerating(false);
    }
  };

  const apply = async () => {
    if (!pending || busy.current.run) return;
    busy.current.run = true;
    setGenerating(true);
    setError(null);
    try {
      const taken = await onApplyResult?.(pending.stage, aiAnswerText(pending.reply), pending.reply.segments);
      if (taken === false) return;
      setPending(null);
      setConversation([]);
    } catch (err) {
      setError(errorText(err));
    } finally {
      busy.current.run = false;
      setGenerating(false);
    }
  };

  const download = async () => {
    if (!pending || busy.current.download) return;
    busy.current.download = true;
    setDownloading(true);
    try {
      await exportAiReply(pending.reply, {
        fallbackTitle: uiText('Документ ИИ', 'AI Document'),
        kind: documentKindFor(category, exportStage(pending.stage)),
      });
    } catch (err) {
      setError(errorText(err));
    } finally {
      busy.current.download = false;
      setDownloading(false);
    }
  };

  const showResult = pending !== null && pending.reply?.requires_user_input !== true;
  return (
    <div className="ai-panel">
      <Heading>✨ {uiText('ИИ-Помощник', 'AI Assistant')}</Heading>
      {tabs.length > 0 ? (
        <Tabs
          id={tabsId}
          className="ai-panel-tabs"
          label={uiText('Режим ИИ-помощника', 'AI assistant mode')}
          items={tabs.map((t) => ({ id: t.mode, label: t.label }))}
          selected={mode}
          onSelect={chooseTab}
          tabClassName={(_, active) => (active ? 'ai-panel-tab active' : 'ai-panel-tab')}
        />
      ) : null}
      <TabPanel tabsId={tabs.length > 0 ? tabsId : null} selected={mode} className="ai-panel-body">
        <div className="ai-panel-hint muted">
          {modeHint(settings, mode).map((line) => (
            <div key={line}>{line}</div>
          ))}
        </div>
        <textarea
          className="ai-panel-input"
          rows={3}
          value={input}
          disabled={generating}
          placeholder={modePlaceholder(settings, mode)}
          aria-label={uiText('Запрос к ИИ', 'Request to AI')}
          onChange={(e) => setInput(e.target.value)}
        />
        <div className="ai-panel-attach">
          <label className={uploading || generating ? 'ai-panel-file disabled' : 'ai-panel-file'}>
            <input type="file" accept=".docx,.pdf" className="sr-only" disabled={uploading || generating} onChange={attachment.pick} />
            📎 {uploading ? uiText('Загрузка...', 'Uploading...') : uiText('Прикрепить файл (.docx / .pdf)', 'Attach file (.docx / .pdf)')}
          </label>
          {attachment.status ? (
            <span className="ai-panel-attach-status muted">
              {attachment.status}{' '}
              <button type="button" className="btn-ghost" aria-label="✕" onClick={attachment.clear}>
                ✕
              </button>
            </span>
          ) : null}
        </div>
        <button type="button" className="primary ai-panel-run" disabled={generating} onClick={run}>
          🚀 {generating ? uiText('Генерация...', 'Generating...') : uiText('Запустить (ИИ)', 'Run (AI)')}
        </button>
        <ErrorLine message={error} />
        {conversation.length > 0 ? (
          <ol className="ai-panel-conversation">
            {conversation.map((m, i) => (
              <li key={i} className={m.sender === 'ai' ? 'ai-msg ai' : 'ai-msg user'}>
                <strong>{m.sender === 'ai' ? uiText('ИИ', 'AI') : uiText('Вы', 'You')}:</strong>
                <div className="ai-msg-text">{m.text}</div>
              </li>
            ))}
          </ol>
        ) : null}
      </TabPanel>
      {showResult ? (
        <div className="ai-panel-result">
          <p>{uiText('Результат сгенерирован. Применить к документу?', 'Result generated. Apply to document?')}</p>
          <button type="button" className="primary" disabled={generating} onClick={apply}>
            {uiText('Применить к форме', 'Apply to form')}
          </button>
          <button type="button" className="secondary" disabled={downloading} onClick={download}>
            {downloading ? uiText('Скачивание...', 'Downloading...') : uiText('Скачать Word (.docx)', 'Download Word (.docx)')}
          </button>
          <button
            type="button"
            className="btn-ghost"
            disabled={generating}
            onClick={() => {
              setPending(null);
              setConversation([]);
            }}
          >
            {uiText('Сбросить диалог', 'Reset chat')}
          </button>
        </div>
      ) : null}
    </div>
  );
}
